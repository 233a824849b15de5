// The files of a Bruker collection and the cell files of other programs: P4P lines (SOURCE, BRAVAIS, FILEID
// dates, TITLE, sizes, orientation, faces), the pick among a folder's P4P files, the .m50/.red/.x/.rmat cells, the
// SADABS/TWINABS listing with its names and a listing cut short, and the scan listings with missing frames.
#include "readers/Tabrix_Experiment_Files.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/shell/Tabrix_Shell.hpp"
#include "app/shell/Tabrix_Start_Values.hpp"
#include "geometry/Tabrix_Cell.hpp"
#include "help/Tabrix_CIF_Blocks.hpp"
#include "help/Tabrix_CIF_Output.hpp"
#include "keywords/Tabrix_Crystal_Data_Keywords.hpp"
#include "model/Tabrix_Crystal_Size.hpp"
#include "model/Tabrix_Settings.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "readers/Tabrix_Cell_Keyword_Files.hpp"
#include "readers/Tabrix_Import_CIF_Readers.hpp"
#include "rt/text.hpp"
#include "support/listing_support.hpp"
#include "tabrix_text_support.hpp"

namespace EF = Tabrix_Experiment_Files::Test_Writes;
namespace CD = Tabrix_Crystal_Data::Test_Writes;
namespace TS = Tabrix_Settings;
using vxtest::Lines;

