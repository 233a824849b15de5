// The bond-valence tables: anion list, reference texts, loads and releases, and the readers' scans.
#include <cstring>

#include "bond_valence/ORVL_Bond_Valence.hpp"
#include "bond_valence/ORVL_Bond_Valence_internal.hpp"

namespace ORVL_Bond_Valence {

using vx::rt::Text;

// The position of a symbol in this list, counted from 1, is the anion's column in the tables below
// and its index in BV_Anion_Radii. Reordering the list would silently give anions the parameters
// of others. Symbols are blank-padded to four characters because the lookups compare all four.
const vx::rt::FVec<Text<4>, 14>& BV_Anion_Symbols() {
  static const vx::rt::FVec<Text<4>, 14> symbols{"O-2 ", "F-1 ", "CL-1", "BR-1", "I-1 ", "S-2 ", "SE-2",
                                                 "TE-2", "N-3 ", "P-3 ", "AS-3", "H-1 ", "O-1 ", "SE-1"};
  return symbols;
}

const vx::rt::Vec<Text<80>>& BV_Reference_Texts() {
  static const vx::rt::Vec<Text<80>> texts = [] {
    vx::rt::Vec<Text<80>> t;
    // The index runs from 0 to 35, unlike the 1-based tables here, so a stored reference number is
    // used directly as the index.
    t.allocate_range(0, 35);
    for (int k = 0; k <= 35; ++k) t(k) = detail::Reference_Rows[k];
    return t;
  }();
  return texts;
}

std::string Reference_Line(int k) {
  // An index outside 0 to 35 falls back to row 0, the same index that pairs set by a user line
  // carry.
  if (k < 0 || k > 35) k = 0;
  return std::string("   => Reference: ").append(BV_Reference_Texts()(k).trimmed());
}

void Load_BV_Species_Table() {
  // A table that is still allocated is refilled in place, so loading twice is harmless. The table
  // counts from 1 and the raw rows from 0.
  if (!BV_Species_Table.allocated()) BV_Species_Table.allocate(183);
  for (int k = 1; k <= 183; ++k) {
    const detail::Species_Raw& r = detail::Species_Rows[k - 1];
    BV_Species_Record& e = BV_Species_Table(k);
    e.Z = r.Z;
    e.Symb = r.Symb;
    e.Charge = r.Charge;
    e.Element_Valence = r.Element_Valence;
    e.Atomic_Weight = r.Atomic_Weight;
    e.Principal_Quantum_Number = r.Principal_Quantum_Number;
    e.Periodic_Group = r.Periodic_Group;
    e.Element_Kind = r.Element_Kind;
    e.Eff_Radius = r.Eff_Radius;
    e.Rmin_Term = r.Rmin_Term;
  }
}
void Release_BV_Species_Table() {
  if (BV_Species_Table.allocated()) BV_Species_Table.deallocate();
}

void Load_BVEL_Table() {
  if (!BVEL_Table.allocated()) BVEL_Table.allocate(132);
  for (int k = 1; k <= 132; ++k) {
    const detail::BVEL_Raw& r = detail::BVEL_Rows[k - 1];
    BVEL_Record& e = BVEL_Table(k);
    e.Symb = r.Symb;
    e.Nc = r.Nc;
    e.R0 = r.R0;
    e.R_Cutoff = r.R_Cutoff;
    e.D0 = r.D0;
    e.Rmin = r.Rmin;
    e.Alpha = r.Alpha;
    e.Ref_Index = r.Ref_Index;
  }
}
void Release_BVEL_Table() {
  if (BVEL_Table.allocated()) BVEL_Table.deallocate();
}

void Load_BV_Table() {
  if (!BV_Table.allocated()) BV_Table.allocate(247);
  for (int k = 1; k <= 247; ++k) {
    // Every entry gets defaults first, because the cell list below fills just some columns. A d0
    // left at 0 is how Set_BV_Pair_Table recognises a pair without a parameter.
    BV_Record& e = BV_Table(k);
    e.Symb = detail::BV_Keys[k - 1];
    e.d0.fill(0.0f);
    e.B0.fill(0.37f);
    e.Ref_Index.fill(0);
  }
  for (int c = 0; c < detail::BV_Cell_Count; ++c) {
    const detail::BV_Cell_Raw& r = detail::BV_Cells[c];
    BV_Record& e = BV_Table(r.Entry);
    e.d0(r.Column) = r.d0;
    e.B0(r.Column) = r.B0;
    e.Ref_Index(r.Column) = r.Ref;
  }
}
void Release_BV_Table() {
  if (BV_Table.allocated()) BV_Table.deallocate();
}

void Load_Soft_BV_Table() {
  if (!Soft_BV_Table.allocated()) Soft_BV_Table.allocate(168);
  for (int k = 1; k <= 168; ++k) {
    Soft_BV_Record& e = Soft_BV_Table(k);
    e.Symb = detail::Soft_BV_Keys[k - 1];
    e.R0.fill(0.0f);
    // B0 starts at 0 here, not 0.37, so an unfilled cell has R0 + B0 = 0, which the energy set-up
    // tests for.
    e.B0.fill(0.0f);
    e.Av_Coord.fill(0.0f);
    e.R_Cutoff.fill(0.0f);
    e.Ref.fill(0);
  }
  for (int c = 0; c < detail::Soft_BV_Cell_Count; ++c) {
    const detail::Soft_Cell_Raw& r = detail::Soft_BV_Cells[c];
    Soft_BV_Record& e = Soft_BV_Table(r.Entry);
    e.R0(r.Column) = r.R0;
    e.B0(r.Column) = r.B0;
    e.Av_Coord(r.Column) = r.Av_Coord;
    e.R_Cutoff(r.Column) = r.R_Cutoff;
    e.Ref(r.Column) = r.Ref;
  }
}
void Release_Soft_BV_Table() {
  if (Soft_BV_Table.allocated()) Soft_BV_Table.deallocate();
}

namespace {
bool equal4(const Text<4>& t, std::string_view key) {
  // The length test comes first so that memcmp never reads past a short key. Padding counts: "O-2"
  // does not match, "O-2 " does.
  return key.size() == 4 && std::memcmp(t.data(), key.data(), 4) == 0;
}
}  // namespace

int BV_Anion_Position(std::string_view key) {
  for (int j = 1; j <= 14; ++j)
    if (equal4(BV_Anion_Symbols()(j), key)) return j;
  // 0 means not found, which is unambiguous because columns start at 1.
  return 0;
}

int BV_Table_Entry(std::string_view key) {
  for (int k = 1; k <= BV_Table.size(); ++k)
    if (equal4(BV_Table(k).Symb, key)) return k;
  return 0;
}

int BV_Species_Entry(std::string_view key) {
  for (int k = 1; k <= BV_Species_Table.size(); ++k)
    if (equal4(BV_Species_Table(k).Symb, key)) return k;
  return 0;
}

int BVEL_Entry(std::string_view key) {
  if (key.size() != 4) return 0;
  for (int k = 1; k <= BVEL_Table.size(); ++k) {
    const Text<5>& s = BVEL_Table(k).Symb;
    // The stored symbol has five characters and the key four. Requiring a blank in the fifth keeps
    // a longer symbol from matching by its first four characters alone.
    if (std::memcmp(s.data(), key.data(), 4) == 0 && s(5) == ' ') return k;
  }
  return 0;
}

int Soft_BV_Entry(std::string_view key) {
  for (int k = 1; k <= Soft_BV_Table.size(); ++k)
    if (equal4(Soft_BV_Table(k).Symb, key)) return k;
  return 0;
}

}  // namespace ORVL_Bond_Valence
