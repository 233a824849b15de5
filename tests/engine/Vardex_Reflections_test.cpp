// Reflection lists: generation of the NaCl list against an independent reference, sorting, Lorentz-polarisation
// and preferred-orientation factors against their formulas, and the paths this build refuses.
#include "dimensions_test_access.hpp"
#include "reflections/Vardex_Reflections.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "engine_test_support.hpp"
#include "pattern_data/Vardex_Intensity_Corrections.hpp"
#include "reflections/ORVL_Reflection_Utilities.hpp"
#include "rt/stop.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "test_access.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace VR = Vardex_Reflections;
namespace CS = ORVL_Crystallographic_Symmetry;
using vx::rt::M3;
using vx::rt::V3;

constexpr double Pi = 3.14159265358979323846;
constexpr int Listing = 7;

// Fresh run-sized arrays of a small job and the run data preset.
void fresh_job() {
  D::Deallocate_Arrays();
  Vardex_Test_Access::values<D::Dimensions_Store>().MaxPOINT = 4000;
  Vardex_Test_Access::values<D::Dimensions_Store>().MaxREFLX = 3000;
  Vardex_Test_Access::values<D::Dimensions_Store>().MaxPARAM = 20;
  Vardex_Test_Access::values<D::Dimensions_Store>().N_PATT = 1;
  D::Allocate_Arrays();
  RD::Set_Control_Defaults();
  // Marks that the reader presets itself (magnetic group, ...) must not leak from one case to the next.
  for (int ph = 1; ph <= D::NPHT; ++ph) RD::Clear_Phase_Record(RD::Phase(ph));
  for (auto& pp : RD::Phase_Pattern) pp.N_Refl = 0;
  RD::Pattern_UVWXY.fill(RD::Pattern_UVWXY_Record{});
  RD::Intensity_Correction_Table.fill(RD::Intensity_Correction_Record{});
  D::DERIV.fill(0.0f);
}

// A cubic, tetragonal or orthorhombic phase in pattern 1, with the reciprocal metric in slots 6-11.
void set_phase(int ph, const char* symbol, float a, float b, float c) {
  RD::Phase_Record& phase = RD::Phase(ph);
  ORVL_Crystallographic_Symmetry::Set_SpaceGroup(symbol, phase.SpG);
  phase.SpaceGroup_Symbol = symbol;
  phase.Nsym = phase.SpG.Reduced_Operator_Count;
  phase.Cen = std::max(1, phase.SpG.Centrosymmetry_Code);
  phase.Laue = 14;
  ORVL_Cell_Metrics::Set_Cell_Metrics(V3<float>{a, b, c}, V3<float>{90.0f, 90.0f, 90.0f}, RD::Phase_Cell(phase));
  RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, 1);
  pp.Val(6) = 1.0f / (a * a);
  pp.Val(7) = 1.0f / (b * b);
  pp.Val(8) = 1.0f / (c * c);
  pp.Val(9) = pp.Val(10) = pp.Val(11) = 0.0f;
  pp.Npr = 7;
  pp.Irf = 0;
  pp.Val(1) = 2.0f;
  // No width of its own unless a case gives one: the window is then the bare range.
  for (int slot : {3, 4, 5, 15, 16, 34}) pp.Val(slot) = 0.0f;
}

// The NaCl job of the examples: neutrons of 1.54 A from 10 to 145 degrees, 2701 points.
void nacl_job() {
  fresh_job();
  RD::Run.Nph = 1;
  RD::Pattern_Record& p = RD::Pattern(1);
  p.Job = 1;
  p.Npr = 7;
  p.Uni = 0;
  p.Ilo = 0;
  p.Thmin = 10.0f;
  p.Step = 0.05f;
  p.Thmax = 145.0f;
  p.Wdt = 8.0f;
  p.Lambda1 = 1.54f;
  p.Lambda2 = 1.54f;
  p.Weights(1) = 1.0f;
  p.Weights(2) = 0.0f;
  p.NPTS = 2701;
  p.Step_Constant = 1;
  for (int i = 1; i <= p.NPTS; ++i) D::TXV(i, 1) = 10.0f + 0.05f * static_cast<float>(i - 1);
  set_phase(1, "F m -3 m", 5.635f, 5.635f, 5.635f);
  RD::Phase(1).Nat = 2;
}

struct Listing_File : engine_test::Listing_File {
  Listing_File() : engine_test::Listing_File("refl", Listing) {}
};

struct Entry {
  int phase_field, component, h, k, l, mult;
  float position;
};

Entry decode(int n) {
  int code = D::IREFS(n, 1);
  const int sign = code < 0 ? -1 : 1;
  code = std::abs(code);
  Entry e{};
  e.phase_field = sign * (code >> 27);
  e.component = (code >> 24) & 7;
  e.h = ((code >> 16) & 255) - 128;
  e.k = ((code >> 8) & 255) - 128;
  e.l = (code & 255) - 128;
  e.mult = D::MLT(n, 1);
  e.position = D::REFS(n, 2, 1);
  return e;
}

using engine_test::stop_of;

// ------------------------------------------------------------------------------------------------ generation

TEST(Generate_Reflections, NaClListEqualsTheIndependentReference) {
  nacl_job();
  Listing_File listing;
  VR::Generate_Reflections(1, D::MaxREFLX, 1);

  // Reference: cctbx, committed with its generator's banner.
  std::ifstream in(std::string(VX_TEST_DATA_DIR) + "/engine/reflections/nacl_cu154_10_145.txt");
  ASSERT_TRUE(in.good());
  using Row = std::tuple<int, int, int, int, double>;
  std::vector<Row> want;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream is(line);
    int h, k, l, m;
    double t;
    is >> h >> k >> l >> m >> t;
    want.emplace_back(h, k, l, m, t);
  }
  ASSERT_EQ(want.size(), 19u);

  const int n = RD::Phase_Pattern(1, 1).N_Refl;
  ASSERT_EQ(n, static_cast<int>(want.size()));
  std::vector<Row> got;
  for (int i = 1; i <= n; ++i) {
    const Entry e = decode(i);
    EXPECT_EQ(e.phase_field, 1);
    EXPECT_EQ(e.component, 1);
    if (i > 1) {
      EXPECT_LE(D::REFS(i - 1, 2, 1), e.position * (1.0f + VR::Coincident_Position)) << "entry " << i;
    }
    // Every permutation and sign change is a symmetry of m-3m: compare in the form h >= k >= l >= 0.
    std::vector<int> idx{std::abs(e.h), std::abs(e.k), std::abs(e.l)};
    std::sort(idx.rbegin(), idx.rend());
    got.emplace_back(idx[0], idx[1], idx[2], e.mult, e.position);
  }
  // Reflections at one angle (333 and 511, 442 and 600) may come in either order.
  auto by_angle_then_indices = [](const Row& a, const Row& b) {
    const long ta = std::lround(std::get<4>(a) * 1000.0), tb = std::lround(std::get<4>(b) * 1000.0);
    if (ta != tb) return ta < tb;
    return std::make_tuple(std::get<0>(a), std::get<1>(a), std::get<2>(a)) <
           std::make_tuple(std::get<0>(b), std::get<1>(b), std::get<2>(b));
  };
  std::sort(got.begin(), got.end(), by_angle_then_indices);
  std::sort(want.begin(), want.end(), by_angle_then_indices);
  for (size_t i = 0; i < want.size(); ++i) {
    const auto& [h, k, l, m, t] = want[i];
    const auto& [gh, gk, gl, gm, gt] = got[i];
    EXPECT_EQ(std::make_tuple(gh, gk, gl, gm), std::make_tuple(h, k, l, m)) << "row " << i;
    EXPECT_NEAR(gt, t, 1.0e-4) << h << k << l;
  }

  const auto out = listing.lines();
  ASSERT_GE(out.size(), 6u);
  EXPECT_EQ(out[0], "");
  EXPECT_EQ(out[1], " => Laue symmetry m-3m  will be used to generate HKL for pattern#   1");
  EXPECT_EQ(out[2].substr(0, 44), " => Reflections generated between S(1/d)min:");
  EXPECT_EQ(out[4], " => The number of reflections generated is:     19");
  EXPECT_EQ(out[5], " => The max. scatt. variable (gen.ref.) is:       145.0000");
}

// Calcite described on hexagonal and on rhombohedral axes is one crystal: the blocks hold the same
// reflections at the same angles with the same multiplicities, each independent reflection once.
TEST(Generate_Reflections, RhombohedralAndHexagonalAxesGiveOneList) {
  struct Setting { const char* symbol; V3<float> lengths, angles; };
  const double a = 4.9896, c = 17.061, ar = std::sqrt(3.0 * a * a + c * c) / 3.0;
  const float alpha = static_cast<float>(2.0 * std::asin(a / (2.0 * ar)) * 180.0 / Pi), arf = static_cast<float>(ar);
  const Setting settings[] = {{"R -3 c", {4.9896f, 4.9896f, 17.061f}, {90.0f, 90.0f, 120.0f}},
                              {"R -3 c:R", {arf, arf, arf}, {alpha, alpha, alpha}}};
  std::vector<std::vector<std::pair<float, int>>> blocks;
  for (const Setting& st : settings) {
    nacl_job();
    set_phase(1, st.symbol, st.lengths(1), st.lengths(2), st.lengths(3));
    ORVL_Cell_Metrics::Set_Cell_Metrics(st.lengths, st.angles, RD::Phase_Cell(1));
    Listing_File listing;
    VR::Generate_Reflections(1, D::MaxREFLX, 1);
    std::vector<std::pair<float, int>> block;
    for (int i = 1; i <= RD::Phase_Pattern(1, 1).N_Refl; ++i) block.emplace_back(decode(i).position, decode(i).mult);
    std::sort(block.begin(), block.end());
    blocks.push_back(block);
  }
  ASSERT_GT(blocks[0].size(), 40u);
  ASSERT_EQ(blocks[1].size(), blocks[0].size());
  for (size_t i = 0; i < blocks[0].size(); ++i) {
    EXPECT_NEAR(blocks[1][i].first, blocks[0][i].first, 1.0e-3f) << "entry " << i;
    // Reflections at one angle may come in either order: compare the multiplicity of the whole shell.
    int m0 = 0, m1 = 0;
    for (const auto& e : blocks[0]) m0 += std::fabs(e.first - blocks[0][i].first) < 1.0e-3f ? e.second : 0;
    for (const auto& e : blocks[1]) m1 += std::fabs(e.first - blocks[0][i].first) < 1.0e-3f ? e.second : 0;
    EXPECT_EQ(m1, m0) << "at " << blocks[0][i].first << " degrees";
  }
}

