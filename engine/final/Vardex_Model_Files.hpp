// The model files for other programs: SHELX instructions, the Fourier-program template, the charge-flipping and
// density-analysis inputs, the drawing-program file, and the moment and coordinate routines they share.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "rt/array.hpp"
#include "rt/text.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace Vardex_Model_Files {

// ---------------------------------------------------------------- moment and coordinate routines
// Angles in degrees, moments in Bohr magnetons; matrices column by column.

bool In_Range(float x, float low, float high);
// Components along the unit vectors of a, b, c of a cell whose only non-right angle is gamma.
void Spherical_To_Crystal_Gamma(float m, float phi, float theta, float gamma, vx::rt::V3<float>& out);
// Cartesian components through A (the Cartesian-to-crystal matrix) scaled by s (the cell lengths).
void Spherical_To_Crystal(float m, float phi, float theta, const vx::rt::M3<float>& a, const vx::rt::V3<float>& s,
                          vx::rt::V3<float>& out);
// out = n t + A v; out may be v.
void Affine_Point(const vx::rt::M3<float>& a, const vx::rt::V3<float>& v, vx::rt::V3<float>& out,
                  const vx::rt::V3<float>& t, int n);
// x := transpose(A) (x - o).
void Point_To_Setting(const vx::rt::M3<float>& a, const vx::rt::V3<float>& o, vx::rt::V3<float>& x);

// ---------------------------------------------------------------- the model of phase 1 for one pattern

struct Model_Atom {
  std::string Label;  // six characters at most
  vx::rt::V3<float> X{};
  float Biso = 0.0f, Occ = 0.0f;
  int N_t = 0;
  ORVL_Cell_Metrics::Tensor6 Beta{};
  int Species = 0;    // species slot of the pattern (0: none)
  int Site_Mult = 0;  // site multiplicity of the run's set-up
};

struct Model_Phase {
  std::string Title;         // run title
  std::string Job;           // job code
  int Patterns = 1;          // patterns of the run
  int Pattern = 1;           // the pattern the file is written for
  int Fou = 0;               // its Fou
  float Wavelength = 0.0f;
  vx::rt::FVec<float, 6> Constants{};  // a, b, c, alpha, beta, gamma
  ORVL_Cell_Metrics::Cell_Type Cell;
  std::string Symbol;        // space-group symbol (20 characters)
  const ORVL_Crystallographic_Symmetry::Space_Group* Group = nullptr;
  int Cen = 1;               // 1 non-centrosymmetric, 2 centrosymmetric with the inversion at the origin
  int Nsym = 1;              // reduced operators
  int Jbt = 0;
  std::vector<Model_Atom> Atoms;
  std::vector<std::string> Species_Symbols;  // of the pattern, slot order
};

// The lines of each file and the warnings for the screen (an atom without species is left out of the files that
// count species).
struct File_Lines {
  std::vector<std::string> Lines;
  std::vector<std::string> Warnings;
};

File_Lines Shelx_Lines(const Model_Phase& m);
File_Lines Fourier_Template_Lines(const Model_Phase& m);
File_Lines Superflip_Lines(const Model_Phase& m);
File_Lines Edma_Lines(const Model_Phase& m);

// Replaces every occurrence of `what` that begins within the trimmed text by `with`, keeping the text's length.
void Replace_Text(vx::rt::TextRef text, std::string_view what, std::string_view with);

// The drawing-program file of a phase: Jvi 1 Schakal, Jvi 2 STRUPLO.
struct Sch_Phase {
  std::string Name;          // phase name
  std::string Symbol;        // space-group symbol
  vx::rt::FVec<float, 6> Constants{};
  int Cen = 1;
  int Nsym = 1;
  const ORVL_Crystallographic_Symmetry::Space_Group* Group = nullptr;
  std::vector<std::pair<std::string, vx::rt::V3<float>>> Atoms;  // label, position
};
std::vector<std::string> Sch_Lines(const Sch_Phase& s, int jvi);

// ---------------------------------------------------------------- scene files of the structure viewer

