// Ipr -1: the profile-points file of the NaCl profile-matching job, against a golden file (checked by hand once
// against the record formats), read back by the profile-points reader to the groups and intensities written; the
// name rule and a file that cannot be written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "cycle_test_support.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "final/Vardex_Result_Files.hpp"
#include "profile/Vardex_Profile_Calculation.hpp"
#include "reader/Vardex_Profile_Points.hpp"
#include "rt/io.hpp"
#include "utilities/ORVL_Text_Tools.hpp"
#include "support/listing_compare_support.hpp"

namespace {

namespace fs = std::filesystem;
namespace D = Vardex_Dimensions;
namespace RD = Vardex_Run_Data::Test_Writes;
namespace PP = Vardex_Profile_Points;
using engine_test::file_lines;

std::string job() {
  std::string text = engine_test::read_text(engine_test::Data_Dir + "nacl_n_match.pcr");
  const std::string head = "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n";
  const size_t line = text.find(head) + head.size();
  text.replace(line, 4, "  -1");
  return text;
}

TEST(Profile_Points_File, TheRunWritesItsOwnFile) {
  engine_test::Scratch_Folder folder("points_run");
  engine_test::write_file("nacl_n.pcr", job());
  engine_test::write_file("nacl_n.dat", engine_test::read_text(engine_test::Data_Dir + "nacl_n.dat"));
  ASSERT_EQ(engine_test::run_main_program({"nacl_n"}).code, 0);
  ASSERT_TRUE(fs::exists("nacl_n.spr"));
  if (const char* dir = std::getenv("VX_GOLDEN_OUT"))
    fs::copy_file("nacl_n.spr", std::string(dir) + "/nacl_n_match.spr", fs::copy_options::overwrite_existing);
  vxtest::ExpectSameListingText(engine_test::read_text("nacl_n.spr"),
                                engine_test::read_text(engine_test::Data_Dir + "result_files/nacl_n_match.spr"),
                                "nacl_n.spr");
  const std::vector<std::string> l = file_lines("nacl_n.spr");
  ASSERT_GE(l.size(), 5u);
  EXPECT_EQ(l[0], "! Npoi  Neff x-unit");
  EXPECT_EQ(l[2], "!    N   (i)  NRef1  NRef2   yobs(i)   sigma2(i)     ycal(i)    backg(i)      2theta     2theta1     2theta2");
  EXPECT_EQ(l[3], "!            jLPC_x_Omega(i)(Nref1:Nref2)   ->       Blocks of eight contributions");
}

// The file of the finished cycles read back: one group per selected point but the last, in rising order, each with
// the calculated intensity of the point, its background and abscissa, and the contributions of its reflections.
TEST(Profile_Points_File, ReadsBackToTheGroupsWritten) {
  engine_test::Scratch_Folder folder("points_direct");
  engine_test::set_up_job_text(job(), "nacl_n");
  ASSERT_EQ(engine_test::run_cycles().status, -1);
  ASSERT_TRUE(Vardex_Result_Files::Write_Profile_Points_File(1));
  const std::vector<std::string> l = file_lines("nacl_n.spr");
  ASSERT_GE(l.size(), 2u);
  int npoi = 0, neff = 0, uni = -1;
  ASSERT_TRUE(vx::rt::read_from(l[1], "(3I6)", npoi, neff, uni).ok());
  // The reflections up to the end of the pattern select their points, overlapping ones the same point once; the
  // last point selected is not written.
  const Vardex_Run_Data::Pattern_Record& pat = Vardex_Run_Data::Pattern(1);
  int inside = 0;
  for (int j = 1; j <= Vardex_Run_Data::Phase_Pattern(1, 1).N_Refl; ++j) inside += D::REFS(j, 2, 1) + pat.Glb(1) <= pat.Thmax;
  EXPECT_EQ(inside, 19);
  EXPECT_EQ(npoi, 16);
  EXPECT_EQ(uni, 0);
  int num_ref = 0;
  PP::Read_Profile_Points_File(1, "nacl_n", num_ref);
  ASSERT_EQ(ORVL_Text_Tools::Input_Error_Code, 0);
  EXPECT_EQ(num_ref, neff);
  ASSERT_EQ(PP::Groups, npoi);
  int last_point = 0, records = 4;
  for (int g = 0; g < PP::Groups; ++g) {
    const PP::Profile_Group& grp = PP::Group[static_cast<size_t>(g)];
    int k = 0, i = 0, first = 0, last = 0;
    ASSERT_TRUE(vx::rt::read_from(l[static_cast<size_t>(records)], "(4I6)", k, i, first, last).ok());
    records += 1 + (grp.Count + 7) / 8;
    EXPECT_EQ(k, g + 1);
    EXPECT_GT(i, last_point);
    last_point = i;
    EXPECT_EQ(grp.Count, last - first + 1);
    // The calculated intensity of the point, but with the intensities that the last cycle extracted.
    EXPECT_NEAR(grp.Value1, D::YC(i, 1), 1.0e-2f * D::YC(i, 1) + 1.0e-3f) << "group " << g + 1;
    EXPECT_NEAR(grp.Value4, Vardex_Profile_Calculation::Background_Value(i, 1), 1.0e-3f);
    EXPECT_NEAR(grp.Value5, D::TXV(i, 1), 1.0e-3f);
    EXPECT_NEAR(grp.Value3, std::max(0.0f, D::Y(i, 1) - grp.Value4), 2.0e-3f);
    // The reflections of the phase head the list, so the ordinals are list positions.
    for (int c = 0; c < grp.Count; ++c)
      EXPECT_NEAR(grp.Intensities[static_cast<size_t>(c)], Vardex_Result_Files::Reflection_Contribution_Cw(i, first + c, 1),
                  1.0e-4f);
  }
  EXPECT_EQ(records, static_cast<int>(l.size()));

  // A name with a dot is taken as it is; a file that cannot be written fails and leaves nothing beside its target.
  RD::Pattern(1).Points_File = "points.v2";
  ASSERT_TRUE(Vardex_Result_Files::Write_Profile_Points_File(1));
  EXPECT_EQ(file_lines("points.v2"), l);
  fs::create_directory("full.spr");
  RD::Pattern(1).Points_File = "full";
  EXPECT_FALSE(Vardex_Result_Files::Write_Profile_Points_File(1));
  EXPECT_FALSE(fs::exists("full.spr.tmp"));
  engine_test::close_job();
}

// The NaCl time-of-flight bank as a profile-matching job: no atoms, nothing refined (the intensities are still
// extracted cycle by cycle), Ipr -1.
std::string tof_job() {
  std::string text = engine_test::read_text(engine_test::Data_Dir + "nacl_tof.pcr");
  auto swap = [&text](const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
  };
  swap("!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n   0", "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n  -1");
  swap("   12    !Number", "    0    !Number");
  swap("\n   2   0   0   0   0   0   0       0.0000   0   0\n", "\n   0   0   0   2   0   0   0       0.0000   0   0\n");
  const size_t atoms = text.find("!Atom   Typ");
  const size_t profile = text.find("!-------> Profile Parameters");
  EXPECT_LT(atoms, profile);
  if (atoms < profile) text.erase(atoms, profile - atoms);
  return std::regex_replace(text, std::regex("\\b[1-9][0-9]*1\\.000?\\b"), "0.00");
}

// The run of the time-of-flight job writes its own file at the end.
TEST(Profile_Points_File, TheTimeOfFlightRunWritesItsOwnFile) {
  engine_test::Scratch_Folder folder("points_tof_run");
  engine_test::write_file("nacl_tof.pcr", tof_job());
  engine_test::write_file("nacl_tof.dat", engine_test::read_text(engine_test::Data_Dir + "nacl_tof.dat"));
  ASSERT_EQ(engine_test::run_main_program({"nacl_tof"}).code, 0);
  ASSERT_TRUE(fs::exists("nacl_tof.spr"));
  if (const char* dir = std::getenv("VX_GOLDEN_OUT"))
    fs::copy_file("nacl_tof.spr", std::string(dir) + "/nacl_tof_match.spr", fs::copy_options::overwrite_existing);
  vxtest::ExpectSameListingText(engine_test::read_text("nacl_tof.spr"),
                                engine_test::read_text(engine_test::Data_Dir + "result_files/nacl_tof_match.spr"),
                                "nacl_tof.spr");
  EXPECT_EQ(file_lines("nacl_tof.spr").at(1), "    32    61     1");
}

// A time-of-flight pattern writes its abscissa as TOF with x-unit 1; its groups read back with the contributions
// of the time-of-flight peak shape.
TEST(Profile_Points_File, TimeOfFlightPatternReadsBack) {
  engine_test::Scratch_Folder folder("points_tof");
  engine_test::set_up_job_text(tof_job(), "nacl_tof", "nacl_tof.dat");
  ASSERT_EQ(engine_test::run_cycles().status, -1);
  ASSERT_TRUE(Vardex_Result_Files::Write_Profile_Points_File(1));
  const std::vector<std::string> l = file_lines("nacl_tof.spr");
  ASSERT_GE(l.size(), 5u);
  EXPECT_EQ(l[0], "! Npoi  Neff x-unit");
  EXPECT_EQ(l[2], "!    N   (i)  NRef1  NRef2   yobs(i)   sigma2(i)     ycal(i)    backg(i)         TOF        TOF1        TOF2");
  int npoi = 0, neff = 0, uni = -1;
  ASSERT_TRUE(vx::rt::read_from(l[1], "(3I6)", npoi, neff, uni).ok());
  EXPECT_EQ(uni, 1);
  EXPECT_GT(npoi, 10);
  int num_ref = 0;
  PP::Read_Profile_Points_File(1, "nacl_tof", num_ref);
  ASSERT_EQ(ORVL_Text_Tools::Input_Error_Code, 0);
  EXPECT_EQ(num_ref, neff);
  ASSERT_EQ(PP::Groups, npoi);
  int last_point = 0, records = 4;
  for (int g = 0; g < PP::Groups; ++g) {
    const PP::Profile_Group& grp = PP::Group[static_cast<size_t>(g)];
    int k = 0, i = 0, first = 0, last = 0;
    float t = 0.0f, t1 = 0.0f, t2 = 0.0f;
    ASSERT_TRUE(vx::rt::read_from(l[static_cast<size_t>(records)], "(4I6,48X,3F12.3)", k, i, first, last, t, t1, t2).ok());
    records += 1 + (grp.Count + 7) / 8;
    EXPECT_EQ(k, g + 1);
    EXPECT_GT(i, last_point);
    last_point = i;
    EXPECT_EQ(grp.Count, last - first + 1);
    EXPECT_NEAR(grp.Value5, D::TXV(i, 1), 1.0e-2f);
    EXPECT_NEAR(t, D::TXV(i, 1), 1.0e-2f);
    EXPECT_LE(t1, t2) << "group " << g + 1;
    // A single-phase time-of-flight record keeps the observed column first and the calculated profile third.
    EXPECT_NEAR(grp.Value1, std::max(0.0f, D::Y(i, 1) - grp.Value4), 2.0e-3f) << "group " << g + 1;
    EXPECT_NEAR(grp.Value3, D::YC(i, 1), 1.0e-3f * D::YC(i, 1) + 2.0e-3f) << "group " << g + 1;
    EXPECT_NEAR(grp.Value4, Vardex_Profile_Calculation::Background_Value(i, 1), 2.0e-3f);
    for (int c = 0; c < grp.Count; ++c)
      EXPECT_NEAR(grp.Intensities[static_cast<size_t>(c)], Vardex_Result_Files::Reflection_Contribution_Tof(i, first + c, 1),
                  1.0e-4f);
  }
  EXPECT_EQ(records, static_cast<int>(l.size()));
  engine_test::close_job();
}

}  // namespace