TEST(Generate_Reflections, EntryValuesOfAReflection) {
  nacl_job();
  RD::Pattern(1).Glb(1) = 0.02f;  // Zero moves the position used for the window, not the reference position
  RD::Pattern_UVWXY(1).U(1) = 0.1f;
  RD::Pattern_UVWXY(1).V(1) = -0.15f;
  RD::Pattern_UVWXY(1).W(1) = 0.1f;
  RD::Pattern_UVWXY(1).Y = 0.03f;
  Listing_File listing;
  VR::Generate_Reflections(1, D::MaxREFLX, 1);
  ASSERT_GE(RD::Phase_Pattern(1, 1).N_Refl, 2);
  // The second entry is 200: code, multiplicity, position, sin^2 theta, Lorentz factor, widths.
  const Entry e = decode(2);
  EXPECT_EQ(std::abs(e.h) + std::abs(e.k) + std::abs(e.l), 2);
  EXPECT_EQ(D::IREFS(2, 1), (1 << 27) + (1 << 24) + (e.h + 128) * 65536 + (e.k + 128) * 256 + (e.l + 128));
  EXPECT_EQ(e.mult, 6);
  const double s2 = std::pow(1.54 / 5.635, 2);  // sin^2 theta of 200 = (lambda / (2 d))^2 with d = a/2
  const double st = std::sqrt(s2), ct = std::sqrt(1.0 - s2), tt = st / ct;
  EXPECT_NEAR(D::REFS(2, 4, 1), s2, 1.0e-6);
  EXPECT_NEAR(D::REFS(2, 2, 1), 2.0 * std::asin(st) * 180.0 / Pi, 1.0e-4);
  EXPECT_NEAR(D::REFS(2, 3, 1), 1.0 / (2.0 * s2 * ct), 1.0e-4);
  const double hg = std::sqrt(0.1 * tt * tt - 0.15 * tt + 0.1), hl = 0.03 / ct;
  EXPECT_NEAR(D::HALFG(2, 1), hg, 1.0e-5);
  EXPECT_NEAR(D::HALFL(2, 1), hl, 1.0e-5);
  const double h = std::pow(std::pow(hg, 5) + 2.69269 * std::pow(hg, 4) * hl + 2.42843 * std::pow(hg, 3) * hl * hl +
                                4.47163 * hg * hg * std::pow(hl, 3) + 0.07842 * hg * std::pow(hl, 4) + std::pow(hl, 5),
                            0.2);
  EXPECT_NEAR(D::REFS(2, 1, 1), h, 1.0e-5);
  const double q = hl / h;
  EXPECT_NEAR(D::GAM(2, 1), 1.36603 * q - 0.47719 * q * q + 0.11116 * q * q * q, 1.0e-5);
}

TEST(Generate_Reflections, MarginBeyondThmaxAndProfileMatching) {
  // 444 lies at 142.42 degrees, beyond a range that ends at 140, and its window of eight widths reaches the last
  // points: it is in the list of a profile-matching phase too, whose own margin is nil.
  struct Case {
    int jbt;
    bool has_444;
  };
  for (const Case& c : {Case{0, true}, Case{2, true}}) {
    nacl_job();
    RD::Pattern(1).Thmax = 140.0f;
    RD::Phase(1).Jbt = c.jbt;
    if (c.jbt == 2) RD::Phase(1).Nat = 0;
    auto& v = RD::Phase_Pattern(1, 1).Val;
    v(3) = 0.1f;
    v(4) = -0.15f;
    v(5) = 0.1f;
    Listing_File listing;
    VR::Generate_Reflections(1, D::MaxREFLX, 1);
    bool found = false;
    for (int i = 1; i <= RD::Phase_Pattern(1, 1).N_Refl; ++i) {
      const Entry e = decode(i);
      found = found || (std::abs(e.h) == 4 && std::abs(e.k) == 4 && std::abs(e.l) == 4);
      if (c.jbt == 2) {
        EXPECT_GT(D::FF(i, 1), 0.0f);
        EXPECT_FLOAT_EQ(D::CORR(i, 1), 1.0f);
      }
    }
    EXPECT_EQ(found, c.has_444) << "Jbt " << c.jbt;
  }
}

TEST(Generate_Reflections, TwoWavelengthsGiveTwoEntriesPerReflection) {
  nacl_job();
  RD::Pattern(1).Lambda1 = 1.5406f;
  RD::Pattern(1).Lambda2 = 1.5444f;
  RD::Pattern(1).Weights(2) = 0.5f;
  Listing_File listing;
  VR::Generate_Reflections(1, D::MaxREFLX, 1);
  const int n = RD::Phase_Pattern(1, 1).N_Refl;
  int comp1 = 0, comp2 = 0;
  for (int i = 1; i <= n; ++i) {
    const Entry e = decode(i);
    (e.component == 1 ? comp1 : comp2)++;
    // Ordered by position; coincident reflections (333 and 511) keep their order, a rounding apart.
    if (i > 1) {
      EXPECT_LE(D::REFS(i - 1, 2, 1), e.position * (1.0f + VR::Coincident_Position));
    }
    const double lam = e.component == 1 ? 1.5406 : 1.5444;
    const double d = 5.635 / std::sqrt(double(e.h * e.h + e.k * e.k + e.l * e.l));
    EXPECT_NEAR(e.position, 2.0 * std::asin(lam / (2.0 * d)) * 180.0 / Pi, 1.0e-4);
  }
  EXPECT_EQ(comp1, comp2);
  EXPECT_EQ(comp1, 19);
}

TEST(Generate_Reflections, IndicesBeyondTheCodeFieldAreSkipped) {
  // a = 300 A: between 35 and 45 degrees only h00 with h from 118 to 149 lie in the window.
  fresh_job();
  RD::Run.Nph = 1;
  RD::Pattern_Record& p = RD::Pattern(1);
  p.Job = 1;
  p.Thmin = 35.0f;
  p.Step = 0.05f;
  p.Thmax = 45.0f;
  p.Lambda1 = p.Lambda2 = 1.54f;
  set_phase(1, "P m m m", 300.0f, 1.9f, 1.9f);
  Listing_File listing;
  VR::Generate_Reflections(1, D::MaxREFLX, 1);
  std::vector<int> hs;
  for (int i = 1; i <= RD::Phase_Pattern(1, 1).N_Refl; ++i) {
    const Entry e = decode(i);
    EXPECT_EQ(e.k, 0);
    EXPECT_EQ(e.l, 0);
    EXPECT_EQ(e.mult, 2);
    hs.push_back(std::abs(e.h));
  }
  std::vector<int> want;
  for (int h = 118; h <= 127; ++h) want.push_back(h);
  EXPECT_EQ(hs, want);
}

TEST(Generate_Reflections, BlocksOfLaterPhasesFollowAndCarryTheirCode) {
  // Phase 9 in a two-phase job: negative codes with phase field 1, entries after phase 1's block.
  nacl_job();
  RD::Run.Nph = 9;
  set_phase(9, "F m -3 m", 5.635f, 5.635f, 5.635f);
  RD::Phase(9).Nat = 1;
  Listing_File listing;
  VR::Generate_Reflections(1, D::MaxREFLX, 1);
  VR::Generate_Reflections(1, D::MaxREFLX, 9);
  EXPECT_EQ(RD::Phase_Pattern(1, 1).N_Refl, 19);
  EXPECT_EQ(RD::Phase_Pattern(9, 1).N_Refl, 19);
  for (int i = 20; i <= 38; ++i) {
    EXPECT_LT(D::IREFS(i, 1), 0);
    EXPECT_EQ(decode(i).phase_field, -1);
  }
}

TEST(Generate_Reflections, DlimNarrowsTheWindow) {
  nacl_job();
  RD::Phase_Pattern(1, 1).DLIM = 1.0f;  // d > 1 A: 2theta(max) = 2 asin(0.77) = 100.7 degrees
  Listing_File listing;
  VR::Generate_Reflections(1, D::MaxREFLX, 1);
  const int n = RD::Phase_Pattern(1, 1).N_Refl;
  EXPECT_EQ(n, 11);  // 440 has d = 0.996 A: the last are 333 and 511 at 90.48 degrees
  for (int i = 1; i <= n; ++i) EXPECT_LT(D::REFS(i, 2, 1), 100.8f);
  const auto out = listing.lines();
  bool limited = false, effective = false;
  for (const auto& l : out) {
    limited = limited || l == " => Generation of reflections limited by user to d > dmin:       1.000000 Angstroms";
    effective = effective || l == " => The effective number of generated reflections is:       11";
  }
  EXPECT_TRUE(limited);
  EXPECT_TRUE(effective);
}

TEST(Generate_Reflections, TriclinicSymbolOfASymmetryGivenPhase) {
  // With Isy set, the group is built from the symbol; the reflections of an acentric triclinic symbol of phase types
  // 1, 5 and 10 come from its centric form, which gives the same powder pattern with Friedel's law, and the phase
  // keeps the symbol it was given (the control file written at the end names it).
  struct Case {
    int jbt;
    const char* symbol_after;
    const char* laue_line;
  };
  for (const Case& c : {Case{1, "P 1", " => Laue symmetry -1    will be used to generate HKL for pattern#   1"},
                        Case{0, "P 1", " => Laue symmetry -1    will be used to generate HKL for pattern#   1"}}) {
    nacl_job();
    set_phase(1, "P 1", 5.635f, 5.635f, 5.635f);
    RD::Phase(1).Isy = 1;
    RD::Phase(1).Jbt = c.jbt;
    Listing_File listing;
    VR::Generate_Reflections(1, D::MaxREFLX, 1);
    EXPECT_EQ(RD::Phase(1).SpaceGroup_Symbol.trimmed(), c.symbol_after) << c.jbt;
    const auto out = listing.lines();
    ASSERT_GE(out.size(), 8u);
    EXPECT_EQ(out[1], c.laue_line);
    EXPECT_EQ(out[6], " => A new file with relevant HKLs for the present model will be written");
    EXPECT_EQ(out[7], "    because isym/=0");
    // 111 and its Friedel mate -1-1-1 are one reflection of multiplicity 2.
    const Entry first = decode(1);
    EXPECT_EQ(std::abs(first.h) + std::abs(first.k) + std::abs(first.l), 1);
    EXPECT_EQ(first.mult, 2);
  }
}

