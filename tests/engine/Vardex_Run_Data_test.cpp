/*
 * Checks what Set_Control_Defaults leaves in the run data, the global records that a writer
 * reaches through the RD aliases and a reader through const views. The tests share one pattern:
 * write values as an earlier job would, run the preset, then compare the fields with their preset
 * or kept values. The tests of marking also ask written() before and after, since a record's mark
 * decides whether the preset resets it. The records outlive a test, so several tests start with a
 * preset to clear old marks and end by putting back by hand a field that the preset keeps. The
 * last test adds the run arrays, which have to be sized and allocated before the preset can clear
 * them.
 */
#include "dimensions_test_access.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "dimensions/Vardex_Dimensions.hpp"
#include "test_access.hpp"

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;

namespace {

// Brings int and float fields to one type so that a single table can hold them. Widening a float
// to double is exact, so the table can be compared with EXPECT_EQ, provided the expected value
// starts as the same float: dbl(0.1f) matches a stored 0.1f, while the double 0.1 would not.
template <typename T>
double dbl(T x) {
  return static_cast<double>(x);
}

// Leaves traces of a previous job in the fields that the presets own and in those they keep.
void dirty_previous_job() {
  RD::Run.Nph = 5;
  RD::Run.NCY = 30;
  RD::Run.Cry = 2;
  RD::Run.Eps = 0.7f;
  RD::Run.Title = "previous job";
  // Has no preset: it must still be 3 afterwards, like the title above.
  RD::Run.itypd = 3;
  RD::Pattern(1).Lambda1 = 1.9f;
  RD::Pattern(2).Lambda1 = 2.5f;
  // Pattern 1 gets a preset ratio of 0.5, so a stale value in pattern 2 shows whether the others
  // go back to 0.
  RD::Pattern(2).Weights(2) = 0.4f;
  RD::Pattern(3).Job = 0;
  RD::Pattern(3).Glb(14) = 7.0f;
  RD::Pattern(2).Histogram_File = "hist.dat";
  RD::Phase(2).Nat = 12;
  RD::Phase(2).Jbt = 4;
  RD::Phase(2).Name = "old phase";
  RD::Phase(2).Ang = 3;
  // Neither 0 nor the preset 97, so both a skipped reset and a plain zeroing would show.
  RD::Phase(2).Last_Fixed_Slot = 140;
  RD::Phase(3).Max_dst = 9.0f;
  RD::Phase_Pattern(2, 1).Val(1) = 3.0f;
  RD::Phase_Pattern(2, 1).Code(6) = 61.0f;
  RD::Phase_Pattern(1, 1).Val(2) = 1.5f;
  // Record (1, 2) must fall to 0 although (1, 1) is preset to 2; a preset applied to the whole
  // table would be caught here.
  RD::Phase_Pattern(1, 2).Jtyp = 5;
  RD::Phase_Pattern(1, 2).naxes = 2;
  RD::Atoms(7).Atom = "Cl";
  RD::Atoms(7).Val(4) = 1.0f;
  RD::Atoms(7).N_t = 2;
  RD::Restraints(1).Dist(3).Dist = 2.1f;
  RD::Restraints(1).Angle(3).Angle = 109.5f;
  RD::Run.N_SASH = 2;
  RD::SASH(1).N_Terms = 4;
}

}  // namespace

