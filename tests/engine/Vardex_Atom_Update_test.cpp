// Atom coordinates, displacement and occupancy of a phase in the cycle: their shifts and the exact rows of the
// listing, the summary and the .rpa file, including deviations of 1 and more and the layer factor of a layered phase.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine_test_support.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"
#include "test_access.hpp"
#include "update/Vardex_Atom_Update.hpp"
#include "update/Vardex_Parameter_Update.hpp"

namespace {

namespace D = Vardex_Dimensions::Test_Writes;
namespace RD = Vardex_Run_Data::Test_Writes;
namespace PU = Vardex_Parameter_Update;
namespace AU = Vardex_Atom_Update;
using Lines = std::vector<std::string>;

// Size of the small arrays and of the stored flags. The tests number their parameters from 1 to 3,
// so VX and RJAC stay well inside it.
constexpr int Max_Param = 20;

const std::string Rule87 = " " + std::string(87, '-');
const std::string Rule78(78, '-');
const std::string Out_Columns = " Atom        x       dx      sx       y       dy      sy       z       dz      sz       B"
                                "       dB      sB      occ.    docc.   socc.";
const std::string Sum_Columns = "  Name      x     sx       y     sy       z      sz      B   sB   occ. socc.  Mult";

// A refined job of one phase with two atoms in one refined pattern of 12 reflections.
class Job {
 public:
  // Allocates the arrays first, because refine() writes VX and RJAC and so needs a live Job. Atoms
  // 1 and 2 start with fixed values, and a test then frees the slots it wants to move.
  Job() : folder_("atom_update") {
    engine_test::allocate_small_arrays(Max_Param);
    RD::Set_Control_Defaults();
    RD::Run.Codes_Decoded = RD::L_True;
    // Covers every phase slot and not just phase 1, since one test updates phase 10.
    for (int k = 1; k <= D::NPHT; ++k) RD::Phase(k).Excluded = RD::L_False;
    RD::Run.Nph = 1;
    RD::Run.NPATT = 1;
    RD::Run.Refine_Pattern(1) = 1;
    RD::Run.N_Refined = 3;
    RD::Run.Nre = 0;
    RD::Run.Rpa = 1;
    // With this at 1 and a code of 1 in refine(), the listed shift equals VX itself: a B of 0.75
    // with VX 0.125 ends at 0.875.
    RD::Run.R_at = 1.0f;
    // Equal wavelengths give a plain reflection count in the summary. A differing second one adds
    // "/2" to it.
    RD::Pattern(1).Lambda1 = 1.5f;
    RD::Pattern(1).Lambda2 = 1.5f;
    RD::Phase_Pattern(1, 1).Contributes = 1;
    RD::Phase_Pattern(1, 1).N_Refl = 12;
    RD::Phase_Record& ph = RD::Phase(1);
    ph.Name = "NaCl";
    ph.SpaceGroup_Symbol = "F m -3 m";
    ph.Jbt = 0;
    ph.Nat = 2;
    atom(1, "Na", {0.0f, 0.0f, 0.0f, 0.5f, 0.02083f}, 1, 4);
    atom(2, "Cl", {0.5f, 0.5f, 0.5f, 0.75f, 0.02083f}, 2, 4);
    Vardex_Test_Access::values<PU::Parameter_Update_Store>().Stored_Flags.allocate(Max_Param, 0);
    Vardex_Test_Access::values<PU::Parameter_Update_Store>().Out_Of_Limit_Count = 0;
  }
  // Puts the standard arrays back, so a loop that builds one Job per case starts each pass from a
  // fresh allocation.
  ~Job() {
    engine_test::restore_standard_arrays();
  }
  // Fills slots 1 to 5 in the order x, y, z, B, occupancy. The multiplicity is kept in the
  // separate setup record of the same row. Num and Code are not touched here; refine() sets them.
  static void atom(int row, const char* label, vx::rt::FVec<float, 5> v, int spc, int mult) {
    RD::Control_Atom_Record& a = RD::Atoms(row);
    a.Atom = label;
    for (int s = 1; s <= 5; ++s) a.Val(s) = v(s);
    a.Spc = spc;
    RD::Atom_Setup(row).Mult = mult;
  }
  // Ties a slot of an atom row to parameter p, with VX as its shift and the variance on the
  // diagonal of RJAC. The listed deviation is the square root of that variance, so 0.0625 shows as
  // 0.25 and 400 as 20.
  static void refine(int row, int slot, int p, float vx, float variance) {
    RD::Atoms(row).Num(slot) = p;
    RD::Atoms(row).Code(slot) = 1.0f;
    D::VX(p) = vx;
    D::RJAC(p, p) = variance;
  }
  struct Output {
    Lines out, sum, rpa;
  };
  // One update runs inside three nested captures, so units 7 (.out), 8 (.sum) and 2 (.rpa) are all
  // caught from the same call. The update moves the atoms, so the values a test reads afterwards
  // are the shifted ones.
  Output run(bool listing, bool summary, int phase = 1) {
    Output o;
    o.out = vxtest::CaptureUnit(folder_.path(), 7, [&] {
      o.sum = vxtest::CaptureUnit(folder_.path(), 8, [&] {
        o.rpa = vxtest::CaptureUnit(folder_.path(), 2, [&] { AU::Update_Phase_Atoms(phase, listing, summary); });
      });
    });
    return o;
  }

