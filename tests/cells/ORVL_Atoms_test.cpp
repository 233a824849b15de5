/*
 * Checks how the three kinds of atom list are created, cleared, copied and released, and how
 * labels are turned into species pair keys. The tests fill a list with values that differ from the
 * defaults before calling a routine, so leftovers show up. Two rules recur: the stored count and
 * the size of the arrays are separate things that the routines must keep in step, and copies
 * between list kinds carry over some fields while leaving the rest of the destination alone.
 */
#include "cells/ORVL_Atoms.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace ORVL_Atoms;
using vx::rt::Text;
using vx::rt::V3;

// Every field of a record at the defaults of a new atom.
void ExpectDefaultAtom(const Atom_Record& a, const std::string& where) {
  // Adds the caller's description to any failure below, since one helper checks many records.
  SCOPED_TRACE(where);
  // view() returns the whole fixed-width field with its trailing blanks, so these comparisons also
  // pin the field widths: 20 for the label, 2 for the chemical symbol, 4 for the scattering
  // symbol.
  EXPECT_EQ(a.Label.view(), std::string(20, ' '));
  EXPECT_EQ(a.Chemical_Symbol.view(), "  ");
  EXPECT_EQ(a.Scattering_Symbol.view(), "    ");
  EXPECT_EQ(a.Wyckoff_Letter.view(), ".");
  EXPECT_TRUE(a.Active);
  EXPECT_EQ(a.Atomic_Number, 0);
  EXPECT_EQ(a.Multiplicity, 0);
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(a.Position(k), 0.0f);
    EXPECT_EQ(a.Position_Sigma(k), 0.0f);
    EXPECT_EQ(a.Position_Multiplier(k), 0.0f);
    EXPECT_EQ(a.Position_Code(k), 0);
  }
  EXPECT_EQ(a.Occupancy, 0.0f);
  EXPECT_EQ(a.Occupancy_Sigma, 0.0f);
  EXPECT_EQ(a.Occupancy_Multiplier, 0.0f);
  EXPECT_EQ(a.Occupancy_Code, 0);
  EXPECT_EQ(a.B_Iso, 0.0f);
  EXPECT_EQ(a.B_Iso_Sigma, 0.0f);
  EXPECT_EQ(a.B_Iso_Multiplier, 0.0f);
  EXPECT_EQ(a.B_Iso_Code, 0);
  EXPECT_EQ(a.Displacement_Kind.view(), "none");
  EXPECT_EQ(a.Thermal_Kind.view(), "isotr");
  for (int k = 1; k <= 6; ++k) {
    EXPECT_EQ(a.Displacement_Tensor(k), 0.0f);
    EXPECT_EQ(a.Displacement_Tensor_Sigma(k), 0.0f);
    EXPECT_EQ(a.Displacement_Tensor_Multiplier(k), 0.0f);
    EXPECT_EQ(a.Displacement_Tensor_Code(k), 0);
  }
  EXPECT_EQ(a.U_Equiv, 0.0f);
  EXPECT_EQ(a.Charge, 0.0f);
  EXPECT_EQ(a.Moment, 0.0f);
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(a.Index_Slots(k), 0);
  EXPECT_EQ(a.Free_Count, 0);
  for (int k = 1; k <= 25; ++k) {
    EXPECT_EQ(a.Free_Values(k), 0.0f);
    EXPECT_EQ(a.Free_Multipliers(k), 0.0f);
    EXPECT_EQ(a.Free_Codes(k), 0);
  }
  EXPECT_EQ(a.Information.view(), "None" + std::string(36, ' '));
}