// The values written beforehand differ from the expected ones, so for those fields a match proves
// a reset and not just a fresh start. Other rows, such as Npr(80) or Max_Amplitude(16), sample
// records that the helper does not touch.
TEST(Set_Control_Defaults, PresetsEveryRecordAfterAPreviousJob) {
  dirty_previous_job();
  RD::Set_Control_Defaults();

  struct Case {
    const char* field;
    double got;
    double want;
  };
  // Expected values keep the f suffix where the decimal has no exact binary form, such as 0.02f;
  // values like 0.5 or 150.0 need none.
  const Case cases[] = {
      {"Nph", dbl(RD::Run.Nph), dbl(1)},
      {"NCY", dbl(RD::Run.NCY), dbl(1)},
      {"Pcr", dbl(RD::Run.Pcr), dbl(1)},
      {"Cry", dbl(RD::Run.Cry), dbl(0)},
      {"Eps", dbl(RD::Run.Eps), dbl(0.1f)},
      {"R_gl", dbl(RD::Run.R_gl), dbl(1.0)},
      {"pattern to plot", dbl(RD::Run.Pattern_To_Plot), dbl(1)},
      {"N_SASH", dbl(RD::Run.N_SASH), dbl(0)},
      {"SASH 1 terms", dbl(RD::SASH(1).N_Terms), dbl(0)},
      {"Job(3)", dbl(RD::Pattern(3).Job), dbl(2)},
      {"Npr(80)", dbl(RD::Pattern(80).Npr), dbl(7)},
      {"Prf(2)", dbl(RD::Pattern(2).Prf), dbl(1)},
      {"Ioc(2)", dbl(RD::Pattern(2).Ioc), dbl(1)},
      {"Iabscor(5)", dbl(RD::Pattern(5).Iabscor), dbl(2)},
      {"Thmin", dbl(RD::Pattern(4).Thmin), dbl(1.0)},
      {"Step", dbl(RD::Pattern(4).Step), dbl(0.02f)},
      {"Thmax", dbl(RD::Pattern(4).Thmax), dbl(150.0)},
      {"Cthm", dbl(RD::Pattern(4).Cthm), dbl(0.91f)},
      {"Bkpos", dbl(RD::Pattern(4).Bkpos), dbl(40.0)},
      {"Wdt", dbl(RD::Pattern(4).Wdt), dbl(8.0)},
      {"Lambda1(1)", dbl(RD::Pattern(1).Lambda1), dbl(1.54056f)},
      {"Lambda2(1)", dbl(RD::Pattern(1).Lambda2), dbl(1.54439f)},
      {"Ratio(1)", dbl(RD::Pattern(1).Weights(2)), dbl(0.5)},
      {"Lambda1(2)", dbl(RD::Pattern(2).Lambda1), dbl(0)},
      {"Ratio(2)", dbl(RD::Pattern(2).Weights(2)), dbl(0)},
      {"Glb(14) of pattern 3", dbl(RD::Pattern(3).Glb(14)), dbl(0)},
      {"intensity-correction integer", dbl(RD::Pattern(9).Corr_Int(2)), dbl(1)},
      {"intensity-correction term", dbl(RD::Pattern(9).Corr_Terms2(150)), dbl(1.0)},
      {"data factor", dbl(RD::Pattern(9).Data_Factor), dbl(1.0)},
      {"Nat(2)", dbl(RD::Phase(2).Nat), dbl(0)},
      {"Jbt(2)", dbl(RD::Phase(2).Jbt), dbl(0)},
      {"last fixed slot(2)", dbl(RD::Phase(2).Last_Fixed_Slot), dbl(97)},
      {"Max_Amplitude(16)", dbl(RD::Phase(16).Max_Amplitude), dbl(2.0)},
      {"Max_dst(3)", dbl(RD::Phase(3).Max_dst), dbl(2.5)},
      {"Scale(1,1)", dbl(RD::Phase_Pattern(1, 1).Val(1)), dbl(0.001f)},
      {"slot 2 (1,1)", dbl(RD::Phase_Pattern(1, 1).Val(2)), dbl(0)},
      {"U(1,1)", dbl(RD::Phase_Pattern(1, 1).Val(3)), dbl(0.004133f)},
      {"V(1,1)", dbl(RD::Phase_Pattern(1, 1).Val(4)), dbl(-0.007618f)},
      {"W(1,1)", dbl(RD::Phase_Pattern(1, 1).Val(5)), dbl(0.006255f)},
      {"X(1,1)", dbl(RD::Phase_Pattern(1, 1).Val(15)), dbl(0.018961f)},
      {"Scale(2,1)", dbl(RD::Phase_Pattern(2, 1).Val(1)), dbl(0)},
      {"code of slot 6 (2,1)", dbl(RD::Phase_Pattern(2, 1).Code(6)), dbl(0)},
      {"Jtyp(1,1)", dbl(RD::Phase_Pattern(1, 1).Jtyp), dbl(2)},
      {"Jtyp(1,2)", dbl(RD::Phase_Pattern(1, 2).Jtyp), dbl(0)},
      {"atom 7 Biso", dbl(RD::Atoms(7).Val(4)), dbl(0)},
      {"atom 7 N_t", dbl(RD::Atoms(7).N_t), dbl(0)},
      {"distance restraint", dbl(RD::Restraints(1).Dist(3).Dist), dbl(0)},
  };
  // EXPECT rather than ASSERT, so one run names each field that is wrong.
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.field;

  // Text fields do not fit the numeric table and are checked apart.
  EXPECT_TRUE(RD::Phase(2).Name.blank());
  EXPECT_TRUE(RD::Atoms(7).Atom.blank());
}

