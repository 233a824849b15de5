// One SORT or SHELL request on a small store: the limits of the SHELL keyword kept with both ends, the kept and
// excluded listings, the record layouts of the input kinds, a store without cell, an empty store, and the names
// of the output files.
#include "reflections/Tabrix_Reflection_Shells.hpp"

#include <gtest/gtest.h>

#include "tabrix_reflection_support.hpp"
#include "programs/tabrix/model_test_access.hpp"

namespace SH = Tabrix_Reflection_Shells;
namespace DS = Tabrix_Data_Stores;
namespace RK = Tabrix_Request_Keywords;
using tabrix_reflections::ReflectionTest;

namespace {

// A few reflections with chosen d and F2 values are placed directly in the global arrays, without
// reading a file. A SHELL or SORT request is then described in the request lists, and CLASSEMENT
// fills a vector with the records of the output file while its screen lines are captured. The
// record layouts and the output names are also tested on their own, through write_HKL_record and
// output_names, since both depend on the kind of the input file.
class TabrixReflectionShells : public ReflectionTest {
 protected:
  TabrixReflectionShells() : ReflectionTest("tabrix_shells_") {}
  void SetUp() override {
    ReflectionTest::SetUp();
    Tabrix_Test_Access::settings.hkl_statistics = false;
    RK::Test_Writes::requests.hkl_file.name = "y.hkl";
    // Only the first flag is given; the others become false, which means the HKL kind.
    RK::Test_Writes::requests.hkl_file.kind = {true};
  }
  // Reflections (h, d, F2) with sigma 1; sin(theta)/lambda from d.
  void store(const std::vector<std::pair<float, float>>& d_F2) {
    // The limit is at least 1, so that an empty store still allocates arrays.
    Tabrix_Test_Access::settings.Max_ref = std::max<int>(1, static_cast<int>(d_F2.size()));
    DS::allocate_HKL_arrays();
    auto& s = DS::Test_Writes::HKL_arrays;
    int i = 0;
    for (const auto& [d, F2] : d_F2) {
      ++i;
      // h is the store index, which lets a line such as 3 0 0 name the reflection it came from.
      s.h(i) = i;
      s.d_hkl(i) = d;
      // This is Bragg's law, sin(theta)/lambda = 1 / (2d): d = 2 gives 0.25.
      s.sinTheta_lambda(i) = 0.5f / d;
      s.F2(i) = s.I_(i) = F2;
      s.sig_F2(i) = 1.f;
      // Sigma is 1, so the ratio equals F2.
      s.I_sigma(i) = F2;
      s.code(i) = 1;
    }
    DS::Test_Writes::n_ref = i;
  }
  void shell(const std::string& kind, float lo, float hi, bool out = false) {
    auto& l = RK::Test_Writes::requests.shell_list;
    l.count = 1;
    l.entry[0] = {kind, lo, hi, false};
    // Marks the limits as given; the intensity test below leaves this alone and passes zeros that
    // must not act as limits.
    l.range_given = true;
    l.out = out;
  }
};

// The d values 1.2 and 0.8 are exactly the limits and must be kept, while 0.79 and 2.0 fall
// outside. The experimental range on the screen still covers all four, since it describes the
// store before the selection.
TEST_F(TabrixReflectionShells, ShellLimitsKeepBothEndsAndAskNothing) {
  tabrix_reflections::set_p21c_cell(false);
  store({{1.2f, 10.f}, {0.79f, 20.f}, {0.8f, 30.f}, {2.f, 40.f}});
  shell("d", 0.8f, 1.2f, true);
  std::vector<std::string> file;
  const vxtest::Lines out = Capture(6, [&] { SH::CLASSEMENT(1, "shell_d", file); });
  EXPECT_EQ(file, (std::vector<std::string>{"   1   0   0   10.00    1.00   1", "   3   0   0   30.00    1.00   1"}));
  EXPECT_TRUE(has(out, "    Experimental d_hkl(A) shell:             0.79000   2.00000"));
  EXPECT_TRUE(has(out, "    >> Expected d_hkl min. and max. values:    0.80000   1.20000"));
  EXPECT_FALSE(has(out, "    Experimental (sinTheta/lambda) shell:    0.25000   0.63291"));  // a SHELL reports its own
  EXPECT_TRUE(has(out, "    List of excluded reflections:"));
  EXPECT_TRUE(has(out, "      h   k   l      F2  sig_F2          d_hkl"));
  EXPECT_TRUE(has(out, "      2   0   0   20.00    1.00        0.79000"));
  EXPECT_TRUE(has(out, "    >>> y_shell_d.hkl file has been created."));
  EXPECT_TRUE(has(out, "       . number of reflections          :        2"));
  EXPECT_TRUE(has(out, "       . number of excluded reflections :        2 ( 50.000%)"));
  // Plot entry 2 is the second kept reflection, not the second stored one. The 14 characters of
  // the triple are padded to 64.
  EXPECT_EQ(DS::Test_Writes::PGF_data.PGF_data_string(2), std::string("(   3   0   0)").append(50, ' '));
}

// The shell has both limits at 0 and no range given, so even the negative intensity is kept.
// Without a cell no experimental range may be printed.
TEST_F(TabrixReflectionShells, WithoutCellIntensityShellsKeepEverything) {
  store({{1.f, 10.f}, {1.f, -5.f}});
  RK::Test_Writes::requests.shell_list.count = 1;
  RK::Test_Writes::requests.shell_list.entry[0] = {"int", 0.f, 0.f, false};
  std::vector<std::string> file;
  const vxtest::Lines out = Capture(6, [&] { SH::CLASSEMENT(1, "shell_int", file); });
  EXPECT_EQ(file.size(), 2u);
  EXPECT_FALSE(std::any_of(out.begin(), out.end(), [](const std::string& l) { return l.find("Experimental") != std::string::npos; }));
  // An empty store reports no share rather than a quotient of zeros.
  store({});
  // The vector still holds the two records of the first call and has to be emptied for the check
  // below to mean something.
  file.clear();
  const vxtest::Lines none = Capture(6, [&] { SH::CLASSEMENT(1, "shell_int", file); });
  EXPECT_TRUE(file.empty());
  EXPECT_TRUE(has(none, "       . number of excluded reflections :        0 (  0.000%)"));
}

TEST_F(TabrixReflectionShells, KeptListingOfASortRequestAndItsHeader) {
  tabrix_reflections::set_p21c_cell(false);
  store({{0.7f, 1.f}, {0.9f, 2.f}, {1.1f, 3.f}, {1.3f, 4.f}});
  auto& s = RK::Test_Writes::requests.sort_list;
  s.count = 1;
  s.entry[0] = {"d", false, true, 1};
  shell("d", 0.8f, 5.f);  // the limits of the latest SHELL serve the SORT request too
  std::vector<std::string> file;
  const vxtest::Lines out = Capture(6, [&] { SH::CLASSEMENT(1, "sort_d", file); });
  // The header stands before the first listed reflection, after the excluded first one.
  const auto header = std::find(out.begin(), out.end(), "      h   k   l      F2     sig          d (A)");
  // A missing header must end the test here, as the lines below dereference the iterator.
  ASSERT_NE(header, out.end());
  // The row is two lines below the header because another line stands between them.
  EXPECT_EQ(*(header + 2), "      2   0   0    2.00    1.00        0.90000");
  EXPECT_NE(*(header + 3), "      3   0   0    3.00    1.00        1.10000");  // OUT_1 lists one
  // The listing limit affects only the screen: the three reflections within 0.8 to 5 go to the
  // file.
  EXPECT_EQ(file.size(), 3u);
}

TEST_F(TabrixReflectionShells, RecordLayoutsOfTheInputKinds) {
  store({{1.f, 12.5f}});
  auto& a = DS::Test_Writes::HKL_arrays;
  a.cos_dir(1, 1) = 0.5f;
  // Blanks on both sides show what the layouts do with the kept text: those in front are written,
  // those at the end are dropped.
  a.HKL_line(1) = "  rest  ";
  a.HKL_flag(1, 1) = 7;
  std::vector<std::string> out;
  DS::Test_Writes::HKL_file_state.dir_cos = true;
  SH::write_HKL_record(1, out);
  // The flag is cleared so that the following records are chosen by the kind alone.
  DS::Test_Writes::HKL_file_state.dir_cos = false;
  RK::Test_Writes::requests.hkl_file.kind = {false, false, false, true};  // M91
  SH::write_HKL_record(1, out);
  RK::Test_Writes::requests.hkl_file.kind = {false, false, false, false, true};  // M95
  SH::write_HKL_record(1, out);
  // Three calls give four lines, because an M95 reflection takes two: the numbers, led by the
  // stored flag 7, and then the kept text.
  EXPECT_EQ(out, (std::vector<std::string>{
                     "   1   0   0   12.50    1.00   1 0.50000 0.00000 0.00000 0.00000 0.00000 0.00000",
                     "   1   0   0     12.5      1.0  rest",
                     "     7   1   0   0   0.50   0.00   0.00   0.00   0.125000E+02   0.100000E+01     0.000 0 0",
                     "  rest"}));
}

TEST_F(TabrixReflectionShells, OutputNamesFollowTheFirstPointAndTheKind) {
  struct Row {
    std::string file;
    std::array<bool, 7> kind;
    std::string mode;
    // Index into the returned names: 0 d, 1 stl, 2 theta, 3 i, 4 isig.
    std::size_t word;
    std::string expected;
  } rows[] = {
      {"X.M91", {false, false, false, true}, "sort", 0, "X_sort_d.m91"},
      {"Y.HKL", {true}, "shell", 3, "Y_shell_i.hkl"},
      {"data.hkl", {true}, "sort", 4, "data_sort_isig.hkl"},
      {"my.data.hkl", {true}, "sort", 0, "my_sort_d.hkl"},
      {"import.cif", {false, true}, "sort", 2, "import_sort_theta.hkl"},
      {"d/a.RAW", {false, false, true}, "shell", 1, "d/a_shell_stl.hkl"},
      {"z.INT", {false, false, false, false, false, true}, "shell", 0, "z_shell_d.int"},
  };
  for (const Row& r : rows) {
    RK::Test_Writes::requests.hkl_file.name = r.file;
    RK::Test_Writes::requests.hkl_file.kind = r.kind;
    EXPECT_EQ(SH::output_names(r.mode)[r.word], r.expected) << r.file;
  }
}

}  // namespace
