/*
 * Merges powder runs into one diffraction pattern and checks its axis, intensities, variances,
 * title and refusals. Helpers build runs of the three kinds used here, P8T, K3M and N7; list_of
 * puts them in a 1-based list, and Numors_To_Pattern takes that list with one flag per run, then
 * optional normalisation, bank and calibration. The instrument name in the runs decides how the
 * cells are laid out in angle. Errors come back through the flag and message shared by the
 * namespace, so these are checked right after a merge.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "patterns/ORVL_Instrument_Runs.hpp"

namespace IR = ORVL_Instrument_Runs;

namespace {

std::string run_file(const std::string& name) { return std::string(VX_TEST_DATA_DIR) + "/patterns/runs/" + name; }

// One frame of counts, one row per cell, with the start angle and a step of 0.1 in scans. An empty
// vector leaves counts unallocated, which is how a run read without its data is imitated.
IR::Powder_Numor p8t_run(int numor, float start, std::vector<float> counts, float monitor = 500.0f,
                         float time = 120.0f) {
  IR::Powder_Numor r;
  r.numor = numor;
  r.instrument = "P8T";
  r.title = "run";
  r.wavelength = 1.2251f;
  r.scans(1) = start;
  r.scans(2) = 0.1f;
  r.monitor = monitor;
  r.time = time;
  r.nb_frames = 1;
  r.nb_pixels = static_cast<int>(counts.size());
  if (!counts.empty()) {
    r.counts.allocate(r.nb_pixels, 1);
    for (int k = 1; k <= r.nb_pixels; ++k) r.counts(k, 1) = counts[static_cast<size_t>(k - 1)];
  }
  return r;
}

vx::rt::Vec<IR::Powder_Numor> list_of(std::vector<IR::Powder_Numor> runs) {
  vx::rt::Vec<IR::Powder_Numor> list;
  list.allocate(static_cast<int>(runs.size()));
  for (int i = 1; i <= list.size(); ++i) list(i) = runs[static_cast<size_t>(i - 1)];
  return list;
}

// Rebuilds the end of a pattern title. Each number takes 7 columns, so 12 gets five blanks before
// it and 123456 gets one.
std::string title_line(int a, int b) {
  auto six = [](int n) {
    std::string s = std::to_string(n);
    return std::string(7 - s.size(), ' ') + s;
  };
  return " Numors added from " + six(a) + " to " + six(b);
}

// A run of 25 detectors with the same count everywhere. Each frame has four values: the second is
// the monitor and the third the angle. Without counts it imitates a run of which the header alone
// was read.
IR::Powder_Numor k3m_run(int numor, std::vector<float> angles, float count, bool with_counts = true) {
  IR::Powder_Numor r;
  r.numor = numor;
  r.instrument = "K3M";
  r.title = "k3m";
  r.nb_pixels = 25;
  r.nb_angles = 2;
  r.nb_frames = static_cast<int>(angles.size());
  r.time = 10.0f;
  if (with_counts) r.counts.allocate(25, r.nb_frames, count);
  r.frame_values.allocate(4, r.nb_frames);
  for (int f = 1; f <= r.nb_frames; ++f) {
    r.frame_values(2, f) = 1000.0f;
    r.frame_values(3, f) = angles[static_cast<size_t>(f - 1)];
  }
  return r;
}

// Nine banks of 64 cells, stored as nine frames with 50 counts in every cell. The start angle is
// the third value of the first frame.
IR::Powder_Numor n7_run(int numor, float angle, float monitor) {
  IR::Powder_Numor r;
  r.numor = numor;
  r.instrument = "N7";
  r.nb_pixels = 64;
  r.nb_frames = 9;
  r.monitor = monitor;
  r.counts.allocate(64, 9, 50.0f);
  r.frame_values.allocate(9, 9);
  r.frame_values(3, 1) = angle;
  return r;
}

TEST(RunsToPattern, MergeK3M) {
  const bool on[] = {true, true};
  IR::Diffraction_Pattern p;
  auto one = list_of({k3m_run(5, {10.0f, 10.05f, 10.1f}, 100.0f)});
  IR::Numors_To_Pattern(one, 1, on, p);
  ASSERT_FALSE(IR::Instrm_Error) << IR::Instrm_Error_Message.trimmed();
  // The detectors lie 6 degrees apart, so the 25th starts 24 * 6 = 144 below the first, at 10 -
  // 144 = -134. The axis runs from there to 10.1 in steps of 0.05: 144.1 / 0.05 + 1 = 2883 points.
  ASSERT_EQ(p.npts, 2883);
  EXPECT_EQ(p.xmin, -134.0f);
  // The step is the float difference of the first two frame angles, which need not equal 0.05f, so
  // the expectation repeats the subtraction.
  EXPECT_EQ(p.step, std::fabs(10.05f - 10.0f));
  EXPECT_EQ(p.xmax, 10.1f);
  EXPECT_EQ(p.instrument.trimmed(), "K3M");
  EXPECT_EQ(p.monitor, 1000.0f);
  EXPECT_EQ(p.title.trimmed(), "k3m, Instr: K3M, Header: " + title_line(5, 5));
  // The first point is detector 25's first frame; a point between two detectors' ranges has no contribution.
  EXPECT_FLOAT_EQ(p.y(1), 100.0f);
  EXPECT_EQ(p.contributions(1), 1);
  // Point 10 is at -133.55. Detector 25 ends at -133.9 and the next one starts at -128, so nothing
  // falls here; such a point gets intensity 0 and sigma 1.
  EXPECT_EQ(p.y(10), 0.0f);
  EXPECT_EQ(p.sigma(10), 1.0f);
  EXPECT_EQ(p.contributions(10), 0);
  auto two = list_of({k3m_run(5, {10.0f, 10.05f, 10.1f}, 100.0f), k3m_run(6, {10.0f, 10.05f, 10.1f}, 200.0f)});
  IR::Numors_To_Pattern(two, 2, on, p);
  ASSERT_FALSE(IR::Instrm_Error);
  EXPECT_FLOAT_EQ(p.y(1), 150.0f);
  // The intensity is the mean of 100 and 200, and sigma holds its variance, not the deviation:
  // (100 + 200) / 2^2 = 75.
  EXPECT_FLOAT_EQ(p.sigma(1), 75.0f);
  EXPECT_EQ(p.contributions(1), 2);
  EXPECT_EQ(p.count_time, 20.0f);
  // Through the reader: the fixture's three frames step by 0.1.
  IR::Read_Powder_Numor(run_file("k3m_3frames.dat"), "K3M", one(1));
  IR::Numors_To_Pattern(one, 1, on, p);
  ASSERT_FALSE(IR::Instrm_Error) << IR::Instrm_Error_Message.trimmed();
  EXPECT_FLOAT_EQ(p.xmax, 10.2f);
  // The fixture steps by 0.1 up to 10.2, so there are 144.2 / 0.1 + 1 = 1443 points.
  EXPECT_EQ(p.npts, 1443);
  EXPECT_FLOAT_EQ(p.y(1), 125.0f);
}

TEST(RunsToPattern, MergeN7) {
  const bool on[] = {true};
  IR::Diffraction_Pattern p;
  auto list = list_of({n7_run(9, 20.0f, 1000.0f)});
  IR::Numors_To_Pattern(list, 1, on, p, 2000.0f);
  ASSERT_FALSE(IR::Instrm_Error) << IR::Instrm_Error_Message.trimmed();
  // Each bank covers 64 cells of 0.125 degrees, and the banks start 15 degrees apart. The ninth
  // starts at 20 + 8 * 15 = 140 and ends at 147.875, which makes 127.875 / 0.125 + 1 = 1024
  // points.
  ASSERT_EQ(p.npts, 1024);
  EXPECT_EQ(p.xmin, 20.0f);
  EXPECT_EQ(p.x(1024), 147.875f);
  EXPECT_FLOAT_EQ(p.y(1), 100.0f);
  // Normalising from a monitor of 1000 to 2000 doubles the intensity, 50 to 100, and multiplies
  // the variance by the square, 50 * 4 = 200.
  EXPECT_FLOAT_EQ(p.sigma(1), 200.0f);
  EXPECT_EQ(p.x(64), 27.875f);
  EXPECT_EQ(p.contributions(64), 1);
  // Point 65 is at 28.0, just past the first bank, and the second begins at 35.
  EXPECT_EQ(p.contributions(65), 0);
  EXPECT_EQ(p.y(65), 0.0f);
  // Choosing a bank does not shorten the axis. Bank 3 starts at 20 + 2 * 15 = 50, and points
  // outside it stay without contributions.
  IR::Numors_To_Pattern(list, 1, on, p, std::nullopt, 3);
  ASSERT_EQ(p.npts, 1024);
  for (int i = 1; i <= p.npts; ++i) {
    const bool in_bank = p.x(i) >= 50.0f && p.x(i) <= 57.875f;
    EXPECT_EQ(p.contributions(i), in_bank ? 1 : 0) << p.x(i);
  }
  // Bank 5 wholly inactive in the calibration gives no curve there.
  IR::Detector_Calibration cal;
  cal.positions.allocate(9, 0.0f);
  cal.efficiencies.allocate(64, 9, 1.0f);
  cal.active.allocate(64, 9, 1);
  // Bank 5 covers 80 to 87.875 degrees, as 20 + 4 * 15 = 80.
  for (int j = 1; j <= 64; ++j) cal.active(j, 5) = 0;
  IR::Numors_To_Pattern(list, 1, on, p, std::nullopt, std::nullopt, &cal);
  ASSERT_FALSE(IR::Instrm_Error);
  for (int i = 1; i <= p.npts; ++i)
    if (p.x(i) >= 80.0f && p.x(i) <= 87.875f) {
      EXPECT_EQ(p.contributions(i), 0) << p.x(i);
    }
  EXPECT_EQ(p.contributions(1), 1);
}

TEST(RunsToPattern, OneP8TRunFromItsFile) {
  vx::rt::Vec<IR::Powder_Numor> list;
  list.allocate(1);
  IR::Read_Powder_Numor(run_file("p8t_layout_c.dat"), "P8T", list(1));
  ASSERT_FALSE(IR::Instrm_Error);
  const bool on[] = {true};
  IR::Diffraction_Pattern p;
  IR::Numors_To_Pattern(list, 1, on, p);
  ASSERT_FALSE(IR::Instrm_Error) << IR::Instrm_Error_Message.trimmed();
  ASSERT_EQ(p.npts, 3);
  const float y[] = {5.0f, 10.0f, 20.0f};
  for (int i = 1; i <= 3; ++i) {
    // The expectation forms the angle with the same float operations, so exact equality can be
    // asked for.
    EXPECT_EQ(p.x(i), 10.0f + static_cast<float>(i - 1) * 0.1f);
    EXPECT_EQ(p.y(i), y[i - 1]);
    // For one run without normalisation the variance equals the count.
    EXPECT_EQ(p.sigma(i), y[i - 1]);
    EXPECT_EQ(p.contributions(i), 1);
  }
  EXPECT_EQ(p.title.trimmed(), "Corundum P8T C, Instr: P8T, Header:EXPPOWDER1   27-Dec-26 09:00:00 " +
                                   title_line(123456, 123456));
  EXPECT_EQ(title_line(123456, 123456), " Numors added from  123456 to  123456");
  EXPECT_EQ(p.kind.trimmed(), "neutrons_cw");
  EXPECT_EQ(p.scat_var.trimmed(), "2theta");
  EXPECT_EQ(p.instrument.trimmed(), "P8T");
  EXPECT_EQ(p.xmin, 10.0f);
  EXPECT_EQ(p.xmax, p.x(3));
  EXPECT_EQ(p.step, 0.1f);
  EXPECT_EQ(p.ymin, 5.0f);
  EXPECT_EQ(p.ymax, 20.0f);
  EXPECT_EQ(p.norm_monitor, 1000.0f);
  EXPECT_EQ(p.x_conversion(1), 1.2251f);
  EXPECT_EQ(p.tsample, 11.0f);
  EXPECT_EQ(p.tsetting, 10.0f);
  // The older runs step by 0.2.
  IR::Read_Powder_Numor(run_file("p8t_layout_a.dat"), "P8T", list(1));
  IR::Numors_To_Pattern(list, 1, on, p);
  EXPECT_EQ(p.step, 0.2f);
  EXPECT_EQ(p.x(2), 10.2f);
}

TEST(RunsToPattern, Normalisation) {
  const bool on[] = {true};
  IR::Diffraction_Pattern p;
  auto list = list_of({p8t_run(7, 10.0f, {4.0f, 8.0f}, 500.0f)});
  IR::Numors_To_Pattern(list, 1, on, p, 1000.0f);
  ASSERT_FALSE(IR::Instrm_Error);
  // The factor is 1000 / 500 = 2: the count 8 becomes 16 and its variance 8 * 4 = 32.
  EXPECT_EQ(p.y(2), 16.0f);
  EXPECT_EQ(p.sigma(2), 32.0f);
  EXPECT_EQ(p.norm_monitor, 1000.0f);
  list = list_of({p8t_run(7, 10.0f, {4.0f, 8.0f}, 800.0f, 120.0f)});
  // A negative value normalises to a counting time in place of a monitor. The factor is 60 / 120 =
  // 0.5, so 8 becomes 4, the variance 8 * 0.25 = 2 and the monitor 800 * 0.5 = 400.
  IR::Numors_To_Pattern(list, 1, on, p, -60.0f);
  ASSERT_FALSE(IR::Instrm_Error);
  EXPECT_EQ(p.y(2), 4.0f);
  EXPECT_EQ(p.sigma(2), 2.0f);
  EXPECT_EQ(p.norm_monitor, 400.0f);
  EXPECT_EQ(p.ymin, 2.0f);
}

TEST(RunsToPattern, SumsOnlyTheTakingPartRuns) {
  auto list = list_of({p8t_run(11, 10.0f, {1, 1}), p8t_run(12, 10.0f, {2, 3}), p8t_run(13, 10.0f, {100, 100}),
                       p8t_run(14, 10.05f, {5, 7})});
  // Runs 12 and 14 take part: 2 + 5 = 7 and 3 + 7 = 10. Their starts differ by 0.05, which is
  // accepted, while a difference of 0.2 is refused further down. The title names the first and
  // last run taking part, though 13 between them is left out.
  const bool flags[] = {false, true, false, true};
  IR::Diffraction_Pattern p;
  IR::Numors_To_Pattern(list, 4, flags, p);
  ASSERT_FALSE(IR::Instrm_Error) << IR::Instrm_Error_Message.trimmed();
  EXPECT_EQ(p.y(1), 7.0f);
  EXPECT_EQ(p.y(2), 10.0f);
  EXPECT_EQ(p.monitor, 1000.0f);
  EXPECT_EQ(p.count_time, 240.0f);
  EXPECT_EQ(p.title.trimmed(), "run, Instr: P8T, Header: " + title_line(12, 14));
  // With a calibration each cell is divided by its efficiency.
  IR::Detector_Calibration cal;
  // For P8T the cells run along the second index of the efficiencies, unlike the cell and bank
  // indices used for N7. Dividing by 0.5 turns the 10 of the second cell into 20.
  cal.efficiencies.allocate(1, 2, 0.5f);
  IR::Numors_To_Pattern(list, 4, flags, p, std::nullopt, std::nullopt, &cal);
  EXPECT_EQ(p.y(2), 20.0f);
}

TEST(RunsToPattern, RefusedLists) {
  IR::Detector_Calibration zero;
  zero.efficiencies.allocate(1, 2, 1.0f);
  zero.efficiencies(1, 2) = 0.0f;
  IR::Detector_Calibration narrow;
  narrow.efficiencies.allocate(1, 1, 1.0f);
  IR::Powder_Numor blank = p8t_run(1, 10.0f, {1, 2});
  blank.instrument = "";
  IR::Powder_Numor h6r = p8t_run(5, 10.0f, {1, 2});
  h6r.instrument = "H6R";
  // One leading blank is tolerated, as shown after the table. With two, the last letter is lost
  // and the message names P8.
  IR::Powder_Numor two_blanks = p8t_run(5, 10.0f, {1, 2});
  two_blanks.instrument = "  p8t";
  IR::Powder_Numor far_wave = p8t_run(3, 10.0f, {1, 2});
  far_wave.wavelength = 1.5f;
  struct Row {
    std::string what;
    std::vector<IR::Powder_Numor> runs;
    std::string message;
    // Tells whether the title already held the run numbers when the merge was refused. That is so
    // in every row but the one with the blank instrument name.
    bool titled;
    const IR::Detector_Calibration* cal = nullptr;
    std::optional<float> norm = std::nullopt;
  };
  const std::vector<Row> rows = {
      {"start differs by 0.2", {p8t_run(1, 10.0f, {1, 2}), p8t_run(2, 10.2f, {1, 2})},
       "Impossible to add the numors selected. Not all Numors have the same initial Angle!", true},
      {"wavelengths", {p8t_run(1, 10.0f, {1, 2}), far_wave},
       "Impossible to add the numors selected. Not all Numors have the same Wavelength!", true},
      {"blank first instrument", {blank, p8t_run(2, 10.0f, {1, 2})},
       " The Instrument name for the first active numor was empty!", false},
      {"H6R", {h6r}, " Not Implemented for the Powder Instrument name: H6R", true},
      {"K3M of one frame", {k3m_run(1, {10.0f}, 100.0f)},
       " The first numor to merge needs two frames at least: the step comes from them!", true},
      {"K3M equal angles", {k3m_run(1, {10.0f, 10.0f}, 100.0f)},
       " The first two frames of the first numor to merge have the same angle!", true},
      {"K3M header only", {k3m_run(1, {10.0f, 10.1f}, 100.0f, false)},
       " The numor 000001 has fewer cells or frames than the merge needs!", true},
      {"N7 without monitor", {n7_run(1, 20.0f, 0.0f)}, " The numor 000001 has no monitor!", true},
      {"two leading blanks", {two_blanks}, " Not Implemented for the Powder Instrument name: P8", true},
      {"fewer cells later", {p8t_run(1, 10.0f, {1, 2}), p8t_run(2, 10.0f, {1})},
       "Impossible to add the numors selected. Numor 000002 has fewer cells than the first!", true},
      {"header-only run", {p8t_run(1, 10.0f, {1, 2}), p8t_run(2, 10.0f, {})},
       "Impossible to add the numors selected. Numor 000002 has no counts!", true},
      {"zero efficiency", {p8t_run(1, 10.0f, {1, 2})},
       "Impossible to add the numors selected. The efficiency of cell 2 of the calibration is zero!", true, &zero},
      {"narrow calibration", {p8t_run(1, 10.0f, {1, 2})},
       "Impossible to add the numors selected. The calibration has fewer cells than the numors!", true, &narrow},
      {"zero monitor", {p8t_run(1, 10.0f, {1, 2}, 0.0f)},
       " Impossible to normalise the pattern: the monitor of the numor is zero!", true, nullptr, 1000.0f},
      {"zero time", {p8t_run(1, 10.0f, {1, 2}, 10.0f, 0.0f)},
       " Impossible to normalise the pattern: the counting time of the numor is zero!", true, nullptr, -60.0f},
  };
  for (const Row& r : rows) {
    auto list = list_of(r.runs);
    // An array, because a vector of bool cannot supply the contiguous flags a span needs. Its four
    // places exceed the longest list of the table, and the span below covers just the runs of the
    // row.
    std::array<bool, 4> flags{true, true, true, true};
    IR::Diffraction_Pattern p;
    IR::Numors_To_Pattern(list, list.size(), std::span<const bool>(flags.data(), r.runs.size()), p, r.norm,
                          std::nullopt, r.cal);
    EXPECT_TRUE(IR::Instrm_Error) << r.what;
    EXPECT_EQ(IR::Instrm_Error_Message.trimmed(), r.message) << r.what;
    // A refused merge leaves no half-built pattern: there are no points and y has no storage.
    EXPECT_EQ(p.npts, 0) << r.what;
    EXPECT_FALSE(p.y.allocated()) << r.what;
    // Compares the title at its full length of 180 with the padding included, so leftover
    // characters behind the text would show.
    EXPECT_EQ(p.title.str(), vx::rt::fit(r.titled ? " " + title_line(r.runs.front().numor, r.runs.back().numor) : "", 180))
        << r.what;
  }
  auto list = list_of({p8t_run(1, 10.0f, {1, 2})});
  const bool off[] = {false};
  IR::Diffraction_Pattern p;
  IR::Numors_To_Pattern(list, 1, off, p);
  EXPECT_EQ(IR::Instrm_Error_Message.trimmed(), " Number of active Numors in the List was zero!");
  IR::Numors_To_Pattern(list, 0, off, p);
  EXPECT_EQ(IR::Instrm_Error_Message.trimmed(), " Number of Numors in the List was zero!");
  // One leading blank still names the instrument.
  list(1).instrument = " p8t";
  const bool on[] = {true};
  IR::Numors_To_Pattern(list, 1, on, p);
  EXPECT_FALSE(IR::Instrm_Error);
  EXPECT_EQ(p.npts, 2);
  // The calibrated orders need the cell order that a V35 calibration leaves.
  IR::Detector_Calibration cal;
  cal.efficiencies.allocate(1, 2, 1.0f);
  cal.positions.allocate(2);
  // The cell order is shared by the namespace, so it is cleared here to make sure that the refusal
  // does not depend on an earlier calibration.
  IR::V35_Cell_Order.deallocate();
  IR::Numors_To_Pattern(list, 1, on, p, std::nullopt, std::nullopt, &cal, std::nullopt, false);
  EXPECT_EQ(IR::Instrm_Error_Message.trimmed(), " The cell order of a V35 calibration is needed: read the calibration first!");
  EXPECT_EQ(p.npts, 0);
  IR::V35_Cell_Order.allocate(2);
  // The order swaps the two cells, so the first point comes from cell 2, whose count is 2.
  IR::V35_Cell_Order(1) = 2;
  IR::V35_Cell_Order(2) = 1;
  cal.positions(1) = 3.0f;
  cal.positions(2) = 1.0f;
  IR::Numors_To_Pattern(list, 1, on, p, std::nullopt, std::nullopt, &cal, false);
  ASSERT_FALSE(IR::Instrm_Error);
  // With the eighth argument given, the angle is the start plus the cell's own position: 10 + 1 =
  // 11 for cell 2.
  EXPECT_EQ(p.x(1), 11.0f);
  EXPECT_EQ(p.y(1), 2.0f);
  // With the ninth argument set to true the counts still follow the cell order, but the first
  // angle is the plain start of 10.
  IR::Numors_To_Pattern(list, 1, on, p, std::nullopt, std::nullopt, &cal, std::nullopt, true);
  EXPECT_EQ(p.x(1), 10.0f);
  EXPECT_EQ(p.y(1), 2.0f);
  // Removes the shared cell order again, so that later tests do not find it.
  IR::V35_Cell_Order.deallocate();
}

}  // namespace