// A crystal-and-magnetic phase given by its symbol: the n glide and the 4_2 screw of rutile MnF2 remove 100 and
// 001 from the nuclear list, but the antiparallel moments at 0,0,0 and 1/2,1/2,1/2 give magnetic intensity at
// 100: only the lattice may remove reflections.
TEST(Generate_Reflections, MagneticPhaseKeepsOnlyLatticeConditions) {
  struct Case {
    int jbt, magnetic_symbol;
    bool has_100;
  };
  for (const Case& c : {Case{10, 1, true}, Case{-10, 1, true}, Case{10, 0, false}, Case{0, 1, false}}) {
    nacl_job();
    RD::Pattern(1).Lambda1 = RD::Pattern(1).Lambda2 = 2.40f;
    set_phase(1, "P 42/m n m", 4.8734f, 4.8734f, 3.3103f);
    RD::Phase(1).Jbt = c.jbt;
    RD::Phase(1).Magnetic_Symbol = c.magnetic_symbol;
    Listing_File listing;
    VR::Generate_Reflections(1, D::MaxREFLX, 1);
    const auto out = listing.lines();
    ASSERT_GE(out.size(), 3u);
    EXPECT_EQ(out[1], " => Laue symmetry 4/mmm will be used to generate HKL for pattern#   1") << c.jbt;
    const bool lattice_only = out[2] == " => Only Lattice reflection conditions are considered (magnetic phase)";
    EXPECT_EQ(lattice_only, c.has_100) << c.jbt;
    bool h00 = false, l00 = false, l001 = false;
    int m100 = 0;
    for (int i = 1; i <= RD::Phase_Pattern(1, 1).N_Refl; ++i) {
      const Entry e = decode(i);
      const int sum = std::abs(e.h) + std::abs(e.k) + std::abs(e.l);
      if (sum == 1 && e.l == 0) {
        h00 = true;
        m100 = e.mult;
      }
      if (sum == 1 && e.l != 0) l001 = true;
      if (sum == 2 && e.h == 0 && e.k == 0) l00 = true;
    }
    EXPECT_EQ(h00, c.has_100) << c.jbt;
    EXPECT_EQ(l001, c.has_100) << c.jbt;
    EXPECT_TRUE(l00) << c.jbt;
    if (c.has_100) {
      EXPECT_EQ(m100, 4);
    }
    // The phase's own group is not touched: the structure factors still use its operators.
    EXPECT_EQ(RD::Phase(1).SpG.Laue_Class.trimmed(), "4/mmm");
    EXPECT_EQ(RD::Phase(1).SpaceGroup_Symbol.trimmed(), "P 42/m n m");
  }
}

// EFF_MOMENT on a doubled vector list (Nvk -1): every entry carries the list's weight, 2, in its intensity
// factor, at the positions of the list without it.
TEST(Generate_Reflections, EffectiveMomentsOfADoubledVectorList) {
  std::vector<std::pair<float, float>> lists[2];
  for (const bool effective : {false, true}) {
    nacl_job();
    RD::Pattern(1).Lambda1 = RD::Pattern(1).Lambda2 = 2.40f;
    set_phase(1, "P 4/m m m", 4.0f, 4.0f, 6.0f);
    RD::Phase_Record& ph = RD::Phase(1);
    ph.Jbt = 1;
    ph.Nvk = 2;
    ph.Nvk_Sign = "Y";
    ph.EFF_MOMENT = effective ? RD::L_True : RD::L_False;
    RD::Restraints(1).Kvec(1).K = {0.0f, 0.0f, 0.3f};
    RD::Restraints(1).Kvec(2).K = {0.0f, 0.0f, -0.3f};
    Listing_File listing;
    VR::Generate_Reflections(1, D::MaxREFLX, 1);
    for (int i = 1; i <= RD::Phase_Pattern(1, 1).N_Refl; ++i)
      lists[effective ? 1 : 0].emplace_back(D::REFS(i, 2, 1), D::REFS(i, 3, 1));
  }
  ASSERT_GT(lists[0].size(), 10u);
  for (const auto& [position, factor] : lists[0]) {
    bool found = false;
    for (const auto& [p, f] : lists[1])
      if (std::fabs(p - position) < 1e-4f && std::fabs(f - 2.0f * factor) <= 1e-5f * f) found = true;
    EXPECT_TRUE(found) << position;
  }
}

// Every Laue class of the symmetry tables gives a group of that class holding only the lattice's centring.
TEST(Lattice_Laue_Symbol, EveryClassGivesItsOwnLatticeGroup) {
  struct Case {
    const char* symbol;
    const char* laue;
    const char* expected;
  };
  const Case cases[] = {{"P 1", "-1", "P -1"},           {"C 2/c", "2/m", "C 2/m"},     {"F d d d", "mmm", "F m m m"},
                        {"I 41/a", "4/m", "I 4/m"},      {"P 42/m n m", "4/mmm", "P 4/m m m"},
                        {"R -3", "-3 R", "R -3"},        {"R -3 c", "-3m R", "R -3 m"}, {"P -3", "-3", "P -3"},
                        {"P -3 c 1", "-3m1", "P -3 m 1"}, {"P -3 1 c", "-31m", "P -3 1 m"}, {"P 63/m", "6/m", "P 6/m"},
                        {"P 63/m m c", "6/mmm", "P 6/m m m"}, {"P a -3", "m-3", "P m -3"}, {"I a -3 d", "m-3m", "I m -3 m"},
                        {"P a 3", "m3", "P m -3"},       {"F d 3 m", "m3m", "F m -3 m"}, {"P 1", "unknown", "P -1"}};
  for (const Case& c : cases) {
    const std::string text = VR::Lattice_Laue_Symbol(c.symbol, c.laue);
    EXPECT_EQ(text, c.expected) << c.laue;
    CS::Space_Group g, phase_group;
    CS::Set_SpaceGroup(text, g);
    CS::Set_SpaceGroup(c.symbol, phase_group);
    EXPECT_EQ(g.Laue_Class.trimmed(), phase_group.Laue_Class.trimmed()) << text;
    EXPECT_EQ(g.Centring_Count, phase_group.Centring_Count) << text;
  }
}

TEST(Generate_Reflections, NoWavelengthGivesAnEmptyBlock) {
  nacl_job();
  RD::Pattern(1).Lambda1 = 0.0f;
  RD::Pattern(1).Lambda2 = 0.0f;
  Listing_File listing;
  VR::Generate_Reflections(1, D::MaxREFLX, 1);
  EXPECT_EQ(RD::Phase_Pattern(1, 1).N_Refl, 0);
}

// A scattering variable of no kind (a Laue pattern in powder form among them) has every limit 0: the block is empty,
// the propagation vectors by themselves included, and the listing shows the zero window and no 2theta limit.
TEST(Generate_Reflections, AnyOtherScatteringVariableGivesAnEmptyBlock) {
  for (int uni : {5, -1, 10})
    for (bool vectors : {false, true}) {
      nacl_job();
      RD::Pattern(1).Uni = uni;
      RD::Phase_Pattern(1, 1).DLIM = 1.0f;
      if (vectors) {
        RD::Phase(1).Nvk = 1;
        RD::Restraints(1).Kvec(1).K = {0.5f, 0.0f, 0.0f};
      }
      Listing_File listing;
      VR::Generate_Reflections(1, D::MaxREFLX, 1);
      const std::string c = std::to_string(uni) + (vectors ? " with a vector" : "");
      EXPECT_EQ(RD::Phase_Pattern(1, 1).N_Refl, 0) << c;
      const auto out = listing.lines();
      const auto has = [&](const std::string& l) { return std::find(out.begin(), out.end(), l) != out.end(); };
      EXPECT_TRUE(has(" => Reflections generated between S(1/d)min:  0.0000 A-1 and S(1/d)max:  0.0000 A-1")) << c;
      EXPECT_TRUE(has(" =>                                    dmax:  0.0000 A   and      dmin:  0.0000 A")) << c;
      EXPECT_TRUE(has(" => The number of reflections generated is:      0")) << c;
      EXPECT_TRUE(has(" => Generation of reflections limited by user to d > dmin:       1.000000 Angstroms")) << c;
      EXPECT_TRUE(has(" => The effective number of generated reflections is:        0")) << c;
      for (const std::string& l : out) EXPECT_EQ(l.find("2Theta(max)"), std::string::npos) << c << ": " << l;
    }
}

// Irf -1 leaves out the main reflections: a phase without propagation vectors keeps none, and the listing
// announces the satellite file when the operators are given.
TEST(Generate_Reflections, SatellitesOnlyWithoutVectorsGiveNoReflection) {
  nacl_job();
  RD::Phase_Pattern(1, 1).Irf = -1;
  RD::Phase(1).Isy = 1;
  Listing_File listing;
  VR::Generate_Reflections(1, D::MaxREFLX, 1);
  EXPECT_EQ(RD::Phase_Pattern(1, 1).N_Refl, 0);
  const auto out = listing.lines();
  const auto at = std::find(out.begin(), out.end(), " => (hkl) progenitors generated from space group symbol");
  ASSERT_GE(std::distance(at, out.end()), 3) << "no satellite announcement";
  EXPECT_EQ(*(at + 1), "     a file with hkl-satellites relevant to the present model");
  EXPECT_EQ(*(at + 2), "     will be written");
  EXPECT_EQ(std::find(out.begin(), out.end(), "    because isym/=0"), out.end());
}

TEST(Generate_Reflections, GatedPaths) {
  struct Gate {
    const char* name;
    std::function<void()> set;
    std::string line;
  };
  const std::vector<Gate> gates{
      {"Shubnikov",
       [] {
         RD::Phase(1).Magnetic_Group = RD::L_True;
         RD::Phase(1).Jbt = 10;
         RD::Phase(1).Nvk = 1;
       },
       "propagation vectors of a phase given by a magnetic (Shubnikov) group"},
  };
  for (const Gate& g : gates) {
    nacl_job();
    g.set();
    Listing_File listing;
    const auto [line, status] = stop_of([] { VR::Generate_Reflections(1, D::MaxREFLX, 1); });
    EXPECT_EQ(line, " => Not available in this build: " + g.line) << g.name;
    EXPECT_EQ(status, 1) << g.name;
    EXPECT_EQ(RD::Phase_Pattern(1, 1).N_Refl, 0) << g.name;
  }
}

