// The calculated values of the viewer's reflections against cctbx's direct sums: the generated list of every
// reflection within the limit (|F|), and a five-column reflection file (|F| squared), X-rays and neutrons.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/recivue_param.hpp"
#include "core/recivue_proc.hpp"
#include "recivue_test_support.hpp"
#include "scattering/ORVL_Structure_Factors.hpp"

namespace {

namespace P = RCVU_PARAM;
namespace PT = recivue_test;
using Index = std::array<int, 3>;

// The rows stay in file order, with repeats kept, because the five-column test pairs them with the
// reflections by position. The limit smax is in units of sin(theta)/lambda.
struct Reference {
  float smax = 0.0f;
  std::vector<std::pair<Index, double>> rows;
};

// A "case" line opens a block and its name stays current for the index rows that follow, until the
// next "case" line.
std::map<std::string, Reference> references() {
  std::map<std::string, Reference> out;
  std::ifstream in(recivue_test::data_dir() + "/sf/reference.txt");
  std::string name;
  for (std::string line; std::getline(in, line);) {
    std::istringstream s(line);
    if (line.rfind("case ", 0) == 0) {
      // The chain runs left to right, so name is already read when out[name] picks the entry that
      // receives the limit. The first extraction only swallows the word "case".
      std::string word;
      s >> word >> name >> out[name].smax;
    } else if (line != "end") {
      Index h{};
      double f = 0.0;
      s >> h[0] >> h[1] >> h[2] >> f;
      out[name].rows.emplace_back(h, f);
    }
  }
  return out;
}

// The results stay in the shared program state, so a caller must check them before reading the
// next case. The folder object has to live through the read because the input name is relative to
// it.
void read_case(const std::string& name) {
  recivue_test::fresh_state();
  recivue_test::Working_Folder here(recivue_test::data_dir() + "/sf");
  PT::D().Input_File = name + ".qvl";
  recivue_test::console_of([] { RCVU_PROC::READ_INPUT_FILE(); });
}

TEST(RecivueStructureFactors, EveryGeneratedReflectionAgreesWithCctbx) {
  const auto refs = references();
  for (const char* name : {"nacl_xray", "nacl_neutrons", "p21c_xray", "p21c_neutrons"}) {
    SCOPED_TRACE(name);
    const Reference& ref = refs.at(name);
    read_case(name);
    ASSERT_FALSE(PT::D().Input_Error);
    ASSERT_EQ(PT::D().Atoms.Atom_Count, std::string(name).rfind("nacl", 0) == 0 ? 2 : 4);
    // The generated list may come in another order than the reference, so reflections are looked
    // up by their indices here.
    std::map<Index, double> by_index(ref.rows.begin(), ref.rows.end());
    double largest = 0.0;
    for (const auto& [h, f] : ref.rows) largest = std::max(largest, f);
    // The reference holds a margin beyond the limit; every generated reflection is in it, and the list misses none
    // that lies clearly inside.
    int inside = 0;
    for (const auto& [h, f] : ref.rows) {
      const float s = ORVL_Reflection_Utilities::Sin_Theta_Over_Lambda(vx::rt::V3<int>{h[0], h[1], h[2]}, PT::D().Cells(1));
      // The factor 0.9999 leaves out reflections so close to the limit that float rounding could
      // put them on either side. The count is therefore a lower bound for the generated list, and
      // the full reference, with its margin, is the upper bound.
      if (s < ref.smax * 0.9999f) ++inside;
    }
    // Without enough reflections inside the limit, the bounds below would hold for a nearly empty
    // list and prove little.
    ASSERT_GT(inside, 50);
    EXPECT_GE(PT::D().Ref_Obs.NRef, inside);
    EXPECT_LE(PT::D().Ref_Obs.NRef, static_cast<int>(ref.rows.size()));
    for (int j = 1; j <= PT::D().Ref_Obs.NRef; ++j) {
      const auto& r = PT::D().Ref_Obs.Ref(j);
      const auto it = by_index.find({r.H(1), r.H(2), r.H(3)});
      ASSERT_NE(it, by_index.end()) << r.H(1) << " " << r.H(2) << " " << r.H(3);
      // The tolerance is relative, 1e-4 of the value, with a floor at 1 % of the largest one. If
      // the largest is 100, a value of 50 may differ by 0.005, and an extinct reflection with
      // value 0 still gets 0.0001 for rounding noise.
      EXPECT_NEAR(r.Fc, it->second, 1e-4 * std::max(it->second, 0.01 * largest))
          << r.H(1) << " " << r.H(2) << " " << r.H(3);
    }
  }
}

TEST(RecivueStructureFactors, AFiveColumnFileGetsTheSquaredModulus) {
  const auto refs = references();
  for (const char* name : {"nacl_five_columns", "p21c_five_columns"}) {
    SCOPED_TRACE(name);
    const Reference& ref = refs.at(name);
    read_case(name);
    ASSERT_FALSE(PT::D().Input_Error);
    // The counts must match exactly before the loop, which uses the position in the list as the
    // index into the reference rows.
    ASSERT_EQ(PT::D().Ref_Obs.NRef, static_cast<int>(ref.rows.size()));
    double largest = 0.0;
    // The floor of the tolerance is taken from squares as well, so that it has the same scale as
    // the values compared.
    for (const auto& [h, f] : ref.rows) largest = std::max(largest, f * f);
    for (int j = 1; j <= PT::D().Ref_Obs.NRef; ++j) {
      const auto& r = PT::D().Ref_Obs.Ref(j);
      const auto& [h, f] = ref.rows[static_cast<std::size_t>(j - 1)];
      ASSERT_EQ(r.H(1), h[0]);
      ASSERT_EQ(r.H(3), h[2]);
      // The observed value must still be 100 after the calculation has filled Fc.
      EXPECT_FLOAT_EQ(r.Fo, 100.0f);
      EXPECT_NEAR(r.Fc, f * f, 1e-4 * std::max(f * f, 0.01 * largest)) << h[0] << " " << h[1] << " " << h[2];
    }
  }
}

// X-rays take the file's wavelength into the single-reflection tables (and with it the dispersion); neutrons none.
TEST(RecivueStructureFactors, AFiveColumnFileUsesTheWavelengthForXraysOnly) {
  namespace SF = ORVL_Structure_Factors;
  recivue_test::Scratch_Folder scratch("five_xray");
  std::ifstream qvl(recivue_test::data_dir() + "/sf/nacl_xray.qvl");
  std::stringstream text;
  text << qvl.rdbuf();
  // Both inputs name the same wavelength and reflection file; the RADIATION line is the only
  // difference between them.
  scratch.file("xray.qvl", text.str() + "WAVE 1.5406\nHKLFIL five.hkl\n");
  scratch.file("neutrons.qvl", text.str() + "WAVE 1.5406\nRADIATION neutrons\nHKLFIL five.hkl\n");
  scratch.file("five.hkl", "1 1 1 10.0 1.0\n2 0 0 20.0 2.0\n3 1 1 30.0 3.0\n");
  for (const char* radiation : {"XRA", "NUC"}) {
    SCOPED_TRACE(radiation);
    recivue_test::fresh_state();
    {
      recivue_test::Working_Folder here(scratch.path());
      PT::D().Input_File = std::string(radiation) == "XRA" ? "xray.qvl" : "neutrons.qvl";
      recivue_test::console_of([] { RCVU_PROC::READ_INPUT_FILE(); });
    }
    ASSERT_FALSE(PT::D().Input_Error);
    ASSERT_EQ(PT::D().Ref_Obs.NRef, 3);
    // The result depends on the tables that the last Init_SF_Single call left behind, so that call
    // must come first. The function takes the square of S and only the first letter of the
    // radiation, X or N.
    const auto intensity = [&](const auto& r) {
      float i = 0.0f;
      SF::Structure_Factor_Hkl("S", std::string(radiation).substr(0, 1), r.H, r.S * r.S, PT::D().Atoms, PT::D().SpG, i);
      return i;
    };
    SF::Init_SF_Single(PT::D().Atoms, radiation);
    // This value has to be taken before the next initialisation, which sets the tables up again
    // with the wavelength.
    const float without = intensity(PT::D().Ref_Obs.Ref(1));
    SF::Init_SF_Single(PT::D().Atoms, radiation, 1.5406f);
    const float with = intensity(PT::D().Ref_Obs.Ref(1));
    if (std::string(radiation) == "XRA") {
      // The wavelength must change the intensity by more than 0.1 %; otherwise the equality below
      // could not tell which tables the file reader had used.
      EXPECT_GT(std::fabs(with - without), 1e-3f * with);
      EXPECT_FLOAT_EQ(PT::D().Ref_Obs.Ref(1).Fc, with);
    } else {
      EXPECT_FLOAT_EQ(PT::D().Ref_Obs.Ref(1).Fc, without);
    }
  }
}

}  // namespace