 private:
  engine_test::Scratch_Folder folder_;
};

TEST(Atom_Update, Fixed_And_Refined_Atoms_Exact_Rows) {
  Job job;
  // Cl: x with deviation exactly 1, B moved by 0.125 with deviation 0.25, occupancy with deviation 20: each
  // deviation is listed as it is, the one of 20 with a blank before it.
  Job::refine(2, 1, 3, 0.0f, 1.0f);
  Job::refine(2, 4, 1, 0.125f, 0.0625f);
  Job::refine(2, 5, 2, -0.01f, 400.0f);
  const Job::Output o = job.run(true, true);

  const Lines out = {
      Rule87,
      " => Phase  1 Name: NaCl" + std::string(66, ' '),
      Rule87,
      " => New parameters, shifts, and standard deviations",
      "",
      Out_Columns,
      "",
      " Na       0.00000 0.00000 0.00000  0.00000 0.00000 0.00000  0.00000 0.00000 0.00000  0.50000 0.00000 0.00000 "
      " 0.02083 0.00000 0.00000",
      " Cl       0.50000 0.00000 1.00000  0.50000 0.00000 0.00000  0.50000 0.00000 0.00000  0.87500 0.12500 0.25000 "
      " 0.01083-0.01000 20.0000",
  };
  vxtest::ExpectSameLines(o.out, out, ".out");

  // The summary gives deviations in units of the last printed digit. B has three decimals, so 0.25
  // becomes (250). The x deviation of 1 would be 100000 and overflows its four places, and the
  // occupancy's 20 would be 20000 and overflows three; both fill with stars.
  const Lines sum = {
      "",
      Rule78,
      " => Phase No.  1 NaCl" + std::string(36, ' ') + "F m -3 m" + std::string(12, ' '),
      Rule78,
      "",
      " =>  No. of reflections for pattern#:   1:    12  ",
      "",
      "",
      " ==> ATOM PARAMETERS:",
      "",
      Sum_Columns,
      " Na      0.00000(   0)  0.00000(   0)  0.00000(   0)  0.500(  0)  0.021(  0)    4",
      " Cl      0.50000(****)  0.50000(   0)  0.50000(   0)  0.875(250)  0.011(***)    4",
  };
  vxtest::ExpectSameLines(o.sum, sum, ".sum");

  // The .rpa file writes deviations as plain numbers in a SIGM row below each atom, so the 1 and
  // the 20 that overflow in the summary are kept here.
  const Lines rpa = {
      "PHAS1 NaCl" + std::string(26, ' '),
      "SPGR F m -3 m" + std::string(12, ' '),
      "NATM    2",
      "COND    0   0   0   0",
      "ATOM Na       0.00000   0.00000   0.00000   0.50000   0.02083  0  0    1",
      "SIGM        0.00000   0.00000   0.00000   0.00000   0.00000",
      "ATOM Cl       0.50000   0.50000   0.50000   0.87500   0.01083  0  0    2",
      "SIGM        1.00000   0.00000   0.00000   0.25000  20.00000",
  };
  vxtest::ExpectSameLines(o.rpa, rpa, ".rpa");

  // SVALX and VALX are indexed by parameter number, not by slot: 1 is B, 2 the occupancy and 3 the
  // x of Cl.
  EXPECT_FLOAT_EQ(D::SVALX(2), 20.0f);
  EXPECT_FLOAT_EQ(D::SVALX(3), 1.0f);
  EXPECT_FLOAT_EQ(D::VALX(1), 0.875f);
  EXPECT_FLOAT_EQ(RD::Atoms(2).Val(5), 0.01083f);
}

// A displacement wave of a modulated phase: its deviation as refined, a large one apart from the shift before it.
TEST(Atom_Update, Wave_Deviations_As_Refined) {
  Job job;
  RD::Phase(1).Jbt = 15;
  RD::Phase(1).DepMat = 1;
  RD::Atoms(2).N_Terms = 1;
  // Wave(1, 1) gives the slot of the first wave component, and the next slot holds the second.
  // Their variances of 400 and 2.25 must come out as 20 and 1.5.
  const int f = RD::atom::Wave(1, 1);
  RD::Atoms(2).Val(f) = 0.01f;
  Job::refine(2, f, 1, 0.0f, 400.0f);
  Job::refine(2, f + 1, 2, 0.0f, 2.25f);
  Lines out;
  engine_test::Scratch_Folder folder("atom_update_waves");
  out = vxtest::CaptureUnit(folder.path(), 7, [&] { AU::Update_Phase_Waves(1, true, false); });
  ASSERT_GE(out.size(), 2u);
  const std::string& row = out[out.size() - 2];
  // The first 57 characters hold the label and two triples of value, shift and deviation, 8
  // characters per number, which are the two refined components.
  EXPECT_EQ(row.substr(0, 57), " Cl       0.01000 0.00000 20.0000 0.00000 0.00000 1.50000") << row;
  // atom() does not write the number of terms, so it is put back by hand.
  RD::Atoms(2).N_Terms = 0;
}

TEST(Atom_Update, Flags_Decide_The_Files) {
  struct Case {
    bool listing, summary;
    size_t out, sum, rpa;
  };
  // The listing has 7 heading lines and one row per atom, so 9. The summary has 11 and one per
  // atom, so 13. The .rpa file has 4 and two per atom, so 8, and it follows the summary flag, not
  // the listing's.
  for (const Case& c : std::vector<Case>{{false, false, 0, 0, 0}, {true, false, 9, 0, 0}, {false, true, 0, 13, 8}}) {
    Job job;
    Job::refine(2, 4, 1, 0.125f, 0.0625f);
    const Job::Output o = job.run(c.listing, c.summary);
    EXPECT_EQ(o.out.size(), c.out) << c.listing << c.summary;
    EXPECT_EQ(o.sum.size(), c.sum) << c.listing << c.summary;
    EXPECT_EQ(o.rpa.size(), c.rpa) << c.listing << c.summary;
    // The shift is applied whatever is written.
    EXPECT_FLOAT_EQ(RD::Atoms(2).Val(4), 0.875f);
  }
}

TEST(Atom_Update, Profile_Matching_Phase_Titles_And_Counts_Only) {
  Job job;
  RD::Phase(1).Jbt = 2;
  // Without atoms the column headings go too: each file ends after its phase titles, counts and
  // conditions.
  RD::Phase(1).Nat = 0;
  RD::Pattern(1).Lambda2 = 1.54f;  // two wavelengths
  const Job::Output o = job.run(true, true);
  vxtest::ExpectSameLines(o.out, {Rule87, " => Phase  1 Name: NaCl" + std::string(66, ' '), Rule87}, ".out");
  vxtest::ExpectSameLines(o.sum,
                          {"", Rule78, " => Phase No.  1 NaCl" + std::string(36, ' ') + "F m -3 m" + std::string(12, ' '),
                           Rule78, "", " =>  No. of reflections for pattern#:   1:    12/2", ""},
                          ".sum");
  vxtest::ExpectSameLines(o.rpa,
                          {"PHAS1 NaCl" + std::string(26, ' '), "SPGR F m -3 m" + std::string(12, ' '), "NATM    0",
                           "COND    2   0   0   0"},
                          ".rpa");
}

// The listing and summary show the layer coordinate times the order 3, while the stored value and
// the .rpa file stay unscaled. The new z is 0.125 + 0.0625 = 0.1875, listed as 0.5625 with a shift
// of 0.1875.
TEST(Atom_Update, Layer_Multiplier_Scales_The_Listed_Coordinate) {
  Job job;
  RD::Phase(1).Layer_Axis = 3;
  RD::Phase(1).Layer_Order = 3;
  RD::Phase(1).Nat = 1;
  RD::Atoms(1).Val(3) = 0.125f;
  Job::refine(1, 3, 1, 0.0625f, 1.0f / 1048576.0f);  // deviation 2**-10
  const Job::Output o = job.run(true, true);
  ASSERT_EQ(o.out.size(), 8u);
  EXPECT_EQ(o.out[7],
            " Na       0.00000 0.00000 0.00000  0.00000 0.00000 0.00000  0.56250 0.18750 0.00293  0.50000 0.00000 0.00000 "
            " 0.02083 0.00000 0.00000");
  ASSERT_EQ(o.sum.size(), 12u);
  // The deviation is scaled as well: 3/1024 = 0.0029297, or 292.97 in the fifth decimal, which is
  // cut to 292 and not rounded.
  EXPECT_EQ(o.sum[11], " Na      0.00000(   0)  0.00000(   0)  0.56250( 292)  0.500(  0)  0.021(  0)    4");
  ASSERT_EQ(o.rpa.size(), 6u);
  EXPECT_EQ(o.rpa[4], "ATOM Na       0.00000   0.00000   0.18750   0.50000   0.02083  0  0    1");
  EXPECT_FLOAT_EQ(RD::Atoms(1).Val(3), 0.1875f);
}

// Atoms of all phases share one table in phase order. Phase 1 owns one row here, so phase 2 begins
// at row 2 and row 1 must keep its B of 0.5.
TEST(Atom_Update, Atom_Rows_Follow_The_Phases_Before) {
  Job job;
  RD::Run.Nph = 2;
  RD::Phase(1).Nat = 1;
  RD::Copy_Phase_Record(1, 2);
  RD::Phase(2).Name = "Second";
  RD::Phase(2).Nat = 1;
  // This flag belongs to the phase and pattern pair, so it is set apart from the copied phase
  // record.
  RD::Phase_Pattern(2, 1).Contributes = 1;
  Job::refine(2, 4, 1, 0.125f, 0.0625f);
  const Lines out = job.run(true, false, 2).out;
  ASSERT_EQ(out.size(), 8u);
  EXPECT_EQ(out[7].substr(0, 33), " Cl       0.50000 0.00000 0.00000");
  EXPECT_FLOAT_EQ(RD::Atoms(2).Val(4), 0.875f);
  EXPECT_FLOAT_EQ(RD::Atoms(1).Val(4), 0.5f);
}

// The same shift of 0.125 on slot 6 is applied for Jbt 0, giving 1.125, and left out for Jbt 1,
// where the value stays 1.
TEST(Atom_Update, Magnetic_Phase_Leaves_Slots_Six_To_Eight) {
  for (int jbt : {0, 1}) {
    Job job;
    RD::Phase(1).Jbt = jbt;
    Job::refine(2, 6, 1, 0.125f, 0.0625f);
    RD::Atoms(2).Val(6) = 1.0f;
    job.run(false, false);
    EXPECT_FLOAT_EQ(RD::Atoms(2).Val(6), jbt == 1 ? 1.0f : 1.125f) << jbt;
  }
}

TEST(Atom_Update, Rigid_Body_Angle_Rows_In_Degrees_Or_As_Stored) {
  struct Case {
    int deg;
    std::string out_row, sum_row;
  };
  const std::vector<Case> cases = {
      {1, "           28.648   0.000   0.000    0.000   0.000   0.448", "          28.648(   0)    0.000( 447) "},
      {0, "          0.50000 0.00000 0.00000  0.00000 0.00000 0.00781", "         0.50000(   0)  0.00000( 781) "},
  };
  for (const Case& c : cases) {
    Job job;
    RD::Phase(1).Jbt = 4;
    RD::Phase(1).Nat = 1;
    RD::Phase(1).Atom_Line_Level = 1;
    RD::Atoms(1).Vek = c.deg;
    RD::Atoms(1).Val(7) = 0.5f;
    Job::refine(1, 8, 1, 0.0f, 1.0f / 16384.0f);  // deviation 2**-7
    const Job::Output o = job.run(true, true);
    // Each atom takes two rows here, the second for the angles, and the column heading has two
    // lines as well, so one atom gives 10 lines.
    ASSERT_EQ(o.out.size(), 10u) << c.deg;
    EXPECT_EQ(o.out[5],
              " Atom        x1     dx1     sx1       y2     dy2     sy2       z3     dz3     sz3       b4     db4     sb4"
              "     o5     do5     so5");
    EXPECT_EQ(o.out[6], "          Thet7     dP7     sT7     Phi8     dP8     sP8");
    EXPECT_EQ(o.out[9], c.out_row) << c.deg;
    ASSERT_EQ(o.sum.size(), 14u) << c.deg;
    EXPECT_EQ(o.sum[8], "   ==> ATOM PARAMETERS (Rigid Body description) :");
    EXPECT_EQ(o.sum[10], "  Name      x1      sx1     y2    sy2      z3    sz3     b4  sb4    o5   so5   Mult");
    EXPECT_EQ(o.sum[11], "            Thet7   sT7    Phi8   sP8");
    EXPECT_EQ(o.sum[13], c.sum_row) << c.deg;
    ASSERT_GE(o.rpa.size(), 4u);
    // The first two COND numbers are the phase's Jbt and Atom_Line_Level.
    EXPECT_EQ(o.rpa[3], "COND    4   1   0   0");
  }
}

// The number after PHAS has a single place, so 10 prints as a star. The phase has no atoms, so
// only its head is written.
TEST(Atom_Update, Phase_Ten_Overflows_The_Phas_Field) {
  Job job;
  RD::Phase(10).Name = "Tenth";
  RD::Phase(10).Jbt = 3;
  RD::Phase(10).Nat = 0;
  const Job::Output o = job.run(false, true, 10);
  ASSERT_GE(o.rpa.size(), 1u);
  EXPECT_EQ(o.rpa[0], "PHAS* Tenth" + std::string(25, ' '));
}

}  // namespace