// A phase-and-pattern record is marked when a writer is handed it, one by one or the whole table, never through the
// read-only view; the preset resets the marked records (naxes kept) and clears their marks.
TEST(Set_Control_Defaults, ResetsThePhasePatternRecordsTheirWritersWereHanded) {
  // A const reference: indexing it reads a record without marking it, so the checks below do not
  // disturb the state they examine.
  const auto& view = Vardex_Run_Data::Phase_Pattern;
  RD::Set_Control_Defaults();
  EXPECT_TRUE(view.written(1, 1));  // it holds the presets that are not zero
  EXPECT_FALSE(view.written(2, 3));
  EXPECT_EQ(view(5, 6).N_Refl, 0);
  // Asked after the read of N_Refl just above, which shows that reading through the view sets no
  // mark.
  EXPECT_FALSE(view.written(5, 6));

  RD::Phase_Pattern(2, 3).Val(7) = 5.0f;
  RD::Phase_Pattern(2, 3).naxes = 4;
  EXPECT_TRUE(view.written(2, 3));
  // The transposed indices: a mark stored with phase and pattern swapped would show up here.
  EXPECT_FALSE(view.written(3, 2));
  RD::Set_Control_Defaults();
  EXPECT_EQ(view(2, 3).Val(7), 0.0f);
  EXPECT_EQ(view(2, 3).naxes, 4);
  EXPECT_FALSE(view.written(2, 3));

  // Iterating over the writable table counts as handing out its records. The last phase and
  // pattern are checked because an error in the extent of the marks would show there first.
  for (auto& r : RD::Phase_Pattern) r.N_Refl = 3;
  EXPECT_TRUE(view.written(D::NPHT, D::NPATT));
  RD::Set_Control_Defaults();
  EXPECT_EQ(view(D::NPHT, D::NPATT).N_Refl, 0);
  EXPECT_FALSE(view.written(D::NPHT, D::NPATT));

  auto copy = std::make_unique<RD::Phase_Pattern_Table::Table>(RD::Phase_Pattern);  // 28 MB: not on the stack
  (*copy)(7, 9).Jtyp = 6;
  // Assigning a whole table must mark too. The 6 was written into the separate copy, so without a
  // mark from this assignment the next preset would pass over record (7, 9) and leave the 6 in
  // place.
  RD::Phase_Pattern = *copy;
  EXPECT_EQ(view(7, 9).Jtyp, 6);
  RD::Set_Control_Defaults();
  EXPECT_EQ(view(7, 9).Jtyp, 0);
  // The preset keeps naxes, so the 4 written above would otherwise stay for later tests.
  RD::Phase_Pattern(2, 3).naxes = 0;
}

// The phase records are marked the same way: the preset resets a marked phase (its kept fields kept), clears the
// mark, and leaves an unmarked one as it is.
TEST(Set_Control_Defaults, ResetsThePhasesTheirWritersWereHanded) {
  const auto& view = Vardex_Run_Data::Phase;
  RD::Set_Control_Defaults();
  // No phase stays marked after a preset, unlike record (1, 1) of the phase-and-pattern table and
  // pattern 1.
  for (int ph = 1; ph <= D::NPHT; ++ph) EXPECT_FALSE(view.written(ph)) << ph;
  RD::Phase(3).Nat = 7;
  RD::Phase(3).Ang = 2;
  EXPECT_EQ(view(5).Nat, 0);
  EXPECT_TRUE(view.written(3));
  EXPECT_FALSE(view.written(5));
  RD::Set_Control_Defaults();
  EXPECT_EQ(view(3).Nat, 0);
  EXPECT_EQ(view(3).Ang, 2);
  EXPECT_FALSE(view.written(3));

  for (auto& ph : RD::Phase) ph.Jbt = 4;
  EXPECT_TRUE(view.written(D::NPHT));
  RD::Set_Control_Defaults();
  EXPECT_EQ(view(D::NPHT).Jbt, 0);
  // Ang survives the preset and has to be cleared by hand.
  RD::Phase(3).Ang = 0;
}

