// The absences search: candidates against cctbx's absences for known structures, powder merits, and its edges.
#include "core/Absenta_Search.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/Absenta_Input.hpp"
#include "absenta_test_support.hpp"
#include "kit/kit_test.hpp"
#include "rt/units.hpp"
#include "symmetry/ORVL_Symmetry_Tables.hpp"

namespace AI = Absenta_Input;
namespace AS = Absenta_Search;
namespace T = vx::kit::test;
using absenta_test::Data;
using absenta_test::File_Lines;
using absenta_test::Info_Lines;
using absenta_test::Trimmed;
using absenta_test::Write_File;

namespace {

struct Expected {
  char system = ' ';
  int true_number = 0;
  int kept = -1;
  std::vector<std::pair<int, int>> candidates;  // entry, count in acceptance order
};

Expected Read_Expected(const std::string& name) {
  Expected e;
  for (const std::string& line : File_Lines(Data(name))) {
    std::istringstream in(line);
    std::string key;
    in >> key;
    if (key == "system") in >> e.system;
    if (key == "true") in >> e.true_number;
    if (key == "kept") in >> e.kept;
    if (key == "entry") {
      int entry = 0, number = 0, count = 0;
      std::string w1, w2;
      in >> entry >> w1 >> number >> w2 >> count;
      e.candidates.emplace_back(entry, count);
    }
  }
  return e;
}

int Number(int entry) { return ORVL_Symmetry_Tables::Setting_Table(entry).IT_Number; }

std::set<std::pair<int, int>> Listed() {
  std::set<std::pair<int, int>> s;
  for (const AS::Candidate& c : absenta_test::session().candidates) s.emplace(c.Entry, c.Count);
  return s;
}

// The settings of a single-crystal run on a file of the data folder, in monoclinic and with the defaults.
void Single_Crystal(const std::string& file, int form, char system) {
  AI::Absence_Settings& s = absenta_test::settings();
  s.Reflection_File = file;
  s.Form = form;
  s.CIF = form == 2;
  s.System = system;
  s.Code = "run";
  s.Threshold = 3.0f;
  s.N_Sigma = 3.0f;
}

}  // namespace

class AbsentaReference : public absenta_test::Absenta_Case, public ::testing::WithParamInterface<const char*> {};

// Each structure's candidates are those cctbx's absences give under the same rule, in every form of its file; the
// true group is among those with the most confirmed absences, and the listing ranks them from the most.
TEST_P(AbsentaReference, EveryFormGivesTheCandidatesOfCctbx) {
  const std::string name = GetParam();
  const Expected e = Read_Expected(name + ".expected");
  const std::set<std::pair<int, int>> expected(e.candidates.begin(), e.candidates.end());
  const struct {
    const char* suffix;
    int form;
  } forms[] = {{"_shelx.hkl", 0}, {"_free.hkl", 1}, {"_loop.cif", 2}, {"_cosines.cif", 2}};
  for (const auto& f : forms) {
    SCOPED_TRACE(name + f.suffix);
    Single_Crystal(Data(name + f.suffix), f.form, e.system);
    ASSERT_EQ(absenta_test::search(), AS::Outcome::Listed);
    EXPECT_EQ(Listed(), expected);
    ASSERT_FALSE(absenta_test::session().candidates.empty());
    const int best = absenta_test::session().candidates.front().Count;
    for (const AS::Candidate& c : absenta_test::session().candidates) EXPECT_LE(c.Count, best);
    const std::vector<AS::Candidate>& listed = absenta_test::session().candidates;
    EXPECT_TRUE(std::any_of(listed.begin(), listed.end(), [&](const AS::Candidate& c) {
      return Number(c.Entry) == e.true_number && c.Count == best;
    }));
    // The rows of the listing follow the ranking.
    const std::vector<std::string> lines = File_Lines("run.spg");
    const auto head = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
      return l.find("Hall Symbol       Absences") != std::string::npos;
    });
    ASSERT_NE(head, lines.end());
    ASSERT_EQ(lines.end() - head - 2, static_cast<long>(absenta_test::session().candidates.size()));
    for (size_t i = 0; i < absenta_test::session().candidates.size(); ++i) {
      const std::string& row = *(head + 2 + static_cast<long>(i));
      EXPECT_EQ(std::stoi(row.substr(0, 10)), Number(absenta_test::session().candidates[i].Entry));
      EXPECT_EQ(std::stoi(row.substr(66)), absenta_test::session().candidates[i].Count);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Structures, AbsentaReference,
                         ::testing::Values("p21c", "p212121", "c2c", "pnma", "i41a", "p63mmc", "fd3m"));