TEST(Generate_Reflections, TooManyReflectionsStops) {
  nacl_job();
  Listing_File listing;
  const auto [line, status] = stop_of([] { VR::Generate_Reflections(1, 10, 1); });
  EXPECT_EQ(line, " =>  Too many reflections");
  EXPECT_EQ(status, 1);
  const auto out = listing.lines();
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back(), "   10  Too many reflections");
}

// A cell read from the wrong line (a = 111 A) asks for millions of reflections: the list is refused before the
// indices are searched, with the message of a list that overflows.
TEST(Generate_Reflections, AListFarBeyondTheArraysIsRefusedBeforeTheSearch) {
  nacl_job();
  set_phase(1, "F m -3 m", 111.0f, 111.0f, 111.0f);
  Listing_File listing;
  const auto [line, status] = stop_of([] { VR::Generate_Reflections(1, D::MaxREFLX, 1); });
  EXPECT_EQ(line, " =>  Too many reflections");
  EXPECT_EQ(status, 1);
  const auto out = listing.lines();
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back(), " 3000  Too many reflections");
  for (const std::string& l : out) EXPECT_EQ(l.find("The number of reflections generated"), std::string::npos) << l;
}

// The bound of the refusal against the independent reflections of the generator itself, for lattices of every
// centring, every Laue class, cells from small to large and shells from the origin or away from it: never above
// the true count; and above the arrays for the cell that the refusal is for.
TEST(Reflections_At_Least, NeverAboveTheTrueCountAndRefusesTheHugeCell) {
  struct Case {
    const char* symbol;
    float a, b, c, alpha, beta, gamma;
  };
  const Case cases[] = {
      {"P 1", 7.1f, 8.3f, 9.2f, 81.0f, 97.0f, 104.0f}, {"P -1", 12.1f, 13.3f, 15.2f, 101.0f, 93.0f, 84.0f},
      {"C 1 2/c 1", 21.0f, 9.1f, 14.3f, 90.0f, 113.0f, 90.0f}, {"P 21 21 21", 11.0f, 17.0f, 23.0f, 90.0f, 90.0f, 90.0f},
      {"F d d d", 18.0f, 24.0f, 31.0f, 90.0f, 90.0f, 90.0f}, {"I 41/a m d", 14.0f, 14.0f, 28.0f, 90.0f, 90.0f, 90.0f},
      {"R -3 c", 15.0f, 15.0f, 40.0f, 90.0f, 90.0f, 120.0f}, {"P 63/m m c", 9.0f, 9.0f, 15.0f, 90.0f, 90.0f, 120.0f},
      {"P 6/m", 19.0f, 19.0f, 9.0f, 90.0f, 90.0f, 120.0f}, {"F m -3 m", 25.0f, 25.0f, 25.0f, 90.0f, 90.0f, 90.0f},
      {"I a -3 d", 30.0f, 30.0f, 30.0f, 90.0f, 90.0f, 90.0f}, {"P m -3", 5.64f, 5.64f, 5.64f, 90.0f, 90.0f, 90.0f},
  };
  const double shells[][2] = {{0.001, 0.25}, {0.001, 0.5}, {0.2, 0.45}, {0.35, 0.6}};
  for (const Case& k : cases) {
    CS::Space_Group group;
    CS::Set_SpaceGroup(k.symbol, group);
    ORVL_Cell_Metrics::Cell_Type cell;
    ORVL_Cell_Metrics::Set_Cell_Metrics(V3<float>{k.a, k.b, k.c}, V3<float>{k.alpha, k.beta, k.gamma}, cell);
    for (const auto& sh : shells) {
      const double bound = VR::Reflections_At_Least(cell, group, sh[0], sh[1]);
      vx::rt::Vec<ORVL_Reflection_Utilities::Reflection_Entry> gen(200000);
      int count = 0;
      ORVL_Reflection_Utilities::Unique_Reflection_Set(cell, group, true, static_cast<float>(sh[0]),
                                                       static_cast<float>(sh[1]), count, gen);
      ASSERT_LT(count, gen.size()) << k.symbol;
      EXPECT_LE(bound, count) << k.symbol << " " << sh[0] << ".." << sh[1];
    }
  }
  // Loose as it is for small lists (most of the rows above give 0), it refuses the cell read from the wrong line.
  CS::Space_Group fm3m;
  CS::Set_SpaceGroup("F m -3 m", fm3m);
  ORVL_Cell_Metrics::Cell_Type huge;
  ORVL_Cell_Metrics::Set_Cell_Metrics(V3<float>{111.0f, 111.0f, 111.0f}, V3<float>{90.0f, 90.0f, 90.0f}, huge);
  EXPECT_GT(VR::Reflections_At_Least(huge, fm3m, 0.06, 0.6), 20000.0);
}

// ------------------------------------------------------------------------------------------------ sorting

// Fills entries first..first+count-1 with the positions given and tags every per-entry array with the entry number.
void fill_entries(int first, const std::vector<float>& positions) {
  for (size_t j = 0; j < positions.size(); ++j) {
    const int n = first + static_cast<int>(j);
    const float t = static_cast<float>(n);
    D::IREFS(n, 1) = n;
    D::MLT(n, 1) = n;
    D::IHKL(n, 1) = n;
    D::ICOD(n, 1) = n;
    D::SPEC_REF(n, 1) = n;
    D::Code_ph(n, 1) = static_cast<std::int8_t>(n);
    D::extraSXinfo(n, 1) = std::to_string(n);
    for (auto* a : {&D::FF, &D::FHASEN, &D::HALFL, &D::HALFG, &D::GAM, &D::GGI, &D::CCI, &D::ALFI, &D::BETI,
                    &D::SL_I, &D::DL_I, &D::ASFA, &D::BSFA, &D::FOBS, &D::SIGM, &D::CORR})
      (*a)(n, 1) = t;
    for (int c = 1; c <= 6; ++c) D::REFS(n, c, 1) = c == 2 ? positions[j] : t + 0.1f * static_cast<float>(c);
  }
}

// Checks that entry n holds every value of the original entry o.
void expect_entry_from(int n, int o) {
  const float t = static_cast<float>(o);
  EXPECT_EQ(D::IREFS(n, 1), o);
  EXPECT_EQ(D::MLT(n, 1), o);
  EXPECT_EQ(D::IHKL(n, 1), o);
  EXPECT_EQ(D::ICOD(n, 1), o);
  EXPECT_EQ(D::SPEC_REF(n, 1), o);
  EXPECT_EQ(D::Code_ph(n, 1), o);
  EXPECT_EQ(D::extraSXinfo(n, 1).trimmed(), std::to_string(o));
  int k = 0;
  for (auto* a : {&D::FF, &D::FHASEN, &D::HALFL, &D::HALFG, &D::GAM, &D::GGI, &D::CCI, &D::ALFI, &D::BETI,
                  &D::SL_I, &D::DL_I, &D::ASFA, &D::BSFA, &D::FOBS, &D::SIGM, &D::CORR})
    EXPECT_EQ((*a)(n, 1), t) << "array " << k++ << " at entry " << n;
  for (int c : {1, 3, 4, 5, 6}) EXPECT_EQ(D::REFS(n, c, 1), t + 0.1f * static_cast<float>(c)) << "REFS " << c;
}

TEST(Sort_Reflections, EveryArrayMovesWithItsEntry) {
  // Profile function 0 and no resolution file: the conditional arrays move all the same.
  struct Case {
    int npr, res, uni;
  };
  for (const Case& c : {Case{0, 0, 0}, Case{7, 0, 0}, Case{7, 1, 0}, Case{7, 2, 1}}) {
    fresh_job();
    RD::Run.Nph = 2;
    RD::Phase_Pattern(2, 1).Npr = c.npr;
    RD::Pattern(1).Res = c.res;
    RD::Pattern(1).Uni = c.uni;
    RD::Phase_Pattern(1, 1).N_Refl = 2;
    RD::Phase_Pattern(2, 1).N_Refl = 5;
    fill_entries(1, {50.0f, 40.0f});
    fill_entries(3, {30.0f, 10.0f, 20.0f, 10.0f, 5.0f});
    VR::Sort_Reflections(1, D::MaxREFLX, 2);
    // Phase 1's block is not touched; phase 2's is ordered, the two equal positions in their old order.
    expect_entry_from(1, 1);
    expect_entry_from(2, 2);
    const std::vector<int> order{7, 4, 6, 5, 3};
    for (int i = 0; i < 5; ++i) expect_entry_from(3 + i, order[static_cast<size_t>(i)]);
  }
}

// Coincident reflections whose positions a rounding set a few units of the last bit apart keep the order they had,
// whichever lies lower; positions further apart than that are ordered by position, however close.
TEST(Sort_Reflections, CoincidentPositionsKeepTheirOrder) {
  fresh_job();
  RD::Run.Nph = 1;
  RD::Phase_Pattern(1, 1).N_Refl = 6;
  const float p = 4134.959f, up = std::nextafter(std::nextafter(p, 5000.0f), 5000.0f);
  // 1e-5 of itself apart: two reflections a pattern may resolve.
  fill_entries(1, {up, 30.0f, p, 30.0f + 3.0e-4f, 30.0f, 10.0f});
  VR::Sort_Reflections(1, D::MaxREFLX, 1);
  const std::vector<int> order{6, 2, 5, 4, 1, 3};
  for (int i = 0; i < 6; ++i) expect_entry_from(1 + i, order[static_cast<size_t>(i)]);
  // Sorted again, as every cycle may, the list stays as it is.
  VR::Sort_Reflections(1, D::MaxREFLX, 1);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(D::IREFS(1 + i, 1), order[static_cast<size_t>(i)]) << i;
}