// The restraints of a phase and the reflection-file names of a phase and pattern are marked and reset the same way
// (the angle restraints keep their angle); an unmarked one is left as it is.
TEST(Set_Control_Defaults, ResetsTheRestraintsAndFileNamesTheirWritersWereHanded) {
  const auto& restraints = Vardex_Run_Data::Restraints;
  const auto& files = Vardex_Run_Data::Phase_Pattern_Hkl_File;
  RD::Set_Control_Defaults();
  EXPECT_FALSE(restraints.written(4));
  EXPECT_FALSE(files.written(4, 2));
  RD::Restraints(4).Dist(1).Dist = 1.9f;
  // Angle and Atom1 belong to the same restraint but part ways: after the preset the angle is
  // still 90 and the atom number is 0.
  RD::Restraints(4).Angle(2).Angle = 90.0f;
  RD::Restraints(4).Angle(2).Atom1 = 3;
  RD::Phase_Pattern_Hkl_File(4, 2) = "phase4.hkl";
  EXPECT_TRUE(restraints.written(4));
  EXPECT_FALSE(restraints.written(5));
  EXPECT_TRUE(files.written(4, 2));
  // Again the swapped pair, to tell phase 4, pattern 2 from phase 2, pattern 4.
  EXPECT_FALSE(files.written(2, 4));
  RD::Set_Control_Defaults();
  EXPECT_EQ(restraints(4).Dist(1).Dist, 0.0f);
  EXPECT_EQ(restraints(4).Angle(2).Atom1, 0);
  EXPECT_EQ(restraints(4).Angle(2).Angle, 90.0f);
  EXPECT_TRUE(files(4, 2).blank());
  EXPECT_FALSE(restraints.written(4));
  EXPECT_FALSE(files.written(4, 2));

  for (auto& r : RD::Restraints) r.Kvec(1).K(1) = 0.5f;
  for (auto& f : RD::Phase_Pattern_Hkl_File) f = "all.hkl";
  EXPECT_TRUE(restraints.written(D::NPHT));
  RD::Set_Control_Defaults();
  EXPECT_EQ(restraints(D::NPHT).Kvec(1).K(1), 0.0f);
  EXPECT_TRUE(files(D::NPHT, D::NPATT).blank());
  // Undoes the one value here that the preset leaves standing.
  RD::Restraints(4).Angle(2).Angle = 0.0f;
}

// The pattern records too: a marked one is reset (its kept fields and factors of 1 as before), an unmarked one is
// left as it is, and the first pattern, which takes the preset wavelengths, stays marked for the next preset.
TEST(Set_Control_Defaults, ResetsThePatternsTheirWritersWereHanded) {
  const auto& view = Vardex_Run_Data::Pattern;
  RD::Set_Control_Defaults();
  EXPECT_TRUE(view.written(1));
  // ASSERT stops at the first marked pattern, since the steps below rely on a clean start.
  for (int j = 2; j <= D::NPATT; ++j) ASSERT_FALSE(view.written(j)) << j;
  RD::Pattern(5).Npr = 5;
  // Goes back to 1, not 0: the correction integers are among the fields whose neutral value is 1.
  RD::Pattern(5).Corr_Int(1) = 3;
  RD::Pattern(5).Histogram_File = "kept.his";
  RD::Pattern(1).Lambda1 = 2.4f;
  EXPECT_TRUE(view.written(5));
  EXPECT_FALSE(view.written(6));
  RD::Set_Control_Defaults();
  EXPECT_EQ(view(5).Npr, 7);
  EXPECT_EQ(view(5).Corr_Int(1), 1);
  EXPECT_EQ(view(5).Histogram_File.trimmed(), "kept.his");
  EXPECT_FALSE(view.written(5));
  // Pattern 1 was given 2.4 above; its wavelength returns to the preset, whereas the table test
  // expects 0 for pattern 2.
  EXPECT_EQ(view(1).Lambda1, 1.54056f);
  // Pattern 6 was never handed to a writer in this test, yet it must hold the factor 1 as well.
  EXPECT_EQ(view(6).Corr_Int(1), 1);

  for (auto& p : RD::Pattern) p.Nba = 2;
  EXPECT_TRUE(view.written(D::NPATT));
  RD::Set_Control_Defaults();
  EXPECT_EQ(view(D::NPATT).Nba, 0);
  EXPECT_FALSE(view.written(D::NPATT));
  RD::Pattern(5).Histogram_File = "";
}