class AbsentaPowder : public absenta_test::Absenta_Case, public ::testing::WithParamInterface<const char*> {};

// The powder candidates and merits equal those of cctbx's reflection lists; the reading stops at the first reflection
// beyond the maximum angle plus the FWHMs, and the last one read is not printed.
TEST_P(AbsentaPowder, CandidatesAndMeritsAreThoseOfCctbx) {
  const std::string name = GetParam();
  const Expected e = Read_Expected(name + "_powder.expected");
  AI::Absence_Settings& s = absenta_test::settings();
  s.Reflection_File = Data(name + "_powder.hkl");
  s.Powder = true;
  s.System = e.system;
  s.Code = "powder";
  s.Wavelength = 1.5406f;
  s.Max_Angle = 40.0f;
  s.N_FWHM = 1.5f;
  // The cell as the pattern's first line gives it.
  const std::string title = File_Lines(s.Reflection_File.trimmed()).front();
  std::istringstream cell(title.substr(title.find("CELL:") + 5));
  for (int i = 1; i <= 6; ++i) cell >> s.Cell(i);
  ASSERT_EQ(absenta_test::search(), AS::Outcome::Listed);
  std::map<int, int> expected(e.candidates.begin(), e.candidates.end());
  ASSERT_EQ(absenta_test::session().candidates.size(), expected.size());
  int largest = 0;
  for (const auto& [entry, count] : expected) largest = std::max(largest, count);
  int previous = 0;
  for (const AS::Candidate& c : absenta_test::session().candidates) {
    ASSERT_TRUE(expected.count(c.Entry)) << c.Entry;
    EXPECT_EQ(c.Count, expected[c.Entry]) << c.Entry;
    EXPECT_GE(c.Count, previous);
    previous = c.Count;
    EXPECT_FLOAT_EQ(c.Merit, static_cast<float>(largest) / static_cast<float>(c.Count));
  }
  const std::vector<std::string> lines = File_Lines("powder.spg");
  const auto head = std::find(lines.begin(), lines.end(),
                              "       h   k   l   Intensity       Sigma      2theta       FWHM  Good?");
  ASSERT_NE(head, lines.end());
  const auto blank = std::find(head, lines.end(), "");
  EXPECT_EQ(blank - head - 1, e.kept - 1);
  const std::string last = lines.back();
  char merit[16];
  std::snprintf(merit, sizeof merit, "%8.2f", static_cast<double>(absenta_test::session().candidates.back().Merit));
  EXPECT_EQ(last.substr(last.size() - 8), merit);
}

INSTANTIATE_TEST_SUITE_P(Patterns, AbsentaPowder, ::testing::Values("p21c", "imma"));

namespace {

// A monoclinic SHELX file of the rows given (h k l I sigma each), then the usual final line.
void Shelx(const std::vector<std::vector<double>>& rows, const std::string& name = "edge.hkl") {
  std::string text;
  char line[64];
  for (const auto& r : rows) {
    std::snprintf(line, sizeof line, "%4d%4d%4d%8.2f%8.2f\n", static_cast<int>(r[0]), static_cast<int>(r[1]),
                  static_cast<int>(r[2]), r[3], r[4]);
    text += line;
  }
  Write_File(name, text);
  Single_Crystal(name, 0, 'M');
}

const std::vector<std::vector<double>> Strong = {
    {1, 0, 0, 1000, 10}, {0, 0, 2, 1000, 10}, {1, 1, 1, 1000, 10}, {2, 1, 1, 1000, 10}, {1, 2, 3, 1000, 10}};

std::vector<std::vector<double>> With(std::vector<double> first, std::vector<std::vector<double>> rest = Strong) {
  rest.insert(rest.begin(), std::move(first));
  return rest;
}

const AS::Candidate* Of_Entry(int entry) {
  for (const AS::Candidate& c : absenta_test::session().candidates)
    if (c.Entry == entry) return &c;
  return nullptr;
}

std::string Line_With(const std::vector<std::string>& lines, const std::string& part) {
  for (const std::string& l : lines)
    if (l.find(part) != std::string::npos) return l;
  return "";
}

}  // namespace

using AbsentaEdges = absenta_test::Absenta_Case;

