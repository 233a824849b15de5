// The fixtures of every layout written from one synthetic pattern by tools/plotvane_fixtures/make_prf.py read back
// as the values listed beside each file: x after the shift, intensities exactly, codes decoded, labels byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/vanex_prf_reader.hpp"

namespace {

namespace fs = std::filesystem;
// The index is opened before the working directory changes and the fixtures after it, so this path
// has to be absolute for both to resolve to the same folder.
const std::string Folder = std::string(VX_TEST_DATA_DIR) + "/plotvane-2006/prf_layouts";

TEST(VanexPrfLayouts, EveryFixtureGivesItsExpectedValues) {
  std::ifstream index(Folder + "/index.txt");
  std::string name;
  int files = 0;
  // The pair-distribution file names its distance files relative to its own folder.
  const fs::path here = fs::current_path();
  fs::current_path(Folder);
  while (std::getline(index, name)) {
    // Blank lines and lines starting with # are skipped before the count, so they do not disturb
    // the check on the number of files at the end.
    if (name.empty() || name[0] == '#') continue;
    ++files;
    SCOPED_TRACE(name);
    vanex_profile_store::Diffraction_Pattern pat;
    vanex_profile_store::Profile_Info info;
    bool failed = true;
    vx::rt::Text<200> msg;
    vanex_prf_reader::Read_Prf_File(Folder + "/" + name, pat, info, failed, msg);
    ASSERT_FALSE(failed) << msg.trimmed();
    std::ifstream exp(Folder + "/" + name + ".expected");
    // A line of the expected file is a key followed by its values. The key decides which of them
    // are read and which array they are compared with.
    std::string line;
    int checks = 0;
    while (std::getline(exp, line)) {
      std::istringstream in(line);
      std::string key;
      in >> key;
      int i = 0;
      ++checks;
      if (key == "npts") {
        in >> i;
        EXPECT_EQ(pat.npts, i);
      } else if (key == "nrefl") {
        in >> i;
        EXPECT_EQ(info.n_refl, i);
      } else if (key == "nphases") {
        in >> i;
        EXPECT_EQ(info.n_phases, i);
      } else if (key == "scat_var" || key == "kind") {
        std::string v;
        in >> v;
        EXPECT_EQ(key == "kind" ? info.kind.trimmed() : pat.scat_var.trimmed(), v);
      } else if (key == "ymax" || key == "ymin") {
        float v = 0;
        in >> v;
        EXPECT_EQ(key == "ymax" ? pat.ymax : pat.ymin, v) << key;
      } else if (key == "label") {
        in >> i;
        // The label is the text between the first and the last bar, so its leading blanks count
        // and it may hold bars itself. Trailing blanks are trimmed from the read label, so the
        // expected one must have none.
        const std::size_t a = line.find('|'), b = line.rfind('|');
        // The index comes from the expected file, so it is checked against the count first; the
        // assertion ends the test before an element past the array is read.
        ASSERT_LE(i, info.n_refl);
        EXPECT_EQ(info.refl_label(i).trimmed(), line.substr(a + 1, b - a - 1)) << i;
      } else if (key == "hkl") {
        int h = 0, k = 0, l = 0, p = 0, w = 0, hh = 0, kk = 0, ll = 0;
        in >> i >> h >> k >> l;
        ASSERT_LE(i, info.n_refl);
        vanex_prf_reader::Decode_Reflection_Code(info.refl_code(i), p, w, hh, kk, ll);
        // The phase packed in the code must agree with the phase array. The second decoded number,
        // w, is not compared.
        EXPECT_EQ(std::vector<int>({hh, kk, ll, p}), std::vector<int>({h, k, l, info.refl_phase(i)})) << i;
      } else if (key == "phase") {
        int p = 0;
        in >> i >> p;
        ASSERT_LE(i, info.n_refl);
        EXPECT_EQ(info.refl_phase(i), p) << i;
      } else {
        double v = 0;
        in >> i >> v;
        if (key == "pos") {
          ASSERT_LE(i, info.n_refl);
          EXPECT_NEAR(info.refl_pos(i), v, 1e-4) << i;
        } else {
          ASSERT_LE(i, pat.npts);
          // A key that matches none of the tests above lands here, and one that is neither x nor y
          // is compared with ycalc.
          const vx::rt::Vec<float>& arr = key == "x" ? pat.x : key == "y" ? pat.y : pat.ycalc;
          if (key == "x")
            EXPECT_NEAR(arr(i), v, 1e-4) << key << i;
          else
            EXPECT_EQ(arr(i), static_cast<float>(v)) << key << i;
        }
      }
    }
    // A missing or empty expected file gives no lines at all; without this bound such a fixture
    // would pass unchecked.
    EXPECT_GT(checks, 10);
  }
  fs::current_path(here);
  // A fixture added to the index or taken out of it needs this number changed too.
  EXPECT_EQ(files, 8);
}

}  // namespace
