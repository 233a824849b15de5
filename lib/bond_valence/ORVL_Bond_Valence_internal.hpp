// Bond-valence module internals: the raw rows of the generated tables and the helpers its sources share.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "bond_valence/ORVL_Bond_Valence.hpp"

namespace ORVL_Bond_Valence::detail {

struct BV_Cell_Raw {
  int Entry;
  int Column;
  float d0;
  float B0;
  int Ref;
};
// Texts are held in the rows, one character longer than their table fields (their ends marked by a null
// character): rows of pointers would be relocated, and their pages written, at every start of a program.
struct Species_Raw {
  int Z;
  char Symb[5];
  int Charge;
  int Element_Valence;
  float Atomic_Weight;
  int Principal_Quantum_Number;
  int Periodic_Group;
  int Element_Kind;
  float Eff_Radius;
  float Rmin_Term;
};
struct BVEL_Raw {
  char Symb[6];
  float Nc, R0, R_Cutoff, D0, Rmin, Alpha;
  int Ref_Index;
};
struct Soft_Cell_Raw {
  int Entry;
  int Column;
  float R0, B0, Av_Coord, R_Cutoff;
  int Ref;
};

extern const char BV_Keys[247][5];
extern const BV_Cell_Raw BV_Cells[];
extern const int BV_Cell_Count;
extern const Species_Raw Species_Rows[183];
extern const BVEL_Raw BVEL_Rows[132];
extern const char Soft_BV_Keys[168][5];
extern const Soft_Cell_Raw Soft_BV_Cells[];
extern const int Soft_BV_Cell_Count;
extern const char Reference_Rows[36][81];

// Whether the last set-up of each set of pair tables ended without a failure: a map is made only from
// tables that a set-up filled whole.
inline bool BVS_Pairs_Ready = false;
inline bool BVEL_Pairs_Ready = false;

inline void set_error(std::string_view message) {
  Err_BV = true;
  Err_BV_Mess = message;
}

// The volume of n grid points of an nx x ny x nz grid over the cell, in cubic angstroms.
float Grid_Points_Volume(const ORVL_Cell_Metrics::Cell_Type& cell, int n, int nx, int ny, int nz);

// The 4-character key of a text: its first four characters, blank-padded.
inline std::string key4(std::string_view s) {
  std::string k(s.substr(0, std::min<size_t>(4, s.size())));
  k.resize(4, ' ');
  return k;
}

}  // namespace ORVL_Bond_Valence::detail