// P 1 21 1 (entry 19) forbids 0 1 0 . The threshold is 3 % of 1000 (30), with 5 % exactly 50.
TEST_F(AbsentaEdges, TheForbiddenReflectionDecidesByTheThresholdAndTheGoodFlag) {
  const struct {
    const char* what;
    std::vector<std::vector<double>> rows;
    float percent;
    int count;  // -1: P 1 21 1 rejected
  } cases[] = {
      {"a weak first reflection above the threshold rejects", With({0, 1, 0, 50, 20}), 3.0f, -1},
      {"a weak first reflection below the threshold confirms", With({0, 1, 0, 20, 20}), 3.0f, 1},
      {"an intensity equal to the threshold neither counts nor rejects",
       With({1, 0, 0, 1000, 10}, With({0, 1, 0, 50, 1})), 5.0f, 0},
      {"just below it counts", With({1, 0, 0, 1000, 10}, With({0, 1, 0, 49.99, 1})), 5.0f, 1},
      {"just above it rejects", With({1, 0, 0, 1000, 10}, With({0, 1, 0, 50.01, 1})), 5.0f, -1},
      {"a not-good forbidden reflection above the threshold confirms",
       With({1, 0, 0, 1000, 10}, With({0, 1, 0, 100, 50})), 3.0f, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Shelx(c.rows);
    absenta_test::settings().Threshold = c.percent;
    ASSERT_EQ(absenta_test::search(), AS::Outcome::Listed);
    const AS::Candidate* p = Of_Entry(19);
    if (c.count < 0) {
      EXPECT_EQ(p, nullptr);
    } else {
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->Count, c.count);
    }
  }
}

// The weak first reflection is printed as good but not counted among the good ones.
TEST_F(AbsentaEdges, TheFirstReflectionIsPrintedGoodButCountedOnlyWhenItPasses) {
  Shelx(With({0, 1, 0, 50, 20}));
  ASSERT_EQ(absenta_test::search(), AS::Outcome::Listed);
  const std::vector<std::string> lines = File_Lines("run.spg");
  EXPECT_EQ(Line_With(lines, "   0   1   0"), "       0   1   0     50.0000     20.0000   1");
  EXPECT_EQ(Line_With(lines, "Number of good reflections"), " => Number of good reflections  :     5");
  EXPECT_EQ(Line_With(lines, "Minimum (for observed)"), "    Minimum (for observed)      :      30.0000");
  // The settings keep the percentage, not the intensity it stands for.
  EXPECT_FLOAT_EQ(absenta_test::settings().Threshold, 3.0f);
}

// A valid intensity too wide for its field of the listing widens the field: no field is written as asterisks.
TEST_F(AbsentaEdges, ListingFieldsWidenForValuesTheyDoNotHold) {
  Write_File("wide.hkl", "1 0 0 123456789 10\n0 0 2 1000 10\n1 1 1 1000 10\n2 1 1 1000 10\n1 2 3 1000 10\n"
                         "0 1 0 50 20\n");
  Single_Crystal("wide.hkl", 1, 'M');
  ASSERT_EQ(absenta_test::search(), AS::Outcome::Listed);
  const std::vector<std::string> lines = File_Lines("run.spg");
  EXPECT_EQ(Line_With(lines, "   1   0   0"), "       1   0   0 123456792.0000     10.0000   1");
  EXPECT_EQ(Line_With(lines, "Maximum intensity"), "    Maximum intensity           : 123456792.0000");
  for (const std::string& l : lines) EXPECT_EQ(l.find("***"), std::string::npos) << l;
}

// Five good reflections are enough; four stop the search after its box, the listing closed and complete.
TEST_F(AbsentaEdges, FourGoodReflectionsStopTheSearchWithTheListingComplete) {
  Shelx(With({0, 1, 0, 50, 20}));
  EXPECT_EQ(absenta_test::search(), AS::Outcome::Listed);
  std::vector<std::vector<double>> four(Strong.begin(), Strong.end() - 1);
  Shelx(With({0, 1, 0, 50, 20}, four));
  T::reset();
  EXPECT_EQ(absenta_test::search(), AS::Outcome::Too_Few_Good);
  ASSERT_FALSE(T::boxes().empty());
  EXPECT_EQ(T::last_box().text, "Too few GOOD reflections! \nHumm..., re-measure your crystal!");
  const std::vector<std::string> lines = File_Lines("run.spg");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "       2   1   1   1000.0000     10.0000   1");
  EXPECT_EQ(Line_With(lines, "LIST OF POSSIBLE"), "");
}