// A record with something other than its default in every field.
Atom_Record FilledAtom(const std::string& label) {
  Atom_Record a;
  a.Label = label;
  a.Chemical_Symbol = "Fe";
  a.Scattering_Symbol = "Fe3+";
  a.Wyckoff_Letter = "b";
  a.Active = false;
  a.Atomic_Number = 26;
  a.Multiplicity = 4;
  // Eighths, quarters and halves are exact in binary, so the copy test can compare coordinates
  // with plain equality.
  a.Position = V3<float>{0.125f, 0.25f, 0.5f};
  a.Occupancy = 0.5f;
  a.B_Iso = 1.25f;
  a.Displacement_Kind = "u_ij";
  a.Thermal_Kind = "aniso";
  for (int k = 1; k <= 6; ++k) a.Displacement_Tensor(k) = 0.01f * static_cast<float>(k);
  a.Charge = 3.0f;
  a.Free_Values(1) = 7.0f;
  a.Information = "from test";
  return a;
}

// Starts from a filled record, so the defaults found afterwards must come from Init_Atom and not
// from construction.
TEST(AtomList, InitAtomRestoresEveryDefault) {
  Atom_Record a = FilledAtom("X");
  Init_Atom(a);
  ExpectDefaultAtom(a, "Init_Atom");
}