namespace {

// A line as write_info gives it.
std::string info(const std::string& text) { return text.empty() ? std::string("   ") : "  " + text; }

// Puts a name in capitals, as a typed keyword line would carry it: "abc12_0m.p4p" becomes
// "ABC12_0M.P4P". The cast to unsigned char is needed because std::toupper is undefined for a
// negative char value.
std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The closing slash matters: the tests append bare file names to this string with +.
const std::string Archive = std::string(VX_TEST_DATA_DIR) + "/tabrix/archive/abc12_nov16/";

// Runs each test inside dir_ as the current folder, because the readers are called with bare file
// names and some search the folder themselves. What they read lands in namespace-level records
// (P4P record, crystal data, cell, CIF block values, device settings), so these are put back to
// defaults both before and after each test; otherwise a result would depend on which tests ran
// earlier in the same process.
class TabrixExperimentFiles : public vxtest::UnitListingTest {
 protected:
  TabrixExperimentFiles() : UnitListingTest("tabrix_experiment_files_") {}
  // The base SetUp runs first because dir_ belongs to it. The former current folder is saved
  // before the change so that TearDown can return to it.
  void SetUp() override {
    UnitListingTest::SetUp();
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    reset();
  }
  // The steps of SetUp in reverse: the process leaves dir_ before the base class finishes with it.
  void TearDown() override {
    reset();
    std::filesystem::current_path(old_);
    UnitListingTest::TearDown();
  }
  // Also called inside the tests, between the cases of a table. It resets values in memory only:
  // files written into dir_ stay there, and a test that depends on their absence has to remove
  // them itself.
  static void reset() {
    EF::reset_experiment_files();
    CD::reset_crystal_data();
    Tabrix_Crystal_Size::reset_crystal_size();
    Tabrix_Cell::reset_cell();
    Tabrix_CIF_Blocks::reset_CIF_block_values();
    Tabrix_Start_Values::set_global_defaults();
    Tabrix_Shell::reset_shell();
    // "?" stands for an unknown group; the BRAVAIS cases expect it for a crystal system without a
    // symbol.
    Tabrix_Import_CIF_Readers::set_space_group_HM_text("?");
  }
  // The temporary stream is closed at the end of the statement, so the text is on disk before a
  // reader opens the file. Writing the same name again replaces the former content.
  void put(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }
  // Reads the text as x.p4p, the name the warnings then show, and returns what was written on unit
  // 6. It does not reset anything first, so two calls in a row show what the second file does to
  // the values of the first.
  Lines read_p4p(const std::string& text) {
    put("x.p4p", text);
    return Capture(6, [] { EF::READ_P4P_FILE("x.p4p"); });
  }
  std::filesystem::path old_;
};

TEST_F(TabrixExperimentFiles, TheFixtureP4PFileGivesTheCollection) {
  std::filesystem::copy_file(Archive + "abc12_0m.p4p", dir_ / "abc12_0m.p4p");
  const Lines out = Capture(6, [] { EF::read_P4P("abc12_0m.p4p"); });
  // A file given by name is read without a message; the folder search, by contrast, reports the
  // name it picked.
  EXPECT_TRUE(out.empty());
  const EF::P4P_Record& r = EF::P4P_record;
  ASSERT_TRUE(r.read_success);
  EXPECT_EQ(r.sample_ID, "abc12");
  EXPECT_EQ(r.SAINT_version, "V8.38A");
  // Day first, although the FILEID line is written month first; FileidDatesAndTitles traces the
  // exchange.
  EXPECT_EQ(r.collection_date, "16/11/2016");
  EXPECT_EQ(r.chemical_formula, "C8 H9 N O2");
  EXPECT_FLOAT_EQ(r.mosaicity[1], 0.58f);
  EXPECT_FLOAT_EQ(Tabrix_Cell::current_cell.beta, 98.432f);
  EXPECT_FLOAT_EQ(Tabrix_Cell::current_cell.sig_beta, 0.002f);
  EXPECT_FLOAT_EQ(Tabrix_Cell::current_cell.volume, 958.89f);
  EXPECT_TRUE(Tabrix_Cell::cell_esd_known);
  EXPECT_TRUE(CD::crystal_data.cell_defined);
  EXPECT_TRUE(Tabrix_Cell::UB_matrix_known);
  EXPECT_FLOAT_EQ(Tabrix_Cell::UB_matrix(1, 3), 0.019948f);
  EXPECT_EQ(TS::device.cell_measurement_reflns_used, 4812);
  EXPECT_FLOAT_EQ(TS::device.cell_measurement_theta_max, 27.41f);
  EXPECT_EQ(Tabrix_CIF_Output::Test_Writes::crystal_description, "block");
  EXPECT_EQ(Tabrix_CIF_Output::Test_Writes::crystal_colour, "colourless");
  EXPECT_TRUE(CD::crystal_data.size_defined);
  // Faces are kept as text, not as numbers: the blanks between the indices and the closing zeros
  // of 0.1600 come through unchanged.
  EXPECT_EQ(Tabrix_CIF_Blocks::Test_Writes::CIF_block_values.crystal_face_lines,
            (std::vector<std::string>{"   1  0  0  0.1600", "  -1  0  0  0.1600", "   0  1  1  0.1050"}));
}

TEST_F(TabrixExperimentFiles, SourceLines) {
  struct Case {
    std::string line, radiation, type;
    float lambda;
    std::string wave_text;
  };
  // The first number after the anode is the wavelength: 0.71073 is taken and the 0.70930 behind it
  // is not. The text form keeps a blank in front. The anode word is accepted as "MO" and as "Cu",
  // so its case does not matter.
  const std::vector<Case> cases = {
      {"SOURCE MO 0.71073 0.70930", "X_Mo", "MoK\\a", 0.71073f, " 0.71073"},
      {"SOURCE Cu 1.54184", "X_Cu", "CuK\\a", 1.54184f, " 1.54184"},
      // Another anode keeps the radiation texts; its wavelength is still taken.
      {"SOURCE AG 0.56087", "X_Mo", "MoK\\a", 0.56087f, " 0.56087"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    reset();
    // Set after reset() so that every case starts from a molybdenum device whatever the defaults
    // are. The Cu line then has to change both texts, and the AG line has to leave both alone.
    Tabrix_Test_Access::device.DEVICE_radiation = "X_Mo";
    Tabrix_Test_Access::device.texts[TS::RADIATION_type] = "MoK\\a";
    // The seventh CELL number is the volume, 5 x 6 x 7 = 210 for right angles. The CELL line also
    // avoids the warning about a missing cell.
    read_p4p("CELL 5 6 7 90 90 90 210\n" + c.line + "\n");
    EXPECT_EQ(TS::device.DEVICE_radiation, c.radiation);
    EXPECT_EQ(TS::device.texts[TS::RADIATION_type], c.type);
    EXPECT_EQ(TS::device.texts[TS::RADIATION_probe], "x-ray");
    EXPECT_EQ(TS::device.texts[TS::RADIATION_wavelength], c.wave_text);
    EXPECT_FLOAT_EQ(CD::crystal_data.wavelength, c.lambda);
    EXPECT_FLOAT_EQ(TS::device.cell_measurement_wavelength, c.lambda);
    EXPECT_TRUE(CD::crystal_data.wavelength_defined);
    EXPECT_TRUE(TS::beam.beam_is_X_rays && TS::beam.beam_defined);
  }
  // Without a SOURCE line nothing of the beam is set.
  reset();
  // A preset different from the Mo one above, to show that a file without SOURCE leaves the device
  // as it finds it.
  Tabrix_Test_Access::device.DEVICE_radiation = "X_Cu";
  read_p4p("CELL 5 6 7 90 90 90 210\n");
  EXPECT_FALSE(CD::crystal_data.wavelength_defined);
  EXPECT_EQ(TS::device.DEVICE_radiation, "X_Cu");
}

TEST_F(TabrixExperimentFiles, BravaisLines) {
  struct Case {
    std::string words, system, centring, symbol;
  };
  // The system is stored in small letters and the centring in capitals ("Orthorhombic c" gives
  // "orthorhombic" and "C"). The symbol joins the lattice letter to a rotation part that depends
  // on the system: monoclinic C gives C2, cubic F gives F23. "Hexagonal RO" is turned into
  // trigonal with R3, while "Hexagonal P" stays hexagonal. An unknown system keeps its word and
  // centring but gets "?" as symbol.
  const std::vector<Case> cases = {
      {"Monoclinic C", "monoclinic", "C", "C2"},       {"Hexagonal RO", "trigonal", "RO", "R3"},
      {"Hexagonal P", "hexagonal", "P", "P6"},         {"Rhomboedral R", "rhomboedral", "R", "R3"},
      {"Cubic F", "cubic", "F", "F23"},                {"Tetragonal I", "tetragonal", "I", "I4"},
      {"Orthorhombic c", "orthorhombic", "C", "C222"}, {"Triclinic P", "triclinic", "P", "P1"},
      {"Unknown P", "unknown", "P", "?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    reset();
    read_p4p("BRAVAIS " + c.words + "\n");
    EXPECT_EQ(EF::P4P_record.bravais_system, c.system);
    EXPECT_EQ(EF::P4P_record.bravais_centring, c.centring);
    EXPECT_EQ(Tabrix_Import_CIF_Readers::space_group_HM_text, c.symbol);
    EXPECT_EQ(Tabrix_CIF_Blocks::Test_Writes::CIF_block_values.P4P_crystal_system, c.system);
    // The record keeps the whole centring word, but the lattice symbol is its first letter: "RO"
    // is stored as "R".
    EXPECT_EQ(CD::crystal_data.P4P_lattice_symbol, c.centring.substr(0, 1));
  }
  // A system word written before a bracket: the word is the first item up to it.
  reset();
  read_p4p("BRAVAIS Orthorhombic(mmm) P\n");
  EXPECT_EQ(EF::P4P_record.bravais_system, "orthorhombic");
}

TEST_F(TabrixExperimentFiles, FileidDatesAndTitles) {
  // The text up to the version has 20 characters and 26 blanks follow, so whatever a case appends
  // starts in column 47, the place of the date in a SAINT line.
  const std::string head = std::string("FILEID SAINT  V7.68A").append(26, ' ');
  struct Case {
    std::string lines, sample, date, version;
  };
  // Dates go from month/day/two-digit year to day/month/year, and the century is 20 in each case:
  // 03/09/15 becomes 09/03/2015 and 12/31/99 becomes 31/12/2099. The colons inside 10:22:31 do not
  // disturb the sample name, which is job12. From the title, job12_0m is taken without its comma;
  // it has 8 characters against 5 and replaces job12, while jobAB has 5 as well and does not.
  const std::vector<Case> cases = {
      {head + "03/09/15 10:22:31 lab: job12\n", "job12", "09/03/2015", "V7.68A"},
      // A sample named in the title of another length replaces the FILEID's; one of the same length does not.
      {head + "12/31/99 : job12\nTITLE Integration of job12_0m, run 3\n", "job12_0m", "31/12/2099", "V7.68A"},
      {head + "12/31/99 : job12\nTITLE Integration of jobAB\n", "job12", "31/12/2099", "V7.68A"},
      // No date where the date should stand, and a FILEID of another program: the date stays unknown.
      {head + "no date here : job7\n", "job7", "", "V7.68A"},
      {"FILEID OTHER V1 03/09/15 : job8\n", "job8", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    reset();
    read_p4p(c.lines);
    EXPECT_EQ(EF::P4P_record.sample_ID, c.sample);
    EXPECT_EQ(EF::P4P_record.collection_date, c.date);
    EXPECT_EQ(EF::P4P_record.SAINT_version, c.version);
  }
}

TEST_F(TabrixExperimentFiles, BrokenLinesLeaveTheirTargets) {
  // Known values put in beforehand, so that a CSIZE line of question marks can be seen to leave
  // them untouched.
  CD::crystal_data.crystal_size = {0.1f, 0.2f, 0.3f};
  // Each line fails in its own way. One bad number in ORT2 makes the whole orientation matrix
  // unknown although ORT1 and ORT3 are good, and two CELLSD values are too few for the esds. The
  // REF05 line marks the start of the reflections, where reading of the header ends, so the
  // correct CELL line after it goes unread and the warning about the cell appears.
  const Lines out = read_p4p(
      "CSIZE ? ? ?\nORT1 1 0 0\nORT2 0 x 0\nORT3 0 0 1\nCELLSD 0.1 0.1\nMOSAIC bad\nREF05 data\nCELL 5 5 5 90 90 90\n");
  EXPECT_TRUE(EF::P4P_record.read_success);  // an existing file counts as read
  EXPECT_FALSE(CD::crystal_data.size_defined);
  EXPECT_FLOAT_EQ(CD::crystal_data.crystal_size[2], 0.3f);
  EXPECT_FALSE(Tabrix_Cell::UB_matrix_known);
  EXPECT_FALSE(Tabrix_Cell::cell_esd_known);
  EXPECT_FALSE(Tabrix_Cell::cell_known);  // the CELL line after the reflections is not read
  EXPECT_EQ(tabrix_test::count_containing(out, "  ! Warning: no readable CELL line in x.p4p"), 1);
  // A missing file is said and not read.
  const Lines missing = Capture(6, [] { EF::READ_P4P_FILE("none.p4p"); });
  // The flag was true after the file before, so this shows that a missing file clears it rather
  // than leaving the older success standing.
  EXPECT_FALSE(EF::P4P_record.read_success);
  EXPECT_EQ(tabrix_test::count_containing(missing, " >>> none.p4p does not exist !"), 1);
}

TEST_F(TabrixExperimentFiles, FacesAreThoseOfTheLastFileAndBounded) {
  std::string many;
  // The count has to exceed EF::Max_Faces for the limit to be reached; if that constant is raised
  // above 105, this loop must grow with it.
  for (int i = 0; i < 105; ++i) many += "FACE 1 0 0 0.1\n";
  const Lines out = read_p4p(many);
  EXPECT_EQ(Tabrix_CIF_Blocks::Test_Writes::CIF_block_values.crystal_face_lines.size(), EF::Max_Faces);
  EXPECT_EQ(tabrix_test::count_containing(out, "FACE lines of x.p4p are kept"), 1);
  // Read without a reset in between: the single face has to replace the full list, not be added to
  // it.
  read_p4p("FACE 0 0 1 0.2\n");
  EXPECT_EQ(Tabrix_CIF_Blocks::Test_Writes::CIF_block_values.crystal_face_lines, std::vector<std::string>{"0 0 1 0.2"});
}

TEST_F(TabrixExperimentFiles, ThePickAmongTheFolderFiles) {
  // An empty name asks for a search of the current folder. This call has to come before the files
  // are put there, since it checks the message for a folder without any P4P file.
  Lines out = Capture(6, [] { EF::read_P4P(""); });
  EXPECT_EQ(tabrix_test::count_containing(out, "  !! No .P4P file in the current folder !!"), 1);
  EXPECT_FALSE(EF::P4P_record.read_success);
  // The extension in capitals is found too, and note.txt is passed over. With one candidate left,
  // it is taken at once.
  put("only.P4P", "CELL 4 4 4 90 90 90 64\n");
  put("note.txt", "");
  out = Capture(6, [] { EF::read_P4P(""); });
  EXPECT_EQ(tabrix_test::count_containing(out, "  . P4P file: only.P4P"), 1);
  EXPECT_TRUE(EF::P4P_record.read_success);
  EXPECT_EQ(EF::P4P_record.P4P_file_name, "only.P4P");
  // The search must not leave a P4P.lst behind in the user's folder.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "P4P.lst"));
}

TEST_F(TabrixExperimentFiles, CellFiles) {
  // The flags are the expected outcome: read is what the reader reports, wave and esd say whether
  // a wavelength and cell esds were stored.
  struct Case {
    std::string name, text;
    bool read, wave, esd;
    std::string group;  // the symbol taken as the current group, empty for none
  };
  // The cell alone decides the read flag: b.red has an unknown group and still counts as read,
  // while b.rmat fails on the "x" in place of the third length. The .red reader accepts "cell" and
  // "CELL", unlike the .m50 reader. Blanks around a group symbol are dropped, those inside it are
  // kept.
  const std::vector<Case> cases = {
      {"a.m50", "cell 5 6 7 90 91 90\nlambda 0.71073\nesdcell 0.1 0.2 0.3 0 0.01 0\n", true, true, true, ""},
      // The wavelength after the esd line is not read.
      {"b.m50", "cell 5 6 7 90 91 90\nesdcell 0.1 0.2 0.3 0 0.01 0\nlambda 0.71073\n", true, false, true, ""},
      {"c.m50", "Cell 5 6 7 90 91 90\n", false, false, false, ""},  // the word compares as written
      // The group is the whole rest of the line, blanks and slashes included, up to a comment.
      {"a.red", "cell 5 6 7 90 91 90\nwave 0.71073\nspgr P 1 21/c 1 ! monoclinic\n", true, true, false, "P 1 21/c 1"},
      {"c.red", "CELL 5 6 7 90 91 90\nSPGR  P 21/c\n", true, false, false, "P 21/c"},
      {"d.red", "CELL 5 6 7 90 91 90\n  SPGR C 2/c  \n", true, false, false, "C 2/c"},
      {"b.red", "CELL 5 6 7 90 91 90\nSPGR Q 9\n", true, false, false, ""},  // no such group
      {"a.x", "wavelength 0.71073\nunit cell 5 6 7 90 91 90\n", true, true, false, ""},
      {"a.rmat", "RMAT\nCELL 5 6 7 90 91 90\n", true, false, false, ""},
      {"b.rmat", "CELL 5 6 x 90 91 90\n", false, false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    put(c.name, c.text);
    // Starts as the opposite of the expected result, so a reader that leaves the flag unset fails
    // the check.
    bool read = !c.read;
    // Everything from the first dot on picks the reader, so a name in the table may hold just one
    // dot.
    const std::string ext = c.name.substr(c.name.find('.'));
    if (ext == ".m50") EF::READ_M50_FILE(c.name, read);
    if (ext == ".red") EF::READ_RED_INPUT_FILE(c.name, read);
    if (ext == ".x") EF::READ_X_INPUT_FILE(c.name, read);
    if (ext == ".rmat") EF::READ_RMAT_INPUT_FILE(c.name, read);
    EXPECT_EQ(read, c.read);
    if (c.read) {
      // Index 4 is beta, the one angle that is not 90 in the table, so angles stored in the wrong
      // order would show here.
      EXPECT_FLOAT_EQ(CD::crystal_data.cell_parameters[4], 91.f);
    }
    EXPECT_EQ(CD::crystal_data.wavelength_defined, c.wave);
    EXPECT_EQ(CD::crystal_data.cell_esd_defined, c.esd);
    EXPECT_EQ(CD::crystal_data.space_group_defined, !c.group.empty());
    if (!c.group.empty()) {
      // The stored symbol may carry blanks around it, so it is trimmed before it is compared.
      EXPECT_EQ(vx::rt::trim(CD::crystal_data.current_space_group_symbol), c.group);
    }
  }
  // Preset to true, so that the missing file has to turn it to false.
  bool read = true;
  const Lines out = Capture(6, [&] { EF::READ_X_INPUT_FILE("none.x", read); });
  EXPECT_FALSE(read);
  EXPECT_EQ(tabrix_test::count_containing(out, " >>> none.x does not exist !"), 1);
}

// The five fixture files describe the same cell, so one expected line serves for all the formats;
// the keyword has to choose the reader from the extension.
TEST_F(TabrixExperimentFiles, TheCellKeywordReadsTheFixtureFiles) {
  for (const char* name : {"abc12.m50", "abc12.red", "abc12.x", "abc12.rmat", "abc12_0m.p4p"}) {
    SCOPED_TRACE(name);
    reset();
    std::filesystem::copy_file(Archive + name, dir_ / name, std::filesystem::copy_options::overwrite_existing);
    // Keyword lines reach the keyword in capitals: the file is found in its own case.
    const Lines out = Capture(6, [&] { EXPECT_TRUE(Tabrix_Cell_Keyword_Files::cell_keyword({upper(name)})); });
    // The line is searched for in the whole output because some readers write further lines of
    // their own.
    EXPECT_EQ(tabrix_test::count_containing(out, "  > CELL PARAMETERS:      7.43120    10.82150    12.05430    90.00000    98.43200    90.00000"), 1);
    EXPECT_TRUE(CD::crystal_data.cell_defined);
  }
}

TEST_F(TabrixExperimentFiles, AbsorptionListingNames) {
  struct Case {
    std::vector<std::string> present;
    std::string chosen;
    bool ratio;
  };
  // The names come from the P4P name with its _0M removed: sample_0M.P4P gives samplem.abs, then
  // sample.abs, then sample_0m.abs, and the first that exists is read. If none exists, the message
  // gives the last name tried.
  const std::vector<Case> cases = {
      {{"samplem.abs", "sample.abs", "sample_0m.abs"}, "samplem.abs", true},
      // The second and third names give the listing without its ratio line, as the first pass is the first name's.
      {{"sample.abs", "sample_0m.abs"}, "sample.abs", false},
      {{"sample_0m.abs"}, "sample_0m.abs", false},
      {{}, "", false},
  };
  // The version is what stands between "SADABS-" and the next blank, here 2016/2. The same text is
  // used for each name, so a difference in the result comes from the name alone.
  const std::string listing = "SADABS-2016/2 - Bruker\nRatio of minimum to maximum apparent transmission: 0.92\n"
                              "Estimated minimum and maximum transmission: 0.69 0.75\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    reset();
    // reset() leaves files alone: without this, samplem.abs of the first case would still be there
    // and be chosen in the later ones.
    for (const auto& e : std::filesystem::directory_iterator(dir_)) std::filesystem::remove(e.path());
    for (const std::string& n : c.present) put(n, listing);
    // Has to follow reset(), which clears the P4P record. The _0M in capitals still leads to file
    // names in small letters.
    EF::P4P_record.P4P_file_name = "sample_0M.P4P";
    const Lines out = Capture(6, [] { EF::READ_SADABS_FILE(); });
    if (c.chosen.empty()) {
      EXPECT_EQ(tabrix_test::count_containing(out, " >>> sample_0m.abs does not exist !"), 1);
      continue;
    }
    EXPECT_EQ(EF::abs_listing.abs_file_name, c.chosen);
    EXPECT_EQ(EF::abs_listing.version, "2016/2");
    // "?" means that no ratio line was stored.
    EXPECT_EQ(EF::abs_listing.ratio_line != "?", c.ratio);
    EXPECT_EQ(EF::abs_listing.transmission_line, "Estimated minimum and maximum transmission: 0.69 0.75");
    EXPECT_EQ(tabrix_test::count_containing(out, "  . SADABS output file: " + c.chosen), 1);
  }
  // Without _0M in the P4P name and without an ABS= name nothing is looked for.
  reset();
  EF::P4P_record.P4P_file_name = "sample.P4P";
  EXPECT_TRUE(Capture(6, [] { EF::READ_SADABS_FILE(); }).empty());
}

TEST_F(TabrixExperimentFiles, AbsorptionListingsWholeCutAndTwinned) {
  std::filesystem::copy_file(Archive + "abc12m.abs", dir_ / "abc12m.abs");
  EF::P4P_record.P4P_file_name = "abc12_0m.p4p";
  Lines out = Capture(6, [] { EF::READ_SADABS_FILE(); });
  // A reference to the global record and not a copy, so the checks further down see the values of
  // each later read.
  const EF::Abs_Listing& a = EF::abs_listing;
  EXPECT_EQ(a.mu_text, "0.104");
  EXPECT_EQ(a.point_group, "2/m");
  EXPECT_EQ(a.n_corrected, 247);
  EXPECT_EQ(a.ratio_line, "Ratio of minimum to maximum apparent transmission: 0.921563");
  // The ratio line is also handed to the CIF block values, and both have to hold the same text.
  EXPECT_EQ(Tabrix_CIF_Blocks::Test_Writes::CIF_block_values.sadabs_ratio_line, a.ratio_line);
  EXPECT_EQ(out, (Lines{info(""), info("  . SADABS output file: abc12m.abs"), info("     . Point group           : 2/m"),
                        info("     . Number of reflections :      247")}));
  // A listing cut in its table: what stands before the cut is read, the rest stays unknown.
  reset();
  // A recognisable count set beforehand: the cut listing ends before its number of reflections, so
  // 17 has to survive the read.
  EF::abs_listing.n_corrected = 17;
  // The text stops inside the table, without even a line end, to show that the reader ends at the
  // end of the file instead of waiting for the rest of the table.
  put("cut.abs", "SADABS-2014/5 - Bruker\nLinear absorption coefficient set to 1.2 mm-1\n Run Frames\n   1   36");
  // With a listing name set, no P4P name is needed.
  EF::abs_listing.abs_file_name = "cut.abs";
  out = Capture(6, [] { EF::READ_SADABS_FILE(); });
  EXPECT_EQ(a.version, "2014/5");
  EXPECT_EQ(a.mu_text, "1.2");
  EXPECT_EQ(a.point_group, "?");
  EXPECT_EQ(a.transmission_line, "?");
  EXPECT_EQ(a.n_corrected, 17);
  // TWINABS: its own version, point group and transmission lines.
  reset();
  // Both transmission lines are present on purpose: for TWINABS the "apparent" line is the one
  // kept, whereas for SADABS it is the "Estimated" one. The version keeps the word "Version" in
  // front of 2012/1.
  put("tw.abs",
      "TWINABS - Bruker AXS scaling for twinned crystals - Version 2012/1\n"
      "Equivalent reflections defined according to point group 2/m\n"
      "Estimated minimum and maximum transmission: 0.1 0.2\n"
      "Minimum and maximum apparent transmission: 0.600 0.745\n");
  EF::abs_listing.abs_file_name = "tw.abs";
  // The caller says which program wrote the listing. The flag has to be set after reset() and
  // before the read.
  EF::abs_listing.TWINABS_mode = true;
  out = Capture(6, [] { EF::READ_SADABS_FILE(); });
  EXPECT_EQ(a.version, "Version 2012/1");
  EXPECT_EQ(a.point_group, "2/m");
  EXPECT_EQ(a.transmission_line, "Minimum and maximum apparent transmission: 0.600 0.745");
  EXPECT_EQ(tabrix_test::count_containing(out, "  . TWINABS output file: tw.abs"), 1);
  // A name given that does not exist is said; no other name is tried.
  reset();
  // This file fits the P4P name and would be found by the search, so the unset version below shows
  // that the given name switches the search off.
  put("x_0m.abs", "SADABS-1 - x\n");
  EF::P4P_record.P4P_file_name = "x_0M.P4P";
  EF::abs_listing.abs_file_name = "given.abs";
  out = Capture(6, [] { EF::READ_SADABS_FILE(); });
  EXPECT_EQ(tabrix_test::count_containing(out, " >>> given.abs does not exist !"), 1);
  EXPECT_EQ(a.version, "");
}

TEST_F(TabrixExperimentFiles, ScanListings) {
  for (const char* n : {"abc12_01._ls", "abc12_02._ls", "abc12_03._ls"}) {
    std::filesystem::copy_file(Archive + n, dir_ / n);
  }
  // The _0m is removed and the scan number added with two digits: abc12_01._ls, abc12_02._ls and
  // so on.
  EF::P4P_record.P4P_file_name = "abc12_0m.p4p";
  Lines out = Capture(6, [] { EF::READ_LS_FILES(); });
  const Lines expected = {"",
                          "  . Number of scans:  3 (Shutterless data)",
                          "        Scan         Time(s)   Width(deg)    Frames",
                          "           1            10.0        0.500       360",
                          "           2            10.0        0.500       360",
                          "           3            20.0        0.500       180",
                          ""};
  // Stops the test on a different length, since the loop below indexes both lists up to the
  // expected size.
  ASSERT_EQ(out.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(out[i], info(expected[i]));
  // Missing frames: a list shorter than the scans, a scan numbered 10, a gap that ends the scans.
  reset();
  // Clears out the fixture's scan files, which reset() does not touch.
  for (const auto& e : std::filesystem::directory_iterator(dir_)) std::filesystem::remove(e.path());
  // The quoted list gives the frames of several scans at once: 100 for scan 1 and 200 for scan 2.
  // The other files name no frames, so scan 3 and those after it stay at 0.
  put("s_01._ls", "x /NFRAMES=\"100,200\"/ y\nNominal time per frame (s): 5\nNominal frame width in degrees: 1\n");
  for (int n = 2; n <= 10; ++n) {
    // Numbers below 10 get a leading zero, so 9 gives s_09 and 10 gives s_10, not s_010.
    put((n < 10 ? "s_0" : "s_") + std::to_string(n) + "._ls", "Nominal frame width in degrees: 0.3\n");
  }
  // Number 11 is left out: the reader counts up until a file is missing, so this twelfth file must
  // not be read.
  put("s_12._ls", "Nominal frame width in degrees: 9\n");
  EF::P4P_record.P4P_file_name = "s.p4p";
  out = Capture(6, [] { EF::READ_LS_FILES(); });
  const EF::Scan_Table& s = EF::scan_table;
  EXPECT_EQ(s.n_scans, 10);
  EXPECT_EQ(s.n_frames[0], 100);
  EXPECT_EQ(s.n_frames[1], 200);
  EXPECT_EQ(s.n_frames[2], 0);
  // The arrays count from 0, so index 9 is scan 10, the first whose number fills both digits.
  EXPECT_FLOAT_EQ(s.frame_width[9], 0.3f);
  // The name stays at the first file that was not found, the one that ended the search.
  EXPECT_EQ(s.ls_file_name, "s_11._ls");
  EXPECT_FALSE(s.shutterless);
  // The single /NFRAMES form, and no scan file at all: one blank line.
  reset();
  put("t_01._ls", "/NFRAMES=720/SAVE\n");
  // A P4P name in capitals still leads to t_01._ls in small letters.
  EF::P4P_record.P4P_file_name = "T_0M.P4P";
  // One scan gives 5 lines: a blank, the number of scans, the column heads, the scan itself and a
  // blank. The three scans of the fixture gave 7 in the same way.
  EXPECT_EQ(Capture(6, [] { EF::READ_LS_FILES(); }).size(), 5u);
  EXPECT_EQ(EF::scan_table.n_frames[0], 720);
  EF::P4P_record.P4P_file_name = "none_0M.P4P";
  EXPECT_EQ(Capture(6, [] { EF::READ_LS_FILES(); }), Lines{info("")});
}

}  // namespace
