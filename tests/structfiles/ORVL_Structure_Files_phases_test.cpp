// The phases of multi-phase files: the data blocks of a CIF and the phases of a control file, by name and range.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "rt/array.hpp"
#include "rt/text.hpp"
#include "structfiles/ORVL_Structure_Files.hpp"

namespace {

namespace SF = ORVL_Structure_Files;
namespace fs = std::filesystem;

std::string Data(const std::string& path) { return std::string(VX_TEST_DATA_DIR) + "/structfiles/" + path; }

struct Phase {
  std::string name;
  int first, last;
};

// What a locator gave: the count, and the name and range of each column the count covers.
struct Found {
  int count = -1;
  std::vector<Phase> phases;
};

using Locator = void (*)(std::string_view, int&, vx::rt::Vec<vx::rt::Text<80>>&, vx::rt::Mat<int>&);

Found Locate(Locator locate, const std::string& file, int room = 4) {
  vx::rt::Vec<vx::rt::Text<80>> names(room, vx::rt::Text<80>("stale"));
  vx::rt::Mat<int> ranges(2, room, -7);
  Found f;
  locate(file, f.count, names, ranges);
  for (int k = 1; k <= room; ++k) f.phases.push_back(Phase{names(k).trimmed(), ranges(1, k), ranges(2, k)});
  return f;
}

void ExpectPhases(const Found& f, const std::vector<Phase>& expected, const std::string& what) {
  for (size_t k = 0; k < f.phases.size(); ++k) {
    const Phase e = k < expected.size() ? expected[k] : Phase{"", 0, 0};
    EXPECT_EQ(f.phases[k].name, e.name) << what << " column " << k + 1;
    EXPECT_EQ(f.phases[k].first, e.first) << what << " column " << k + 1;
    EXPECT_EQ(f.phases[k].last, e.last) << what << " column " << k + 1;
  }
}

constexpr Locator By_Extension = &SF::Locate_File_Phases<vx::rt::Vec<vx::rt::Text<80>>, vx::rt::Mat<int>>;
constexpr Locator As_CIF = &SF::Locate_CIF_Phases<vx::rt::Vec<vx::rt::Text<80>>, vx::rt::Mat<int>>;
constexpr Locator As_PCR = &SF::Locate_PCR_Phases<vx::rt::Vec<vx::rt::Text<80>>, vx::rt::Mat<int>>;

struct Located_Case {
  const char* file;
  Locator locate;
  int count;
  std::vector<Phase> phases;
};

// The CIF blocks run from their data_ line to the line before the next one; a block named global is no phase
// wherever it stands; a commented data_ line, or one inside a text field, starts nothing. The control-file
// phases run from their name line to the line before the next phase's name line.
TEST(LocatePhases, BlocksAndPhasesWithTheirRanges) {
  const std::vector<Located_Case> cases = {
      {"phases/global_I_II.cif", As_CIF, 2, {{"I", 4, 17}, {"II", 18, 32}}},
      {"phases/global_I_II.cif", By_Extension, 2, {{"I", 4, 17}, {"II", 18, 32}}},
      {"phases/comment_text_field_trailing_global.cif", As_CIF, 2, {{"first", 2, 7}, {"x", 8, 9}}},
      {"pcr/two_phases.pcr", As_PCR, 2, {{"NaCl", 30, 62}, {"Si", 63, 96}}},
      {"pcr/two_phases.pcr", By_Extension, 2, {{"NaCl", 30, 62}, {"Si", 63, 96}}},
      {"pcr/two_phases_standard.pcr", As_PCR, 2, {{"PbSO4 anglesite", 27, 59}, {"Si", 60, 81}}},
  };
  for (const Located_Case& c : cases) {
    // Columns past the count are preset like every column of a control file's ranges.
    std::vector<Phase> expected = c.phases;
    const bool pcr = std::string(c.file).rfind("pcr/", 0) == 0;
    while (expected.size() < 4) expected.push_back(pcr ? Phase{"", 1, expected.back().last} : Phase{"", 0, 0});
    const Found f = Locate(c.locate, Data(c.file));
    EXPECT_FALSE(SF::Format_Error) << c.file << ": " << SF::Format_Error_Message.trimmed();
    EXPECT_EQ(f.count, c.count) << c.file;
    ExpectPhases(f, expected, c.file);
  }
}

// A folder of this process for files made by the cases.
class LocatePhasesFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vx_locate_phases_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Copy(const std::string& fixture, const std::string& name) {
    const fs::path to = dir_ / name;
    fs::copy_file(Data(fixture), to, fs::copy_options::overwrite_existing);
    return to.string();
  }
  // The fixture with the lines that begin with `from` replaced by `to`.
  std::string Variant(const std::string& fixture, const std::string& name, const std::string& from,
                      const std::string& to) {
    std::ifstream in(Data(fixture));
    const std::string path = (dir_ / name).string();
    std::ofstream out(path);
    int replaced = 0;
    for (std::string s; std::getline(in, s);) {
      if (s.rfind(from, 0) == 0) {
        s = to;
        ++replaced;
      }
      out << s << '\n';
    }
    EXPECT_GT(replaced, 0) << fixture;
    return path;
  }
  fs::path dir_;
};

