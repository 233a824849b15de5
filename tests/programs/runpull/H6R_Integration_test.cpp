// H6R: the grid of the bank's frames, the image file, the cells integrated, the refusals, and the calibration's cells.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "Runpull.hpp"
#include "rt/units.hpp"
#include "support/program_run_support.hpp"

namespace fs = std::filesystem;
namespace IR = ORVL_Instrument_Runs;
namespace DP = ORVL_Diffraction_Patterns;

namespace {

using vxtest::program::Has;
using vxtest::program::Read;

struct In_Folder {
  fs::path old = fs::current_path();
  explicit In_Folder(const fs::path& d) { fs::current_path(d); }
  ~In_Folder() { fs::current_path(old); }
};

// One run of frames 0.05 degrees apart from 160, monitor 1000, no counts but those set by the case.
IR::Vec<IR::Powder_Numor> Bank_Run(int frames) {
  IR::Vec<IR::Powder_Numor> list;
  IR::Allocate_Powder_Numors(1, 0, 0, 0, list);
  IR::Powder_Numor& r = list(1);
  r.numor = 4242;
  r.title = "bank";
  r.nb_frames = frames;
  r.nb_pixels = 16384;
  r.counts.allocate(16384, frames, 0.0f);
  r.frame_values.allocate(4, frames, 0.0f);
  for (int f = 1; f <= frames; ++f) {
    r.frame_values(2, f) = 1000.0f;
    r.frame_values(4, f) = 160.0f + 0.05f * static_cast<float>(f - 1);
  }
  return list;
}

std::vector<std::int32_t> Ints(const std::string& bytes) {
  std::vector<std::int32_t> v(bytes.size() / 4);
  std::memcpy(v.data(), bytes.data(), v.size() * 4);
  return v;
}

struct Integrated {
  DP::Diffraction_Pattern pat;
  std::string screen;
  std::vector<std::int32_t> image;  // h6r.bin as int32 values
  size_t image_bytes = 0;
};

Integrated Integrate(const IR::Vec<IR::Powder_Numor>& list, std::optional<float> percentage = std::nullopt,
                     const IR::Detector_Calibration* cal = nullptr) {
  const fs::path d = vxtest::program::Work("runpull_h6r", "integrate");
  In_Folder here(d);
  Integrated out;
  const bool selected[1] = {true};
  vx::rt::open(6, (d / "screen.txt").string(), {"replace", "write", "asis", "formatted"});
  Runpull::integrate_vertical_cells(list, 1, std::span<const bool>(selected, 1), out.pat, std::nullopt, percentage, cal);
  vx::rt::close(6);
  out.screen = Read(d / "screen.txt");
  if (fs::exists(d / "h6r.bin")) {
    const std::string bytes = Read(d / "h6r.bin");
    out.image_bytes = bytes.size();
    out.image = Ints(bytes);
  }
  return out;
}

}  // namespace

TEST(RunpullH6R, GridImageAndTubeAngles) {
  Runpull::reset_h6r_tables();
  IR::Vec<IR::Powder_Numor> list = Bank_Run(25);
  // Tube 128 (even: its cells delivered from the other end) at 160 - 127 x 1.25 = 1.25 degrees in frame 1, its
  // delivered cell 3 lands in cell 126; tube 2's delivered cell 1 in cell 128.
  list(1).counts(127 * 128 + 3, 1) = 500.0f;
  list(1).counts(128 + 1, 1) = 700.0f;
  const Integrated r = Integrate(list);
  ASSERT_FALSE(IR::Instrm_Error) << IR::Instrm_Error_Message.trimmed();
  EXPECT_EQ(r.pat.npts, 3199);
  EXPECT_FLOAT_EQ(r.pat.step, 0.05f);
  EXPECT_FLOAT_EQ(r.pat.x(1), 0.05f);
  EXPECT_FLOAT_EQ(r.pat.xmax, 161.2f);
  EXPECT_EQ(r.image_bytes, 1638408u);
  ASSERT_GE(r.image.size(), 2u);
  EXPECT_EQ(r.image[0], 128);
  EXPECT_EQ(r.image[1], 3200);
  // Every value of the image that is not zero, as (cell, point).
  std::vector<std::pair<int, int>> lit;
  for (size_t k = 2; k < r.image.size(); ++k)
    if (r.image[k] != 0) lit.emplace_back(static_cast<int>((k - 2) % 128) + 1, static_cast<int>((k - 2) / 128) + 1);
  ASSERT_EQ(lit.size(), 2u);
  // x(M) < T <= x(M+1): 1.25 sits at point 24 or 25 of the 0.05 grid, 158.75 at point 3174 or 3175.
  EXPECT_EQ(lit[0].first, 126);
  EXPECT_NEAR(lit[0].second, 24, 1);
  EXPECT_EQ(lit[1].first, 128);
  EXPECT_NEAR(lit[1].second, 3174, 1);
  EXPECT_TRUE(Has(r.screen, " => Vertical Integration between cells:    1 128\n")) << r.screen;
}

