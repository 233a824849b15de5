// What the request keywords store from their arguments: reflection files, shells and sorting keys, programs, the
// report, help and key selections, the space-group filters and the data tables.
#include "keywords/Tabrix_Request_Dispatch.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"

#include "app/shell/Tabrix_Shell.hpp"
#include "app/shell/Tabrix_Start_Values.hpp"
#include "keywords/Tabrix_Keyword_Vocabulary.hpp"
#include "keywords/Tabrix_Line_Parser.hpp"
#include "model/Tabrix_Settings.hpp"
#include "support/listing_support.hpp"
#include "programs/tabrix/model_test_access.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace RK = Tabrix_Request_Keywords;
namespace KV = Tabrix_Keyword_Vocabulary;
using vxtest::Lines;

namespace {

// Counts lines that hold the text, not occurrences: a line with the text twice adds 1. Tests that
// expect exactly 1 therefore also fail when a message is printed on two lines.
int tabrix_count(const Lines& lines, const std::string& part) {
  int n = 0;
  for (const std::string& l : lines) n += l.find(part) != std::string::npos ? 1 : 0;
  return n;
}

// The keywords write to global records, so each test starts from the defaults and works inside its
// own dir_. That lets the FILE tests use bare file names, which are looked up in the current
// directory.
class TabrixRequests : public vxtest::UnitListingTest {
 protected:
  TabrixRequests() : UnitListingTest("tabrix_requests_") {}
  // The old directory is saved before the switch, because TearDown needs it to get back. The
  // defaults are set last and clear what an earlier test left in the global requests and settings.
  void SetUp() override {
    UnitListingTest::SetUp();
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    Tabrix_Start_Values::set_global_defaults();
  }
  // The working directory is restored first, so the process is no longer inside dir_ when the base
  // class TearDown runs.
  void TearDown() override {
    std::filesystem::current_path(old_);
    Tabrix_Shell::reset_shell();
    UnitListingTest::TearDown();
  }
  // The line as typed; the name is the canonical keyword. The screen lines are given back.
  Lines take(const std::string& name, const std::string& typed, bool keyboard = true) {
    // The line reaches the keyword code in two forms: typed_line keeps the spelling as entered,
    // while the cut line is built from upper-cased text. Both are needed: "My.Cif" and the shell
    // kind "d" come back in typed case, "vim" comes back as "VIM". The canonical name is passed
    // separately and may differ from the typed word, as with CREATE_REPORT and "REPORT LONG".
    return Capture(6, [&] {
      Tabrix_Line_Parser::Test_Writes::typed_line = typed;
      Tabrix_Request_Dispatch::take_request_keyword(name, Tabrix_Line_Parser::cut_line(vx::rt::upper(typed)), keyboard);
    });
  }
  // Looks up the canonical keyword name, so ask for "ATOM_LIST" even where the typed word was
  // LIST_ATOMS.
  static bool requested(const std::string& name) { return Tabrix_Request_Keywords::Test_Writes::keyword_requests.count(name) != 0; }
  std::filesystem::path old_;
};

TEST_F(TabrixRequests, ReflectionFileNamesKindsAndOptions) {
  // Empty files are enough, since these checks concern names and options, not reflections. They
  // must exist before the FILE lines below, which refuse a missing file.
  std::ofstream("data.hkl") << "";
  std::ofstream("My.Cif") << "";
  // Both names are references to the global records, so each check sees the state after the latest
  // take() without fetching it again.
  const RK::Request_Data& r = RK::Test_Writes::requests;
  const Tabrix_Settings::Settings_Record& s = Tabrix_Settings::settings;

  // "data" carries no extension and is completed to data.hkl. NEG switches keep_negative off, and
  // the number after OUT_ becomes the listing step, here 10.
  take("FILE", "FILE data NEG OUT_10 PLOT");
  EXPECT_EQ(r.hkl_file.name, "data.hkl");
  EXPECT_TRUE(r.hkl_file.kind[0]);
  EXPECT_FALSE(r.hkl_file.keep_negative);
  EXPECT_TRUE(r.hkl_file.plot);
  EXPECT_TRUE(r.hkl_output_step.given);
  EXPECT_EQ(r.hkl_output_step.n, 10);
  EXPECT_TRUE(requested("FILE"));
  // A step of 0 or below would divide by zero in the listing: refused, no step.
  for (const char* line : {"FILE data OUT_0", "FILE data OUT_-3"}) {
    EXPECT_EQ(tabrix_count(take("FILE", line), "! Wrong step for OUT_"), 1) << line;
    // The first line had stored a step of 10, so given being false shows that a refused step also
    // drops the earlier one.
    EXPECT_FALSE(r.hkl_output_step.given) << line;
  }

  // The format is typed in lower case and stored in upper case. The next lines show the other
  // spellings: SHELX stands for a complete format, quotes around a format are removed, and FREE
  // sets a flag of its own.
  take("FILE", "FILE data.hkl FMT=(3i4,2f15.2)");
  EXPECT_EQ(s.hkl_format, "(3I4,2F15.2)");
  take("FILE", "FILE data.hkl SHELX");
  EXPECT_EQ(s.hkl_format, "(3I4,2F8.2,I4,6F8.5)");
  take("FILE", "FILE data.hkl FMT='(3I4,2F8.2)'");
  EXPECT_EQ(s.hkl_format, "(3I4,2F8.2)");
  take("FILE", "FILE data.hkl FMT=FREE");
  EXPECT_TRUE(r.hkl_file.free_format);
  take("FILE", "FILE My.Cif");  // the typed spelling finds the file
  EXPECT_EQ(r.hkl_file.name, "My.Cif");
  EXPECT_TRUE(r.hkl_file.kind[1]);

  // A missing file is said, forgets the file and records no request.
  Lines out = take("FILE", "FILE nothere.hkl");
  EXPECT_EQ(tabrix_count(out, ">>> nothere.hkl does not exist !"), 1);
  // My.Cif was the current file and FILE was a recorded request just before, so these two checks
  // prove that a failed FILE line removes both and does not merely leave them unset.
  EXPECT_TRUE(r.hkl_file.name.empty());
  EXPECT_FALSE(requested("FILE"));

  // FILE alone warns, after it forgot the file, the shells and the sorting keys.
  take("FILE", "FILE data");
  take("SHELL", "SHELL D 1 5", false);
  out = take("FILE", "FILE");
  EXPECT_EQ(tabrix_count(out, "Warning: Argument(s) is(are) mandatory for FILE keyword ..."), 1);
  // The SHELL line above had stored one entry, so 0 shows that the bare FILE cleared the list even
  // though it ended in a warning.
  EXPECT_EQ(r.shell_list.count, 0);
  EXPECT_FALSE(requested("FILE"));
}

TEST_F(TabrixRequests, ShellsAndSortingKeys) {
  const RK::Request_Data& r = RK::Test_Writes::requests;
  // In a keyword file two SHELL lines give two entries; at the keyboard the second replaces the first.
  take("SHELL", "SHELL d 0.8 5 PLOT", false);
  // Passing false for keyboard means the line comes from a keyword file, which appends. The two
  // numbers are the range, so 30 ends up as the maximum of entry[1].
  take("SHELL", "SHELL theta 2 30 OUT", false);
  ASSERT_EQ(r.shell_list.count, 2);
  EXPECT_EQ(r.shell_list.entry[0].kind, "d");
  EXPECT_TRUE(r.shell_list.entry[0].plot);
  EXPECT_FLOAT_EQ(r.shell_list.entry[1].maximum, 30.f);
  // For shells, out belongs to the whole list while plot belongs to one entry. Sorting keys
  // differ: there out and out_step are stored per entry, as checked further down.
  EXPECT_TRUE(r.shell_list.out);
  take("SHELL", "SHELL stl", true);
  EXPECT_EQ(r.shell_list.count, 1);
  EXPECT_EQ(r.shell_list.entry[0].kind, "stl");
  // SHELL stl has no numbers, and the entry must then be marked as having no range.
  EXPECT_FALSE(r.shell_list.range_given);

  // A wrong kind or an unreadable range keeps the entry that was there.
  Lines out = take("SHELL", "SHELL volume 1 2", true);
  EXPECT_EQ(tabrix_count(out, " Warning: Unknown argument for SHELL ..."), 1);
  // "one" is not a number, so the whole line is rejected and the valid 2 after it is not used. The
  // stl entry from before both bad lines must still be the single one.
  take("SHELL", "SHELL d one 2", true);
  EXPECT_EQ(r.shell_list.count, 1);
  EXPECT_EQ(r.shell_list.entry[0].kind, "stl");

  take("SORT", "SORT isig PLOT OUT_5", false);
  ASSERT_EQ(r.sort_list.count, 1);
  EXPECT_EQ(r.sort_list.entry[0].kind, "isig");
  EXPECT_TRUE(r.sort_list.entry[0].out);
  EXPECT_EQ(r.sort_list.entry[0].out_step, 5);

  // A keyword file holds at most 100 shells: the next is refused, nothing is written past the list.
  for (int i = 0; i < 105; ++i) take("SHELL", "SHELL d", false);
  // 105 lines exceed the limit of 100 whatever the list held before, so the count has to stop
  // exactly at Max_Shells.
  EXPECT_EQ(r.shell_list.count, RK::Max_Shells);
  out = take("SHELL", "SHELL d", false);
  EXPECT_EQ(tabrix_count(out, "Too many SHELL lines (max. = 100)"), 1);

  // The preset shells.
  Tabrix_Request_Dispatch::take_request_keyword("&SD7", Tabrix_Line_Parser::cut_line("&SD7"), true);
  // A preset typed at the keyboard replaces the full list of 100 with its single entry and
  // supplies the range itself, with 0.77 as the minimum.
  EXPECT_EQ(r.shell_list.count, 1);
  EXPECT_FLOAT_EQ(r.shell_list.entry[0].minimum, 0.77f);
  EXPECT_TRUE(r.shell_list.range_given);
}

TEST_F(TabrixRequests, ProgramsReportAndP4P) {
  const Tabrix_Settings::Settings_Record& s = Tabrix_Settings::settings;
  // The program name is taken from the upper-cased line, so vim is stored as VIM. SET needs both a
  // known program kind and a name: the first refusal below has an unknown kind, the second lacks
  // the name.
  take("SET", "SET EDITOR vim");
  EXPECT_EQ(s.editor.name, "VIM");
  EXPECT_TRUE(requested("SET"));
  EXPECT_EQ(tabrix_count(take("SET", "SET SHELL bash"), " Warning: Unknown argument for SET ..."), 1);
  EXPECT_EQ(tabrix_count(take("SET", "SET EDITOR"), "Warning: 2 arguments are mandatory for SET keyword ..."), 1);

  // The rows depend on their order, because nothing is reset between them and archive_name carries
  // over from one row to the next.
  struct Case {
    std::string line;
    bool long_form;
    std::string archive;
  };
  const RK::Report_Request& r = RK::Test_Writes::requests.report_request;
  // long_form is worked out anew for each line, but the archive name changes only with an accepted
  // long form. "REPORT my.cif" stays short and leaves archive.cif; "REPORT EXT my.cif" stores
  // MY.CIF; "REPORT a.cif b.cif" falls back to short and MY.CIF remains. A new row must expect the
  // name left by the row above it.
  const std::vector<Case> cases = {
      {"REPORT", false, "archive.cif"},        {"REPORT my.cif", false, "archive.cif"},
      {"REPORT LONG", true, "archive.cif"},    {"REPORT EXT my.cif", true, "MY.CIF"},
      {"REPORT my.cif TXT", true, "MY.CIF"},   {"REPORT a.cif b.cif", false, "MY.CIF"},
      {"REPORT LONG a.cif b", false, "MY.CIF"},
  };
  for (const Case& c : cases) {
    take("CREATE_REPORT", c.line);
    EXPECT_EQ(r.long_form, c.long_form) << c.line;
    EXPECT_EQ(r.archive_name, c.archive) << c.line;
  }
  // TXT occurs only in the fifth row, yet the flag is set after the two later lines that lack it.
  EXPECT_TRUE(r.text_form);
  EXPECT_FALSE(r.latex_form);

  take("P4P", "P4P x");
  // The name is upper-cased and gets the extension, so x becomes X.P4P. P4P without an argument
  // then clears it.
  EXPECT_EQ(Tabrix_Settings::switches.p4p_file_name, "X.P4P");
  take("P4P", "P4P");
  EXPECT_TRUE(Tabrix_Settings::switches.p4p_file_name.empty());
}

TEST_F(TabrixRequests, HelpAndKeySelections) {
  const KV::Keyword_Table& t = KV::keyword_table;
  take("MAN", "MAN");
  // MAN alone requests the whole keyword table, so this number must change when a keyword is added
  // or removed. The same holds for the 151 at the end of this test.
  EXPECT_EQ(t.requested_count, 151);
  take("MAN", "MAN CELL WAVE");
  // ASSERT rather than EXPECT, because the next line reads element 1. The names are trimmed before
  // comparing since they are stored with padding.
  ASSERT_EQ(t.requested_count, 2);
  EXPECT_EQ(t.requested_names[1].trimmed(), "WAVE");
  take("MAN", "MAN *HKL");
  std::vector<std::string> names;
  for (int i = 0; i < t.requested_count; ++i) names.push_back(t.requested_names[static_cast<std::size_t>(i)].trimmed());
  ASSERT_GE(names.size(), 5u);
  EXPECT_EQ(names[0], "ABSENT_HKL");
  for (const std::string& n : names) EXPECT_NE(n.find("HKL"), std::string::npos) << n;
  take("MAN", "MAN DATA*");
  EXPECT_EQ(t.requested_count, 5);
  take("MAN", "MAN XYZ*");
  // A pattern without a match gives an empty request and does not fall back to the full list.
  EXPECT_EQ(t.requested_count, 0);

  // Collects the flagged names by walking the table, so the result comes in table order and not in
  // typed order: "WAVE CELL" gives CELL, then WAVE.
  const auto selected = [&] {
    std::vector<std::string> s;
    for (std::size_t k = 0; k < t.keys_selected.size(); ++k) {
      if (t.keys_selected[k]) s.push_back(t.name[k].trimmed());
    }
    return s;
  };
  take("LIST_KEYS", "KEYS WAVE CELL");
  EXPECT_EQ(selected(), (std::vector<std::string>{"CELL", "WAVE"}));
  take("LIST_KEYS", "KEYS CELLS");
  // CELLS does not select CELL, and the earlier selection is cleared even though nothing new
  // matched.
  EXPECT_TRUE(selected().empty());
  take("LIST_KEYS", "KEYS");
  EXPECT_EQ(selected().size(), 151u);
}

TEST_F(TabrixRequests, SpaceGroupFilters) {
  // The flags of crystal_systems are positional: monoclinic is index 1, orthorhombic 2, tetragonal
  // 3 and cubic 6.
  const RK::Space_Group_Filters& f = RK::Test_Writes::requests.space_group_filters;
  using Systems = std::array<bool, 7>;
  struct Case {
    std::string line;
    Systems systems;
  };
  // Without a word that limits the systems all seven stay on, and chiral is not such a word. Named
  // systems add up, as Mono and ortho do. An unrecognised word such as triclin leaves none. laue_4
  // also narrows the systems, to index 3.
  const std::vector<Case> cases = {
      {"LIST_SG", {true, true, true, true, true, true, true}},
      {"LIST_SG cubic", {false, false, false, false, false, false, true}},
      {"LIST_SG Mono ortho", {false, true, true, false, false, false, false}},
      {"LIST_SG triclin", {false, false, false, false, false, false, false}},
      {"LIST_SG chiral", {true, true, true, true, true, true, true}},
      {"LIST_SG chiral cubic", {false, false, false, false, false, false, true}},
      {"LIST_SG laue_4", {false, false, false, true, false, false, false}},
  };
  for (const Case& c : cases) {
    take("LIST_SG", c.line);
    EXPECT_EQ(f.crystal_systems, c.systems) << c.line;
  }
  // laue_4 counts from 1 while the array counts from 0, so flag 3 is set and flag 4 is not.
  EXPECT_FALSE(f.Laue_classes[4]);
  EXPECT_TRUE(f.Laue_classes[3]);
  take("LIST_SG", "LIST_SG p i");
  // Two lattice letters leave a single flag set, so lattices do not add up the way crystal systems
  // do. Systems is reused here only because this array also has seven flags.
  EXPECT_EQ(f.lattices, (Systems{false, false, false, false, true, false, false}));
  take("LIST_SG", "LIST_SG centric acentric");
  // The two words exclude each other: with both on the line, acentric is the one that stands.
  EXPECT_TRUE(f.acentric);
  EXPECT_FALSE(f.centric);
}

TEST_F(TabrixRequests, DataTablesAndTransformationOptions) {
  const RK::Request_Data& r = RK::Test_Writes::requests;
  Lines out = take("MENDEL", "MENDEL PLOT");
  // PLOT is an option and not an element, so this line counts as having no argument and records no
  // request. For the same reason the count below is 2 for "FE CO PLOT".
  EXPECT_EQ(tabrix_count(out, "Warning: Argument(s) is(are) mandatory for MENDEL keyword ..."), 1);
  EXPECT_FALSE(requested("MENDEL"));
  take("MENDEL", "MENDEL FE CO PLOT");
  EXPECT_EQ(r.mendel_count, 2);
  EXPECT_TRUE(r.mendel_plot);
  EXPECT_EQ(r.mendel_elements[1], "CO");

  take("DATA_NEUTRONS", "DATA_NEUTRONS GD_157 SM_NAT PLOT_ALL");
  // Two nuclides are named but one record is kept, that of the last. Its label has the spelling
  // Sm_nat, not the typed capitals.
  EXPECT_EQ(r.current_resonant_nuclide.number, 1);
  EXPECT_EQ(r.current_resonant_nuclide.label, "Sm_nat");
  EXPECT_EQ(r.current_resonant_nuclide.energies, 50);
  // PLOT_ALL turns on the plain plot flag as well.
  EXPECT_TRUE(r.neutron_data_options.plot && r.neutron_data_options.plot_all);
  take("DATA_NEUTRONS", "DATA_NEUTRONS");
  EXPECT_EQ(r.current_resonant_nuclide.number, 1);  // kept when none is named
  // The flag tells whether the latest line named a nuclide, so it drops while the record itself
  // stays.
  EXPECT_FALSE(r.neutron_data_options.resonant_nuclide);

  take("OBV_REV", "OBV_REV 3");
  // 3 is not a valid choice and gives 1, which is also the start value.
  EXPECT_EQ(r.obv_rev_choice, 1);
  take("OBV_REV", "OBV_REV 2");
  EXPECT_EQ(r.obv_rev_choice, 2);
  take("MONOCLINIC", "MONOCLINIC no_out");
  EXPECT_FALSE(r.MONOCLINIC_output);
  take("MONOCLINIC", "MONOCLINIC");
  // A bare MONOCLINIC switches the output back on, so no_out lasts only until the next such line.
  EXPECT_TRUE(r.MONOCLINIC_output);

  take("ATOM_LIST", "LIST_ATOMS CART_C IN_A");
  EXPECT_TRUE(r.atom_list.cartesian && r.atom_list.in_angstrom);
  // The axis text goes to the general settings, not to the request record, so both places have to
  // stay in step.
  EXPECT_EQ(Tabrix_Settings::settings.cartesian_frame_axis, "x // c");
  take("WRITE_ADP", "WRITE_ADP DETAILS");
  EXPECT_TRUE(r.atom_list.adp_details);
  EXPECT_TRUE(requested("WRITE_ADP"));
  EXPECT_FALSE(requested("ATOM_LIST"));  // the last of the two wins

  // RESET brings the start values back.
  Tabrix_Start_Values::set_global_defaults();
  // The reference r still reads the same object, so the reset has to happen in place.
  EXPECT_EQ(r.mendel_count, 0);
  EXPECT_EQ(r.obv_rev_choice, 1);
  EXPECT_EQ(r.news_choice, "all");
}

}  // namespace
