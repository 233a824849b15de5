/*
 * Reads, updates and writes diffractometer geometry files and turns detector frames into images.
 * The results live in the module's shared Current_Instrm, Current_Orient, Current_Instrm_Set and
 * error state. A read sets the instrument and an orientation whose matrix is the setting times the
 * UB of the file; an update needs an instrument already set, and the frame conversion uses its
 * pixel numbers and efficiency table. Because this state outlasts a call, the fixture resets it
 * before a case, and many tests load a default or a file first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "patterns/ORVL_Instrument_Runs.hpp"
#include "rt/io.hpp"
#include "support/listing_support.hpp"

namespace IR = ORVL_Instrument_Runs;
using M3f = vx::rt::M3<float>;

namespace {

std::string run_file(const std::string& name) { return std::string(VX_TEST_DATA_DIR) + "/patterns/runs/" + name; }

class InstrumentGeometry : public vxtest::UnitListingTest {
 protected:
  InstrumentGeometry() : UnitListingTest("vx_instrument_geometry_") {}
  // Every case starts from a program that has read no instrument yet.
  void SetUp() override {
    UnitListingTest::SetUp();
    IR::Reset_Current_Instrm();
    IR::Reset_Instrm_Error();
  }
  // Update_Instrm_File rewrites the file it is given and leaves a .bak beside it, so the stored
  // test data must be copied first. A copy of the same name is overwritten.
  std::string Copy(const std::string& name) {
    const std::string to = (dir() / name).string();
    std::filesystem::copy_file(run_file(name), to, std::filesystem::copy_options::overwrite_existing);
    return to;
  }
  const std::filesystem::path& dir() const { return dir_; }
};

// Compares texts and whole numbers exactly, and values that went through rounded text within half
// a unit of their last written digit: 0.005 for limits with two decimals, 0.00005 for offsets and
// efficiencies with four. The two flags let a caller leave out the geometry text and the
// wavelength limits. The detector text is not compared here, since the reader adds the detector
// code to it.
void ExpectSameInstrument(const IR::Diffractometer_Geometry& a, const IR::Diffractometer_Geometry& b, bool geom,
                          bool wave_limits, const std::string& what) {
  SCOPED_TRACE(what);
  EXPECT_EQ(a.info.str(), b.info.str());
  EXPECT_EQ(a.name.str(), b.name.str());
  if (geom) {
    EXPECT_EQ(a.geom.str(), b.geom.str());
  }
  EXPECT_EQ(a.igeom, b.igeom);
  EXPECT_EQ(a.bl_frame.str(), b.bl_frame.str());
  EXPECT_EQ(a.dist_units.str(), b.dist_units.str());
  EXPECT_EQ(a.angl_units.str(), b.angl_units.str());
  EXPECT_EQ(a.ipsd, b.ipsd);
  EXPECT_FLOAT_EQ(a.dist_det, b.dist_det);
  if (wave_limits) {
    EXPECT_FLOAT_EQ(a.wave_min, b.wave_min);
    EXPECT_FLOAT_EQ(a.wave_max, b.wave_max);
  }
  EXPECT_FLOAT_EQ(a.horiz_size, b.horiz_size);
  EXPECT_FLOAT_EQ(a.vert_size, b.vert_size);
  EXPECT_FLOAT_EQ(a.anode_gap, b.anode_gap);
  EXPECT_FLOAT_EQ(a.cathode_gap, b.cathode_gap);
  EXPECT_EQ(a.horiz_pixels, b.horiz_pixels);
  EXPECT_EQ(a.vert_pixels, b.vert_pixels);
  EXPECT_EQ(a.num_ang, b.num_ang);
  EXPECT_EQ(a.num_disp, b.num_disp);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_FLOAT_EQ(a.setting(i, j), b.setting(i, j));
  for (int i = 1; i <= std::max(a.num_ang, 0); ++i) {
    EXPECT_EQ(a.ang_names(i).str(), b.ang_names(i).str());
    EXPECT_NEAR(a.ang_limits(i, 1), b.ang_limits(i, 1), 0.005f);
    EXPECT_NEAR(a.ang_limits(i, 2), b.ang_limits(i, 2), 0.005f);
    EXPECT_NEAR(a.ang_offsets(i), b.ang_offsets(i), 0.00005f);
  }
  for (int i = 1; i <= std::max(a.num_disp, 0); ++i) {
    EXPECT_EQ(a.disp_names(i).str(), b.disp_names(i).str());
    EXPECT_NEAR(a.disp_offsets(i), b.disp_offsets(i), 0.00005f);
  }
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(a.det_offsets(i), b.det_offsets(i), 0.00005f);
  // Both tables must agree on being allocated before their extents are compared. A failed ASSERT
  // ends this helper, but the calling test goes on.
  ASSERT_EQ(a.alphas.allocated(), b.alphas.allocated());
  if (a.alphas.allocated()) {
    ASSERT_EQ(a.alphas.extent(1), b.alphas.extent(1));
    ASSERT_EQ(a.alphas.extent(2), b.alphas.extent(2));
    for (int j = 1; j <= a.alphas.extent(2); ++j)
      for (int i = 1; i <= a.alphas.extent(1); ++i) ASSERT_NEAR(a.alphas(i, j), b.alphas(i, j), 0.00005f);
  }
}

TEST_F(InstrumentGeometry, UpdateBeforeAnyInstrumentTouchesNoFile) {
  ASSERT_FALSE(IR::Current_Instrm_Set);
  const std::string f = Copy("geom_update.geo");
  IR::Reset_Instrm_Error();
  // The refusal has to come before the backup is made, which the missing .bak shows.
  IR::Update_Instrm_File(f, M3f::identity(), 1.0f);
  EXPECT_TRUE(IR::Instrm_Error);
  EXPECT_EQ(IR::Instrm_Error_Message.trimmed(), " Current Instrument not set! (call subroutine: Read_Current_Instrm)");
  EXPECT_FALSE(std::filesystem::exists(f + ".bak"));
}

TEST_F(InstrumentGeometry, EveryKeyword) {
  IR::Reset_Instrm_Error();
  IR::Read_Current_Instrm(run_file("geom_full.geo"));
  ASSERT_FALSE(IR::Instrm_Error) << IR::Instrm_Error_Message.trimmed();
  const IR::Diffractometer_Geometry& g = IR::Current_Instrm;
  EXPECT_TRUE(IR::Current_Instrm_Set);
  EXPECT_EQ(g.info.trimmed(), "Four-circle with a small area detector");
  EXPECT_EQ(g.igeom, 2);
  EXPECT_EQ(g.geom.str(), "4C-Diff High-  ");
  EXPECT_EQ(g.det_type.trimmed(), "Flat_rect ipsd 1");
  EXPECT_EQ(g.ipsd, 1);
  EXPECT_FLOAT_EQ(g.dist_det, 488.5f);
  // With a single wavelength both limits are equal to it, here 1.5, as is the wavelength of the
  // orientation below.
  EXPECT_FLOAT_EQ(g.wave_min, 1.5f);
  EXPECT_FLOAT_EQ(g.wave_max, 1.5f);
  EXPECT_EQ(g.horiz_pixels, 4);
  EXPECT_EQ(g.vert_pixels, 3);
  EXPECT_FLOAT_EQ(g.vert_size, 48.0f);
  EXPECT_FLOAT_EQ(g.setting(2, 1), 1.0f);
  EXPECT_FLOAT_EQ(g.setting(1, 2), -1.0f);
  EXPECT_EQ(g.ang_names(2).trimmed(), "Omega axis");
  EXPECT_FLOAT_EQ(g.ang_offsets(2), -0.25f);
  EXPECT_FLOAT_EQ(g.ang_limits(1, 2), 130.0f);
  for (int i = 1; i <= 3; ++i) EXPECT_FLOAT_EQ(g.disp_offsets(i), 0.1f * static_cast<float>(i));
  EXPECT_FLOAT_EQ(g.det_offsets(2), -0.5f);
  // The table's first index is the horizontal pixel, the second the vertical one: 4 x 3 as in the
  // pixel numbers above.
  ASSERT_EQ(g.alphas.extent(1), 4);
  ASSERT_EQ(g.alphas.extent(2), 3);
  EXPECT_FLOAT_EQ(g.alphas(2, 3), 1.09f);
  // The orientation is the setting times the UB of the file.
  const IR::Instrm_Orientation& o = IR::Current_Orient;
  EXPECT_TRUE(o.orient_set);
  EXPECT_FLOAT_EQ(o.wave, 1.5f);
  EXPECT_FLOAT_EQ(o.ub(1, 1), -0.0671905f);
  EXPECT_FLOAT_EQ(o.ub(2, 3), -0.1588914f);
  // The stored inverse must belong to the product matrix, not to the UB as it stands in the file.
  const M3f one = vx::rt::matmul(o.ub, o.ub_inv);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(one(i, j), i == j ? 1.0f : 0.0f, 1e-5f);
}

TEST_F(InstrumentGeometry, LaueLimitsAndTheTableKept) {
  // The default must come first: the reads below keep its 32 x 32 efficiency table.
  IR::Set_Default_Instrm();
  IR::Reset_Instrm_Error();
  IR::Read_Current_Instrm(run_file("geom_laue.geo"));
  ASSERT_FALSE(IR::Instrm_Error) << IR::Instrm_Error_Message.trimmed();
  EXPECT_FLOAT_EQ(IR::Current_Instrm.wave_min, 0.8f);
  EXPECT_FLOAT_EQ(IR::Current_Instrm.wave_max, 3.2f);
  EXPECT_FLOAT_EQ(IR::Current_Orient.wave, 1.2f);
  // The UB without a setting line is the UB read.
  EXPECT_FLOAT_EQ(IR::Current_Orient.ub(1, 3), -0.1588914f);
  EXPECT_FLOAT_EQ(IR::Current_Orient.setting(1, 1), 1.0f);
  EXPECT_EQ(IR::Current_Instrm.alphas.extent(1), 32);  // the default's table, not 5 x 4
  IR::Read_Current_Instrm(run_file("geom_alphas_first.geo"));
  ASSERT_FALSE(IR::Instrm_Error);
  // The table stays 32 x 32 although this file gives 2 horizontal pixels, yet its values are
  // replaced: the last is 0.531, where the default has 1.
  ASSERT_EQ(IR::Current_Instrm.alphas.extent(1), 32);
  ASSERT_EQ(IR::Current_Instrm.alphas.extent(2), 32);
  EXPECT_FLOAT_EQ(IR::Current_Instrm.alphas(32, 32), 0.531f);
  EXPECT_EQ(IR::Current_Instrm.horiz_pixels, 2);
}

TEST_F(InstrumentGeometry, Refused) {
  struct Row {
    std::string file, ending;
  };
  const std::vector<Row> rows = {
      {"geom_ang_before_num.geo", ", Number of angular motors missing!"},
      {"geom_num_ang_16.geo", ", reading the angular limits"},
      {"geom_short_ub.geo", ", reading the UB-matrix"},
  };
  IR::Read_Current_Instrm(run_file("geom_full.geo"));  // num_ang 2 from an earlier file does not count
  for (const Row& r : rows) {
    // Cleared for each row, so that the flag and message checked belong to that row's file.
    IR::Reset_Instrm_Error();
    IR::Read_Current_Instrm(run_file(r.file));
    EXPECT_TRUE(IR::Instrm_Error) << r.file;
    EXPECT_EQ(IR::Instrm_Error_Message.trimmed(), "Error in file: " + run_file(r.file) + r.ending);
  }
  IR::Reset_Instrm_Error();
  IR::Read_Current_Instrm(run_file("absent.geo"));
  EXPECT_EQ(IR::Instrm_Error_Message.trimmed(), "Error opening the file: " + run_file("absent.geo"));
  // A singular UB keeps the orientation, yet the instrument and its table are set.
  IR::Reset_Instrm_Error();
  // Saved before the read, because a refused orientation has to leave the earlier wavelength
  // exactly as it was.
  const float wave = IR::Current_Orient.wave;
  IR::Read_Current_Instrm(run_file("geom_singular.geo"));
  EXPECT_EQ(IR::Instrm_Error_Message.trimmed(), "Singular UB or Setting Matrix");
  EXPECT_EQ(IR::Current_Orient.wave, wave);
  EXPECT_TRUE(IR::Current_Instrm_Set);
  EXPECT_EQ(IR::Current_Instrm.alphas.extent(1), 32);
  EXPECT_FLOAT_EQ(IR::Current_Instrm.alphas(32, 32), 1.0f);
}

TEST_F(InstrumentGeometry, UpdateTheFile) {
  // Must come before the update, which is refused without a current instrument and takes that
  // instrument's setting to renew the orientation.
  IR::Read_Current_Instrm(run_file("geom_full.geo"));
  const std::string f = Copy("geom_update.geo");
  const vxtest::Lines old = vxtest::ReadLines(f);
  // Three different values, one of them negative, make a swapped row or a lost sign show up.
  const M3f ub{0.1f, 0.0f, 0.0f, 0.0f, 0.2f, 0.0f, 0.0f, 0.0f, -0.3f};
  IR::Reset_Instrm_Error();
  IR::Update_Instrm_File(f, ub, 1.23457f);
  ASSERT_FALSE(IR::Instrm_Error) << IR::Instrm_Error_Message.trimmed();
  const vxtest::Lines now = vxtest::ReadLines(f), bak = vxtest::ReadLines(f + ".bak");
  ASSERT_EQ(now.size(), old.size());
  ASSERT_EQ(bak.size(), old.size());
  // Updated file and backup both have their lines filled to 120 characters. The helper needs lines
  // no longer than that: 120 - s.size() is unsigned and would wrap round to a huge length.
  auto pad = [](std::string s) { return s.append(120 - s.size(), ' '); };
  for (size_t k = 0; k < old.size(); ++k) {
    EXPECT_EQ(bak[k], pad(old[k]));
    EXPECT_EQ(now[k].size(), 120u);
  }
  EXPECT_EQ(now[3], pad("  WAVE    1.23457"));
  EXPECT_EQ(now[5], pad("   0.1000000   0.0000000   0.0000000"));
  EXPECT_EQ(now[7], pad("   0.0000000   0.0000000  -0.3000000"));
  EXPECT_EQ(now[13], pad("0 1 0"));  // the later block stays
  // The file has the UB given, the orientation the setting times it.
  EXPECT_FLOAT_EQ(IR::Current_Orient.wave, 1.23457f);
  // The setting has 1 at (2, 1) and -1 at (1, 2), so ub(2, 1) = 1 * 0.1 and ub(1, 2) = -1 * 0.2 =
  // -0.2.
  EXPECT_FLOAT_EQ(IR::Current_Orient.ub(2, 1), 0.1f);
  EXPECT_FLOAT_EQ(IR::Current_Orient.ub(1, 2), -0.2f);
  // A file without a complete UB block is refused and left alone.
  const std::string g = Copy("geom_short_ub.geo");
  IR::Update_Instrm_File(g, ub, 1.0f);
  EXPECT_TRUE(IR::Instrm_Error);
  EXPECT_EQ(IR::Instrm_Error_Message.trimmed(),
            "Error updating the file: " + g + " => no WAVE line or no complete UBMAT block");
  EXPECT_FALSE(std::filesystem::exists(g + ".bak"));
  IR::Reset_Instrm_Error();
  IR::Update_Instrm_File((dir() / "none.geo").string(), ub, 1.0f);
  EXPECT_EQ(IR::Instrm_Error_Message.trimmed(),
            "Error opening the file: " + (dir() / "none.geo").string() + " => ZERO lines found!");
}

TEST_F(InstrumentGeometry, WrittenFileReadsBack) {
  struct Case {
    std::string what;
    bool geom, wave_limits;
  };
  // The flags go to ExpectSameInstrument: both defaults skip the geometry text, and the plain
  // default skips the wavelength limits too.
  const std::vector<Case> cases = {{"geom_full.geo", true, true},       {"geom_laue.geo", true, true},
                                   {"geom_alphas_first.geo", true, true}, {"default", false, false},
                                   {"default laue", false, true}};
  for (const Case& c : cases) {
    if (c.what == "default") IR::Set_Default_Instrm();
    else if (c.what == "default laue") IR::Set_Default_Instrm(true, vx::rt::FVec<float, 2>{0.9f, 4.0f});
    else IR::Read_Current_Instrm(run_file(c.what));
    // One pass normalises what the reader adds (the detector code in its text).
    const std::string once = (dir() / "once.geo").string();
    // Capture leaves the text in unit40.txt in the working folder, from where it is copied to be
    // read back. The instrument and orientation have to be saved before that read, since it
    // overwrites both.
    Capture(40, [&] { IR::Write_Current_Instrm(40, true); });
    std::filesystem::copy_file(dir() / "unit40.txt", once, std::filesystem::copy_options::overwrite_existing);
    const IR::Diffractometer_Geometry before = IR::Current_Instrm;
    const IR::Instrm_Orientation orient = IR::Current_Orient;
    IR::Reset_Instrm_Error();
    IR::Read_Current_Instrm(once);
    ASSERT_FALSE(IR::Instrm_Error) << c.what << IR::Instrm_Error_Message.trimmed();
    ExpectSameInstrument(IR::Current_Instrm, before, c.geom, c.wave_limits, c.what);
    // Expected are the words before "ipsd" and then the code in three columns, so "Flat_rect ipsd
    // 1" comes back as "Flat_rect ipsd   1". If the text has no "ipsd", find gives npos and substr
    // keeps all of it.
    EXPECT_EQ(IR::Current_Instrm.det_type.trimmed(),
              vx::rt::trim(before.det_type.str().substr(0, before.det_type.str().find("ipsd"))) + " ipsd " +
                  vx::rt::sformat("(i3)", before.ipsd))
        << c.what;
    EXPECT_NEAR(IR::Current_Orient.wave, orient.wave, 1e-5f) << c.what;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) EXPECT_NEAR(IR::Current_Orient.ub(i, j), orient.ub(i, j), 1e-7f) << c.what;
  }
}

TEST_F(InstrumentGeometry, DefaultForms) {
  IR::Current_Instrm.ang_offsets.fill(0.0f);  // the default keeps the offsets it finds
  IR::Set_Default_Instrm();
  // With true the file gets the UBMAT and DET_ALPHAS blocks; with false, further down, it has
  // neither. Without the second argument a print for people to read is written instead.
  vxtest::Lines file = Capture(42, [] { IR::Write_Current_Instrm(42, true); });
  // Index of the first line equal to s, or the number of lines if there is none, so a result equal
  // to file.size() means absent. Capturing by reference makes it search the later text too, once
  // file is assigned again.
  auto at = [&](const std::string& s) { return std::find(file.begin(), file.end(), s) - file.begin(); };
  ASSERT_LT(at("UBMAT"), static_cast<long>(file.size()));
  EXPECT_EQ(file[static_cast<size_t>(at("UBMAT") + 1)], "  -0.098945498   0.004507500  -0.158891395");
  EXPECT_EQ(file[static_cast<size_t>(at("ANG_LIMITS") + 1)], "      2Theta          2.00  130.00    0.0000");
  // Four motor lines follow ANG_LIMITS, so the fifth line after it is the next keyword.
  EXPECT_EQ(file[static_cast<size_t>(at("ANG_LIMITS") + 5)], "DET_OFF     0.0000    0.0000    0.0000");
  EXPECT_EQ(at("DISP_LIMITS"), static_cast<long>(file.size()));
  // The keyword and 32 rows, with nothing after them.
  EXPECT_EQ(file.size() - static_cast<size_t>(at("DET_ALPHAS")), 33u);
  std::string ones;
  for (int i = 0; i < 32; ++i) ones += "  1.0000";
  EXPECT_EQ(file.back(), ones);
  EXPECT_EQ(file[2], "GEOM 2 4C-Diff High-Ch");
  EXPECT_EQ(file[6], "DET_TYPE Flat_rect ipsd   2");
  vxtest::Lines print = Capture(43, [] { IR::Write_Current_Instrm(43); });
  ASSERT_GE(print.size(), 30u);
  EXPECT_EQ(print[1], " ---   INFORMATION ABOUT THE CURRENT INSTRUMENT AND ORIENTATION MATRIX   ---");
  EXPECT_EQ(print[11], "  DIST_SDETR:  488.000 mm  ");
  EXPECT_EQ(print[19], "  Names of Angular Motors, Limits (Min-Max) and Offsets:   ");
  EXPECT_EQ(print[20], "         2Theta          2.000  130.000    0.000");
  EXPECT_EQ(print.back(), "  WAVELENGTH:  0.7100 angstroms");
  IR::Set_Default_Instrm(true);
  file = Capture(42, [] { IR::Write_Current_Instrm(42, false); });
  EXPECT_EQ(at("UBMAT"), static_cast<long>(file.size()));
  EXPECT_EQ(at("DET_ALPHAS"), static_cast<long>(file.size()));
  // A Laue default made without limits takes 0.7 to 5.5.
  EXPECT_NE(at("WAVE_LIMITS    0.700   5.500"), static_cast<long>(file.size()));
  print = Capture(43, [] { IR::Write_Current_Instrm(43); });
  ASSERT_GE(print.size(), 4u);
  EXPECT_EQ(print.back(), " ");
  EXPECT_EQ(print[12], "  LAMBDA_MIN:    0.700 Angstroms");
}

TEST_F(InstrumentGeometry, FrameToImage) {
  IR::Set_Default_Instrm();
  // A 3 x 2 image lies within the default's 32 x 32 table, so each of its pixels has an
  // efficiency.
  IR::Current_Instrm.horiz_pixels = 3;
  IR::Current_Instrm.vert_pixels = 2;
  IR::SXtal_Numor n;
  n.counts.allocate(6, 1);
  for (int k = 1; k <= 6; ++k) n.counts(k, 1) = static_cast<float>(k);
  struct Row {
    int orientation;
    std::vector<float> image;  // (1,1) (1,2) (2,1) (2,2) (3,1) (3,2)
  };
  // Orientations 1 and 2 put count x + 3 * (z - 1) into cell (x, z), so (2, 2) gets 5. Orientation
  // 3 takes 2 * (3 - x) + z, so (1, 2) gets 6. Orientation 4 is the first order reversed, 7 minus
  // its count, so (1, 1) gets 6. The numbers 0 and 5 write nothing, and the fill of -1 stays.
  const std::vector<Row> rows = {{1, {1, 4, 2, 5, 3, 6}}, {2, {1, 4, 2, 5, 3, 6}},
                                 {3, {5, 6, 3, 4, 1, 2}}, {4, {6, 3, 5, 2, 4, 1}},
                                 {0, {-1, -1, -1, -1, -1, -1}}, {5, {-1, -1, -1, -1, -1, -1}}};
  for (const Row& r : rows) {
    vx::rt::Mat<float> image;
    image.allocate(3, 2, -1.0f);
    IR::Frame_To_Image(1, r.orientation, n, image);
    for (int x = 1; x <= 3; ++x)
      for (int z = 1; z <= 2; ++z)
        EXPECT_EQ(image(x, z), r.image[static_cast<size_t>(2 * (x - 1) + z - 1)]) << r.orientation;
  }
  // Efficiencies apply to an unchanged image too; a frame the run lacks leaves the image alone.
  IR::Current_Instrm.alphas(2, 1) = 0.5f;
  vx::rt::Mat<float> image;
  image.allocate(3, 2, 4.0f);
  // Orientation 0 moves no counts, but the last argument still multiplies by the table: 4 * 0.5 =
  // 2 at (2, 1), and 4 * 1 at (1, 1).
  IR::Frame_To_Image(1, 0, n, image, true);
  EXPECT_EQ(image(2, 1), 2.0f);
  EXPECT_EQ(image(1, 1), 4.0f);
  IR::Frame_To_Image(2, 1, n, image);
  EXPECT_EQ(image(3, 2), 4.0f);
  // An instrument without horizontal pixels leaves the image alone as well.
  IR::Current_Instrm.horiz_pixels = 0;
  IR::Frame_To_Image(1, 1, n, image);
  EXPECT_EQ(image(3, 2), 4.0f);
}

// Every geometry file cut at every line reads, and updates, without a fault: a record or the module's error.
TEST_F(InstrumentGeometry, TruncationSweep) {
  IR::Set_Default_Instrm();
  const std::string cut = (dir() / "cut.geo").string();
  for (const char* file : {"geom_full.geo", "geom_laue.geo", "geom_alphas_first.geo", "geom_update.geo"}) {
    const vxtest::Lines lines = vxtest::ReadLines(run_file(file));
    // Runs from 0 to the full length inclusive, so the empty and the whole file are tried too. The
    // update can rewrite cut.geo, which is why it is made anew on each pass.
    for (size_t n = 0; n <= lines.size(); ++n) {
      {
        // The inner block ends the stream's life, which flushes and closes the file before it is
        // read; otherwise the reader could meet a part of the text.
        std::ofstream out(cut);
        for (size_t k = 0; k < n; ++k) out << lines[k] << '\n';
      }
      IR::Read_Current_Instrm(cut);
      const IR::Diffractometer_Geometry& g = IR::Current_Instrm;
      if (g.alphas.allocated()) {
        EXPECT_GE(g.alphas.extent(1), 0);
      }
      // Neither success nor failure is checked, as both are allowed for a cut file; what counts is
      // that the calls return.
      IR::Update_Instrm_File(cut, M3f::identity(), 1.0f);
    }
  }
}

}  // namespace