// After an accepted setting of a number the later ones are skipped; after a rejected one the next is tested.
TEST_F(AbsentaEdges, OneAcceptedSettingPerGroupNumber) {
  // 0 1 0 weak: P 1 21 1 (19) accepted, so P 21 (20), P 1 1 21 (21) and P 21 1 1 (22) are not listed.
  Shelx(With({1, 0, 0, 1000, 10}, With({0, 1, 0, 1, 1}, With({0, 0, 1, 1, 1}))));
  ASSERT_EQ(absenta_test::search(), AS::Outcome::Listed);
  EXPECT_NE(Of_Entry(19), nullptr);
  for (int e : {20, 21, 22}) EXPECT_EQ(Of_Entry(e), nullptr) << e;
  // 0 1 0 strong: 19 and 20 (the same Hall symbol) rejected, P 1 1 21 (21) tested and accepted.
  Shelx(With({1, 0, 0, 1000, 10}, With({0, 1, 0, 900, 10}, With({0, 0, 1, 1, 1}))));
  ASSERT_EQ(absenta_test::search(), AS::Outcome::Listed);
  EXPECT_EQ(Of_Entry(19), nullptr);
  EXPECT_EQ(Of_Entry(20), nullptr);
  ASSERT_NE(Of_Entry(21), nullptr);
  EXPECT_EQ(Of_Entry(21)->Count, 1);
  EXPECT_EQ(Of_Entry(22), nullptr);
}

// Centred cells off: only settings beginning with "P" are listed, and the count of groups tested is the range's.
TEST_F(AbsentaEdges, CentredCellsOffSkipsTheCentredSettings) {
  for (const auto& [system, range] : std::vector<std::pair<char, int>>{{'M', 148}, {'O', 247}, {'C', 59}}) {
    Shelx(Strong);
    absenta_test::settings().System = system;
    absenta_test::settings().Check_Centred = false;
    absenta_test::settings().Centred = 'N';
    ASSERT_EQ(absenta_test::search(), AS::Outcome::Listed);
    ASSERT_FALSE(absenta_test::session().candidates.empty());
    for (const AS::Candidate& c : absenta_test::session().candidates)
      EXPECT_EQ(ORVL_Symmetry_Tables::Setting_Table(c.Entry).HM_Symbol.trimmed()[0], 'P');
    const std::vector<std::string> lines = File_Lines("run.spg");
    char tested[64];
    std::snprintf(tested, sizeof tested, "    Number of Space Group tested: %3d", range);
    EXPECT_EQ(Line_With(lines, "Number of Space Group tested"), tested);
    EXPECT_EQ(Line_With(lines, "Check centred cells?"), "                Check centred cells?: N");
  }
}

// Powder data of 3 or 4 reflections within the angle stop with the "diminish" line.
TEST_F(AbsentaEdges, PowderWithThreeOrFourReflectionsStops) {
  for (int kept : {3, 4}) {
    std::string text = "Pattern small\n5 SPGr: P 2 <-\n";
    for (int i = 1; i <= 5; ++i) {
      char line[96];
      std::snprintf(line, sizeof line, "%4d%4d%4d%4d%12.2f%10.2f%10.4f%8.4f\n", i, 0, 0, 0, 100.0, 1.0,
                    i <= kept ? 10.0 * i : 60.0 + i, 0.08);
      text += line;
    }
    Write_File("small.hkl", text);
    AI::Absence_Settings& s = absenta_test::settings();
    s.Reflection_File = "small.hkl";
    s.Powder = true;
    s.Wavelength = 1.54f;
    s.Code = "small";
    s.N_FWHM = 1.5f;
    T::reset();
    EXPECT_EQ(absenta_test::search(), AS::Outcome::Too_Few_Good);
    ASSERT_FALSE(T::boxes().empty());
    EXPECT_EQ(T::last_box().text, "Too few GOOD reflections! \n... diminish de value of DFW, now DFW=   1.5000");
    // Reflection n is not printed: the table holds rows 1 to n - 1.
    const std::vector<std::string> lines = File_Lines("small.spg");
    EXPECT_EQ(lines.back().substr(0, 16), kept == 3 ? "       2   0   0" : "       3   0   0");
  }
}

// A blank code gives the listing file ".spg"; the Info Window shows the banner, conditions and table of the listing.
TEST_F(AbsentaEdges, TheInfoWindowShowsTheListingsHeadAndTable) {
  Shelx(Strong);
  absenta_test::settings().Code = "";
  ASSERT_EQ(absenta_test::search(), AS::Outcome::Listed);
  const std::vector<std::string> listing = File_Lines(".spg");
  ASSERT_GT(listing.size(), 20u);
  std::vector<std::string> trimmed;
  for (const std::string& l : listing) trimmed.push_back(Trimmed(l));
  const std::vector<std::string> info = Info_Lines();
  ASSERT_GT(info.size(), 20u);
  EXPECT_EQ(info.front(), "");
  // Banner and conditions: the listing's first lines, to the title.
  for (size_t i = 0; i < 14; ++i) EXPECT_EQ(info[i + 1], trimmed[i]) << i;
  EXPECT_EQ(listing[0], "   " + std::string(71, '-') + " ");
  EXPECT_EQ(listing[1].size(), 75u);
  // The candidate table: the same last lines.
  const size_t rows = absenta_test::session().candidates.size() + 4;
  for (size_t i = 1; i <= rows; ++i) EXPECT_EQ(info[info.size() - i], trimmed[trimmed.size() - i]) << i;
  EXPECT_EQ(listing[listing.size() - rows + 1], "     " + std::string(69, '-'));
}