// The atom rows are marked the same way: the preset resets every field of a marked row but N_Terms and leaves an
// unmarked one as it is.
TEST(Set_Control_Defaults, ResetsTheAtomRowsTheirWritersWereHanded) {
  const auto& view = Vardex_Run_Data::Atoms;
  RD::Set_Control_Defaults();
  for (int i = 1; i <= D::NATS; ++i) ASSERT_FALSE(view.written(i)) << i;
  RD::Atoms(12).Atom = "O1";
  RD::Atoms(12).Comment = "oxygen";
  RD::Atoms(12).Num(3) = 4;
  RD::Atoms(12).Spc = 2;
  RD::Atoms(12).Dvek(8) = 1;
  // The one field of the row that must come through unchanged, so it is written next to fields
  // that are reset.
  RD::Atoms(12).N_Terms = 5;
  EXPECT_TRUE(view.written(12));
  EXPECT_FALSE(view.written(13));
  RD::Set_Control_Defaults();
  EXPECT_TRUE(view(12).Atom.blank());
  EXPECT_TRUE(view(12).Comment.blank());
  EXPECT_EQ(view(12).Num(3), 0);
  EXPECT_EQ(view(12).Spc, 0);
  EXPECT_EQ(view(12).Dvek(8), 0);
  EXPECT_EQ(view(12).N_Terms, 5);
  EXPECT_FALSE(view.written(12));

  for (auto& a : RD::Atoms) a.Val(2) = 0.25f;
  EXPECT_TRUE(view.written(D::NATS));
  RD::Set_Control_Defaults();
  EXPECT_EQ(view(D::NATS).Val(2), 0.0f);
  EXPECT_FALSE(view.written(D::NATS));
  // Returns the kept field to 0 for the tests that follow.
  RD::Atoms(12).N_Terms = 0;
}

// The counterpart of the table test: the same earlier job, now looking at the fields that must
// come through the preset untouched.
TEST(Set_Control_Defaults, FieldsWithoutPresetKeepThePreviousJob) {
  dirty_previous_job();
  RD::Set_Control_Defaults();
  EXPECT_EQ(RD::Run.Title.trimmed(), "previous job");
  EXPECT_EQ(RD::Run.itypd, 3);
  EXPECT_EQ(RD::Pattern(2).Histogram_File.trimmed(), "hist.dat");
  EXPECT_EQ(RD::Phase(2).Ang, 3);
  EXPECT_EQ(RD::Phase_Pattern(1, 2).naxes, 2);
  EXPECT_EQ(RD::Restraints(1).Angle(3).Angle, 109.5f);
}

TEST(Set_Control_Defaults, ClearsTheAllocatedRunArraysButNotTheWeights) {
  // Frees arrays that an earlier test may have left, so that the allocation below takes the sizes
  // set here.
  D::Deallocate_Arrays();
  Vardex_Test_Access::values<D::Dimensions_Store>().MaxPOINT = 50;
  Vardex_Test_Access::values<D::Dimensions_Store>().MaxREFLX = 20;
  Vardex_Test_Access::values<D::Dimensions_Store>().MaxPARAM = 10;
  Vardex_Test_Access::values<D::Dimensions_Store>().MaxOVERL = 10;
  Vardex_Test_Access::values<D::Dimensions_Store>().N_PATT = 2;
  D::Allocate_Arrays();
  // Index 0 is a valid element of VALX and must be cleared too; a loop starting at 1 would miss
  // it.
  D::VALX(0) = 4.0f;
  D::VALX(10) = 2.0f;
  D::NAMPAR(3) = "Scale";
  D::Code_ph(1, 1) = 3;
  D::WGHT(2).a = 0.7f;
  RD::Set_Control_Defaults();
  EXPECT_EQ(D::VALX(0), 0.0f);
  EXPECT_EQ(D::VALX(10), 0.0f);
  EXPECT_TRUE(D::NAMPAR(3).blank());
  // Code_ph is reset to 1 rather than 0. The element at both upper bounds is checked as well, so a
  // fill that stops short is noticed.
  EXPECT_EQ(D::Code_ph(1, 1), 1);
  EXPECT_EQ(D::Code_ph(D::Code_ph.ubound(1), D::Code_ph.ubound(2)), 1);
  EXPECT_EQ(D::WGHT(2).a, 0.7f);
  D::Deallocate_Arrays();
  // Without the run arrays the presets skip them.
  RD::Set_Control_Defaults();
  // The preset must not allocate the arrays itself when it finds none.
  EXPECT_FALSE(D::VALX.allocated());
}
