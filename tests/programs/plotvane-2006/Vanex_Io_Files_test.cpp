// Opening profile files into the window (replace question, NUL selections, recent files), the buffer list, the
// free-format and x-y-sigma exports and the background points file, through the kit's scripted dialogs.
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "vanex_io_files.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/vanex_prf_fixtures.hpp"
#include "patterns/ORVL_Diffraction_Patterns.hpp"
#include "vanex_data_files.hpp"
#include "vanex_test_support.hpp"

namespace {

using namespace vanex_test;
using namespace vanex_prf_fixtures;
namespace IO = vanex_io_files;
namespace T = vx::kit::test;

// Queues one scripted reply naming a single path, so it must run before the call that opens the
// file dialog. Calls made further down without a queued path end as if the user had cancelled.
void answer_file(const std::string& path) { T::answer({T::Answer_Kind::File, 1, {path}, 1, 0}); }

// The tests check absolute slots and positions in the recent list, so what an earlier test left
// there would change their results. The dashes mark recent entries that no load has touched.
void fresh() {
  fresh_window();
  for (int i = 1; i <= 5; ++i) Vanex_Test_Access::shared().RecentFiles(i) = "-";
  Vanex_Test_Access::shared().Profile_Shown = {};
  Vanex_Test_Access::shared().Background_Points = {};
}

// Writes a small engine file with one reflection and returns its path. The point count is the
// caller's mark: files made with different counts can be told apart after loading by npts alone.
std::string prf(const std::string& dir, const std::string& name, int npts) {
  return write_lines(dir + "/" + name, engine_file(npts, {{12.0f, 1, 1, 0, 2, 0}}, 1, false));
}

TEST(VanexOpenPrf, FirstThenReplacedOrKept) {
  fresh();
  const std::string dir = scratch_folder("open_prf");
  const std::string a = prf(dir, "a.prf", 5), b = prf(dir, "b.prf", 7);
  IO::Open_Prf_File(a);
  ASSERT_EQ(P::Store().nperfiles, 1);
  EXPECT_TRUE(P::Store().ProfilePRFpresent);
  EXPECT_EQ(P::Store().ProfilePRFactive, 1);
  EXPECT_EQ(W::State().RecentFiles(1).trimmed(), a);
  EXPECT_EQ(vanex_window_record::count("Update_Recent_Files_Menu"), 1);
  EXPECT_EQ(W::State().X_Axis_Title.trimmed(), "2theta (deg)");

  // No: the old profile stays, the new name still goes to the top of the recent files.
  T::answer_box(2);
  IO::Open_Prf_File(b);
  EXPECT_EQ(P::Store().nperfiles, 1);
  // Five points are those of a.prf; b.prf has seven, so a replacement made in spite of the No
  // would show here.
  EXPECT_EQ(P::Pattern(1).npts, 5);
  EXPECT_EQ(W::State().RecentFiles(1).trimmed(), b);
  EXPECT_EQ(W::State().RecentFiles(2).trimmed(), a);
  const T::Box_Record& box = T::last_box();
  EXPECT_EQ(box.title, "Warning");
  EXPECT_EQ(box.text, "The main window contain a PRF profile:\n\na.prf\n\nDo you want overwrite this profile?");
  EXPECT_EQ(box.icon, K::ExclamationIcon);
  EXPECT_EQ(box.default_button, "No");

  // Yes: one PRF slot holding the new data.
  T::answer_box(1);
  IO::Open_Prf_File(b);
  EXPECT_EQ(P::Store().nperfiles, 1);
  EXPECT_EQ(P::Pattern(1).npts, 7);
  EXPECT_EQ(P::Info(1).file_name.trimmed(), "b.prf");
  EXPECT_EQ(W::State().RecentFiles(2).trimmed(), a);  // already first: the list is unchanged
  EXPECT_EQ(T::unanswered(), 0);

  // The flag without a slot: the PRF profile is looked up again, and with none the new one stays.
  Vanex_Test_Access::store().ProfilePRFactive = 0;
  T::answer_box(2);
  IO::Open_Prf_File(a);
  EXPECT_EQ(P::Store().nperfiles, 1);
  // The answer was No, so no load set this: looking for the PRF profile wrote the slot number
  // back, from 0 to 1.
  EXPECT_EQ(P::Store().ProfilePRFactive, 1);
  // With its only PRF slot relabelled, the window has nothing to replace. No answer is queued for
  // the next open, which must add slot 2 and make it the active one.
  Vanex_Test_Access::info(1).kind = "DATA";
  Vanex_Test_Access::store().ProfilePRFactive = 0;
  IO::Open_Prf_File(a);
  EXPECT_EQ(P::Store().nperfiles, 2);
  EXPECT_EQ(P::Store().ProfilePRFactive, 2);
  EXPECT_EQ(T::unanswered(), 0);
}

TEST(VanexOpenPrf, SelectionsFailuresAndRecentFiles) {
  fresh();
  const std::string dir = scratch_folder("open_prf2");
  const std::string a = prf(dir, "a.prf", 5);
  // The explicit length matters: built from the bare literal, the string would stop at the first
  // NUL and the test would pass a plain path. Trailing NULs after one path still count as a single
  // selection.
  IO::Open_Prf_File(a + std::string("\0\0", 2));
  EXPECT_EQ(P::Store().nperfiles, 1);
  EXPECT_EQ(W::State().RecentFiles(1).trimmed(), a);
  fresh();
  // A multiple selection is the folder, then each name, separated by NULs. The 13 characters are
  // four NULs less one, plus two five-letter names: 3 + 10. The refusal comes before any slot is
  // taken.
  IO::Open_Prf_File(dir + std::string("\0a.prf\0b.prf\0", 13));
  EXPECT_EQ(T::last_box().text, "Trying to select more than one file!");
  EXPECT_EQ(P::Store().nperfiles, 0);

  // The reader's message in the error box, the slot given back, the recent list untouched.
  fresh();
  IO::Open_Prf_File(dir + "/none.prf");
  EXPECT_EQ(T::last_box().text, "ERROR 00: File not found");
  EXPECT_EQ(P::Store().nperfiles, 0);
  EXPECT_EQ(W::State().RecentFiles(1).trimmed(), "-");
  EXPECT_EQ(vanex_window_record::count("Update_Recent_Files_Menu"), 0);

  // Position 4 comes first and the first goes to 4; a new name pushes the others down.
  fresh();
  // Only the entry at position 4 is a real file; the others are mere labels for following the
  // order. Opening it swaps two entries, giving a, two, three, one, five, and does not shift the
  // ones between.
  const std::vector<std::string> names = {"one", "two", "three", a, "five"};
  for (int i = 1; i <= 5; ++i) Vanex_Test_Access::shared().RecentFiles(i) = names[static_cast<size_t>(i - 1)];
  IO::Open_Prf_File(a);
  EXPECT_EQ(W::State().RecentFiles(1).trimmed(), a);
  EXPECT_EQ(W::State().RecentFiles(2).trimmed(), "two");
  EXPECT_EQ(W::State().RecentFiles(3).trimmed(), "three");
  EXPECT_EQ(W::State().RecentFiles(4).trimmed(), "one");
  const std::string c = prf(dir, "c.prf", 5);
  // The file a.prf is already loaded, so the next open asks about replacing it. No is enough here,
  // since the name enters the recent list either way.
  T::answer_box(2);
  IO::Open_Prf_File(c);
  EXPECT_EQ(W::State().RecentFiles(1).trimmed(), c);
  EXPECT_EQ(W::State().RecentFiles(2).trimmed(), a);
  // The list holds five names: after c is pushed on top it reads c, a, two, three, one, and "five"
  // has dropped off the end.
  EXPECT_EQ(W::State().RecentFiles(5).trimmed(), "one");
}

TEST(VanexBufferFile, DataSlotsOnlyAndTheOverwriteBox) {
  fresh();
  const std::string dir = scratch_folder("buffer");
  add_profile("2theta", {1, 2, 3}, 0, 0, "x1.dat");
  Vanex_Test_Access::info(1).folder = "/data/run";
  add_profile("2theta", {1, 2, 3}, 0, 0, "x2.dat");
  Vanex_Test_Access::info(2).kind = "PRF";
  add_profile("2theta", {1, 2, 3}, 0, 0, "x3.dat");
  const std::string buf = dir + "/list.buf";
  answer_file(buf);
  IO::Save_Buffer_File();
  // Slot 2 is left out for its PRF kind. Slot 1 gets its folder and a separator, while slot 3,
  // which was given no folder, is written as the bare name with no leading separator.
  EXPECT_EQ(read_file(buf), "/data/run/x1.dat\nx3.dat\n");
  EXPECT_EQ(T::last_file_dialog().title, "Save Buffer Data File");
  EXPECT_TRUE(T::last_file_dialog().save);
  // No, then a cancelled dialog: nothing written.
  Vanex_Test_Access::info(3).file_name = "changed.dat";
  // The path is queued before the box answer because the overwrite question depends on the chosen
  // file. The renamed slot 3 makes an unwanted write visible, as the second line would then read
  // changed.dat.
  answer_file(buf);
  T::answer_box(2);
  IO::Save_Buffer_File();
  EXPECT_EQ(T::last_box().title, "Over Write BUF file?");
  EXPECT_EQ(T::last_box().text, "The file exist,\nDo you want overwrite it?");
  EXPECT_EQ(T::last_box().icon, K::StopIcon);
  // Nothing is queued for this call, so its file dialog counts as cancelled.
  IO::Save_Buffer_File();
  EXPECT_EQ(read_file(buf), "/data/run/x1.dat\nx3.dat\n");
  answer_file(dir + "/missing/list.buf");
  IO::Save_Buffer_File();
  EXPECT_EQ(T::last_box().text, "Unable to write buffer file!");
  EXPECT_FALSE(std::filesystem::exists(dir + "/missing/list.buf"));
}

// The natural spline at t through (x, y), in double precision: zero second derivative at both ends.
double natural_spline(const std::vector<double>& x, const std::vector<double>& y, double t) {
  const size_t n = x.size();
  // m holds the second derivatives at the knots, and its first and last entries stay zero, which
  // is the natural end condition. a, b, c and r are the lower, main and upper diagonals and the
  // right side of the system for the inner knots; their end entries are unused. At least two
  // points are needed, because n - 2 would wrap around for one.
  std::vector<double> m(n, 0.0), a(n), b(n), c(n), r(n);
  for (size_t i = 1; i + 1 < n; ++i) {
    a[i] = x[i] - x[i - 1];
    b[i] = 2.0 * (x[i + 1] - x[i - 1]);
    c[i] = x[i + 1] - x[i];
    r[i] = 6.0 * ((y[i + 1] - y[i]) / c[i] - (y[i] - y[i - 1]) / a[i]);
  }
  // Forward elimination of the lower diagonal. Each row uses the already reduced row above it, so
  // the order must be upward from the second inner knot.
  for (size_t i = 2; i + 1 < n; ++i) {
    const double w = a[i] / b[i - 1];
    b[i] -= w * c[i - 1];
    r[i] -= w * r[i - 1];
  }
  // Back substitution runs downward because each value needs the one after it. Stopping at 1 keeps
  // the unsigned index from passing below zero and leaves m[0] at zero.
  for (size_t i = n - 2; i >= 1; --i) m[i] = (r[i] - c[i] * m[i + 1]) / b[i];
  // Finds the interval holding t. The search stops at n - 2, so k + 1 is a valid index even when
  // rounding puts t slightly past the last point.
  size_t k = 0;
  while (k + 2 < n && t > x[k + 1]) ++k;
  // u and v are the linear weights of the two ends and add up to 1. At a knot one is 1 and the
  // other 0, both cubic terms vanish, and the tabulated y comes back.
  const double h = x[k + 1] - x[k], u = (x[k + 1] - t) / h, v = (t - x[k]) / h;
  return u * y[k] + v * y[k + 1] + ((u * u * u - u) * m[k] + (v * v * v - v) * m[k + 1]) * h * h / 6.0;
}

TEST(VanexExports, FreeFormatResampledByTheNaturalSpline) {
  fresh();
  const std::string dir = scratch_folder("export_dat");
  IO::Export_Dat_File();
  EXPECT_EQ(T::last_box().text, "No profile to export");
  // The check for a profile comes before the file dialog, so the user is not asked for a name in
  // vain.
  EXPECT_EQ(T::last_file_dialog().title, "");  // no file dialog was shown

  add_profile("2theta", {10.0f, 10.1f, 10.3f}, 0, 0, "p.dat");
  Vanex_Test_Access::pattern(1).y(1) = 50.0f;
  Vanex_Test_Access::pattern(1).y(2) = 99.6f;
  Vanex_Test_Access::pattern(1).y(3) = 20.0f;
  Vanex_Test_Access::pattern(1).title = "Three points";
  // The name has no extension, so the export adds .dat, and the file is read back as p.dat. This
  // relies on the scratch path having no point in it, since a point in a folder name suppresses
  // the addition.
  answer_file(dir + "/p");
  IO::Export_Dat_File();
  EXPECT_EQ(T::last_file_dialog().title, "Export Pattern File");
  // The casts start from the single-precision values the profile stores. Plain 10.1 in double
  // would be a slightly different knot from the one the export sees.
  const std::vector<double> xs = {10.0, static_cast<double>(10.1f), static_cast<double>(10.3f)},
                            ys = {50.0, static_cast<double>(99.6f), 20.0};
  const std::string written = read_file(dir + "/p.dat");
  EXPECT_EQ(written.substr(0, 57), "     10.000000      0.150000     10.300000  Three points\n");
  // The header line takes 57 characters with its newline; the data line takes three fields of
  // eight and a newline, which makes 25.
  ASSERT_EQ(written.size(), 57u + 25u);
  for (int l = 1; l <= 3; ++l) {
    const double ref = natural_spline(xs, ys, 10.0 + 0.15 * (l - 1));
    EXPECT_NEAR(std::stod(written.substr(57 + 8 * static_cast<size_t>(l - 1), 8)), ref, 1e-4 * ref + 1e-4) << l;
  }

  // Read back by the library's free-format reader: the natural spline at the grid points.
  std::vector<float> x;
  // The steps repeat as 0.13, 0.13, 0.04, so x increases but unevenly, and most grid points miss
  // the knots. The resampled grid runs from 20.0 to 22.4 in steps of 0.1.
  for (int i = 0; i < 25; ++i) x.push_back(20.0f + 0.1f * static_cast<float>(i) + 0.03f * static_cast<float>(i % 3));
  Vanex_Test_Access::pattern(1).title = "Uneven";
  fill_profile(Vanex_Test_Access::pattern(1), Vanex_Test_Access::info(1), "2theta", x);
  std::vector<double> xd, yd;
  for (int i = 1; i <= 25; ++i) {
    Vanex_Test_Access::pattern(1).y(i) = 1000.0f + 400.0f * std::sin(static_cast<float>(i) / 3.0f);
    xd.push_back(static_cast<double>(P::Pattern(1).x(i)));
    yd.push_back(static_cast<double>(P::Pattern(1).y(i)));
  }
  answer_file(dir + "/u.dat");
  IO::Export_Dat_File();
  ORVL_Diffraction_Patterns::Diffraction_Pattern back;
  ORVL_Diffraction_Patterns::Read_Pattern(dir + "/u.dat", back, "FreeFormat");
  ASSERT_EQ(back.npts, 25) << ORVL_Diffraction_Patterns::pattern_error_text.trimmed();
  const double step = (xd.back() - xd.front()) / 24.0;
  for (int l = 1; l <= 25; ++l) {
    const double ref = natural_spline(xd, yd, xd.front() + step * (l - 1));
    EXPECT_NEAR(back.y(l), ref, 1e-4 * std::abs(ref) + 0.01) << l;  // two decimals written above 1000
  }
  // And as scipy's CubicSpline(bc_type="natural") gives it, kept as a fixture with the points it was made from.
  std::ifstream reference(VX_SOURCE_DIR "/tests/data/programs/plotvane-2006/natural_spline_uneven.txt");
  ASSERT_TRUE(reference) << "natural_spline_uneven.txt";
  int compared = 0;
  for (std::string line; std::getline(reference, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream row(line);
    double px = 0, py = 0, v = 0;
    ASSERT_TRUE(row >> px >> py >> v) << line;
    // Guards the indexing of xd and yd just below against a fixture with too many rows.
    ASSERT_LT(compared, 25);
    // The fixture holds only for these points. Changing the formulas for x or y above means making
    // the fixture again, and these two checks tell that case from a wrong spline.
    EXPECT_NEAR(px, xd[static_cast<size_t>(compared)], 1e-5) << line;
    EXPECT_NEAR(py, yd[static_cast<size_t>(compared)], 1e-3) << line;
    // Incremented between the checks because xd and yd count from 0 and the pattern's y from 1.
    ++compared;
    EXPECT_NEAR(back.y(compared), v, 1e-4 * std::abs(v) + 0.005) << compared;
  }
  // Without this, a truncated or empty fixture would pass with few comparisons or none.
  EXPECT_EQ(compared, 25);
  // 99.6 counts as 100: three decimals; 99.4 gives four (the points lie on the grid).
  fill_profile(Vanex_Test_Access::pattern(1), Vanex_Test_Access::info(1), "2theta", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  for (int i = 1; i <= 11; ++i) Vanex_Test_Access::pattern(1).y(i) = 1.0f;
  Vanex_Test_Access::pattern(1).y(6) = 99.6f;
  answer_file(dir + "/d.dat");
  IO::Export_Dat_File();
  // The 1.0 next to the peak is written with three decimals as well, so the number of decimals is
  // not chosen value by value. Each field stays eight wide.
  EXPECT_NE(read_file(dir + "/d.dat").find("  99.600   1.000"), std::string::npos);
  Vanex_Test_Access::pattern(1).y(6) = 99.4f;
  answer_file(dir + "/d.dat");
  T::answer_box(1);
  IO::Export_Dat_File();
  EXPECT_EQ(T::last_box().title, "Overwrite DAT file?");
  EXPECT_NE(read_file(dir + "/d.dat").find(" 99.4000  1.0000"), std::string::npos);
  // The lowest shown profile; x that do not increase are refused.
  add_profile("2theta", {1.0f, 1.0f, 2.0f});
  // Slot 1 has increasing x, so the refusal below shows that the shown slot 2 was taken instead.
  // Its repeated 1.0 is enough for it: equal neighbours are refused as well as decreasing ones.
  Vanex_Test_Access::shared().Profile_Shown(2) = true;
  answer_file(dir + "/q.dat");
  IO::Export_Dat_File();
  EXPECT_EQ(T::last_box().text, "X values must increase to save as free format");
  EXPECT_FALSE(std::filesystem::exists(dir + "/q.dat"));
  // A name whose only point is in its folder gets no extension; a full disk leaves the error box.
  Vanex_Test_Access::shared().Profile_Shown(2) = false;
  std::filesystem::create_directories(dir + "/run.2");
  answer_file(dir + "/run.2/plain");
  IO::Export_Dat_File();
  EXPECT_TRUE(std::filesystem::exists(dir + "/run.2/plain"));
  // On Linux /dev/full can be opened, but writes to it fail with no space left. This reaches the
  // error path after a successful open, which a missing folder would not. The link's target
  // exists, so the overwrite question must be answered Yes first.
  std::filesystem::create_symlink("/dev/full", dir + "/full.dat");
  answer_file(dir + "/full.dat");
  T::answer_box(1);
  IO::Export_Dat_File();
  EXPECT_EQ(T::last_box().text, "Unable to write Free Format Pattern File!");
}

// Prepares the limits and the background line a * x + b for the next showing of the export dialog.
// The handler runs after this function has returned, so the values are captured by copy.
void answer_xys(float xmin, float xmax, float a, float b) {
  when_shown(IO::Dialog_Export_Xys, [=]() {
    K::WDialogSelect(IO::Dialog_Export_Xys);
    K::WDialogPutReal(IO::Field_Xys_Xmin, xmin);
    K::WDialogPutReal(IO::Field_Xys_Xmax, xmax);
    K::WDialogPutReal(IO::Field_Xys_A, a);
    K::WDialogPutReal(IO::Field_Xys_B, b);
    T::click_button(IO::Dialog_Export_Xys, K::IDOK);
  });
}

TEST(VanexExports, XySigmaWithBackgroundLine) {
  fresh();
  const std::string dir = scratch_folder("export_xys");
  add_profile("2theta", {10.0f, 20.0f, 30.0f}, 0, 0, "p.dat");
  Vanex_Test_Access::pattern(1).y(2) = 100.0f;
  // The pattern's sigma holds variances: 16 is exported as 4. The negative one on the next line
  // must come out as 0 and not as the root of a negative number.
  Vanex_Test_Access::pattern(1).sigma(2) = 16.0f;
  Vanex_Test_Access::pattern(1).sigma(3) = -1.0f;
  Vanex_Test_Access::pattern(1).title = "T";
  answer_xys(15.0f, 30.0f, 0.5f, 10.0f);
  answer_file(dir + "/p");
  IO::Export_Xys_File();
  const std::string file = dir + "/p.xys";
  EXPECT_EQ(read_file(file), "XYDATA\nTITLE: T\n! File saved from Plotvane-2006\n! File name: " + file +
                                 "\n! Scattering variable: 2theta\n! 2theta     Intensity\n"
                                 "       20.0000           80.0000          4.0000\n"
                                 "       30.0000            5.0000          0.0000\n");
  ORVL_Diffraction_Patterns::Diffraction_Pattern back;
  ORVL_Diffraction_Patterns::Read_Pattern(file, back, "XYSIGMA");
  ASSERT_EQ(back.npts, 2);
  EXPECT_FLOAT_EQ(back.y(1), 80.0f);
  // Xmin above Xmax: the header alone; no variances: the counting estimate.
  Vanex_Test_Access::pattern(1).sigma.deallocate();
  Vanex_Test_Access::pattern(1).sigma_allocated = false;
  answer_xys(25.0f, 5.0f, 0.0f, 0.0f);
  answer_file(file);
  T::answer_box(1);
  IO::Export_Xys_File();
  EXPECT_EQ(T::last_box().title, "Overwrite XY file?");
  const std::string header_only = read_file(file);
  // The six lines are the header alone, so limits given in reverse select nothing and are not
  // swapped.
  EXPECT_EQ(std::count(header_only.begin(), header_only.end(), '\n'), 6);
  answer_xys(0.0f, 100.0f, 0.0f, 0.0f);
  answer_file(file);
  T::answer_box(1);
  IO::Export_Xys_File();
  // With no variances, sigma is the square root of the count: 10 for 100.
  EXPECT_NE(read_file(file).find("       20.0000          100.0000         10.0000"), std::string::npos);
  // Cancelled dialog 183, or No: nothing written.
  const std::string before = read_file(file);
  when_shown(IO::Dialog_Export_Xys, [] { T::click_button(IO::Dialog_Export_Xys, K::IDCANCEL); });
  IO::Export_Xys_File();
  // No point lies between 0 and 1, so a write in spite of the No would replace the data lines with
  // a bare header and be noticed.
  answer_xys(0.0f, 1.0f, 0.0f, 0.0f);
  answer_file(file);
  T::answer_box(2);
  IO::Export_Xys_File();
  EXPECT_EQ(read_file(file), before);
}

// An exported file opened and exported again, ten times over, stays as its first export wrote it: no position,
// count or sigma wanders in its last digit, and no title grows.
TEST(VanexExports, TenOpenExportCyclesLeaveTheFirstExportByteForByte) {
  struct Case {
    const char* name;
    std::function<void()> export_file;
    int format;  // the button of the format dialog that an open asks for, 0 where the extension tells
  } cases[] = {
      {"c.xys", [] { answer_xys(0.0f, 180.0f, 0.0f, 0.0f); IO::Export_Xys_File(); }, 0},
      {"c.dat", [] { IO::Export_Dat_File(); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    const std::string dir = scratch_folder("export_cycles");
    // Twelve points: the free format takes no fewer than eleven.
    std::vector<float> x;
    for (int i = 0; i < 12; ++i) x.push_back(10.1234f + 0.05f * static_cast<float>(i));
    add_profile("2theta", x, 0, 0, "p.dat");
    // The values run from below 1 to above 50000 with digits that do not round evenly, so a loss
    // in formatting or reading has a chance to show.
    const float counts[] = {1234.5678f, 98.7654f, 0.4321f, 54321.0f, 87.6543f, 11.1111f};
    for (int i = 1; i <= 12; ++i) {
      Vanex_Test_Access::pattern(1).y(i) = counts[(i - 1) % 6] + static_cast<float>(i);
      // The factor keeps the variances apart from the counts. For the first point sigma is about
      // 41.1, against 35.2 from the counting estimate, so losing the variances on reading would
      // change the x-y-sigma file.
      Vanex_Test_Access::pattern(1).sigma(i) = Vanex_Test_Access::pattern(1).y(i) * 1.37f;
    }
    Vanex_Test_Access::pattern(1).title = "Cycles";
    // The same path serves every cycle, because the x-y-sigma header contains the file name and
    // another path would change the bytes.
    const std::string file = dir + "/" + c.name;
    answer_file(file);
    c.export_file();
    const std::string first = read_file(file);
    // Makes sure the first export really wrote something, before it becomes the reference for the
    // cycles.
    ASSERT_NE(first.find("Cycles"), std::string::npos);
    for (int cycle = 1; cycle <= 10; ++cycle) {
      // Empties the window, so the next export can draw only on what was read back from the file,
      // and the count of one profile below holds in each cycle.
      fresh();
      vanex_data_files::Register_Data_Dialogs();
      if (c.format > 0)
        when_shown(vanex_data_files::Dialog_Data_Format, [&c] {
          T::click_button(vanex_data_files::Dialog_Data_Format, vanex_data_files::Format_Field(c.format));
          T::click_button(vanex_data_files::Dialog_Data_Format, K::IDOK);
        });
      vanex_data_files::Open_Data_Files(file);
      ASSERT_EQ(P::Store().nperfiles, 1) << "cycle " << cycle << ": " << T::last_box().text;
      answer_file(file);
      // From the first cycle on the file exists, so each export asks about overwriting; the first
      // export above had no such question to answer.
      T::answer_box(1);
      c.export_file();
      // Compared with the first export and not with the previous cycle, so a small drift cannot
      // build up unseen.
      ASSERT_EQ(read_file(file), first) << "after cycle " << cycle;
    }
  }
}

TEST(VanexBackgroundFile, PointsHeaderAndRefusals) {
  fresh();
  const std::string dir = scratch_folder("background");
  bool failed = false;
  // The message comes back in a blank-padded string, hence the trim before each comparison. It
  // carries the error text on failure and the written path on success.
  std::string message(200, ' ');
  IO::Save_Background_File(failed, message);
  EXPECT_TRUE(failed);
  EXPECT_EQ(vx::rt::trim(message), "No background points has been selected");
  add_profile("2theta", {1, 2, 3}, 0, 0, "p1.dat");
  Vanex_Test_Access::info(1).folder = "/data";
  // The instrument text is what the header prints on its Format line.
  Vanex_Test_Access::pattern(1).instrument = "XYSIGMA";
  Vanex_Test_Access::shared().Background_Points.n = 1;
  Vanex_Test_Access::shared().Background_Points.x(1) = 25.5f;
  Vanex_Test_Access::shared().Background_Points.y(1) = 130.25f;
  const std::string file = dir + "/bg.bgr";
  answer_file(file);
  IO::Save_Background_File(failed, message);
  EXPECT_FALSE(failed);
  EXPECT_EQ(vx::rt::trim(message), file);
  EXPECT_EQ(read_file(file), "! Data file : /data/p1.dat\n! Format    : XYSIGMA\n! Position      Background_value\n"
                             "       25.50000      130.25000\n");
  EXPECT_EQ(T::last_file_dialog().name, "background.bgr");
  answer_file(file);
  T::answer_box(2);
  IO::Save_Background_File(failed, message);
  EXPECT_TRUE(failed);
  EXPECT_EQ(vx::rt::trim(message), "Cancelled");
  EXPECT_EQ(T::last_box().title, "Over Write this file?");
  // No path is queued, so the file dialog itself is cancelled; the message is the same as after a
  // No to overwriting.
  IO::Save_Background_File(failed, message);
  EXPECT_EQ(vx::rt::trim(message), "Cancelled");
  answer_file(dir + "/no/such/bg.bgr");
  IO::Save_Background_File(failed, message);
  EXPECT_EQ(vx::rt::trim(message), "Unable to write background points data file!");
  EXPECT_FALSE(std::filesystem::exists(dir + "/no/such/bg.bgr"));
  // A profile read without a folder: the path begins with the separator.
  Vanex_Test_Access::info(1).folder = "";
  answer_file(file);
  T::answer_box(1);
  IO::Save_Background_File(failed, message);
  // The 24 characters cover the whole first line, its newline and the start of the second, so
  // anything added after the name would fail too. The buffer list differs here: it writes a name
  // without a folder bare.
  EXPECT_EQ(read_file(file).substr(0, 24), "! Data file : /p1.dat\n! ");
}

}  // namespace
