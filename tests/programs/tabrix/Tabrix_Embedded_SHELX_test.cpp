// The SHELXL files embedded in the archive: the names beside the structure CIF, the two layouts of the .res
// field, the .hkl field copied byte for byte with its checksum, and the files that are missing.
#include "cif_writers/Tabrix_Embedded_SHELX.hpp"
#include "programs/tabrix/model_test_access.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "help/Tabrix_CIF_Output.hpp"
#include "model/Tabrix_CIF_Archive_Fields.hpp"
#include "model/Tabrix_Settings.hpp"
#include "support/listing_support.hpp"

namespace ES = Tabrix_Embedded_SHELX;
namespace fs = std::filesystem;
using vxtest::Lines;

namespace {

const std::string Parts = std::string(VX_TEST_DATA_DIR) + "/tabrix/archive_parts/";

// The value of an item of the fixture's structure CIF, as its generator computed it.
std::string item_value(const std::string& item) {
  for (const std::string& l : vxtest::ReadLines(Parts + "abc12.cif")) {
    if (l.rfind(item, 0) == 0) return l.substr(l.find_first_not_of(' ', item.size()));
  }
  return "?";
}

class TabrixEmbeddedSHELX : public vxtest::UnitListingTest {
 protected:
  TabrixEmbeddedSHELX() : UnitListingTest("tabrix_embed_") {}
  void SetUp() override {
    UnitListingTest::SetUp();
    old_ = fs::current_path();
    fs::current_path(dir_);
    for (const char* f : {"abc12.res", "abc12.hkl", "abc12.cif"}) fs::copy_file(Parts + f, dir_ / f);
    Tabrix_CIF_Archive_Fields::reset_CIF_archive_fields();
    Tabrix_Test_Access::switches.include_HKL_file = false;
  }
  void TearDown() override {
    fs::current_path(old_);
    Tabrix_CIF_Archive_Fields::reset_CIF_archive_fields();
    Tabrix_Test_Access::switches.include_HKL_file = false;
    UnitListingTest::TearDown();
  }
  Lines Embed(const std::string& cif, Lines* screen = nullptr) {
    Lines out;
    const Lines s = Capture(6, [&] { ES::embed_SHELX_files(cif, out); });
    if (screen != nullptr) *screen = s;
    return out;
  }
  fs::path old_;
};

TEST_F(TabrixEmbeddedSHELX, NamesBesideTheStructureCif) {
  struct Case {
    std::string cif, res;
  };
  const std::vector<Case> cases = {{"job.cif", "job.res"},         {"run12.x", "run12.res"},
                                   {"abc.v2.cif", "abc.res"},      {"my.data/job.cif", "my.data/job.res"},
                                   {"dir\\job.cif", "dir\\job.res"}, {"job", ""}, {"./job", ""}};
  for (const Case& c : cases) EXPECT_EQ(ES::SHELX_file_name(c.cif, "res"), c.res) << c.cif;
}

// Without the reflections: the .res field with its two header lines, its checksum, then the .hkl note.
TEST_F(TabrixEmbeddedSHELX, ResFieldGolden) {
  Tabrix_CIF_Archive_Fields::Test_Writes::CIF_archive_fields.res_checksum = item_value("_shelx_res_checksum");
  Lines screen;
  const Lines out = Embed("abc12.cif", &screen);
  vxtest::ExpectSameLines(out, vxtest::Fixture("tabrix/archive_parts", "embedded_res.cif"));
  EXPECT_EQ(screen, (Lines{"   ", "     ... Include abc12.res SHELXL file.", "   "}));
}

// With the reflections: both fields hold their files line for line, and each checksum item carries the value the
// generator computed from the file.
TEST_F(TabrixEmbeddedSHELX, BothFieldsHoldTheirFiles) {
  Tabrix_Test_Access::switches.include_HKL_file = true;
  auto& f = Tabrix_CIF_Archive_Fields::Test_Writes::CIF_archive_fields;
  f.res_checksum = item_value("_shelx_res_checksum");
  f.hkl_checksum = item_value("_shelx_hkl_checksum");
  ASSERT_EQ(f.hkl_checksum, "140336");
  Lines screen;
  const Lines out = Embed("abc12.cif", &screen);
  const auto field = [&out](const std::string& item) {
    auto at = std::find(out.begin(), out.end(), item);
    EXPECT_NE(at, out.end()) << item;
    if (at == out.end() || at + 1 == out.end()) return Lines{};
    auto end = std::find(at + 2, out.end(), ";");
    return Lines(at + 2, end);
  };
  EXPECT_EQ(field("_shelx_res_file"), vxtest::ReadLines(Parts + "abc12.res"));
  EXPECT_EQ(field("_shelx_hkl_file"), vxtest::ReadLines(Parts + "abc12.hkl"));
  EXPECT_EQ(std::count(out.begin(), out.end(), "_shelx_res_checksum              78154"), 1);
  EXPECT_EQ(std::count(out.begin(), out.end(), "_shelx_hkl_checksum              140336"), 1);
  EXPECT_EQ(out.front(), "#" + std::string(79, '.'));
  EXPECT_EQ(out[1], "# .RES SHELXL file: abc12.res");
  EXPECT_EQ(out[2], "# .HKL SHELXL file: abc12.hkl");
  EXPECT_EQ(out.back(), "# ............... End of .HKL file " + std::string(45, '.'));
  EXPECT_EQ(out.back().size(), 80u);
  EXPECT_EQ(std::count(screen.begin(), screen.end(), "     ... Include abc12.hkl SHELXL file."), 1);
}

TEST_F(TabrixEmbeddedSHELX, MissingAndEmptyFiles) {
  // No checksum known: the field stands without its item.
  Lines out = Embed("abc12.cif");
  EXPECT_EQ(std::count_if(out.begin(), out.end(), [](const std::string& l) { return l.find("checksum") != l.npos; }),
            0);
  // The .hkl missing: the .res part whole, then the missing file said and nothing more.
  fs::remove(dir_ / "abc12.hkl");
  Tabrix_Test_Access::switches.include_HKL_file = true;
  Lines screen;
  out = Embed("abc12.cif", &screen);
  EXPECT_EQ(out.back(), "# ............... End of .RES file " + std::string(45, '.'));
  EXPECT_EQ(std::count(screen.begin(), screen.end(), "   >>> abc12.hkl does not exist !"), 1);
  // The .res missing: nothing at all, not even for an existing .hkl.
  fs::copy_file(Parts + "abc12.hkl", dir_ / "abc12.hkl");
  fs::remove(dir_ / "abc12.res");
  out = Embed("abc12.cif", &screen);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(screen, (Lines{"   ", "   >>> abc12.res does not exist !", "   "}));
  // An empty .res gives an empty field between its header lines.
  { std::ofstream(dir_ / "abc12.res"); }
  Tabrix_Test_Access::switches.include_HKL_file = false;
  out = Embed("abc12.cif");
  ASSERT_GE(out.size(), 5u);
  EXPECT_EQ(Lines(out.begin(), out.begin() + 5),
            (Lines{"_shelx_res_file", ";", " .res SHELXL file: abc12.res", "#" + std::string(68, '-'), ";"}));
  // No "." in the name: nothing is looked for.
  out = Embed("abc12", &screen);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(screen.empty());
}

// Written on the archive the channel holds.
TEST_F(TabrixEmbeddedSHELX, OnTheCifChannel) {
  Lines expected = Embed("abc12.cif");
  const Lines got = Capture(24, [this] {
    Tabrix_CIF_Output::Test_Writes::CIF_channel = 24;
    Capture(6, [] { ES::embed_SHELX_files("abc12.cif"); });
    Tabrix_CIF_Output::Test_Writes::CIF_channel = 0;
  });
  EXPECT_EQ(got, expected);
}

}  // namespace