TEST_F(LocatePhasesFiles, TheExtensionChoosesTheKind) {
  const struct {
    const char* fixture;
    const char* name;
    int count;  // -1: the extension is refused with the message
    const char* message;
  } cases[] = {
      {"phases/global_I_II.cif", "two.cif2", 2, ""},
      {"phases/global_I_II.cif", "two.CIF", 2, ""},
      {"phases/global_I_II.cif", "two.Cif", 2, ""},
      {"pcr/two_phases.pcr", "two.PCR", 2, ""},
      {"phases/global_I_II.cif", "two.c", 0, "Extension for this file not valid!"},
      {"phases/global_I_II.cif", "two.txt", 0, "Extension for this file not valid!"},
      {"phases/global_I_II.cif", "two", 0, "No extension was found in the name of the file!"},
  };
  for (const auto& c : cases) {
    const std::string path = Copy(c.fixture, c.name);
    const Found f = Locate(By_Extension, path);
    EXPECT_EQ(f.count, c.count) << c.name;
    EXPECT_EQ(SF::Format_Error, c.message[0] != '\0') << c.name;
    EXPECT_EQ(SF::Format_Error_Message.trimmed(), c.message) << c.name;
  }
  // No dot in the name: refused before the file is looked for.
  Locate(By_Extension, "no_such_file_anywhere");
  EXPECT_EQ(SF::Format_Error_Message.trimmed(), "No extension was found in the name of the file!");
}

TEST_F(LocatePhasesFiles, MissingAndEmptyFilesGiveNoLines) {
  const std::string missing = (dir_ / "missing.cif").string();
  const std::string empty = (dir_ / "empty.pcr").string();
  std::ofstream(empty).close();
  for (const std::string& file : {missing, empty})
    for (Locator locate : {By_Extension, As_CIF, As_PCR}) {
      const Found f = Locate(locate, file + "  ");
      EXPECT_TRUE(SF::Format_Error) << file;
      EXPECT_EQ(SF::Format_Error_Message.trimmed(), "No lines were readen for " + file + " !!");
      EXPECT_EQ(f.count, 0) << file;
      ExpectPhases(f, {}, file);
    }
}

TEST_F(LocatePhasesFiles, ControlFileFaults) {
  // Three phases declared, two present: the count stays 3 and the two located keep their presets' last line.
  std::string path = Variant("pcr/two_phases.pcr", "three.pcr", "   2   0   1   0   0   0   0",
                             "   3   0   1   0   0   0   0");
  Found f = Locate(As_PCR, path);
  EXPECT_EQ(SF::Format_Error_Message.trimmed(),
            " Locating Phases failed in this PCR. Please, check it! in " + path);
  EXPECT_EQ(f.count, 3);
  ExpectPhases(f, {{"NaCl", 30, 96}, {"Si", 63, 96}, {"", 1, 96}, {"", 1, 96}}, path);

  path = Variant("pcr/two_phases.pcr", "none.pcr", "   2   0   1   0   0   0   0", "   0   0   1   0   0   0   0");
  f = Locate(As_PCR, path);
  EXPECT_EQ(SF::Format_Error_Message.trimmed(),
            " No Phase information was found in this PCR file. Please, check it! in " + path);
  EXPECT_EQ(f.count, 0);
  ExpectPhases(f, {{"", 1, 96}, {"", 1, 96}, {"", 1, 96}, {"", 1, 96}}, path);
}

// More phases than the caller's arrays hold: the arrays are filled up to their room and never written past.
TEST(LocatePhases, MorePhasesThanRoomFailWithinTheArrays) {
  const struct {
    const char* file;
    const char* message;
    Phase kept;
  } cases[] = {
      {"phases/global_I_II.cif", "Too many data blocks for the arrays given: room for 1 (line 18) in ", {"I", 4, 17}},
      {"pcr/two_phases.pcr", "Too many phases for the arrays given: room for 1 (line 5) in ", {"NaCl", 30, 96}},
  };
  for (const auto& c : cases) {
    vx::rt::FVec<vx::rt::Text<20>, 1> names{};
    vx::rt::FMat<int, 2, 1> ranges{};
    int count = -1;
    SF::Locate_File_Phases(Data(c.file), count, names, ranges);
    EXPECT_TRUE(SF::Format_Error) << c.file;
    EXPECT_EQ(SF::Format_Error_Message.trimmed(), c.message + Data(c.file));
    EXPECT_EQ(count, 1) << c.file;
    EXPECT_EQ(names(1).trimmed(), c.kept.name) << c.file;
    EXPECT_EQ(ranges(1, 1), c.kept.first) << c.file;
    EXPECT_EQ(ranges(2, 1), c.kept.last) << c.file;
  }
}

}  // namespace
