// The 2-D detector viewer on the large detectors: a T4new omega scan of 41 frames of 128 x 128 and an M84 scan of 20
// frames of 640 x 256, read, regridded and scanned against the summary numpy gives of the same runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "programs/plotvane-2006/viewers/detector/vanex_mode2d_test_support.hpp"
#include "rt/units.hpp"

namespace {

using namespace vanex_mode2d_test;
namespace fs = std::filesystem;

// The packed run unpacked into a folder of the test's own, which becomes the instrument's folder.
std::string unpack(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("vanex_mode2d_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  QFile in(QString::fromStdString(detector_data() + name + ".qz"));
  EXPECT_TRUE(in.open(QIODevice::ReadOnly));
  const QByteArray text = qUncompress(in.readAll());
  std::ofstream(dir / name, std::ios::binary).write(text.constData(), text.size());
  return dir.string() + "/";
}

std::map<std::string, std::vector<double>> summary(const std::string& name) {
  std::map<std::string, std::vector<double>> out;
  std::ifstream in(detector_data() + name + ".grid");
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream w(line);
    std::string key;
    w >> key;
    for (double v = 0; w >> v;) out[key].push_back(v);
  }
  return out;
}

void read_wide(const std::string& instrument, const std::string& name, int numor) {
  fresh_viewer();
  IR::Instrument_Directory = unpack(name);
  choose_instrument(instrument);
  folder_lists({{name, numor}});
  read_range(numor, numor);
  // The run is in memory now: its unpacked copy goes.
  fs::remove_all(IR::Instrument_Directory.trimmed());
  ASSERT_TRUE(T::boxes().empty()) << T::boxes()[0].text;
  ASSERT_EQ(D::State().Current_Index, 1);
}

void check_grid(const std::map<std::string, std::vector<double>>& ref) {
  vx::rt::flush(6);
  testing::internal::CaptureStdout();
  ASSERT_TRUE(D::Build_Reciprocal_Grid());
  vx::rt::flush(6);
  testing::internal::GetCapturedStdout();
  const D::Mode2D_State& s = D::State();
  for (int a = 1; a <= 3; ++a) {
    SCOPED_TRACE(a);
    const size_t i = static_cast<size_t>(a - 1);
    EXPECT_NEAR(s.Grid_Min(a), ref.at("lo")[i], 1e-4);
    EXPECT_NEAR(s.Grid_Max(a), ref.at("hi")[i], 1e-4);
    EXPECT_NEAR(s.Grid_Step(a), ref.at("step2")[i], 1e-4 * ref.at("step2")[i]);  // single precision
    EXPECT_EQ(s.Grid_Divisions(a), ref.at("div")[i]);
  }
  // The largest cell is numpy's, or a neighbour of it where a pixel on a border went the other way.
  float best = -1.0f;
  int bi = 0, bj = 0, bk = 0;
  for (int k = 1; k <= s.Grid_NL; ++k)
    for (int j = 1; j <= s.Grid_NK; ++j)
      for (int i = 1; i <= s.Grid_NH; ++i)
        if (s.Reciprocal_Grid(i, j, k) > best) best = s.Reciprocal_Grid(i, j, k), bi = i, bj = j, bk = k;
  const std::vector<double>& m = ref.at("max_cell");
  EXPECT_NEAR(bi, m[0], 1);
  EXPECT_NEAR(bj, m[1], 1);
  EXPECT_NEAR(bk, m[2], 1);
  EXPECT_NEAR(best, m[3], 0.02 * m[3]);
  // At an allowed reflection: h, k and l of one parity.
  const long h = std::lround(s.Grid_H(bi)), kk = std::lround(s.Grid_K(bj)), l = std::lround(s.Grid_L(bk));
  EXPECT_TRUE((h & 1) == (kk & 1) && (kk & 1) == (l & 1)) << h << " " << kk << " " << l;
}

TEST(Mode2DWideRuns, T4newScanOf41FramesOf128By128) {
  const auto ref = summary("000501");
  read_wide("T4new", "000501", 501);
  const D::Mode2D_State& s = D::State();
  EXPECT_EQ(s.Run_List(1).nb_frames, 41);
  EXPECT_EQ(s.Current_Frame, ref.at("strongest")[0]);
  int frame = 0, pixel = 0;
  D::Strongest_Count(s.Run_List(1), frame, pixel);
  EXPECT_EQ(pixel, ref.at("strongest")[1]);
  EXPECT_EQ(SG::Detector_Settings.pixels_h, 128);
  EXPECT_EQ(SG::Detector_Settings.pitch_h, 1.0f);
  // The omega scan peaks at the frame the spot was put in.
  open_pane();
  Vanex_Test_Access::values<D::Mode2D_Record>().Plot_Mode = 1;
  D::Redraw_2D_Views();
  ASSERT_EQ(s.Scan_Count, 41);
  int top = 1;
  for (int f = 2; f <= 41; ++f)
    if (s.Scan_Intensities(f) > s.Scan_Intensities(top)) top = f;
  EXPECT_EQ(top, ref.at("scan_peak")[0]);
  EXPECT_EQ(top, 21);
  Vanex_Test_Access::values<D::Mode2D_Record>().Plot_Mode = 0;
  check_grid(ref);
}

TEST(Mode2DWideRuns, M84ScanOf20FramesOf640By256) {
  const auto ref = summary("000601");
  read_wide("M84", "000601", 601);
  const D::Mode2D_State& s = D::State();
  EXPECT_EQ(s.Pixels_Per_Frame, 640 * 256);
  EXPECT_EQ(s.Current_Frame, ref.at("strongest")[0]);
  EXPECT_EQ(SG::Detector_Settings.det_shape, 3);
  EXPECT_EQ(SG::Detector_Settings.pitch_v, 1.56f);
  // No per-frame values for this instrument: the scan says so.
  open_pane();
  Vanex_Test_Access::values<D::Mode2D_Record>().Plot_Mode = 1;
  D::Redraw_2D_Views();
  EXPECT_EQ(s.Scan_Count, 0);
  bool said = false;
  for (const T::Primitive_Record& p : T::primitives(K::TargetWindow, D::State().Window_2D))
    said = said || (p.kind == "text" && p.text == D::No_Scan_Values);
  EXPECT_TRUE(said);
  Vanex_Test_Access::values<D::Mode2D_Record>().Plot_Mode = 0;
  check_grid(ref);
}

}  // namespace