// Files the search cannot use end in their messages, never a crash or a read past the list: an empty file or one
// without the loop has too few good reflections, a row that does not read is named where it stands.
TEST_F(AbsentaEdges, BadReflectionFilesEndInTheirMessages) {
  const std::string few = "Too few GOOD reflections! \nHumm..., re-measure your crystal!";
  const struct {
    const char* what;
    const char* name;
    const char* text;
    int form;
    AS::Outcome outcome;
    std::string message;
  } cases[] = {
      {"an empty file", "empty.hkl", "", 0, AS::Outcome::Too_Few_Good, few},
      {"text in the numeric columns", "text.hkl", "   1   0   0  abc.00    1.00\n", 0, AS::Outcome::Not_Read,
       "A row that does not read in the reflection file text.hkl, line 1: 1   0   0  abc.00    1.00"},
      {"a CIF without the reflection loop", "none.cif", "data_x\n_cell_length_a 5\n", 2, AS::Outcome::Too_Few_Good,
       few},
      {"free format with words", "words.hkl", "h k l I sigma\n1 0 0 100 1\n", 1, AS::Outcome::Not_Read,
       "A row that does not read in the reflection file words.hkl, line 1: h k l I sigma"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Write_File(c.name, c.text);
    Single_Crystal(c.name, c.form, 'M');
    const size_t boxes = T::boxes().size();
    EXPECT_EQ(absenta_test::search(), c.outcome);
    ASSERT_EQ(T::boxes().size(), boxes + 1);
    EXPECT_EQ(T::last_box().text, c.message);
  }
}

// A million reflections: the list takes the file's lines and the reading stops when it is full.
TEST_F(AbsentaEdges, AMillionReflectionsReadWithinTheirList) {
  {
    std::ofstream out("big.hkl");
    for (int i = 0; i < 1000000; ++i) out << "   1   2   3  100.00    1.00\n";
  }
  Single_Crystal("big.hkl", 0, 'M');
  AI::Observed_Reflection_List list;
  int unit = 0;
  ASSERT_TRUE(AI::read_reflections(absenta_test::settings(), list, unit, absenta_test::Boxes()));
  vx::rt::close(unit);
  EXPECT_EQ(list.Capacity, 1000001);
  EXPECT_EQ(list.N, 1000000);
}

// A listing that does not take every line (the disk full) is said in a box.
TEST_F(AbsentaEdges, AListingThatLosesLinesIsSaid) {
  Shelx(Strong);
  std::filesystem::create_symlink("/dev/full", "run.spg");
  const size_t boxes = T::boxes().size();
  EXPECT_EQ(absenta_test::search(), AS::Outcome::Listed);
  ASSERT_EQ(T::boxes().size(), boxes + 1);
  EXPECT_EQ(T::last_box().text, "Error writing the file: run.spg");
}

// Powder data without a wavelength or with an angle outside 0-180 degrees are refused before any file is touched.
TEST_F(AbsentaEdges, PowderWithoutItsLimitsIsRefused) {
  Write_File("p.hkl", "Pattern\n5\n");
  const struct {
    float lambda, angle;
  } cases[] = {{0.0f, 40.0f}, {-1.0f, 40.0f}, {1.54f, 0.0f}, {1.54f, 181.0f}};
  for (const auto& c : cases) {
    AI::Absence_Settings& s = absenta_test::settings();
    s.Reflection_File = "p.hkl";
    s.Code = "p";
    s.Powder = true;
    s.Wavelength = c.lambda;
    s.Max_Angle = c.angle;
    const size_t boxes = T::boxes().size();
    EXPECT_EQ(absenta_test::search(), AS::Outcome::Not_Read);
    ASSERT_EQ(T::boxes().size(), boxes + 1);
    EXPECT_EQ(T::last_box().text, "Please, Check your Input Information. Try again!");
    EXPECT_FALSE(std::filesystem::exists("p.spg"));
  }
}