TEST(Sort_Reflections, WholeListEmptyAndSingleBlocks) {
  fresh_job();
  RD::Run.Nph = 2;
  RD::Phase_Pattern(1, 1).N_Refl = 2;
  RD::Phase_Pattern(2, 1).N_Refl = 2;
  fill_entries(1, {50.0f, 40.0f, 45.0f, 10.0f});
  VR::Sort_Reflections(1, D::MaxREFLX, VR::All_Phases);
  const std::vector<int> order{4, 2, 3, 1};
  for (int i = 0; i < 4; ++i) expect_entry_from(1 + i, order[static_cast<size_t>(i)]);

  fresh_job();
  RD::Run.Nph = 3;
  RD::Phase_Pattern(1, 1).N_Refl = 1;
  RD::Phase_Pattern(2, 1).N_Refl = 0;
  RD::Phase_Pattern(3, 1).N_Refl = 2;
  fill_entries(1, {90.0f, 20.0f, 30.0f});
  VR::Sort_Reflections(1, D::MaxREFLX, 1);
  VR::Sort_Reflections(1, D::MaxREFLX, 2);
  for (int i = 1; i <= 3; ++i) expect_entry_from(i, i);

  // Counts that claim more entries than the arrays hold are cut to the arrays.
  RD::Phase_Pattern(3, 1).N_Refl = D::MaxREFLX + 50;
  VR::Sort_Reflections(1, D::MaxREFLX, 3);
  EXPECT_LE(D::REFS(1, 2, 1), 90.0f);
}

// ------------------------------------------------------------------------------------------------ Lorentz-polarisation

namespace {
// A neutron pattern corrected by the table 1, 2, 4 at 10, 50 and 90 degrees.
void three_point_correction_table(RD::Pattern_Record& p) {
  p.Job = 1;
  p.Cor = 1;
  auto& t = RD::Intensity_Correction_Table(1);
  t.N = 3;
  t.X(1) = 10.0f, t.X(2) = 50.0f, t.X(3) = 90.0f;
  t.Y(1) = 1.0f, t.Y(2) = 2.0f, t.Y(3) = 4.0f;
}
}  // namespace

TEST(Lorentz_Polarization_Factor, GeometriesAgainstTheirFormulas) {
  struct Case {
    const char* name;
    std::function<void(RD::Pattern_Record&)> set;
    int phase;
    float tth;
    std::function<double(double s, double c, double tth)> want;
  };
  auto lor = [](double s, double c) { return 1.0 / (2.0 * s * s * c); };
  auto pol = [](double tth) { return std::pow(std::cos(tth * Pi / 180.0), 2); };
  const std::vector<Case> cases{
      {"neutrons, Bragg-Brentano", [](RD::Pattern_Record& p) { p.Job = 1; }, 1, 40.0f,
       [&](double s, double c, double) { return lor(s, c); }},
      {"X-rays with monochromator", [](RD::Pattern_Record& p) { p.Job = 0; p.Cthm = 0.8f; }, 1, 40.0f,
       [&](double s, double c, double t) { return lor(s, c) * (1.0 + 0.8 * pol(t)); }},
      {"X-rays, beam overflow at low angle",
       [](RD::Pattern_Record& p) { p.Job = 0; p.Cthm = 0.0f; p.Sent0 = 40.0f; }, 1, 20.0f,
       [&](double s, double c, double) { return lor(s, c) * s / std::sin(20.0 * Pi / 180.0); }},
      {"X-rays, no overflow above Sent0",
       [](RD::Pattern_Record& p) { p.Job = 0; p.Cthm = 0.0f; p.Sent0 = 10.0f; }, 1, 20.0f,
       [&](double s, double c, double) { return lor(s, c); }},
      {"cylinder absorption, Iabscor 2",
       [](RD::Pattern_Record& p) { p.Job = 1; p.muR(1) = 0.5f; p.Iabscor = 2; }, 1, 60.0f,
       [&](double s, double c, double) {
         const double s2 = s * s, mu = 0.5;
         return lor(s, c) * std::exp(mu * (-1.7133 + 0.0368 * s2 + (0.0927 + 0.375 * s2) * mu));
       }},
      {"muR below 1e-6: no absorption",
       [](RD::Pattern_Record& p) { p.Job = 1; p.muR(1) = 5.0e-7f; p.Iabscor = 2; }, 1, 60.0f,
       [&](double s, double c, double) { return lor(s, c); }},
      {"second component takes 2nd-muR",
       [](RD::Pattern_Record& p) { p.Job = 1; p.muR(1) = 0.5f; p.muR2(1) = 0.0f; p.Iabscor = 2; }, -1, 60.0f,
       [&](double s, double c, double) { return lor(s, c); }},
      {"flat plate in transmission, Ilo 2", [](RD::Pattern_Record& p) { p.Job = 1; p.Ilo = 2; p.muR(1) = 0.3f; }, 1,
       50.0f, [&](double s, double c, double) { return std::exp(-0.3 / s) / s * lor(s, c); }},
      {"Debye-Scherrer with polarisation fraction, Ilo 3",
       [](RD::Pattern_Record& p) { p.Job = 0; p.Ilo = 3; p.Rpolarz = 0.9f; }, 1, 70.0f,
       [&](double s, double c, double t) { return lor(s, c) * (1.0 - 0.9 + 0.9 * pol(t)); }},
      {"no Lorentz factor, Ilo -1", [](RD::Pattern_Record& p) { p.Job = 0; p.Ilo = -1; p.Cthm = 0.8f; }, 1, 70.0f,
       [&](double, double, double) { return 1.0; }},
      {"fixed incidence angle, Ilo 1",
       [](RD::Pattern_Record& p) { p.Job = 0; p.Ilo = 1; p.PSD = 15.0f; p.Cthm = 0.5f; }, 1, 70.0f,
       [&](double s, double c, double t) {
         const double tt = 1.0 + std::sin(15.0 * Pi / 180.0) / std::sin((t - 15.0) * Pi / 180.0);
         return lor(s, c) / tt * (1.0 + 0.5 * pol(t));
       }},
      {"synchrotron polarisation, Ins 4", [](RD::Pattern_Record& p) { p.Job = 0; p.Ins = 4; p.Rpolarz = 0.95f; }, 1,
       30.0f, [&](double s, double c, double t) { return lor(s, c) * (0.05 + 0.95 * pol(t)); }},
      {"layered sample, phase 2 under phase 1",
       [](RD::Pattern_Record& p) {
         p.Job = 0;
         p.Ilo = 5;
         RD::Phase_Pattern(1, 1).Rmua = 0.1f;
         RD::Phase_Pattern(2, 1).Rmua = 0.2f;
       },
       2, 40.0f,
       [&](double s, double c, double) {
         return std::exp(-0.2 / s) * 0.5 * (1.0 - std::exp(-0.4 / s)) / 0.2 * lor(s, c);
       }},
      {"neutrons on a layered sample: no layer term",
       [](RD::Pattern_Record& p) { p.Job = 1; p.Ilo = 5; RD::Phase_Pattern(1, 1).Rmua = 0.3f; }, 1, 40.0f,
       [&](double s, double c, double) { return lor(s, c); }},
      {"correction table, inside", three_point_correction_table,
       1, 70.0f, [&](double s, double c, double) { return 3.0 * lor(s, c); }},
      {"correction table, below its first abscissa", three_point_correction_table,
       1, 6.0f, [&](double s, double c, double) { return 0.9 * lor(s, c); }},
      {"correction table, beyond its last abscissa", three_point_correction_table,
       1, 110.0f, [&](double s, double c, double) { return 5.0 * lor(s, c); }},
      {"polynomial with Cor 0", [](RD::Pattern_Record& p) {
         p.Job = 1;
         auto& t = RD::Intensity_Correction_Table(1);
         t.N = 3;
         t.Mode = 1;
         t.Y(1) = 1.0f, t.Y(2) = 0.01f, t.Y(3) = 1.0e-4f;
       },
       1, 40.0f, [&](double s, double c, double) { return (1.0 + 0.4 + 0.16) * lor(s, c); }},
  };
  for (const Case& k : cases) {
    fresh_job();
    RD::Pattern_Record& p = RD::Pattern(1);
    p.Cthm = 0.0f;
    k.set(p);
    const double th = static_cast<double>(k.tth) / 2.0 * Pi / 180.0;
    const float s = static_cast<float>(std::sin(th)), c = static_cast<float>(std::cos(th));
    float f = 0.0f;
    const int phase = std::abs(k.phase);
    VR::Lorentz_Polarization_Factor(phase, 1, 0.0f, s, c, k.tth, f, k.phase < 0 ? 2 : 1);
    const double want = k.want(std::sin(th), std::cos(th), k.tth);
    EXPECT_NEAR(f, want, 2.0e-5 * std::fabs(want)) << k.name;
  }
}

// Time of flight: sin theta of the bank (half of global 9) times d^4, times the correction table; energy: d^2 alone,
// even with a table.
TEST(Lorentz_Polarization_Factor, TimeOfFlightAndEnergyFactors) {
  fresh_job();
  RD::Pattern(1).Uni = 1;
  RD::Pattern(1).Glb(9) = 1.414214f;
  float f = 0.0f;
  VR::Tof_Lorentz_Factor(1, 2.0f, 9000.0f, f);
  EXPECT_NEAR(f, 11.3137f, 1e-4f);
  VR::Lorentz_Polarization_Factor(1, 1, 2.0f, 0.3f, 0.9f, 9000.0f, f, 1);
  EXPECT_NEAR(f, 11.3137f, 1e-4f);
  three_point_correction_table(RD::Pattern(1));
  VR::Lorentz_Polarization_Factor(1, 1, 2.0f, 0.3f, 0.9f, 30.0f, f, 1);
  EXPECT_NEAR(f, 11.3137f * 1.5f, 2e-4f);  // the table at 30: halfway from 1 to 2
  RD::Pattern(1).Uni = 2;
  VR::Lorentz_Polarization_Factor(1, 1, 1.5f, 0.3f, 0.9f, 30.0f, f, 1);
  EXPECT_FLOAT_EQ(f, 2.25f);
}

// Q and 1/d take the powder ring's d^2, with no correction table; a scattering variable of no kind takes the 2theta
// factor.
TEST(Lorentz_Polarization_Factor, QAndInverseDTakeDSquaredOthersTheTwoThetaFactor) {
  for (int uni : {3, 4}) {
    fresh_job();
    RD::Pattern(1).Uni = uni;
    RD::Pattern(1).Cor = 1;
    three_point_correction_table(RD::Pattern(1));
    float f = 0.0f;
    VR::Lorentz_Polarization_Factor(1, 1, 1.5f, 0.3f, 0.9f, 30.0f, f, 1);
    EXPECT_FLOAT_EQ(f, 2.25f) << uni;
  }
  fresh_job();
  float two_theta = 0.0f, other = 0.0f;
  VR::Lorentz_Polarization_Factor(1, 1, 1.0f, 0.3f, 0.9f, 30.0f, two_theta, 1);
  RD::Pattern(1).Uni = 5;
  VR::Lorentz_Polarization_Factor(1, 1, 1.0f, 0.3f, 0.9f, 30.0f, other, 1);
  EXPECT_EQ(other, two_theta);
  EXPECT_GT(other, 1.0f);
}

