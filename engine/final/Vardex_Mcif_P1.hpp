// The magnetic CIF of a commensurate magnetic phase whose symmetry is not a magnetic space group: every atom of the
// magnetic cell with its position and moment, in P 1, put together from a plain description of the phase.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace Vardex_Mcif_P1 {

using V3 = std::array<float, 3>;

// A reduced operator of the phase's space group: x' = R x + t.
struct Operator {
  std::array<V3, 3> R{};  // rows
  V3 t{};
};

// The moment of an atom under one operator: its real and imaginary parts along the crystal axes (already rotated by
// the operator's moment rotation) and the operator's phase (cycles; 0 for basis functions).
struct Operator_Moment {
  V3 Re{}, Im{};
  float Phi = 0.0f;
};

struct Atom {
  std::string Label, Typ;
  V3 X{};
  float MagPh = 0.0f;                   // cycles
  std::vector<Operator_Moment> Moments;  // one per operator; a missing one counts as no moment
};

struct Phase {
  std::string Job_Code, Name, Symbol;  // Symbol: the space-group symbol, its first character the lattice letter
  int Number = 1;
  std::string Date_Line;  // the run's date line, trimmed
  std::vector<Operator> Operators;
  bool Inverted_Copies = false;  // the inversion is not among the operators: every position also goes inverted
  bool Inversion_Reverses = false;  // the inverted copy carries the opposite moment
  std::array<float, 6> Cell{}, Cell_Sigmas{};
  std::vector<V3> Vectors;  // the propagation vectors (the first half only when they come in pairs k, -k)
  std::vector<Atom> Atoms;
};

// The file's name: the job's code, the phase number, ".mcif", with the blanks of the number removed only.
std::string File_Name(const std::string& job_code, int phase);

// The axis multipliers of the magnetic cell; false when a component of a vector is not a fraction n/m with m <= 8.
bool Multipliers(const std::vector<V3>& vectors, std::array<int, 3>& n);

// The whole file; empty when the structure is not commensurate within the magnetic cells this file can hold.
std::vector<std::string> Mcif_P1_Lines(const Phase& p);

}  // namespace Vardex_Mcif_P1

namespace Vardex_Mcif_P1 {

// True for a phase of the run that gets this file: |Jbt| 1 or 10, at most two propagation vectors, no magnetic
// space group.
bool Gets_Mcif_P1(int phase);

// Writes <job><phase>.mcif of the phase from the run's refined values; false when the file could not be written.
// A phase whose vectors give no commensurate cell gets no file, and that is no failure.
bool Write_Mcif_P1_File(int phase);

}  // namespace Vardex_Mcif_P1
