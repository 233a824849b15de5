// The absences program's reading without a window: what goes wrong is handed to the reporter, in the order it arises.
#include "core/Absenta_Input.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/Absenta_Search.hpp"
#include "rt/units.hpp"

namespace AI = Absenta_Input;
namespace AS = Absenta_Search;
namespace fs = std::filesystem;

namespace {

// Every call is kept as one string with its kind in front, so comparing the whole vector checks
// kind, text and order at once and also proves that nothing else was said. stop() is recorded like
// the rest and returns, so the code under test has to end its reading by itself.
class Recorder final : public AI::Reporter {
 public:
  std::vector<std::string> said;
  void error(std::string_view m) override { said.push_back("error: " + std::string(m)); }
  void warning(std::string_view m) override { said.push_back("warning: " + std::string(m)); }
  void stop(std::string_view m) override { said.push_back("stop: " + std::string(m)); }
  // The variant goes into the text: line "abc" with variant 2 is kept as "info 2: abc".
  void info_line(std::string_view t, int variant) override {
    said.push_back("info " + std::to_string(variant) + ": " + std::string(t));
  }
};

// The folder carries the process number, so test programs running side by side do not meet, while
// the cases of one process use the same name one after another and rely on TearDown to empty it.
// Listings are written under a relative name made from settings_.Code, which is why the cases that
// search enter dir_ first.
class AbsentaCore : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("absenta_core_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    AI::set_defaults(settings_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Gives back the full path, so the job file is found from whatever folder is current. The
  // unnamed stream closes at the end of its statement, so the text is on disk before the path is
  // returned. A second call replaces the first job.
  std::string Job(const std::string& text) {
    const fs::path p = dir_ / "job.qvl";
    std::ofstream(p) << text;
    return p.string();
  }
  // A search of the job "bad" on the reflection file bad.hkl of the working folder, holding text in the given form,
  // that must end with the file not read; what it said.
  Recorder refused_search(const std::string& text, int form, bool powder) {
    // The name is relative: the caller must already stand in dir_. The file is written anew for
    // each call.
    std::ofstream("bad.hkl") << text;
    // The tables call this once per row on the same settings_, so the defaults are put back to
    // keep one row's outcome from reaching the next.
    AI::set_defaults(settings_);
    settings_.Code = "bad";
    settings_.Reflection_File = "bad.hkl";
    settings_.Form = form;
    settings_.Powder = powder;
    // Powder data with a zero wavelength is refused with a warning before the file is opened,
    // which would hide the row error looked for here.
    settings_.Wavelength = 1.5406f;
    Recorder r;
    // An EXPECT, because the ASSERT macros return without a value and cannot stand in a function
    // that returns a Recorder.
    EXPECT_EQ(AS::search_groups_by_absences(settings_, r, listed_), AS::Outcome::Not_Read);
    return r;
  }
  fs::path dir_;
  AI::Absence_Settings settings_;
  // Where the searches put their candidates; the cases of refused searches pass it without looking
  // at it.
  std::vector<AS::Candidate> listed_;
};

TEST_F(AbsentaCore, AJobFileSaysEachBadKeywordThenStopsAtAnIllegalSystem) {
  settings_.Job_File = Job("THRE abc\nNSIG 2.5\nSYST Q\n");
  Recorder r;
  AI::read_absenta_qvl(settings_, r);
  // A keyword that does not read is an error and the reading goes on; an illegal crystal system is
  // a stop. Both are said, in the order of the job's lines.
  EXPECT_EQ(r.said, (std::vector<std::string>{"error: Error reading the keyword THRE of the job file: THRE abc",
                                              "stop: Illegal crystal system: Q"}));
  EXPECT_EQ(settings_.Error, 1);
  EXPECT_FLOAT_EQ(settings_.Threshold, 3.0f);  // the number that did not read keeps its value
  // NSIG stands after the bad THRE line, so its 2.5 shows that the reading went on past the error.
  EXPECT_FLOAT_EQ(settings_.N_Sigma, 2.5f);
}

TEST_F(AbsentaCore, AMissingFileIsReportedAndNothingIsRead) {
  settings_.Job_File = (dir_ / "none.qvl").string();
  Recorder r;
  AI::read_absenta_qvl(settings_, r);
  EXPECT_EQ(r.said, (std::vector<std::string>{"error: Error opening the file: " + (dir_ / "none.qvl").string()}));
  EXPECT_EQ(settings_.Error, 1);

  // Powder data without a wavelength: the search refuses before it reads anything.
  settings_.Powder = true;
  // Zero is the value that triggers the refusal once Powder is set.
  settings_.Wavelength = 0.0f;
  // The recorder still holds the message about the missing job file, and the next comparison is of
  // the whole list.
  r.said.clear();
  EXPECT_EQ(AS::search_groups_by_absences(settings_, r, listed_), AS::Outcome::Not_Read);
  EXPECT_EQ(r.said, (std::vector<std::string>{"warning: Please, Check your Input Information. Try again!"}));
}

TEST_F(AbsentaCore, AListingThatCannotBeBegunOrFinishedLeavesTheOldOneByteForByte) {
  const fs::path old_folder = fs::current_path();
  fs::current_path(dir_);
  // Two well-formed reflections, so the first refusal below comes from the work file and not from
  // the data.
  std::ofstream("data.hkl") << "   1   0   0    10.00    1.00\n   2   0   0    20.00    1.00\n";
  const std::string old_listing = "the listing of an earlier run\n";
  std::ofstream("job.spg") << old_listing;
  settings_.Code = "job";
  settings_.Reflection_File = "data.hkl";
  settings_.System = 'O';
  // Opens the file again at every call, so it sees what is on disk at that moment; binary mode
  // keeps the comparison byte for byte.
  auto listing = [] {
    std::ifstream in("job.spg", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  // Its work file cannot be made: a folder stands under that name.
  fs::create_directory("job.spg.part");
  Recorder r;
  EXPECT_EQ(AS::search_groups_by_absences(settings_, r, listed_), AS::Outcome::Not_Read);
  // The message names job.spg, the listing the user knows, although it is job.spg.part that could
  // not be made.
  EXPECT_EQ(r.said, (std::vector<std::string>{"error: Error opening the file: job.spg"}));
  EXPECT_EQ(listing(), old_listing);
  // fs::remove also takes an empty folder. Left standing, it would make the second search fail for
  // the first one's reason.
  fs::remove("job.spg.part");
  // A reflection file that fails after the listing was begun: the begun listing is dropped.
  settings_.Powder = true;
  // Any wavelength above zero gets the powder search past its first check and on to the file.
  settings_.Wavelength = 1.5f;
  // In a powder file the second line must begin with the number of reflections; "no count" has
  // none, so the reading fails there.
  std::ofstream("data.hkl") << "title\nno count\n";
  r.said.clear();
  EXPECT_EQ(AS::search_groups_by_absences(settings_, r, listed_), AS::Outcome::Not_Read);
  EXPECT_EQ(r.said, (std::vector<std::string>{"error: Error reading the number of reflections in file data.hkl"}));
  EXPECT_EQ(listing(), old_listing);
  // The begun work file is removed too, so nothing of the failed run is left beside the old
  // listing.
  EXPECT_FALSE(fs::exists("job.spg.part"));
  // The old folder must be current again before TearDown removes dir_: asking for the current
  // folder throws once that folder is gone, and the next case does so.
  fs::current_path(old_folder);
}

TEST_F(AbsentaCore, AReflectionFileBeyondTheStatedLimitIsRefusedBeforeItsListIsMade) {
  const fs::path old_folder = fs::current_path();
  fs::current_path(dir_);
  {
    // The enclosing braces close the stream, so every line is on disk before the reading counts
    // them.
    std::ofstream out("many.hkl");
    const std::string line(1, '\n');
    // The <= writes one line more than the limit: i runs from 0 to 5000000, which makes 5000001
    // lines. They are all blank, so the limit is held against lines and not against reflections
    // that read.
    for (int i = 0; i <= AI::Max_Reflections; ++i) out << line;
  }
  settings_.Code = "many";
  settings_.Reflection_File = "many.hkl";
  AI::Observed_Reflection_List list;
  int unit = 0;
  Recorder r;
  EXPECT_FALSE(AI::read_reflections(settings_, list, unit, r));
  EXPECT_EQ(r.said, (std::vector<std::string>{"error: The reflection file many.hkl holds 5000001 lines, more than the "
                                              "5000000 reflections a search may take"}));
  // No room was taken for the list, so the count was checked before the allocation.
  EXPECT_EQ(list.Capacity, 0);
  // Zero stands for no open file: the caller has nothing to close after this refusal.
  EXPECT_EQ(unit, 0);
  EXPECT_FALSE(fs::exists("many.spg"));
  fs::current_path(old_folder);
}

TEST_F(AbsentaCore, TwoSearchesInOneSessionListAsTwoFreshOnes) {
  const fs::path old_folder = fs::current_path();
  fs::current_path(dir_);
  struct Run {
    const char* code;
    const char* file;
    vx::rt::FVec<float, 6> cell;
  };
  // The same run twice shows that a repeat changes nothing; the third, with another file and cell,
  // shows that nothing of the earlier runs is carried into it.
  const Run runs[] = {{"c2c", "c2c_shelx.hkl", {10.21f, 6.33f, 8.94f, 90.0f, 111.4f, 90.0f}},
                      {"c2c", "c2c_shelx.hkl", {10.21f, 6.33f, 8.94f, 90.0f, 111.4f, 90.0f}},
                      {"p21c", "p21c_shelx.hkl", {5.61f, 7.42f, 9.13f, 90.0f, 103.7f, 90.0f}}};
  auto listing = [](const std::string& code) {
    std::ifstream in(code + ".spg", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  // Candidates are compared by their Entry, in listed order, so a change of order counts as a
  // difference.
  auto entries = [](const std::vector<AS::Candidate>& c) {
    std::vector<int> out;
    for (const AS::Candidate& k : c) out.push_back(k.Entry);
    return out;
  };
  // Sets just the code, the file and the cell. Whatever else a search changed in the session's
  // settings stays there for the next one, which is what this case looks for.
  auto set_run = [](AI::Absence_Settings& s, const Run& run) {
    s.Code = run.code;
    s.Reflection_File = std::string(VX_TEST_DATA_DIR) + "/programs/absenta/" + run.file;
    s.Cell = run.cell;
  };
  // One session's settings carried from search to search, as the dialog keeps them.
  AI::Absence_Settings session;
  // Done once, outside the loop; defaults put back at every run would hide a setting that an
  // earlier search had altered.
  AI::set_defaults(session);
  for (const Run& run : runs) {
    SCOPED_TRACE(run.code);
    Recorder r;
    set_run(session, run);
    ASSERT_EQ(AS::search_groups_by_absences(session, r, listed_), AS::Outcome::Listed);
    // Read before the fresh search, which writes its listing under the same name and replaces this
    // one.
    const std::string in_session = listing(run.code);
    const std::vector<int> in_session_entries = entries(listed_);
    // The threshold is still the default percentage after the search; a search that rescaled it in
    // place would hand the changed value to the next run.
    EXPECT_FLOAT_EQ(session.Threshold, 3.0f);

    AI::Absence_Settings fresh;
    AI::set_defaults(fresh);
    set_run(fresh, run);
    std::vector<AS::Candidate> fresh_listed;
    ASSERT_EQ(AS::search_groups_by_absences(fresh, r, fresh_listed), AS::Outcome::Listed);
    EXPECT_EQ(in_session, listing(run.code));
    EXPECT_EQ(in_session_entries, entries(fresh_listed));
    // Two equal listings could both be wrong in the same way, so the printed threshold is checked
    // by itself.
    EXPECT_NE(in_session.find("Threshold in %      :     3.00"), std::string::npos);
  }
  fs::current_path(old_folder);
}

// A value that is not a finite number is refused at its line, in each form of file, and no listing is made.
TEST_F(AbsentaCore, ANumberThatIsNotFiniteIsRefusedAtItsLine) {
  const fs::path old_folder = fs::current_path();
  fs::current_path(dir_);
  const struct {
    const char* what;
    // 0 is the SHELX form, 1 the free form and 2 the CIF; powder rows leave it at 0 and set the
    // flag instead.
    int form;
    bool powder;
    const char* text;
    const char* said;
  } cases[] = {
      {"SHELX", 0, false, "   1   0   0   10.00    1.00\n   2   0   0     nan    1.00\n   0   0   0    0.00    0.00\n",
       "line 2: 2   0   0     nan    1.00"},
      {"free", 1, false, "1 0 0 10.0 1.0\n\n2 0 0 20.0\n inf\n", "line 4: 2 0 0 20.0  inf"},
      {"CIF", 2, false,
       "data_x\nloop_\n_refln_index_h\n_refln_index_k\n_refln_index_l\n_refln_F_squared_meas\n"
       "_refln_F_squared_sigma\n   1    0    0    10.00     1.00\n   2    0    0    1e999     1.00\n",
       "line 9: 2    0    0    1e999     1.00"},
      {"powder", 0, true,
       "title\n5\n 1 0 0 0 10.0 1.0 10.0 0.1\n 2 0 0 0 20.0 1.0 20.0 nan\n",
       "line 4: 2 0 0 0 20.0 1.0 20.0 nan"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Recorder r = refused_search(c.text, c.form, c.powder);
    EXPECT_EQ(r.said, (std::vector<std::string>{std::string("error: Not a finite number in the reflection file "
                                                            "bad.hkl, ") + c.said}));
    EXPECT_FALSE(fs::exists("bad.spg"));
    // The work file is looked for as well, since a listing begun and then abandoned would be left
    // under that name.
    EXPECT_FALSE(fs::exists("bad.spg.part"));
  }
  fs::current_path(old_folder);
}

// A row that does not read, or a value no measurement has, is refused at its line in every form of file, with the
// file, the line and the row: never taken as the end of the list, and no listing is made.
TEST_F(AbsentaCore, ARowThatDoesNotReadIsRefusedAtItsLine) {
  const fs::path old_folder = fs::current_path();
  fs::current_path(dir_);
  const std::string cif_head =
      "data_x\nloop_\n_refln_index_h\n_refln_index_k\n_refln_index_l\n_refln_F_squared_meas\n"
      "_refln_F_squared_sigma\n1 0 0 10.0 1.0\n";
  const struct {
    const char* what;
    int form;
    bool powder;
    // A std::string and not a plain pointer, because the CIF rows are built by adding to cif_head.
    std::string text;
    // The whole message after "error: ". A free or powder reflection may go on over the next line,
    // so one left unfinished is "cut short by the end of the file"; a CIF row ends with its line,
    // so a short one "does not read".
    const char* said;
  } cases[] = {
      {"SHELX ?", 0, false, "   1   0   0   10.00    1.00\n   2   0   0       ?    1.00\n   0   0   0    0.00    0.00\n",
       "A row that does not read in the reflection file bad.hkl, line 2: 2   0   0       ?    1.00"},
      {"SHELX text", 0, false, "   1   0   0   10.00    1.00\n   0   2  xx   50.50    1.00\n",
       "A row that does not read in the reflection file bad.hkl, line 2: 0   2  xx   50.50    1.00"},
      {"SHELX sigma", 0, false, "   1   0   0   10.00   -1.00\n",
       "A negative sigma in the reflection file bad.hkl, line 1: 1   0   0   10.00   -1.00"},
      {"free ?", 1, false, "1 0 0 10.0 1.0\n2 0 0 ? 1.0\n3 0 0 30.0 1.0\n",
       "A row that does not read in the reflection file bad.hkl, line 2: 2 0 0 ? 1.0"},
      {"free text", 1, false, "1 0 0 10.0 1.0\nend\n",
       "A row that does not read in the reflection file bad.hkl, line 2: end"},
      {"free cut short", 1, false, "1 0 0 10.0 1.0\n2 0 0\n",
       "A reflection cut short by the end of the file in the reflection file bad.hkl, line 2: 2 0 0"},
      {"CIF ?", 2, false, cif_head + "2 0 0 ? 1.0\n3 0 0 30.0 1.0\n",
       "A row that does not read in the reflection file bad.hkl, line 9: 2 0 0 ? 1.0"},
      {"CIF text", 2, false, cif_head + "2 0 0 20.0 1.0\nfinis\n",
       "A row that does not read in the reflection file bad.hkl, line 10: finis"},
      {"CIF short row", 2, false, cif_head + "2 0 0 20.0\n",
       "A row that does not read in the reflection file bad.hkl, line 9: 2 0 0 20.0"},
      {"CIF sigma", 2, false, cif_head + "2 0 0 20.0 -3\n",
       "A negative sigma in the reflection file bad.hkl, line 9: 2 0 0 20.0 -3"},
      {"powder ?", 0, true, "title\n5\n 1 0 0 0 10.0 1.0 10.0 0.1\n 2 0 0 0 ? 1.0 20.0 0.1\n",
       "A row that does not read in the reflection file bad.hkl, line 4: 2 0 0 0 ? 1.0 20.0 0.1"},
      {"powder cut short", 0, true, "title\n5\n 1 0 0 0 10.0 1.0 10.0 0.1\n 2 0 0 0 20.0\n",
       "A reflection cut short by the end of the file in the reflection file bad.hkl, line 4: 2 0 0 0 20.0"},
      {"powder angle", 0, true, "title\n5\n 1 0 0 0 10.0 1.0 -10.0 0.1\n",
       "An angle outside the half circle or a negative FWHM in the reflection file bad.hkl, line 3: "
       "1 0 0 0 10.0 1.0 -10.0 0.1"},
      {"powder FWHM", 0, true, "title\n5\n 1 0 0 0 10.0 1.0 10.0 -0.1\n",
       "An angle outside the half circle or a negative FWHM in the reflection file bad.hkl, line 3: "
       "1 0 0 0 10.0 1.0 10.0 -0.1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Recorder r = refused_search(c.text, c.form, c.powder);
    EXPECT_EQ(r.said, (std::vector<std::string>{std::string("error: ") + c.said}));
    EXPECT_FALSE(fs::exists("bad.spg"));
    EXPECT_FALSE(fs::exists("bad.spg.part"));
  }
  fs::current_path(old_folder);
}

// A CIF row is read by its values however they are spaced: the loop written with single blanks gives every
// reflection of the one in columns, an intensity written without decimals is that number, and the rows of the
// loop's writer whose values run together still read.
TEST_F(AbsentaCore, ACifRowIsReadByItsValuesHoweverSpaced) {
  const fs::path old_folder = fs::current_path();
  fs::current_path(dir_);
  const std::string data = std::string(VX_TEST_DATA_DIR) + "/programs/absenta/";
  std::ifstream in(data + "p21c_loop.cif");
  std::ofstream out("single.cif");
  for (std::string line; std::getline(in, line);) {
    std::string squeezed;
    std::istringstream words(line);
    // Splitting at blanks and joining with one keeps the values and their order and loses the
    // columns: "   1    0    0" becomes "1 0 0".
    for (std::string w; words >> w;) squeezed.append(squeezed.empty() ? "" : " ").append(w);
    out << squeezed << "\n";
  }
  // Closed by hand because the stream lives on to the end of the case; its last rows could
  // otherwise still be in the buffer when the file is read.
  out.close();
  // 900 and 12 have no decimal point, a sixth column follows the sigma, a blank line and a remark
  // stand between the rows, and another CIF item ends the loop. Two reflections must come out.
  std::ofstream("whole.cif") << "data_x\nloop_\n_refln_index_h\n_refln_index_k\n_refln_index_l\n"
                                "_refln_F_squared_meas\n_refln_F_squared_sigma\n_refln_observed_status\n"
                                "1 0 0 900 12 o\n\n# a remark between rows\n2 0 0 45.5 1.5 o\n"
                                "_reflns_number_total 2\n";
  auto read = [&](const std::string& name, AI::Observed_Reflection_List& list) {
    AI::set_defaults(settings_);
    settings_.Code = "x";
    settings_.CIF = true;
    settings_.Form = 2;
    settings_.Reflection_File = name;
    Recorder r;
    int unit = 0;
    const bool ok = AI::read_reflections(settings_, list, unit, r);
    // A successful reading hands back its file still open, and closing it is the caller's part;
    // zero means there is none.
    if (unit) vx::rt::close(unit);
    EXPECT_EQ(r.said, std::vector<std::string>{}) << name;
    return ok;
  };
  AI::Observed_Reflection_List columns, single, whole, cosines;
  ASSERT_TRUE(read(data + "p21c_loop.cif", columns));
  ASSERT_TRUE(read("single.cif", single));
  // The fixed count keeps the comparison below from passing on two empty lists.
  ASSERT_EQ(columns.N, 430);
  ASSERT_EQ(single.N, columns.N);
  // The list is counted from 1, so N itself is the last index.
  for (int i = 1; i <= columns.N; ++i) {
    ASSERT_EQ(single.L(i), columns.L(i)) << i;
    ASSERT_FLOAT_EQ(single.Intensity(i), columns.Intensity(i)) << i;
    ASSERT_FLOAT_EQ(single.Sigma(i), columns.Sigma(i)) << i;
  }
  ASSERT_TRUE(read("whole.cif", whole));
  ASSERT_EQ(whole.N, 2);
  EXPECT_FLOAT_EQ(whole.Intensity(1), 900.0f);
  EXPECT_FLOAT_EQ(whole.Sigma(1), 12.0f);
  EXPECT_FLOAT_EQ(whole.Intensity(2), 45.5f);
  // "   0    1    1330.71000 10.70000": l and the intensity touch in the writer's columns.
  ASSERT_TRUE(read(data + "p21c_cosines.cif", cosines));
  ASSERT_EQ(cosines.N, 430);
  // Split at blanks, that row would have four values and an intensity of 1330.71; read by columns,
  // l is 1 and the intensity 330.71.
  EXPECT_EQ(cosines.L(3), 1);
  EXPECT_FLOAT_EQ(cosines.Intensity(3), 330.71f);
  fs::current_path(old_folder);
}

}  // namespace
