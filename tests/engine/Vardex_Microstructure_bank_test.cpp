// The widths and positions that a time-of-flight list starts from are those of its first cycle: with the strain
// shared by LorStr, a special reflection's own corrections or a layered phase's width the set-up's windows would
// otherwise differ.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "cycle_test_support.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine_test_support.hpp"
#include "profile/Vardex_Profile_Calculation.hpp"
#include "profile/Vardex_Reflection_Order.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "run_data/Vardex_Parameter_Slots.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "test_access.hpp"
#include "update/Vardex_Refinement_Cycles.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace PC = Vardex_Profile_Calculation;
namespace VO = Vardex_Reflection_Order;
namespace RC = Vardex_Refinement_Cycles;
using engine_test::Data_Dir;
using engine_test::read_text;

struct Entry {
  float fwhm, sig_sq, gamma, eta, position;
};

Entry entry_of(int k) {
  return {D::REFS(k, 1, 1), D::HALFG(k, 1), D::HALFL(k, 1), D::GAM(k, 1), D::REFS(k, 2, 1)};
}

void expect_close(float set_up, float cycle, const char* what, int k) {
  EXPECT_NEAR(set_up, cycle, 2.0e-6f * std::max(1.0f, std::fabs(cycle))) << what << " of entry " << k;
}

class Bank_Widths : public ::testing::Test {
 protected:
  engine_test::Scratch_Folder folder{"ms_bank_widths"};
};

// NaCl on a 90 degree bank: a quartic strain with LorStr 0.3, and the same with a special (2 2 0) carrying its
// own D-HG^2, Shift and Del_U.
TEST_F(Bank_Widths, TheSetUpListStartsFromTheFirstCyclesWidthsAndPositions) {
  // NaCl in F 4/m m m as a layered phase along c: the reflections that leave the stacking row carry its width.
  std::string layered = read_text(Data_Dir + "nacl_tof0.pcr");
  layered = engine_test::replaced(layered, "F m -3 m", "F 4/m m m");
  layered = engine_test::replaced(layered, "\nNaCl\n", "\nNaCl\nCOMMANDS\nLAYER_C 4\nEND\n");
  for (const char* pcr : {"derivatives/nacl_tof_strain.pcr", "derivatives/nacl_tof_special.pcr", "layered"}) {
    SCOPED_TRACE(pcr);
    const bool layer = std::string(pcr) == "layered";
    engine_test::write_file("nacl_tof.dat", read_text(Data_Dir + "nacl_tof.dat"));
    if (layer) {
      engine_test::set_up_job_text(layered, "job", "nacl_tof.dat");
    } else {
      engine_test::set_up_job(pcr, "job", "nacl_tof.dat");
      ASSERT_NE(RD::Phase_Pattern(1, 1).Val(Vardex_Run_Data::slot::Lor_Strain), 0.0f);
    }
    RC::Set_Pattern_Flags(1);
    PC::Install_Background_Hook();
    VO::Order_Reflections_Per_Point(1, RD::Pattern(1).NPTS);
    const int count = RD::Phase_Pattern(1, 1).N_Refl;
    ASSERT_GT(count, 10);
    int special = 0;
    for (int k = 1; k <= count; ++k) {
      const Entry before = entry_of(k);
      int hg = 0, hl = 0;
      PC::Reflections_Tof(k, 1, hg, hl);
      const Entry after = entry_of(k);
      expect_close(before.sig_sq, after.sig_sq, "Gaussian variance", k);
      expect_close(before.gamma, after.gamma, "Lorentzian FWHM", k);
      expect_close(before.fwhm, after.fwhm, "FWHM", k);
      expect_close(before.eta, after.eta, "eta", k);
      expect_close(before.position, after.position, "position", k);
      if ((D::SPEC_REF(k, 1) & 1) != 0) ++special;
    }
    EXPECT_EQ(special, std::string(pcr).find("special") != std::string::npos ? 1 : 0);
    engine_test::close_job();
  }
}

// A special (2 2 0) whose own shift moves its peak from just inside the range's lower end to far below it, where its
// window reaches no point: the list, generated or read from a file, leaves it out, as the cycles would give it no
// point.
TEST_F(Bank_Widths, ASpecialReflectionsShiftDecidesWhetherTheListHoldsIt) {
  engine_test::write_file("nacl_tof.dat", read_text(Data_Dir + "nacl_tof.dat"));
  engine_test::write_file("nacl_tof_jbt3_i.hkl", read_text(Data_Dir + "nacl_tof_jbt3_i.hkl"));
  // The list generated, and read from a file of integrated intensities with the same special reflection.
  std::string generated = read_text(Data_Dir + "derivatives/nacl_tof_special.pcr");
  std::string read = read_text(Data_Dir + "nacl_tof_jbt3_i.pcr");
  read = engine_test::replaced(read, "\n   2   9   0   0   0", "\n   2   9   0   1   0");
  read = engine_test::replaced(read, "\n!  2Th1/TOF1",
                               "\n! Special reflections:\n   2   2   0    0       0.000         0.000     0.00000       0.000"
                               "     2.00000       0.000     0.00000       0.000     0.00000       0.000\n!  2Th1/TOF1");
  struct Job {
    const char* what;
    const std::string* text;
    const char *shift_field, *moved;
  };
  for (const Job& j : {Job{"generated", &generated, "     2.00000     181.000", "  -2000.0000     181.000"},
                       Job{"read", &read, "     2.00000       0.000", "  -2000.0000       0.000"}}) {
    for (const char* shift : {j.shift_field, j.moved}) {
      SCOPED_TRACE(std::string(j.what) + shift);
      std::string text = engine_test::replaced(*j.text, "\n  -1   9   0", "\n  -3   9   0");
      text = engine_test::replaced(text, "   4000.0000     4.000000  24000.0000", "  13900.0000     4.000000  24000.0000");
      engine_test::set_up_job_text(engine_test::replaced(text, j.shift_field, shift), "job", "nacl_tof.dat");
      const int count = RD::Phase_Pattern(1, 1).N_Refl, npts = RD::Pattern(1).NPTS;
      int special = 0;
      for (int k = 1; k <= count; ++k) {
        const auto w = Vardex_Reflections::Window_Of_Entry(1, k);
        EXPECT_TRUE(w.x + w.high >= D::TXV(1, 1) && w.x - w.low <= D::TXV(npts, 1)) << "entry " << k << " at " << w.x;
        if ((D::SPEC_REF(k, 1) & 1) != 0) ++special;
      }
      EXPECT_EQ(special, shift == j.moved ? 0 : 1);
      engine_test::close_job();
    }
  }
}

}  // namespace