TEST(RunpullH6R, PercentageCellsAndRefusals) {
  Runpull::reset_h6r_tables();
  const IR::Vec<IR::Powder_Numor> list = Bank_Run(25);
  const std::vector<std::pair<float, std::string>> cells = {
      {31.25f, "  45  84"}, {100.0f, "   1 128"}, {1.0f, "  64  65"}, {200.0f, "   1 128"}};
  for (const auto& [p, text] : cells)
    EXPECT_TRUE(Has(Integrate(list, p).screen, " => Vertical Integration between cells: " + text + "\n")) << p;

  const Integrated moved = Integrate(Bank_Run(27));
  EXPECT_TRUE(IR::Instrm_Error);
  EXPECT_EQ(IR::Instrm_Error_Message.trimmed(),
            " The number of frames and step for each frame are incompatible with this routine!");
  EXPECT_EQ(moved.pat.npts, 0);
  EXPECT_EQ(moved.image_bytes, 0u);

  // A run the reader left without the bank's cells is refused, never read past its counts.
  IR::Vec<IR::Powder_Numor> small = Bank_Run(2);
  small(1).counts.allocate(10, 2, 1.0f);
  EXPECT_EQ(Integrate(small).pat.npts, 0);
  EXPECT_TRUE(IR::Instrm_Error);

  const bool none[1] = {false};
  DP::Diffraction_Pattern pat;
  Runpull::integrate_vertical_cells(list, 1, std::span<const bool>(none, 1), pat);
  EXPECT_EQ(IR::Instrm_Error_Message.trimmed(), " Number of active Numors in the List was zero!");
  Runpull::integrate_vertical_cells(list, 0, std::span<const bool>(none, 1), pat);
  EXPECT_EQ(IR::Instrm_Error_Message.trimmed(), " Number of Numors in the List is zero!");
}

TEST(RunpullH6R, CalibrationCellsFileAndRefusedRunEndWithStatusOne) {
  const fs::path root = vxtest::program::Work("runpull_h6r", "driver");
  const fs::path data = root / "data";
  fs::create_directories(data);
  fs::copy_file(std::string(VX_TEST_DATA_DIR) + "/patterns/runs/h6r_2frames.dat", data / "000300");
  const std::string cal = std::string(VX_TEST_DATA_DIR) + "/patterns/runs/h6r.cal";
  const auto out = vxtest::program::Start(VX_PROGRAM_PATH, root,
                                          "-ins H6R -num 300 -dir " + data.string() + " -cal " + cal + " -cod h6");
  // The run holds ten cells a frame: refused, no pattern file, and the end says so.
  EXPECT_EQ(out.status, 1) << out.screen;
  EXPECT_FALSE(fs::exists(root / "h6_000300.xys"));
  EXPECT_TRUE(Has(out.screen, " => Program Runpull finished with errors")) << out.screen;
  const std::string bytes = Read(root / "calib_h6r.bin");
  ASSERT_EQ(bytes.size(), 8u + 128u * 128u * 4u);
  const std::vector<std::int32_t> head = Ints(bytes.substr(0, 8));
  EXPECT_EQ(head, (std::vector<std::int32_t>{128, 128}));
  std::vector<float> cells(128 * 128);
  std::memcpy(cells.data(), bytes.data() + 8, cells.size() * 4);
  // Detector 1 has cells 1..64 active, detector 3 its cells 1..6 inactive.
  EXPECT_EQ(cells[0], 1.0f);
  EXPECT_EQ(cells[63], 1.0f);
  EXPECT_EQ(cells[64], 0.0f);
  EXPECT_EQ(cells[2 * 128 + 5], 0.0f);
  EXPECT_EQ(cells[2 * 128 + 6], 1.0f);
}