// ---------------------------------------------------------------------------------------------- preferred orientation

M3<float> cubic_metric(float a) {
  M3<float> g{};
  g(1, 1) = g(2, 2) = g(3, 3) = 1.0f / (a * a);
  return g;
}

double md(double r, double k) { return std::pow(r * r * k + std::fabs(1.0 - k) / r, -1.5); }

struct Po_Call {
  int component = 1;
  V3<float> h{1.0f, 2.0f, 3.0f};
  float sin2 = 0.3f;
  float value = 10.0f;
  int deriv = 0;
};

float po(const Po_Call& c) {
  const float a = 5.635f;
  const float q2 = (c.h(1) * c.h(1) + c.h(2) * c.h(2) + c.h(3) * c.h(3)) / (a * a);
  float v = c.value;
  VR::Preferred_Orientation_Cw(1, c.component, 1, 1, q2, q2 / 4.0f, c.h, cubic_metric(a), c.sin2, v, c.deriv);
  return v;
}

void texture_job(int nor) {
  nacl_job();
  RD::Pattern(1).Nor = nor;
  auto& pp = RD::Phase_Pattern(1, 1);
  for (int i = 1; i <= RD::N_PRO; ++i) {
    pp.Pref(1, i) = 0.0f;
    pp.Pref(2, i) = 0.0f;
    pp.Pref(3, i) = 1.0f;
    pp.Pref(4, i) = 1.0f / (5.635f * 5.635f);
  }
  pp.Pref(1, 2) = 1.0f;  // second axis along a
  pp.Pref(3, 2) = 0.0f;
}

TEST(Preferred_Orientation_Cw, FactorsAgainstTheirFormulas) {
  const double a2 = 5.635 * 5.635;
  const double s2_123 = 14.0 / a2 / 4.0;
  // m-3m images of (1,2,3) along c: |l| is 1, 2 or 3 for a third of the 48 operators each.
  auto avg_md = [](double r) { return (md(r, 1.0 / 14.0) + md(r, 4.0 / 14.0) + md(r, 9.0 / 14.0)) / 3.0; };
  struct Case {
    const char* name;
    std::function<void()> set;
    Po_Call call;
    std::function<double()> factor;
  };
  const std::vector<Case> cases{
      {"no texture: overall temperature factor alone", [] { texture_job(0); RD::Phase_Pattern(1, 1).Val(2) = 0.5f; },
       Po_Call{}, [&] { return std::exp(-2.0 * 0.5 * s2_123); }},
      {"second component weighs with the ratio",
       [] { texture_job(1); RD::Pattern(1).Weights(2) = 0.5f; RD::Phase_Pattern(1, 1).Val(12) = 1.0f; },
       Po_Call{.component = 2}, [] { return 0.5; }},
      {"exponential model, reflection perpendicular to the axis",
       [] { texture_job(0); RD::Phase_Pattern(1, 1).Val(12) = 0.3f; RD::Phase_Pattern(1, 1).Val(13) = 0.2f; },
       Po_Call{.h = V3<float>{1.0f, 0.0f, 0.0f}}, [] { return 0.2 + 0.8 * std::exp(2.4674013 * 0.3); }},
      {"exponential model at 45 degrees",
       [] { texture_job(0); RD::Phase_Pattern(1, 1).Val(12) = -0.4f; },
       Po_Call{.h = V3<float>{1.0f, 0.0f, 1.0f}}, [] { return std::exp(-0.4 * std::pow(Pi / 4.0, 2)); }},
      {"March-Dollase with r = 1 is 1 whatever Pref2",
       [] { texture_job(1); RD::Phase_Pattern(1, 1).Val(12) = 1.0f; RD::Phase_Pattern(1, 1).Val(13) = 0.7f; },
       Po_Call{}, [] { return 1.0; }},
      {"March-Dollase averaged over the 48 operators",
       [] { texture_job(1); RD::Phase_Pattern(1, 1).Val(12) = 0.8f; RD::Phase_Pattern(1, 1).Val(13) = 0.2f; },
       Po_Call{}, [&] { return 0.2 + 0.8 * avg_md(0.8); }},
      {"multi-axial, one axis: its fraction is 1",
       [] {
         texture_job(2);
         auto& pp = RD::Phase_Pattern(1, 1);
         pp.naxes = 1;
         pp.Val(85) = 0.7f;
         pp.Val(86) = 0.25f;
       },
       Po_Call{}, [&] { return avg_md(0.7); }},
      {"multi-axial, two axes",
       [] {
         texture_job(2);
         auto& pp = RD::Phase_Pattern(1, 1);
         pp.naxes = 2;
         pp.Val(85) = 0.7f;
         pp.Val(86) = 0.3f;
         pp.Val(87) = 1.2f;
         pp.Val(88) = 0.9f;
       },
       Po_Call{}, [&] {
         // Along a the images of (1,2,3) have |h| 1, 2 or 3 equally often too.
         return 0.3 * avg_md(0.7) + 0.7 * avg_md(1.2);
       }},
      {"March-Dollase-Wright",
       [] {
         texture_job(3);
         auto& pp = RD::Phase_Pattern(1, 1);
         pp.naxes = 1;
         pp.N_Int_steps = 4;
         pp.Val(85) = 0.7f;
       },
       Po_Call{.sin2 = 0.3f}, [&] {
         const double S = 0.3 * 0.3;
         double sum = 0.0;
         for (double k : {1.0 / 14.0, 4.0 / 14.0, 9.0 / 14.0})
           for (int j = 1; j <= 4; ++j) {
             const double sn = std::sin(2.0 * Pi * j / 4.0);
             sum += md(0.7, k * S + std::fabs(1.0 - k) * std::fabs(1.0 - S) * sn * sn);
           }
         return sum / 12.0;
       }},
      {"X-ray microabsorption",
       [] {
         texture_job(0);
         auto& p = RD::Pattern(1);
         p.Job = 0;
         p.More = 1;
         p.Glb(10) = 0.1f;
         p.Glb(11) = 0.2f;
         p.Glb(12) = 0.3f;
       },
       Po_Call{.sin2 = 0.25f}, [] {
         const double u = 0.3 / 0.5;
         return 1.0 - 0.1 - 0.2 * u * (1.0 - u);
       }},
      {"neutrons carry no microabsorption",
       [] {
         texture_job(0);
         auto& p = RD::Pattern(1);
         p.More = 1;
         p.Glb(10) = 0.1f;
       },
       Po_Call{.sin2 = 0.25f}, [] { return 1.0; }},
  };
  for (const Case& k : cases) {
    k.set();
    D::CORR(1, 1) = -1.0f;
    D::DERIV(1) = 7.0f;
    RD::Run.N_Refined = 1;
    const float v = po(k.call);
    const double want = k.factor();
    EXPECT_NEAR(D::CORR(1, 1), want, 2.0e-5 * std::fabs(want)) << k.name;
    EXPECT_NEAR(v, 10.0 * want, 2.0e-4 * std::fabs(want)) << k.name;
    EXPECT_EQ(D::DERIV(1), 7.0f) << k.name << ": no derivatives without the flag";
  }
}

TEST(Preferred_Orientation_Cw, DerivativesMatchFiniteDifferencesTimesMultipliers) {
  // Each case refines one parameter as number 1 with a multiplier; number 2 starts at 1 and is only scaled.
  struct Case {
    const char* name;
    int nor;
    std::function<float&()> param;
    std::function<void(int, float)> refine;
    int component;
  };
  auto phase_slot = [](int slot) {
    return [slot](int num, float m) {
      RD::Phase_Pattern(1, 1).Num(slot) = num;
      RD::Phase_Pattern(1, 1).Code(slot) = m;
    };
  };
  auto glb_slot = [](int slot) {
    return [slot](int num, float m) {
      RD::Pattern(1).Glb_Num(slot) = num;
      RD::Pattern(1).Glb_Code(slot) = m;
    };
  };
  const std::vector<Case> cases{
      {"Bov", 1, []() -> float& { return RD::Phase_Pattern(1, 1).Val(2); }, phase_slot(2), 1},
      {"Pref1, exponential", 0, []() -> float& { return RD::Phase_Pattern(1, 1).Val(12); }, phase_slot(12), 1},
      {"Pref2, exponential", 0, []() -> float& { return RD::Phase_Pattern(1, 1).Val(13); }, phase_slot(13), 1},
      {"Pref1, March-Dollase", 1, []() -> float& { return RD::Phase_Pattern(1, 1).Val(12); }, phase_slot(12), 1},
      {"Pref2, March-Dollase", 1, []() -> float& { return RD::Phase_Pattern(1, 1).Val(13); }, phase_slot(13), 1},
      {"MD-r of axis 1", 2, []() -> float& { return RD::Phase_Pattern(1, 1).Val(85); }, phase_slot(85), 1},
      {"Fraction of axis 1", 2, []() -> float& { return RD::Phase_Pattern(1, 1).Val(86); }, phase_slot(86), 1},
      {"MD-r of axis 2, Wright", 3, []() -> float& { return RD::Phase_Pattern(1, 1).Val(87); }, phase_slot(87), 1},
      {"P0 microabsorption", 1, []() -> float& { return RD::Pattern(1).Glb(10); }, glb_slot(10), 1},
      {"Cp microabsorption", 1, []() -> float& { return RD::Pattern(1).Glb(11); }, glb_slot(11), 1},
      {"Tau microabsorption", 1, []() -> float& { return RD::Pattern(1).Glb(12); }, glb_slot(12), 1},
      {"wavelength ratio, second component", 1, []() -> float& { return RD::Pattern(1).Weights(2); }, glb_slot(13), 2},
  };
  for (const Case& k : cases) {
    for (float m : {1.0f, 2.0f, -0.5f}) {
      texture_job(k.nor);
      RD::Run.Codes_Decoded = RD::L_True;
      auto& pp = RD::Phase_Pattern(1, 1);
      auto& p = RD::Pattern(1);
      p.Job = 0;
      p.More = 1;
      p.Glb(10) = 0.05f;
      p.Glb(11) = 0.2f;
      p.Glb(12) = 0.4f;
      p.Weights(2) = 0.5f;
      pp.Val(2) = 0.3f;
      pp.Val(12) = k.nor == 0 ? 0.2f : 0.8f;
      pp.Val(13) = 0.3f;
      pp.naxes = 2;
      pp.N_Int_steps = 5;
      pp.Val(85) = 0.7f;
      pp.Val(86) = 0.4f;
      pp.Val(87) = 1.3f;
      Po_Call call{.component = k.component, .sin2 = 0.3f};
      const float step = 1.0e-2f;
      float& x = k.param();
      const float x0 = x;
      x = x0 + step;
      const double up = po(call);
      x = x0 - step;
      const double down = po(call);
      x = x0;
      const double numeric = (up - down) / (2.0 * static_cast<double>(step));
      const float value_plain = po(call);
      const float factor = D::CORR(1, 1);
      k.refine(1, m);
      RD::Run.N_Refined = 2;
      D::DERIV(1) = 0.0f;
      D::DERIV(2) = 1.0f;
      call.deriv = 1;
      const float v = po(call);
      EXPECT_FLOAT_EQ(v, value_plain) << k.name;
      EXPECT_FLOAT_EQ(D::DERIV(2), factor) << k.name;
      const double want = static_cast<double>(m) * numeric;
      EXPECT_NEAR(D::DERIV(1), want, 2.0e-3 * std::max(1.0, std::fabs(want))) << k.name << " m " << m;
    }
  }
}