struct Svz_Atom {
  std::string Label, Typ;
  vx::rt::V3<float> X{};
  std::string Text;  // the atom text after its numbers (80 characters)
  int N_t = 0, Mag = 0, Vek = 0;
  vx::rt::FVec<float, 15> P{};  // the atom parameters; P(6) .. P(15) carry the moment columns
};

struct Svz_Phase {
  int Number = 1;
  std::string Name, Symbol, Cell_Text;
  vx::rt::FVec<float, 6> Constants{};
  ORVL_Cell_Metrics::Cell_Type Cell;
  int Jbt = 0, Isy = 0, Cen = 1, Nsym = 1, Hel = 0, Irf = 0, N_Bas = 0;
  bool Pairs = false;  // the vector list also holds the opposite vectors
  std::vector<vx::rt::V3<float>> K;
  std::vector<std::string> Symmetry_Lines;  // stored symmetry lines of the control file
  const ORVL_Crystallographic_Symmetry::Space_Group* Group = nullptr;
  std::vector<int> Time_Reversal;  // per operator of the space group
  std::string Magnetic_Symbol;     // Isy 2
  std::vector<std::pair<std::string, std::string>> Magnetic_Operators;  // position and moment texts (Isy 2)
  bool Magnetic_Group_Flag = false;
  int Irep_Offset = 0;              // representations of the phases before (Isy -2)
  vx::rt::FVec<int, 12> Ci{};       // imaginary marks of the coefficients (Isy -2)
  std::vector<float> Moment_Table;  // Jbt -6: crystal components of the selected atoms
  std::vector<Svz_Atom> Atoms;
};

// The action of the operator on a moment (u, v, w), time reversal theta.
std::string Magnetic_Part_Text(const ORVL_Crystallographic_Symmetry::Symmetry_Operator& op, int theta);
// The lines of the scene file of the phase for the magnetic mode (0, -1, -10) or, for a mode k >= 1, the block that
// goes at the end of phase k's file.
std::vector<std::string> Svz_Lines(const Svz_Phase& s, int mode);
// One domain of a magnetic-domain set and the scene file of the phase's magnetic structure in that domain.
struct Svz_Domain {
  vx::rt::M3<int> Matrix{1, 0, 0, 0, 1, 0, 0, 0, 1};
  vx::rt::V3<float> Translation{};
  bool Translation_Flag = false;
};
std::vector<std::string> Svz_Domain_Lines(const Svz_Phase& s, const Svz_Domain& d, int number);
// Writes the domain files of phase p (none for a twin set); false when a file could not be written.
bool Write_Svz_Domains(int p);
std::string Svz_Domain_File_Name(std::string_view job, int p, int d);
// The phase's model as the scene writer reads it.
Svz_Phase Svz_Phase_Of(int p);
// The mode of each phase (0, -1, -10 or the partner k) as the end of a run gives them; -2 for no file.
std::vector<int> Svz_Modes(bool end_of_run);
// Writes the scene files of the run's phases; false when a file could not be written.
bool Write_Svz_Files(bool end_of_run);

// ---------------------------------------------------------------- magnetic-structure file

// The lines of the .atm file of phase p, from the run data.
std::vector<std::string> Atm_Lines(int p);
bool Write_Magnetic_Structure_File(int p);

// ---------------------------------------------------------------- bond-distance input and distance run

struct Qvl_Atom {
  std::string Label, Species;
  vx::rt::FVec<float, 5> Values{}, Sigmas{};  // x, y, z, Biso, Occ
};
struct Qvl_Phase {
  std::string Name, Symbol;
  vx::rt::FVec<float, 6> Constants{}, Sigmas{};
  const ORVL_Crystallographic_Symmetry::Space_Group* Group = nullptr;
  int Jdi = 3;
  float Dmax = 0.0f, Dangl = 0.0f, Tolerance = 0.0f;
  bool Bvs = false;
  std::vector<Qvl_Atom> Atoms;
};
std::vector<std::string> Qvl_Lines(const Qvl_Phase& q);
// The job's code, "_" and the phase number.
std::string Qvl_Base_Name(std::string_view job, int l);
// The phase's model; an atom whose species number has no ion keeps its Typ, with a warning.
Qvl_Phase Qvl_Phase_Of(int l, std::vector<std::string>& warnings);
// Writes the .qvl file of phase l, reads it back and writes the distance listing, the restraints file (Jdi 3),
// the geometry CIF (Rpa -1, -4, -5) and the bond-valence sums (BVS); false when a file could not be written.
bool Write_Qvl_File(int l);

