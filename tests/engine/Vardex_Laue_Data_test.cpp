#include "reflections/Vardex_Laue_Data.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "constants/Vardex_Constants.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine_test_support.hpp"
#include "rt/units.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

namespace LD = Vardex_Laue_Data;

namespace {

const std::string Dir = std::string(VX_TEST_DATA_DIR) + "/engine/laue/";
const std::string Codes_File = "laue_codes_sigma_floor_end_marker.int";
const std::string Short_File = "laue_short_line_ends_set.int";
const std::string Multiphase_File = "laue_multiphase_satellites.int";

// A body-centred crystal in a beam of 0.8-3.2 A, counted from 3 sigma, capacity to spare.
LD::Laue_Read_Context context() {
  LD::Laue_Read_Context c;
  c.Rmub = 3.0f;
  c.Lambda_Min = 0.8f;
  c.Lambda_Max = 3.2f;
  c.Max_Reflx = 100;
  c.Max_Point = 1000;
  c.Absent = [](int h, int k, int l) { return (h + k + l) % 2 != 0; };
  return c;
}

LD::Laue_Read_Result read(const LD::Laue_Read_Context& c, const std::vector<std::string>& names) {
  std::vector<std::vector<std::string>> files;
  for (const std::string& n : names) files.push_back(engine_test::file_lines(Dir + n));
  LD::Laue_Read_Result r;
  LD::Read_Laue_Lines(names, files, c, r);
  return r;
}

bool has_line(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace

TEST(Read_Laue_Lines, TwoSetsAreFilteredStoredAndSummed) {
  LD::Laue_Read_Context c = context();
  c.Iwg = 1;
  const LD::Laue_Read_Result r = read(c, {Codes_File, Short_File});
  ASSERT_FALSE(r.Failed) << r.Fatal;
  // The end marker ends set 1 (the line after it is never read); the short line ends set 2.
  ASSERT_EQ(r.Observations.size(), 6u);
  EXPECT_EQ(r.Lines_Read, (std::vector<int>{5, 1}));
  struct Row {
    int h, k, l, index, icod, set;
    float sigma;
  };
  const Row rows[] = {
      {1, 1, 0, 100, 1, 1, 5.0f},  // usable
      {1, 0, 0, 99, 0, 1, 2.0f},   // absent in the group: excluded
      {2, 0, 0, 98, 1, 1, 2.0f},   // sF2 0 takes the floor 2.0
      {2, 2, 0, 97, 0, 1, 3.0f},   // lambda 3.5 outside the range
      {3, 1, 0, 96, 1, 1, 4.0f},   // below 3 sigma: kept, not counted
      {1, 1, 2, 95, 1, 2, 2.0f},   // from the second set
  };
  for (std::size_t n = 0; n < 6; ++n) {
    const LD::Laue_Observation& o = r.Observations[n];
    const Row& w = rows[n];
    EXPECT_EQ((std::vector<int>{o.h, o.k, o.l}), (std::vector<int>{w.h, w.k, w.l})) << "row " << n;
    EXPECT_EQ(o.Index, w.index) << "row " << n;
    EXPECT_EQ(o.ICOD, w.icod) << "row " << n;
    EXPECT_EQ(o.IWW, w.set) << "row " << n;
    EXPECT_EQ(o.SIGM, w.sigma) << "row " << n;
  }
  const LD::Laue_Observation& first = r.Observations[0];
  EXPECT_EQ(first.IREFS, (1 << 27) + (1 << 24) + (129 << 16) + (129 << 8) + 128);
  EXPECT_FLOAT_EQ(first.Lorentz, 4.0f * (2.0f / 1.5f) * (2.0f / 1.5f));
  EXPECT_FLOAT_EQ(first.S, 0.25f);
  EXPECT_EQ(first.Lambda, 1.5f);
  EXPECT_EQ((std::vector<float>{first.HALFG, first.HALFL, first.ALFI, first.BETI, first.SL_I, first.DL_I}),
            (std::vector<float>{0.1f, 2.0f, 0.2f, 30.0f, 0.3f, 0.4f}));

  const auto& st = r.Sums.Statistics;
  EXPECT_EQ(r.Sums.NREF, 6);
  EXPECT_EQ(st.Nobserv, 3);
  EXPECT_EQ(st.Nobserv_Main, 3);
  EXPECT_FLOAT_EQ(st.SumF2, 220.0f);
  EXPECT_FLOAT_EQ(st.SumF, 10.0f + std::sqrt(80.0f) + std::sqrt(40.0f));
  EXPECT_FLOAT_EQ(st.Mean_Variance, 11.0f);            // (25 + 4 + 4) / 3
  EXPECT_FLOAT_EQ(st.SumF2w, (400.0f + 1600.0f + 400.0f) / 11.0f);  // unit weights divide by it

  EXPECT_EQ(r.Screen[0], " => Reading Laue intensities from file " + Codes_File);
  const std::vector<std::string> expected = {
      " => Reading Laue (or monochromatic) raw intensity data:",
      " -> Reflection: (   1   0   0) with intensity:       50.00(        2.00)  of set  1 is forbidden (excluded)",
      " -> Reflection: (   2   2   0) with intensity:       60.00(        3.00)  of set  1 is excluded",
      "    because it is outside then considered wavelength range. Observed Lambda = 3.50000",
      " -> Reflections included only when F2> 3.0* sF2",
      " -> Nobserv (I>n*sigma):      3 -> Total Number of reflections:          6",
      " => Normalized Unit(equal) weight for all reflections: w=1.0/MeanVariance",
      "    Mean Variance for unit Weighting:        11.0",
  };
  for (const std::string& line : expected) EXPECT_TRUE(has_line(r.Listing, line)) << line;
  EXPECT_FALSE(has_line(r.Listing, " => Only reflections with d > dmin:  0.0000 Angstroms are considered"));
}

TEST(Read_Laue_Lines, PhaseKindLimitAndOrderChangeTheCodes) {
  struct Case {
    const char* name;
    int phase, jbt;
    bool magnetic;
    float dmin;
    std::vector<int> codes;  // ICOD of the stored observations of set 1
    bool dmin_line;
  };
  const Case cases[] = {
      // A magnetic phase keeps the absent reflection for its magnetic part; outside the range stays excluded.
      {"magnetic", 1, 0, true, 0.0f, {1, -1, 1, 0, 1}, false},
      {"Jbt 2 ignores absences", 1, 2, false, 0.0f, {1, 1, 1, 0, 1}, false},
      {"d limit 1.2", 1, 0, false, 1.2f, {1, 0, 1}, true},
      {"d limit 0.001 prints nothing", 1, 0, false, 0.001f, {1, 0, 1, 0, 1}, false},
  };
  for (const Case& c : cases) {
    LD::Laue_Read_Context ctx = context();
    ctx.Phase = c.phase;
    ctx.Jbt = c.jbt;
    ctx.Magnetic_Info = c.magnetic;
    ctx.Dmin = c.dmin;
    const LD::Laue_Read_Result r = read(ctx, {Codes_File});
    std::vector<int> codes;
    for (const auto& o : r.Observations) codes.push_back(o.ICOD);
    EXPECT_EQ(codes, c.codes) << c.name;
    EXPECT_EQ(has_line(r.Listing, " => Only reflections with d > dmin:  1.2000 Angstroms are considered"),
              c.dmin_line)
        << c.name;
  }
  // A pattern without a wavelength range (a constant spectrum) excludes no wavelength.
  {
    LD::Laue_Read_Context ctx = context();
    ctx.Lambda_Min = ctx.Lambda_Max = 0.0f;
    std::vector<int> codes;
    for (const auto& o : read(ctx, {Codes_File}).Observations) codes.push_back(o.ICOD);
    EXPECT_EQ(codes, (std::vector<int>{1, 0, 1, 1, 1}));
  }
  // Phases 9 to 16 have negative codes.
  LD::Laue_Read_Context ctx = context();
  ctx.Phase = 9;
  EXPECT_LT(read(ctx, {Codes_File}).Observations[0].IREFS, 0);
}

TEST(Read_Laue_Lines, MultiphaseObservationsAreSummedByTheirPhase) {
  LD::Laue_Read_Context ctx = context();
  ctx.Rmub = 0.0f;
  ctx.Nvk = 1;
  ctx.Multiphase = true;
  ctx.Absent = nullptr;
  const LD::Laue_Read_Result r = read(ctx, {Multiphase_File});
  ASSERT_EQ(r.Observations.size(), 4u);
  std::vector<int> phases, ivk;
  for (const auto& o : r.Observations) {
    phases.push_back(o.Code_ph);
    ivk.push_back(o.ivk);
  }
  EXPECT_EQ(phases, (std::vector<int>{1, 1, 2, 0}));  // 2.9 truncates; 300 names no phase
  EXPECT_EQ(ivk, (std::vector<int>{0, 1, 0, 0}));
  const auto& st = r.Sums.Statistics;
  EXPECT_EQ(r.Sums.NREF, 4);
  EXPECT_EQ((std::vector<int>{st.Nobserv, st.Nobserv_Main, st.Nobserv_Sat}), (std::vector<int>{2, 1, 1}));
  EXPECT_FLOAT_EQ(st.SumF2, 125.0f);
  EXPECT_FLOAT_EQ(st.SumF_Main, 10.0f);
  EXPECT_FLOAT_EQ(st.SumF_Sat, 5.0f);

  // The second phase reads nothing: NREF 0, its sums from the shared observations of its number.
  LD::Laue_Read_Context second = ctx;
  second.Phase = 2;
  second.Files_Read = true;
  second.Count_Before = 4;
  second.Shared = r.Observations;
  const LD::Laue_Read_Result r2 = read(second, {});
  ASSERT_FALSE(r2.Failed) << r2.Fatal;
  EXPECT_TRUE(r2.Observations.empty());
  EXPECT_EQ(r2.Sums.NREF, 0);
  EXPECT_EQ(r2.Sums.Statistics.Nobserv, 1);
  EXPECT_FLOAT_EQ(r2.Sums.Statistics.SumF2, 64.0f);
  EXPECT_TRUE(has_line(r2.Listing, " -> Nobserv (I>n*sigma):      1 -> Total Number of reflections:          0"));

  // Without multiphase a later phase gets nothing.
  second.Multiphase = false;
  EXPECT_EQ(read(second, {}).Sums.Statistics.Nobserv, 0);
}

// Each line of a multiphase file is tested against the rules of the phase it names: 2 0 0 is forbidden in phase 2
// only, which keeps it for its magnetic part; 1 1 0 is forbidden in phase 1 and excluded; 2 2 0 names no phase and
// takes the reading phase's rules.
TEST(Read_Laue_Lines, MultiphaseLinesTakeTheRulesOfTheirPhase) {
  LD::Laue_Read_Context ctx = context();
  ctx.Rmub = 0.0f;
  ctx.Nvk = 1;
  ctx.Multiphase = true;
  ctx.Absent = nullptr;
  ctx.Phases = {{0, false, [](int h, int, int) { return h == 1; }},
                {10, true, [](int h, int k, int) { return h == 2 && k == 0; }}};
  const LD::Laue_Read_Result r = read(ctx, {Multiphase_File});
  ASSERT_EQ(r.Observations.size(), 4u);
  std::vector<int> codes;
  for (const auto& o : r.Observations) codes.push_back(o.ICOD);
  EXPECT_EQ(codes, (std::vector<int>{0, 0, -1, 1}));
}

TEST(Read_Laue_Lines, CapacityAndEmptyFilesStop) {
  struct Case {
    const char* name;
    int max_reflx, max_point, npts, profile_before;
    std::vector<std::string> files;
    std::string fatal;
  };
  const Case cases[] = {
      {"more than MaxREFLX", 4, 1000, 0, 0, {Codes_File}, " Too many reflections "},
      {"with the profile reflections", 10, 1000, 0, 6, {Codes_File}, " Too many reflections "},
      {"too few points left", 100, 100, 10, 0, {Codes_File}, " Too many reflections "},
      {"no observation", 100, 1000, 0, 0, {}, " Zero reflections!! "},
  };
  for (const Case& c : cases) {
    LD::Laue_Read_Context ctx = context();
    ctx.Max_Reflx = c.max_reflx;
    ctx.Max_Point = c.max_point;
    ctx.Npts = c.npts;
    ctx.Profile_Before = c.profile_before;
    const LD::Laue_Read_Result r = read(ctx, c.files);
    EXPECT_TRUE(r.Failed) << c.name;
    EXPECT_EQ(r.Fatal, c.fatal) << c.name;
    EXPECT_TRUE(r.Observations.empty()) << c.name;  // nothing goes into the arrays
  }
  LD::Laue_Read_Context ctx = context();
  ctx.Max_Reflx = 4;
  EXPECT_TRUE(has_line(read(ctx, {Codes_File}).Listing, " -> Too many reflections!!! More than :   4"));
}

TEST(Laue_Sums, NothingCountedLeavesTheMeanVarianceAtZero) {
  LD::Laue_Observation weak;
  weak.FOBS = 1.0f;
  weak.SIGM = 2.0f;
  const LD::Laue_Set_Sums s = LD::Laue_Sums({weak}, 0, 3.0f, 1, 0);
  EXPECT_EQ(s.Statistics.Nobserv, 0);
  EXPECT_EQ(s.Statistics.Mean_Variance, 0.0f);
  EXPECT_EQ(s.Statistics.SumF2w, 0.0f);
}

// The run-level reader: the arrays from the top down, the set numbers kept beside them, the files read once per job.
TEST(Read_Laue_Raw_Intensities, StoresOncePerJobAndKeepsTheSets) {
  namespace RD = Vardex_Run_Data::Test_Writes;
  namespace D = Vardex_Dimensions;
  engine_test::Scratch_Folder folder("laue_run_reader");
  RD::Set_Control_Defaults();
  LD::Reset_Laue_Data_Variables();
  engine_test::allocate_small_arrays(20);
  RD::Run.NPATT = 1;
  RD::Run.Nph = 2;
  RD::Pattern(1).Uni = 10;
  RD::Pattern(1).Spect_Min = 0.8f;
  RD::Pattern(1).Spect_Max = 3.2f;
  for (int ph = 1; ph <= 2; ++ph) {
    RD::Phase_Pattern(ph, 1).Irf = 4;
    RD::Phase_Pattern(ph, 1).Rmub = 3.0f;
    ORVL_Cell_Metrics::Set_Cell_Metrics({5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f}, RD::Phase_Cell(ph));
    ORVL_Crystallographic_Symmetry::Set_SpaceGroup("I m -3 m", RD::Phase(ph).SpG);
  }
  vx::rt::open(Vardex_Constants::Listing_Unit, "laue.out", vx::rt::OpenOptions{});
  const std::vector<std::string> names = {Dir + Codes_File, Dir + Short_File};
  auto [last, status] = engine_test::stop_of([&] { LD::Read_Laue_Raw_Intensities(1, 1, names); });
  ASSERT_EQ(status, -1) << last;
  const int top = D::MaxREFLX;
  EXPECT_EQ(LD::Intensity_Set_Sums(1, 1).NREF, 6);
  EXPECT_EQ(LD::Intensity_Set_Sums(1, 1).Statistics.Nobserv, 3);
  EXPECT_EQ(D::FOBS(top, 1), 100.0f);
  EXPECT_EQ(D::ICOD(top - 1, 1), 0);  // 1 0 0 is absent in I m -3 m
  EXPECT_EQ(D::SIGM(top - 2, 1), 2.0f);
  EXPECT_EQ(D::REFS(top - 5, 5, 1), 1.1f);
  EXPECT_EQ(D::BETI(top, 1), 30.0f);
  EXPECT_EQ(LD::Set_Number_Of(top, 1), 1);
  EXPECT_EQ(LD::Set_Number_Of(top - 5, 1), 2);
  EXPECT_TRUE(LD::Files_Read(1));
  // The second phase of the pattern reads nothing (a missing file would stop otherwise).
  std::tie(last, status) = engine_test::stop_of([] { LD::Read_Laue_Raw_Intensities(1, 2, {"gone.int"}); });
  ASSERT_EQ(status, -1) << last;
  EXPECT_EQ(LD::Intensity_Set_Sums(2, 1).NREF, 0);
  EXPECT_EQ(LD::Intensity_Set_Sums(2, 1).Statistics.Nobserv, 0);
  // A new job reads its files again: a missing one stops in one line.
  LD::Reset_Laue_Data_Variables();
  std::tie(last, status) = engine_test::stop_of([] { LD::Read_Laue_Raw_Intensities(1, 1, {"gone.int"}); });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(last, " => Error opening the Laue intensity file: gone.int");
  vx::rt::close(Vardex_Constants::Listing_Unit);
  engine_test::restore_standard_arrays();
  LD::Reset_Laue_Data_Variables();
}