TEST(Preferred_Orientation_Cw, WavelengthRatioOnlyForTheSecondComponent) {
  texture_job(0);
  RD::Run.Codes_Decoded = RD::L_True;
  RD::Pattern(1).Weights(2) = 0.5f;
  RD::Pattern(1).Glb_Num(13) = 1;
  RD::Pattern(1).Glb_Code(13) = 1.0f;
  RD::Run.N_Refined = 1;
  D::DERIV(1) = 0.0f;
  po(Po_Call{.component = 1, .deriv = 1});
  EXPECT_EQ(D::DERIV(1), 0.0f);
  po(Po_Call{.component = 2, .deriv = 1});
  EXPECT_NEAR(D::DERIV(1), 10.0f * std::exp(0.0f), 1.0e-5f);
}

TEST(Preferred_Orientation_Cw, SetUpCallsAndStops) {
  // Value 0 with the flag clear: CORR written, value and derivatives untouched.
  texture_job(1);
  RD::Phase_Pattern(1, 1).Val(12) = 0.8f;
  RD::Run.N_Refined = 1;
  D::DERIV(1) = 3.0f;
  D::CORR(1, 1) = 0.0f;
  EXPECT_EQ(po(Po_Call{.value = 0.0f}), 0.0f);
  EXPECT_GT(D::CORR(1, 1), 0.0f);
  EXPECT_EQ(D::DERIV(1), 3.0f);
  // Flag set with no refined parameters: only CORR and value change.
  RD::Run.N_Refined = 0;
  po(Po_Call{.deriv = 1});
  EXPECT_EQ(D::DERIV(1), 3.0f);

  struct Stop {
    int nor;
    int deriv;
    std::string line;
  };
  for (const Stop& s : {Stop{4, 0, " =>  Illegal value of NORI"}, Stop{-1, 1, " =>  P.Orient. Model not available"}}) {
    texture_job(s.nor);
    RD::Run.N_Refined = 1;
    const auto [line, status] = stop_of([&] { po(Po_Call{.deriv = s.deriv}); });
    EXPECT_EQ(line, s.line) << s.nor;
    EXPECT_EQ(status, 1);
  }
  // A negative model without texture and without derivatives is never looked at.
  texture_job(-1);
  EXPECT_FLOAT_EQ(po(Po_Call{}), 10.0f);
}

}  // namespace

// ---------------------------------------------------------------------------------------------- time of flight

namespace {

// A reflection of d 1.9 recorded by a bank at 2theta 90 (lambda = d 2 sin theta), |F|^2 400, cell volume 180.
struct Tof_Case {
  int iabscor = 0;
  float abs1 = 0.0f, abs2 = 0.0f, ext = 0.0f;
  float two_sin = 1.4142136f;  // of the bank
};

float po_tof(const Tof_Case& c, float value = 10.0f, int deriv = 0) {
  RD::Pattern(1).Uni = 1;
  RD::Pattern(1).Iabscor = c.iabscor;
  RD::Pattern(1).Glb(9) = c.two_sin;
  auto& pp = RD::Phase_Pattern(1, 1);
  pp.Val(41) = c.abs1;
  pp.Val(42) = c.abs2;
  pp.Val(17) = c.ext;
  D::REFS(1, 4, 1) = 1.9f;
  D::FF(1, 1) = 400.0f;
  RD::Phase_Cell_Volume(1, 1) = 180.0f;
  const V3<float> h{1.0f, 1.0f, 1.0f};
  const float q2 = 1.0f / (1.9f * 1.9f);
  float v = value;
  VR::Preferred_Orientation_Tof(1, 1, 1, q2, q2 / 4.0f, h, cubic_metric(5.635f), v, deriv);
  return v;
}

}  // namespace

TEST(Preferred_Orientation_Tof, AbsorptionAndExtinctionAgainstTheirFormulas) {
  const double lambda = 1.9 * 1.4142136;
  namespace IC = Vardex_Intensity_Corrections;
  IC::Cylinder_Absorption_Coefficients(0.70710678f);
  auto c = [](int i) { return static_cast<double>(IC::Cylinder_Absorption_Set(i)); };
  // Extinction: x = ExtTOF |F|^2 (lambda / V)^2, Laue and Bragg limits mixed by sin^2 theta_b = 1/2.
  auto ext = [&](double e) {
    const double x = e * 400.0 * std::pow(lambda / 180.0, 2);
    const double el = x < 1.0 ? 1.0 - x / 2.0 + x * x / 4.0 - 5.0 * x * x * x / 48.0
                              : std::sqrt(2.0 / (Pi * x)) * (1.0 - 1.0 / (8.0 * x) - 3.0 / (128.0 * x * x) -
                                                             15.0 / (1024.0 * x * x * x));
    return 0.5 * el + 0.5 / std::sqrt(1.0 + x);
  };
  struct Case {
    const char* name;
    Tof_Case tc;
    double want;
  };
  const double t1 = 0.2 * lambda + 0.05, t4 = 0.3 * lambda, t4b = 1.5 * lambda;
  const Case cases[] = {
      {"no absorption, no extinction", {}, 1.0},
      {"slab, t above 0.001", {1, 0.2f, 0.05f}, (1.0 - std::exp(-2.0 * t1)) / (2.0 * t1)},
      {"slab, t below 0.001", {1, 0.0f, 0.0005f}, 1.0 - 0.0005 * (1.0 - 2.0 * 0.0005 / 3.0)},
      {"cylinder, two terms", {2, 0.3f}, std::exp(-(c(1) + c(2) * t4) * t4)},
      {"exponential", {3, 0.3f}, std::exp(-0.3 * lambda)},
      {"cylinder, series below muR 3", {4, 0.3f}, std::exp(-t4 * (c(3) + t4 * (c(4) + t4 * (c(5) + c(6) * t4))))},
      {"cylinder, tail from muR 3", {4, 1.5f}, c(10) + (c(7) - c(10)) / std::pow(1.0 + c(8) * (t4b - 3.0), c(9))},
      {"extinction below x = 1", {0, 0.0f, 0.0f, 2.0f}, ext(2.0)},
      {"extinction above x = 1", {0, 0.0f, 0.0f, 60.0f}, ext(60.0)},
  };
  for (const Case& k : cases) {
    texture_job(0);
    const float v = po_tof(k.tc);
    EXPECT_NEAR(v, 10.0 * k.want, 2e-5 * 10.0 * k.want) << k.name;
    EXPECT_NEAR(D::CORR(1, 1), k.want, 2e-5 * k.want) << k.name;
  }
}

// The absorption of a cylinder (Iabscor 4), of a constant-wavelength pattern at the reflection's angle and of a
// time-of-flight bank at the bank's, against its exact transmission (tools/engine_fixtures/make_cylinder_transmission.py):
// within 1.25 % wherever the fitted form holds, everywhere up to muR 3 and from 2theta 30 degrees on beyond it (at
// lower angles a thick cylinder lets through less than 1e-3, which the form leaves up to 60 % off).
TEST(Cylinder_Absorption, FollowsTheExactTransmission) {
  struct Row {
    double mu, tth, exact;
  };
  std::vector<Row> rows;
  for (const std::string& line : engine_test::file_lines(engine_test::Data_Dir + "cylinder_transmission.txt")) {
    Row r{};
    if (line.empty() || line[0] == '#' || !(std::istringstream(line) >> r.mu >> r.tth >> r.exact)) continue;
    rows.push_back(r);
  }
  ASSERT_EQ(rows.size(), 170u);
  for (const Row& r : rows) {
    if (r.mu > 3.0 && r.tth < 30.0) continue;
    SCOPED_TRACE(testing::Message() << "muR " << r.mu << ", 2theta " << r.tth);
    const double th = r.tth / 2.0 * Pi / 180.0;
    const double sd = std::sin(th), cd = std::cos(th);
    const float s = static_cast<float>(sd), c = static_cast<float>(cd);
    fresh_job();
    RD::Pattern_Record& p = RD::Pattern(1);
    p.Job = 1;
    p.Cthm = 0.0f;
    p.Iabscor = 4;
    p.muR(1) = static_cast<float>(r.mu);
    float f = 0.0f;
    VR::Lorentz_Polarization_Factor(1, 1, 0.0f, s, c, static_cast<float>(r.tth), f, 1);
    EXPECT_NEAR(static_cast<double>(f) * 2.0 * sd * sd * cd, r.exact, 0.0125 * r.exact) << "constant wavelength";
    // The bank's coefficients as the set-up makes them; Tof_Abs1 x lambda is the bank's muR.
    texture_job(0);
    Vardex_Intensity_Corrections::Cylinder_Absorption_Coefficients(s);
    Tof_Case bank{4, static_cast<float>(r.mu / (1.9 * 2.0 * sd))};
    bank.two_sin = 2.0f * s;
    EXPECT_NEAR(po_tof(bank, 1.0f), r.exact, 0.0125 * r.exact) << "time of flight";
  }
}