// ---------------------------------------------------------------- symmetry-mode structures

// One mode entry: the mode's displacement (fractional) of an atom with its coefficient.
struct Mode_Entry {
  int Nm = 0;
  std::string Atm, Irrep;  // label (6 characters), representation (12 characters)
  float Coeff = 0.0f;
  vx::rt::V3<float> V{};
};
struct Mode_Atom {
  std::string Label, Typ, Species, Text;  // Species: the .qvl species (the ion of a BVS phase, else Typ)
  int N_t = 0;
  vx::rt::V3<float> X{};  // parent position
  float Biso = 0.0f, Occ = 0.0f, S_Biso = 0.0f, S_Occ = 0.0f;
  bool Has_Moment = false;  // a moment row of the phase's table belongs to it
  vx::rt::V3<float> Moment{};
};
struct Mode_Structure_Phase {
  int Number = 1;
  std::string Job, Name, Symbol;  // Symbol: 20 characters
  char Lattice = 'P';
  vx::rt::FVec<float, 6> Constants{}, Sigmas{};
  ORVL_Cell_Metrics::Cell_Type Cell;
  const ORVL_Crystallographic_Symmetry::Space_Group* Group = nullptr;
  bool Shubnikov = false;  // the magnetic symmetry given as a Shubnikov group (Jbt -6)
  std::string Magnetic_Symbol;
  std::vector<std::string> Moment_Parts;  // of the magnetic group's operators
  std::vector<std::string> Mode_Names;
  std::vector<float> Amplitudes, Sigmas_A;
  std::vector<int> Flags;    // display flag per mode (f(1) chooses the scenes)
  std::vector<bool> Refined;
  std::vector<Mode_Entry> Entries;
  std::vector<Mode_Atom> Atoms;
  int Jdi = 0;
  float Dmax = 0.0f, Dangl = 0.0f, Tolerance = 0.0f;
};
struct Mode_Structure_Output {
  std::vector<std::string> Listing, Summary, Qvl;
  std::vector<std::pair<std::string, std::vector<std::string>>> Scenes;  // file name, lines
  std::vector<vx::rt::V3<float>> Final;  // the final position of each atom
  std::vector<std::string> Warnings;
};
// The rows of the moment table of a -6 phase; the magnetic atoms beyond them have no moment in the model files.
inline constexpr int Mode_Moment_Rows = 48;
Mode_Structure_Output Mode_Structure_Lines(const Mode_Structure_Phase& m);
// A representation's name as it enters a file name: A-Z, a-z, 0-9, "_", "+", "-" and "." kept, every other
// character "_", and no ".." (the second dot of a pair becomes "_").
std::string Irrep_File_Part(std::string_view irrep);
Mode_Structure_Phase Mode_Structure_Phase_Of(int l);
// Lists the final positions of a |Jbt| = 6 phase, writes its .qvl file and mode scenes and stores the positions
// into its atoms; false when a file could not be written (the positions are stored all the same).
bool Write_Mode_Structures(int l);
// The scene-file pieces the mode scenes share with the phase's scene file.
std::string Svz_Display_Text(const std::string& atom_text);
std::string Svz_Magnetic_Symbol(const std::string& typ);
std::vector<std::string> Svz_Bond_Lines(const std::vector<std::string>& atom_texts);

// ---------------------------------------------------------------- the run's files
// Each reads the run data after the last cycle; a file that cannot be written is named in one " => " line and
// the writer returns false.

Model_Phase Model_Of_Pattern(int n);
bool Write_Shelx_Ins(int n);
bool Write_Fourier_Template(int n);
bool Write_Superflip_Input(int n);
bool Write_Edma_Input(int n);
bool Write_Sch_File(int p);
// The file name of the template of pattern n.
std::string Fourier_Template_Name(std::string_view job, int patterns, int n);

}  // namespace Vardex_Model_Files
