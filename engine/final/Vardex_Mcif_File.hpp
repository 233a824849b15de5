// The magnetic CIF of a phase whose magnetic symmetry is a magnetic space group, put together from a plain
// description of the group, the cell and the atoms.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace Vardex_Mcif_File {

struct Value {
  float X = 0.0f, S = 0.0f;  // a standard deviation of 0 writes the value alone
};

struct Group_Operator {
  std::string Xyz;        // x,y,z form
  int Time_Inversion = 1;  // +1 or -1
  bool Identity_Rotation = false;
};

struct Group {
  std::string BNS_Number, BNS_Symbol, Parent_Symbol, From_Parent, To_Standard;
  int Parent_Number = 0, Type = 1, Operator_Count = 0, Centring_Count = 0, Anti_Translation_Count = 0;
  std::vector<Group_Operator> Operators;  // all, centrings included
};

struct Atom {
  std::string Label, Type_Symbol;
  std::array<Value, 3> X{};
  bool Has_U = true;  // false: "?" and adp type "."
  Value U{};
  bool Anisotropic = false;
  std::array<Value, 6> Uij{};  // U11 U22 U33 U12 U13 U23
  Value Occ{};
  bool Magnetic = false;
  bool Has_Moment = true;  // false: "?" components
  std::array<Value, 3> M{};
};

struct Phase {
  std::string Block_Code;  // job code and phase number
  Group G;
  std::array<Value, 6> Cell{};
  bool Aniso_Mark = false;
  std::vector<Atom> Atoms;
};

std::vector<std::string> Mcif_Lines(const Phase& p);

}  // namespace Vardex_Mcif_File

namespace Vardex_Mcif_File {

// True for a phase of the run whose magnetic symmetry is a magnetic space group: |Jbt| 10 with Isy 2, or a phase
// of displacive and magnetic modes (Jbt -6).
bool Gets_Mcif_File(int phase);

// Writes the magnetic CIF of the phase with the cell of pattern n; false (one " => " line, no file under the name)
// when the file could not be written.
bool Write_Mcif_Group_File(const std::string& file_name, int phase, int n);

}  // namespace Vardex_Mcif_File