TEST(AtomList, AllocateGivesExactlyNDefaultRecords) {
  struct Case {
    int before;  // atoms the list holds before the call
    int n;
  } cases[] = {{0, 3}, {5, 2}, {0, 0}, {4, 0}, {2, -3}};
  // The list is either grown, shrunk, left empty, emptied, or given a negative size. A negative n
  // is stored as the count while the array gets no records, so a loop from 1 to the count does
  // nothing.
  for (const Case& c : cases) {
    SCOPED_TRACE("before " + std::to_string(c.before) + ", n " + std::to_string(c.n));
    Atom_List list;
    Allocate_Atom_List(c.before, list);
    for (int i = 1; i <= c.before; ++i) list.Atoms(i) = FilledAtom("Old" + std::to_string(i));
    // Starts at a value other than success, so that a 0 afterwards proves the call wrote it.
    int error = 99;
    Allocate_Atom_List(c.n, list, error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(list.Atom_Count, c.n);
    EXPECT_EQ(list.Atoms.size(), std::max(c.n, 0));
    // Runs over the array size and not the count, which keeps the case with n = -3 within the
    // records that exist.
    for (int i = 1; i <= list.Atoms.size(); ++i) ExpectDefaultAtom(list.Atoms(i), "record " + std::to_string(i));
  }
}

// Releasing a list that was never allocated must be harmless and leave the same empty state.
TEST(AtomList, ReleaseLeavesAnEmptyList) {
  Atom_List never_allocated;
  Release_Atom_List(never_allocated);
  EXPECT_EQ(never_allocated.Atom_Count, 0);
  EXPECT_EQ(never_allocated.Atoms.size(), 0);

  Atom_List list;
  Allocate_Atom_List(4, list);
  Release_Atom_List(list);
  // A stale count would let a later loop over the count read records that are gone.
  EXPECT_EQ(list.Atom_Count, 0);
  EXPECT_EQ(list.Atoms.size(), 0);
  EXPECT_FALSE(list.Atoms.allocated());
}

TEST(AtomList, CopyReplacesTheDestinationAndIsIndependent) {
  Atom_List src;
  Allocate_Atom_List(2, src);
  src.Atoms(1) = FilledAtom("A1");
  src.Atoms(2) = FilledAtom("A2");
  Atom_List dst;
  // The destination starts larger than the source, so a copy that only overwrote the first records
  // would leave five old ones behind.
  Allocate_Atom_List(7, dst);
  for (int i = 1; i <= 7; ++i) dst.Atoms(i).Label = "D";

  Copy_Atom_List(src, dst);
  ASSERT_EQ(dst.Atom_Count, 2);
  ASSERT_EQ(dst.Atoms.size(), 2);
  EXPECT_EQ(dst.Atoms(1).Label.trimmed(), "A1");
  EXPECT_EQ(dst.Atoms(2).Label.trimmed(), "A2");
  EXPECT_EQ(dst.Atoms(2).Scattering_Symbol.view(), "Fe3+");
  EXPECT_EQ(dst.Atoms(2).Wyckoff_Letter.view(), "b");

  // Changing the source after the copy shows that the destination has its own records and does not
  // share them.
  src.Atoms(1).Label = "changed";
  src.Atoms(1).Position(1) = 0.9f;
  EXPECT_EQ(dst.Atoms(1).Label.trimmed(), "A1");
  EXPECT_EQ(dst.Atoms(1).Position(1), 0.125f);
}

// The copy is bounded by the records present, and the count of the result is corrected to match: 6
// claimed, 2 held, 2 copied.
TEST(AtomList, CopyOfACountBeyondTheRecordsCopiesOnlyTheRecords) {
  Atom_List src;
  Allocate_Atom_List(2, src);
  src.Atom_Count = 6;  // count that the records do not back
  Atom_List dst;
  Copy_Atom_List(src, dst);
  EXPECT_EQ(dst.Atom_Count, 2);
  EXPECT_EQ(dst.Atoms.size(), 2);
}

TEST(AtomList, SetAtomsUEquivReadsTheTensorAsU) {
  ORVL_Cell_Metrics::Cell_Type cubic;
  ORVL_Cell_Metrics::Set_Cell_Metrics(V3<float>{5.0f, 5.0f, 5.0f}, V3<float>{90.0f, 90.0f, 90.0f}, cubic);
  ASSERT_FALSE(ORVL_Cell_Metrics::Cell_Error);

  // A list without atoms must pass through unchanged.
  Atom_List empty;
  Set_Atoms_U_Equiv(cubic, empty);
  EXPECT_EQ(empty.Atom_Count, 0);

  Atom_List list;
  Allocate_Atom_List(2, list);
  // Atom 1 says b_ij and isotropic: the tensor is taken as U all the same.
  list.Atoms(1).Displacement_Kind = "b_ij";
  list.Atoms(1).Displacement_Tensor = vx::rt::FVec<float, 6>{0.02f, 0.02f, 0.02f, 0.0f, 0.0f, 0.0f};
  // A value set beforehand shows that the result is overwritten even when the tensor is all zeros.
  list.Atoms(2).U_Equiv = 5.0f;  // zero tensor: its U_Equiv becomes 0
  Set_Atoms_U_Equiv(cubic, list);
  // With right angles the equivalent value is a third of the trace: (0.02 + 0.02 + 0.02) / 3 =
  // 0.02.
  EXPECT_NEAR(list.Atoms(1).U_Equiv, 0.02f, 1e-7f);
  EXPECT_EQ(list.Atoms(2).U_Equiv, 0.0f);
}

// Giving a field turns the susceptibility flag on and stores the strength. A field without a
// direction is taken along (0,0,1). Without a field the flag is off and the strength 0, even if
// the list had one before.
TEST(MagneticAtomList, AllocateSetsDefaultsAndField) {
  struct Case {
    const char* what;
    int n;
    std::optional<float> field;
    std::optional<V3<float>> direction;
    bool susceptibility;
    float applied;
    V3<float> expected_direction;
  } cases[] = {
      {"no options", 2, std::nullopt, std::nullopt, false, 0.0f, {0.0f, 0.0f, 1.0f}},
      {"field and direction", 1, 5.0f, V3<float>{1.0f, 1.0f, 0.0f}, true, 5.0f, {1.0f, 1.0f, 0.0f}},
      {"field alone", 1, 2.5f, std::nullopt, true, 2.5f, {0.0f, 0.0f, 1.0f}},
      {"no atoms", 0, std::nullopt, std::nullopt, false, 0.0f, {0.0f, 0.0f, 1.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Magnetic_Atom_List list;
    Allocate_Magnetic_Atom_List(3, list, 9.0f, V3<float>{3.0f, 3.0f, 3.0f});  // earlier state must not survive
    list.Atoms(1).Label = "old";
    Allocate_Magnetic_Atom_List(c.n, list, c.field, c.direction);
    EXPECT_EQ(list.Atom_Count, c.n);
    EXPECT_EQ(list.Atoms.size(), c.n);
    EXPECT_EQ(list.Susceptibility, c.susceptibility);
    EXPECT_EQ(list.Applied_Field, c.applied);
    EXPECT_TRUE(list.Field_Direction == c.expected_direction);
    for (int i = 1; i <= c.n; ++i) {
      const Magnetic_Atom_Record& a = list.Atoms(i);
      EXPECT_EQ(a.Label.view(), std::string(10, ' '));
      EXPECT_EQ(a.Wyckoff_Letter.view(), ".");
      EXPECT_TRUE(a.Active);
      // A new magnetic atom starts with multiplicity 1, whereas a new ordinary atom starts with 0.
      EXPECT_EQ(a.Multiplicity, 1);
      EXPECT_EQ(a.Thermal_Kind.view(), "isotr");
      EXPECT_EQ(a.Displacement_Kind.view(), "none");
      // This field is five characters wide, hence the trailing blank that the displacement kind
      // above does not have.
      EXPECT_EQ(a.Chi_Kind.view(), "none ");
      EXPECT_EQ(a.Information.view(), std::string(40, ' '));
      EXPECT_EQ(a.Set_Count, 0);
      for (int k = 1; k <= 25; ++k) {
        EXPECT_EQ(a.Free_Multipliers(k), 0.0f);
        EXPECT_EQ(a.Free_Codes(k), 0);
      }
      for (float x : a.Fourier_Real) EXPECT_EQ(x, 0.0f);
      for (int x : a.Fourier_Imag_Code) EXPECT_EQ(x, 0);
      for (float x : a.Basis_Coefficients) EXPECT_EQ(x, 0.0f);
      for (float x : a.Chi) EXPECT_EQ(x, 0.0f);
      EXPECT_EQ(a.Chi_Equiv, 0.0f);
    }
  }
}

// The free multipliers, free codes, phases and susceptibility kind are dirtied first, so each must
// be reset by the call itself.
TEST(MagneticAtomList, InitLeavesNoFieldUnset) {
  Magnetic_Atom_Record a;
  a.Free_Multipliers.fill(3.0f);
  a.Free_Codes.fill(4);
  a.Phase(12) = 0.5f;
  a.Chi_Kind = "aniso";
  Init_Magnetic_Atom(a);
  for (int k = 1; k <= 25; ++k) {
    EXPECT_EQ(a.Free_Multipliers(k), 0.0f);
    EXPECT_EQ(a.Free_Codes(k), 0);
  }
  EXPECT_EQ(a.Phase(12), 0.0f);
  EXPECT_EQ(a.Chi_Kind.view(), "none ");
}

// Only the atoms go: the field strength and its flag describe the experiment as a whole and stay
// set after the release.
TEST(MagneticAtomList, ReleaseLeavesNoAtomsAndKeepsTheField) {
  Magnetic_Atom_List list;
  Allocate_Magnetic_Atom_List(2, list, 1.5f);
  Release_Magnetic_Atom_List(list);
  EXPECT_EQ(list.Atom_Count, 0);
  EXPECT_EQ(list.Atoms.size(), 0);
  EXPECT_TRUE(list.Susceptibility);
  EXPECT_EQ(list.Applied_Field, 1.5f);
}

// n is the number of asymmetric atoms times the multiplicity, and c, the neighbours allowed per
// atom, is the larger of n and a rounded estimate. The estimate grows with the cube of the limit:
// 3.0 gives 15.02 and twice that distance gives eight times as much, 120.17. For 2 x 8 atoms n =
// 16 wins over 15; for 1 x 2 atoms 120 wins over 2.
TEST(CellAtomList, AllocationSizes) {
  struct Case {
    int n_asym, mult;
    float limit;
    int n, c;
  } cases[] = {
      {2, 8, 3.0f, 16, 16},   // nint(15.02) = 15 is below n
      {1, 2, 6.0f, 2, 120},   // nint(120.17)
      {3, 1, 0.0f, 3, 3},     // no limit: c = n
      {0, 4, 3.0f, 0, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.n_asym) + " x " + std::to_string(c.mult) + ", limit " + std::to_string(c.limit));
    Cell_Atom_List l;
    Allocate_Cell_Atom_List(c.n_asym, c.mult, c.limit, l);
    EXPECT_EQ(l.Atom_Count, c.n);
    EXPECT_EQ(l.Labels.size(), c.n);
    EXPECT_EQ(l.Positions.rows(), 3);
    EXPECT_EQ(l.Positions.cols(), c.n);
    EXPECT_EQ(l.Charges.size(), c.n);
    EXPECT_EQ(l.Moments.size(), c.n);
    EXPECT_EQ(l.Free_Values.rows(), 10);
    EXPECT_EQ(l.Free_Values.cols(), c.n);
    EXPECT_EQ(l.Neighbour_Count.size(), c.n);
    EXPECT_EQ(l.Neighbour_Index.rows(), c.c);
    EXPECT_EQ(l.Neighbour_Index.cols(), c.n);
    EXPECT_EQ(l.Neighbour_Distance.rows(), c.c);
    EXPECT_EQ(l.Neighbour_Distance.cols(), c.n);
    EXPECT_EQ(l.Neighbour_Position.extent(1), 3);
    EXPECT_EQ(l.Neighbour_Position.extent(2), c.c);
    EXPECT_EQ(l.Neighbour_Position.extent(3), c.n);
    // The distance arrays have one place for every atom and neighbour pair, for example 2 x 120 =
    // 240 in the second case, and none when there are no atoms.
    EXPECT_EQ(l.Distinct_Distances.size(), c.n * c.c);
    EXPECT_EQ(l.Distance_Keys.size(), c.n * c.c);
    EXPECT_EQ(l.Distance_Count, 0);
  }
}

TEST(CellAtomList, SecondAllocationHoldsTheNewCountAndIsCleared) {
  Cell_Atom_List l;
  // Gives n = 2 and c = 2, so the distance arrays have 4 places and key 4 written below is the
  // last one.
  Allocate_Cell_Atom_List(1, 2, 0.0f, l);
  l.Labels(1) = "Fe1";
  l.Charges(2) = 3.0f;
  l.Distance_Keys(4) = "key";
  l.Distance_Count = 3;
  // Now n = 12 and, with no limit, c = 12, which makes 144 pairs.
  Allocate_Cell_Atom_List(3, 4, 0.0f, l);
  ASSERT_EQ(l.Atom_Count, 12);
  // Every atom of the new count has its entries (the arrays of the first call held only 2).
  EXPECT_EQ(l.Labels.size(), 12);
  EXPECT_EQ(l.Positions.cols(), 12);
  EXPECT_EQ(l.Neighbour_Index.rows(), 12);
  EXPECT_EQ(l.Distinct_Distances.size(), 144);
  EXPECT_EQ(l.Labels(1).view(), std::string(20, ' '));
  EXPECT_EQ(l.Charges(2), 0.0f);
  EXPECT_EQ(l.Distance_Keys(4).view(), std::string(20, ' '));
  EXPECT_EQ(l.Distance_Count, 3);  // left to the distance search that owns it
  l.Labels(12) = "last";           // would be out of the arrays with the old extents
  EXPECT_EQ(l.Labels(12).trimmed(), "last");
}

TEST(CellAtomList, ReleaseLeavesAnEmptyList) {
  Cell_Atom_List l;
  Allocate_Cell_Atom_List(2, 2, 3.0f, l);
  l.Distance_Count = 5;
  Release_Cell_Atom_List(l);
  EXPECT_EQ(l.Atom_Count, 0);
  // Release does reset the distance count, although a new allocation leaves it alone.
  EXPECT_EQ(l.Distance_Count, 0);
  EXPECT_EQ(l.Labels.size(), 0);
  EXPECT_EQ(l.Neighbour_Position.size(), 0u);
  EXPECT_EQ(l.Distance_Keys.size(), 0);
}

TEST(CellAtomList, CopiesBetweenCellAtomsAndAtomList) {
  Cell_Atom_List cl;
  // Two atoms with multiplicity 1 give exactly two entries.
  Allocate_Cell_Atom_List(2, 1, 0.0f, cl);
  cl.Labels(1) = "Fe1_1";
  cl.Labels(2) = "O2_3";
  for (int k = 1; k <= 3; ++k) {
    cl.Positions(k, 1) = 0.1f * static_cast<float>(k);
    cl.Positions(k, 2) = 0.5f;
  }
  cl.Charges(1) = 3.0f;
  cl.Moments(1) = 4.5f;
  cl.Charges(2) = -2.0f;
  for (int k = 1; k <= 10; ++k) cl.Free_Values(k, 2) = static_cast<float>(k);

  Atom_List al;
  // One record more than the cell list has entries, so the copy has to lower the count from 3 to
  // 2.
  Allocate_Atom_List(3, al);
  al.Atoms(2).Free_Values(11) = 11.0f;  // beyond the ten exchanged values: kept
  al.Atoms(2).Scattering_Symbol = "O2-";
  Cell_Atoms_To_Atom_List(cl, al);
  ASSERT_EQ(al.Atom_Count, 2);
  const Atom_Record& a1 = al.Atoms(1);
  EXPECT_EQ(a1.Label.trimmed(), "Fe1_1");
  // The chemical symbol is cut from the first two characters of the label, digits included:
  // "Fe1_1" gives "Fe", but "O2_3" gives "O2".
  EXPECT_EQ(a1.Chemical_Symbol.view(), "Fe");
  EXPECT_FLOAT_EQ(a1.Position(3), 0.3f);
  // A new record has occupancy 0 and multiplicity 0, so the two values of 1 are set by the copy:
  // each cell entry is one full atom.
  EXPECT_EQ(a1.Occupancy, 1.0f);
  EXPECT_EQ(a1.Multiplicity, 1);
  EXPECT_EQ(a1.Charge, 3.0f);
  EXPECT_EQ(a1.Moment, 4.5f);
  const Atom_Record& a2 = al.Atoms(2);
  EXPECT_EQ(a2.Chemical_Symbol.view(), "O2");
  EXPECT_EQ(a2.Free_Values(10), 10.0f);
  EXPECT_EQ(a2.Free_Values(11), 11.0f);
  EXPECT_EQ(a2.Scattering_Symbol.trimmed(), "O2-");
  EXPECT_EQ(a2.Charge, -2.0f);

  // Back: labels, positions and free values; charges and moments of the cell list stay.
  al.Atoms(1).Label = "Mn1";
  al.Atoms(1).Position(1) = 0.75f;
  al.Atoms(1).Free_Values(1) = 9.0f;
  // Differs from the 3.0 in the cell list, so the last check shows that the charge does not travel
  // back.
  al.Atoms(1).Charge = 2.0f;
  Atom_List_To_Cell_Atoms(al, cl);
  EXPECT_EQ(cl.Atom_Count, 2);
  EXPECT_EQ(cl.Labels(1).trimmed(), "Mn1");
  EXPECT_EQ(cl.Positions(1, 1), 0.75f);
  EXPECT_EQ(cl.Free_Values(1, 1), 9.0f);
  EXPECT_EQ(cl.Charges(1), 3.0f);
}

TEST(CellAtomList, CopiesMakeRoomInsteadOfWritingPastTheArrays) {
  // Cell list of 3 atoms into an atom list that holds 1 record.
  Cell_Atom_List cl;
  Allocate_Cell_Atom_List(3, 1, 0.0f, cl);
  cl.Labels(3) = "S3";
  Atom_List al;
  Allocate_Atom_List(1, al);
  al.Atoms(1).Information = "kept";
  // The atom list must grow from 1 record to 3. Growing keeps what record 1 already held in fields
  // that the copy does not set, and gives the added records their defaults.
  Cell_Atoms_To_Atom_List(cl, al);
  ASSERT_EQ(al.Atom_Count, 3);
  ASSERT_EQ(al.Atoms.size(), 3);
  EXPECT_EQ(al.Atoms(3).Label.trimmed(), "S3");
  EXPECT_EQ(al.Atoms(1).Information.trimmed(), "kept");
  EXPECT_EQ(al.Atoms(3).Information.trimmed(), "None");

  // Atom list of 3 into a cell list made for 1 atom and 2 neighbours.
  Cell_Atom_List small;
  Allocate_Cell_Atom_List(1, 1, 0.0f, small);
  small.Charges(1) = 1.5f;
  // The arrays kept per atom have to grow together, otherwise a later loop over the new count
  // would run past the shorter ones. Charge 1 survives the growth, and the added atoms start at 0.
  Atom_List_To_Cell_Atoms(al, small);
  ASSERT_EQ(small.Atom_Count, 3);
  EXPECT_EQ(small.Labels.size(), 3);
  EXPECT_EQ(small.Charges.size(), 3);
  EXPECT_EQ(small.Neighbour_Count.size(), 3);
  EXPECT_EQ(small.Neighbour_Index.cols(), 3);
  EXPECT_EQ(small.Neighbour_Position.extent(3), 3);
  EXPECT_EQ(small.Labels(3).trimmed(), "S3");
  EXPECT_EQ(small.Charges(1), 1.5f);
  EXPECT_EQ(small.Charges(3), 0.0f);

  // A count of 0 sets the count and changes no record.
  Cell_Atom_List none;
  Allocate_Cell_Atom_List(0, 1, 0.0f, none);
  // Unlike a release, this leaves the old records in place and readable; only the count says that
  // none is in use.
  Cell_Atoms_To_Atom_List(none, al);
  EXPECT_EQ(al.Atom_Count, 0);
  EXPECT_EQ(al.Atoms(3).Label.trimmed(), "S3");
}

// The key is two halves of 4 characters, each holding the label up to its first "_", padded with
// blanks or cut: "Fe1_2" and "O3_5" give "Fe1 " and "O3  ". The halves keep the order of the
// arguments.
TEST(SpeciesPairKey, Keys) {
  struct Case {
    const char* l1;
    const char* l2;
    const char* key;
  } cases[] = {
      {"Fe1_2", "O3_5", "Fe1 O3  "},
      {"Fe1", "O", "Fe1 O   "},      // no "_": the first 4 characters
      {"Oxygen12", "_x", "Oxyg    "},  // a label starting with "_" leaves its half blank
      {"Ab_1", "", "Ab      "},
      {"Mn2345_1", "Mn2345_2", "Mn23Mn23"},  // species parts longer than a half are cut to 4
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Species_Pair_Key(c.l1, c.l2).view(), std::string(c.key)) << c.l1 << " / " << c.l2;
  }
}

// Stricter than building a key: both labels must contain "_", otherwise the answer is false. The
// pair may match in either order, and each half is compared with its padding, so "F" does not
// match "Fe" by its first letter alone.
TEST(SpeciesPairKey, SamePair) {
  struct Case {
    const char* l1;
    const char* l2;
    const char* key;
    bool same;
  } cases[] = {
      {"Fe1_2", "O3_5", "Fe1 O3  ", true},
      {"O3_5", "Fe1_2", "Fe1 O3  ", true},  // either order
      {"O3", "Fe1_2", "Fe1 O3  ", false},   // a label without "_"
      {"Fe1_2", "O3_5", "Fe1 O4  ", false},
      {"F_1", "O_2", "Fe  O   ", false},    // F is not Fe
      {"Fe_1", "O_2", "F   O   ", false},
      {"O_1", "O_2", "O   O   ", true},
      {"Fe_1", "O_2", "Fe  O", true},       // short key: the missing characters are blanks
      {"Fe_1", "O_2", "Fe  O   tail", true},  // only the first 8 characters of the key count
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Same_Species_Pair(c.l1, c.l2, c.key), c.same) << c.l1 << " / " << c.l2 << " / [" << c.key << "]";
  }
}

}  // namespace