TEST(Preferred_Orientation_Tof, DerivativesMatchFiniteDifferences) {
  struct Case {
    const char* name;
    Tof_Case tc;
    int slot;
    float Tof_Case::*param;
  };
  const Case cases[] = {
      {"TOF_Abs1, slab", {1, 0.2f, 0.05f}, 41, &Tof_Case::abs1},
      {"TOF_Abs2, slab", {1, 0.2f, 0.05f}, 42, &Tof_Case::abs2},
      {"TOF_Abs1, cylinder two terms", {2, 0.3f}, 41, &Tof_Case::abs1},
      {"TOF_Abs1, exponential", {3, 0.3f}, 41, &Tof_Case::abs1},
      {"TOF_Abs1, cylinder series", {4, 0.3f}, 41, &Tof_Case::abs1},
      {"TOF_Abs1, cylinder tail", {4, 1.5f}, 41, &Tof_Case::abs1},
      {"ExtTOF below x = 1", {0, 0.0f, 0.0f, 2.0f}, 17, &Tof_Case::ext},
      {"ExtTOF above x = 1", {0, 0.0f, 0.0f, 60.0f}, 17, &Tof_Case::ext},
  };
  Vardex_Intensity_Corrections::Cylinder_Absorption_Coefficients(0.70710678f);
  for (const Case& k : cases) {
    texture_job(0);
    RD::Run.Codes_Decoded = RD::L_True;
    Tof_Case up = k.tc, down = k.tc;
    const float step = 1e-3f * std::max(std::fabs(k.tc.*k.param), 1.0f);
    up.*k.param += step;
    down.*k.param -= step;
    const double numeric = (static_cast<double>(po_tof(up)) - static_cast<double>(po_tof(down))) /
                           static_cast<double>((up.*k.param) - (down.*k.param));
    RD::Phase_Pattern(1, 1).Num(k.slot) = 1;
    RD::Phase_Pattern(1, 1).Code(k.slot) = 1.0f;
    RD::Run.N_Refined = 2;
    D::DERIV(1) = 0.0f;
    D::DERIV(2) = 1.0f;
    po_tof(k.tc, 10.0f, 1);
    EXPECT_FLOAT_EQ(D::DERIV(2), D::CORR(1, 1)) << k.name;
    EXPECT_NEAR(D::DERIV(1), numeric, 2e-3 * std::max(1e-3, std::fabs(numeric))) << k.name;
    RD::Phase_Pattern(1, 1).Num(k.slot) = 0;
  }
}

TEST(Preferred_Orientation_Tof, WrightModelIsRefused) {
  texture_job(3);
  const auto [line, status] = stop_of([] { po_tof(Tof_Case{}); });
  EXPECT_EQ(line, " =>  Illegal value of NORI for TOF");
  EXPECT_EQ(status, 1);
}

// ---------------------------------------------------------------------------------------------- energy dispersion

namespace {

// Reflection (1,2,3) of the cubic cell with direction 1 along c: K = 9/14 from its own indices alone.
float po_edx(int deriv = 0) {
  RD::Pattern(1).Uni = 2;
  const float a = 5.635f, q2 = 14.0f / (a * a);
  float v = 10.0f;
  VR::Preferred_Orientation(1, 1, 1, q2, q2 / 4.0f, V3<float>{1.0f, 2.0f, 3.0f}, cubic_metric(a), v, deriv);
  return v;
}

void edx_texture(int nor, float pref1, float pref2, float bov) {
  texture_job(nor);
  auto& val = RD::Phase_Pattern(1, 1).Val;
  val(12) = pref1;
  val(13) = pref2;
  val(2) = bov;
}

}  // namespace

TEST(Preferred_Orientation, EnergyFactorsAndDerivatives) {
  const double k = 9.0 / 14.0, s2 = 14.0 / (5.635 * 5.635) / 4.0;
  const double alpha = std::atan(std::sqrt((1.0 - k) / k));
  struct Case {
    const char* name;
    int nor;
    float pref1, pref2, bov;
    double want;
  };
  // March-Dollase without the symmetry average (the average over m-3m would mix K 1/14, 4/14 and 9/14).
  const Case cases[] = {
      {"no texture", 1, 0.0f, 0.0f, 0.5f, std::exp(-s2)},
      {"exponential", 0, 0.3f, 0.2f, 0.5f, (0.2 + 0.8 * std::exp(0.3 * alpha * alpha)) * std::exp(-s2)},
      {"March-Dollase", 1, 0.8f, 0.1f, 0.0f, 0.1 + 0.9 * md(0.8, k)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    edx_texture(c.nor, c.pref1, c.pref2, c.bov);
    EXPECT_NEAR(po_edx(), 10.0 * c.want, 2e-5 * 10.0 * c.want);
    EXPECT_NEAR(D::CORR(1, 1), c.want, 2e-5 * c.want);
    if (c.pref1 == 0.0f) continue;
    for (const int slot : {12, 13, 2}) {
      SCOPED_TRACE("slot " + std::to_string(slot));
      auto& val = RD::Phase_Pattern(1, 1).Val;
      const float x = val(slot), step = 1e-3f;
      val(slot) = x + step;
      const double up = po_edx();
      val(slot) = x - step;
      const double down = po_edx();
      val(slot) = x;
      const double numeric = (up - down) / static_cast<double>((x + step) - (x - step));
      RD::Run.Codes_Decoded = RD::L_True;
      RD::Phase_Pattern(1, 1).Num(slot) = 1;
      RD::Phase_Pattern(1, 1).Code(slot) = 1.0f;
      RD::Run.N_Refined = 2;
      D::DERIV(1) = 0.0f;
      D::DERIV(2) = 1.0f;
      po_edx(1);
      EXPECT_FLOAT_EQ(D::DERIV(2), D::CORR(1, 1));
      EXPECT_NEAR(D::DERIV(1), numeric, 2e-3 * std::max(1e-3, std::fabs(numeric)));
      RD::Phase_Pattern(1, 1).Num(slot) = 0;
      RD::Run.N_Refined = 0;
    }
  }
}

// The multi-axial models have no energy form: with texture they stop the value, without it the derivatives.
TEST(Preferred_Orientation, EnergyModelsBeyondMarchDollaseStop) {
  struct Case {
    const char* name;
    int nor;
    float pref1;
    int deriv;
    const char* line;
  };
  const Case cases[] = {
      {"Nor 2 with texture", 2, 0.8f, 0, " =>  P.Orient. Model not available"},
      {"Nor 3 with texture", 3, 0.8f, 0, " =>  Illegal value of NORI"},
      {"Nor 2 without texture, derivatives", 2, 0.0f, 1, " =>  P.Orient. Model not available"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    edx_texture(c.nor, c.pref1, 0.0f, 0.0f);
    RD::Run.N_Refined = c.deriv != 0 ? 2 : 0;
    const auto [line, status] = stop_of([&] { po_edx(c.deriv); });
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(status, 1);
    RD::Run.N_Refined = 0;
  }
  edx_texture(2, 0.0f, 0.0f, 0.0f);
  EXPECT_FLOAT_EQ(po_edx(), 10.0f) << "no texture and no derivatives: the factor is 1";
}

// The control file's reading prepares the texture axis for the starting cell (cubic, a 5.635); the factor of a pass
// must take the angle in the cell the pass is made with, here tetragonal with c 0.3 % long, on every scattering
// variable and both models. Along the axis itself the March-Dollase factor is r^-3 whatever the cell.
TEST(Preferred_Orientation, TextureAxisTakesTheCellOfThePass) {
  const double a = 5.635, c = 5.635 * 1.003;
  M3<float> g{};
  g(1, 1) = g(2, 2) = static_cast<float>(1.0 / (a * a));
  g(3, 3) = static_cast<float>(1.0 / (c * c));
  const double A = 1.0 / (a * a), C = 1.0 / (c * c);
  enum Kind { Cw, Tof, Energy };
  struct Case {
    const char* name;
    Kind kind;
    int nor;
    V3<float> h;
    double cos2;       // to the axis, in the tetragonal cell
    double fraction;   // of the symmetry images at that angle (the rest perpendicular), for Cw and Tof
  };
  const double k101 = C / (A + C);
  const Case cases[] = {
      {"energy, March-Dollase, 002", Energy, 1, V3<float>{0.0f, 0.0f, 2.0f}, 1.0, 1.0},
      {"energy, March-Dollase, 101", Energy, 1, V3<float>{1.0f, 0.0f, 1.0f}, k101, 1.0},
      {"energy, exponential, 101", Energy, 0, V3<float>{1.0f, 0.0f, 1.0f}, k101, 1.0},
      {"2theta, March-Dollase, 002", Cw, 1, V3<float>{0.0f, 0.0f, 2.0f}, 1.0, 1.0 / 3.0},
      {"2theta, exponential, 101", Cw, 0, V3<float>{1.0f, 0.0f, 1.0f}, k101, 1.0},
      {"time of flight, March-Dollase, 101", Tof, 1, V3<float>{1.0f, 0.0f, 1.0f}, k101, 2.0 / 3.0},
      {"time of flight, exponential, 002", Tof, 0, V3<float>{0.0f, 0.0f, 2.0f}, 1.0, 1.0},
  };
  const float r = 0.85f, g_exp = 0.3f;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    edx_texture(k.nor, k.nor == 1 ? r : g_exp, 0.0f, 0.0f);
    const double h1 = k.h(1), h2 = k.h(2), h3 = k.h(3);
    const float q2 = static_cast<float>(A * h1 * h1 + A * h2 * h2 + C * h3 * h3);
    float v = 10.0f;
    if (k.kind == Energy) {
      VR::Preferred_Orientation(1, 1, 1, q2, q2 / 4.0f, k.h, g, v, 0);
    } else if (k.kind == Cw) {
      VR::Preferred_Orientation_Cw(1, 1, 1, 1, q2, q2 / 4.0f, k.h, g, 0.3f, v, 0);
    } else {
      RD::Pattern(1).Uni = 1;
      D::REFS(1, 4, 1) = 1.0f / std::sqrt(q2);
      VR::Preferred_Orientation_Tof(1, 1, 1, q2, q2 / 4.0f, k.h, g, v, 0);
    }
    double want = 0.0;
    if (k.nor == 1) {
      want = k.fraction * md(r, k.cos2) + (1.0 - k.fraction) * md(r, 0.0);
    } else {
      const double alpha = std::acos(std::sqrt(k.cos2));
      want = std::exp(static_cast<double>(g_exp) * alpha * alpha);
    }
    EXPECT_NEAR(v, 10.0 * want, 2e-5 * 10.0 * want);
  }
}
