// Molecular crystals: helpers shared by the module's sources (error messages, per-atom access and moves).
#pragma once

#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include "molecules/ORVL_Molecular_Crystals.hpp"

namespace ORVL_Molecular_Crystals::detail {

inline void Set_Error(std::string_view message) {
  Molecule_Error = true;
  Molecule_Error_Message = message;
}

// The caller's error state, kept aside while a composite conversion runs its inner steps on a clear
// state, and put back when they succeed.
struct Saved_Error {
  bool flag = Molecule_Error;
  vx::rt::Text<150> message = Molecule_Error_Message;
  void restore() const {
    Molecule_Error = flag;
    Molecule_Error_Message = message;
  }
};

// The result record to fill, or nullptr when the molecule itself is converted (no result, or the
// molecule given as its own result).
inline Molecule_Record* Distinct_Result(const Molecule_Record& molecule, Molecule_Record* result) {
  return result == &molecule ? nullptr : result;
}

inline void Empty(Molecule_Record* record) {
  if (record) *record = Molecule_Record{};
}

// The converted copy goes to the result record, else back into the molecule.
inline void Deliver(Molecule_Record& work, Molecule_Record& molecule, Molecule_Record* result) {
  if (result)
    *result = std::move(work);
  else
    molecule = std::move(work);
}

// True when all seventeen per-atom arrays hold the molecule's N_Atoms atoms in their declared widths.
bool Arrays_Hold_Atoms(const Molecule_Record& m);

inline vx::rt::V3<float> Position(const Molecule_Record& m, int i) {
  return {m.Coordinates(1, i), m.Coordinates(2, i), m.Coordinates(3, i)};
}
inline void Set_Position(Molecule_Record& m, int i, const vx::rt::V3<float>& x) {
  m.Coordinates(1, i) = x(1);
  m.Coordinates(2, i) = x(2);
  m.Coordinates(3, i) = x(3);
}

inline float Length(const vx::rt::V3<float>& v) { return std::sqrt(v(1) * v(1) + v(2) * v(2) + v(3) * v(3)); }

// Every per-atom value of atom i of from into atom j of to.
void Copy_Atom(const Molecule_Record& from, int i, Molecule_Record& to, int j);

// The label of atom i, trimmed, for messages.
inline std::string Label(const Molecule_Record& m, int i) { return m.Atom_Labels(i).trimmed(); }

}  // namespace ORVL_Molecular_Crystals::detail
