// The global searches of the limited parameters against integrated intensities: Monte Carlo search and simulated annealing (phase set-up, link tables, trial shifts, cost, kept solutions, drivers); owner of Annealing_Store.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rt/array.hpp"
#include "rt/owned_state.hpp"
#include "rt/text.hpp"

struct Vardex_Test_Access;  // the tests' key (tests/engine/test_access.hpp)

namespace Vardex_Annealing {

using vx::rt::FVec;
using vx::rt::Text;
using vx::rt::Vec;

inline constexpr int NSOL = 10;                    // columns of SOLUC: solutions kept at most
inline constexpr int Atom_Link_Capacity = 2490;    // entries of the atom link table
inline constexpr int Other_Link_Capacity = 830;    // entries of the phase-slot and domain link tables
inline constexpr float Guarded_Cost = 1.0e30f;     // the cost of a configuration whose agreement cannot be formed
inline constexpr float Empty_Cost = 9.9999e34f;    // the cost of a kept-solution place not filled yet
inline constexpr float Monte_Carlo_Empty_Cost = 9.9999e24f;  // the same in the Monte Carlo search

// The quantities each annealed parameter moves: entry i (1..NP) holds the first, further ones follow at a running
// position shared by the three tables. Count(i) > 0: atom slots (65 x atom + slot); < 0: phase slots or domain
// populations (d, or n + d for the chirality population of domain d); 0: nothing of the phase.
struct Link_Tables {
  Vec<int> Atom, Phase, Domain;
  Vec<int> Count;
};

// What the set-up of one phase hands to the search.
struct Annealed_Phase {
  int Offset = 0, Natm = 0;
  int First = 0, Last = 0;  // the phase's reflection range
  int Used_First = 0;       // the search uses Used_First..Last
  float Obs_Sum = 0.0f;     // observed sum over the used reflections
  Vec<float> Step, Factor, State;
  Link_Tables Links;
};

// One operator of the magnetic frames: rotation, translation and, per magnetic-matrix set, the signed index of its
// magnetic matrix and the matrix's phase.
struct Frame_Operator {
  vx::rt::M3<float> R{};
  vx::rt::V3<float> t{};
  FVec<int, 8> Mag{};  // as many sets as the phases carry (NMAGM)
  FVec<float, 8> Ph{};
};

struct Incremental_Cache;  // the atoms' kept sums of the incremental cost (its own source)

struct Annealing_Access;  // this module's write key, defined where it writes
struct Annealing_Variables {
  FVec<float, 12> Best_Costs{};
  int Configuration_Counter = 0;  // cost evaluations of the current search
  bool Switch_Freeze = false;
  Vec<int> Accepted;              // accepted moves per annealed parameter
  Text<15> Cost_Label;
  bool First_Frame = true;
  // The magnetic frames: the phases whose header is in the frames file, and the cell and operators of the last one.
  FVec<bool, 16> Frame_Header_Written{};
  std::vector<Frame_Operator> Frame_Operators;
  vx::rt::V3<float> Frame_Lengths{};
  float Frame_Gamma = 90.0f;
  vx::rt::M3<float> Frame_Orth_Cr{};
  FVec<float, 16> Final_Cost{};   // per phase: the best configuration's cost over all its reflections
  std::vector<float> Profile_Calculated;  // y_c of each profile point (.spr groups kept), as the last cost left it
  // Source of the uniform deviates in [0, 1); empty means the run time's generator seeded by Set_Random_Seed.
  std::function<float()> Uniform_Source;
  Incremental_Cache* Incremental = nullptr;  // the open incremental-cost scope, if any
  // simann.svz: the lines this search last put in it (none yet), and the times it was written since the reset.
  std::optional<std::vector<std::string>> Scene_Lines;
  int Scene_Writes = 0;
};
// Written only by this module's files and by the tests' key.
using Annealing_Store = vx::rt::Owned_State<Annealing_Variables, Annealing_Access, ::Vardex_Test_Access>;
inline constexpr const FVec<float, 12>& Best_Costs = Annealing_Store::View.Best_Costs;
inline constexpr const int& Configuration_Counter = Annealing_Store::View.Configuration_Counter;
inline constexpr const bool& Switch_Freeze = Annealing_Store::View.Switch_Freeze;
inline constexpr const Text<15>& Cost_Label = Annealing_Store::View.Cost_Label;
inline constexpr const FVec<float, 16>& Final_Cost = Annealing_Store::View.Final_Cost;
inline constexpr const std::vector<float>& Profile_Calculated = Annealing_Store::View.Profile_Calculated;
inline constexpr const int& Scene_Writes = Annealing_Store::View.Scene_Writes;
void Reset_Annealing_Variables();

// One uniform deviate in [0, 1) from the module's source.
float Uniform();

// The phase parameter that holds the scale of reflection code c (1..24); 0 outside.
int Scale_Selector_Table(int c);

// ---------------------------------------------------------------- parameter slots of a phase
// IANA(n) := 1 and DVX(n) := the value of the first slot (atoms, then phase slots) that parameter n drives.
void Collect_Parameter_Values(int pattern, int phase, int offset, int nat);
// The first slot that parameter n drives takes v (old value into DERIV(n), v - old into SHF(n)); every further
// one moves by its multiplier times SHF(n).
void Set_Parameter_Value(int pattern, int phase, int offset, int nat, int n, float v);
// For each i = 1..n of ILI, the slots parameter ILI(i) drives: first at entry i, further ones at n + e of one list
// (atom slots 65 x atom + slot, else phase slots); counts(i) > 0 for atoms, < 0 for phase slots, 0 for none.
// False (lists cut) when a list has no room left.
bool Map_Parameter_Slots(int pattern, int phase, int nat, int offset, int n, Vec<int>& counts, Vec<int>& atom_list,
                         Vec<int>& phase_list);

// ---------------------------------------------------------------- set-up and trial shifts
// Prepares phase of the pattern for a search over np limited parameters: reflection range, form-factor table,
// reflections used, observed sum, steps, starting configuration (set into the model) and link tables. A table
// that does not fit MaxPOINT or the link capacities stops the run.
void Prepare_Annealed_Phase(int pattern, int phase, int np, Annealed_Phase& a);
// Moves every quantity that parameter i drives by its multiplier times shift (position: the running position in
// the tables, advanced past the further entries). A domain population keeps the populations' sum: the shift is
// halved until the compensating population stays in [0, 1] (halved then set), at most 60 times, then 0.
// The values a shift changed, as they were before it: putting them back leaves the model bit for bit as it was.
// The model is evaluated between the shift and its undoing, so an atom value is kept by its row and slot and put
// back through the rows' write access, which the kernels that keep values made from the rows see; a phase slot or a
// domain population by its place.
struct Shift_Undo {
  struct Entry {
    float* Where = nullptr;  // a value outside the atom rows, or null
    int Row = 0, Slot = 0;   // an atom value's row and slot
    float Old = 0.0f;
  };
  std::vector<Entry> Entries;
  void clear() { Entries.clear(); }
  void keep(float& value) { Entries.push_back({&value, 0, 0, value}); }
  void keep_atom(int row, int slot, float old) { Entries.push_back({nullptr, row, slot, old}); }
};
void Apply_Parameter_Shift(int pattern, int phase, int i, int& position, int count, const Link_Tables& t,
                           float& shift, bool& halved, Shift_Undo* undo = nullptr);
void Undo_Parameter_Shift(const Shift_Undo& undo);

// ---------------------------------------------------------------- cost
// The agreement of the current model over reflections r_hi down to r_lo of phase in the pattern: 100 sum|O - G| /
// s_obs, or the reduced chi-square when Accept was given negative; on a pattern of profile points (Ipr -1 or -2) the
// same on the points' profile (s_obs unused), which takes the F2 of every searched phase's reflections as FF holds
// them, each times its own phase's scale. A cost that cannot be formed is Guarded_Cost. With a mode (the driver
// passes "plot"; only its presence counts) the values the progress plot draws are handed over as well: per group (or
// point) in order, the observed value into Y, the calculated one into YC and sin(theta)/lambda (or the point's
// abscissa) into TXV, and their number as the pattern's count of points.
void Simann_Cost(int pattern, int phase, int offset, int r_hi, int r_lo, float s_obs, float& cost,
                 std::optional<std::string_view> mode = std::nullopt);

// While a scope is open, Simann_Cost over exactly its reflections (r_hi down to r_lo) of a nuclear phase (Jbt 0) keeps
// each atom's sums at every reflection and recomputes only the atoms whose position, B, occupancy or betas differ
// from the last call; an atom put back as it was before (a rejected move undone) takes its earlier sums back without
// computing. Costs are the full evaluation's bit for bit. Other phase kinds and other ranges are evaluated in full; a
// change of the cell (or of a satellite's propagation vector) recomputes every atom. The phase's scattering table
// must not change while the scope is open.
struct Incremental_Counts {
  long Computed = 0;  // atom sums computed
  long Restored = 0;  // atom sums taken back after an undo
  long Reused = 0;    // atom sums unchanged since the last call
};
class Incremental_Cost_Scope {
 public:
  Incremental_Cost_Scope(int pattern, int phase, int offset, int r_hi, int r_lo);
  ~Incremental_Cost_Scope();
  Incremental_Cost_Scope(const Incremental_Cost_Scope&) = delete;
  Incremental_Cost_Scope& operator=(const Incremental_Cost_Scope&) = delete;
  Incremental_Counts Counts() const;

 private:
  std::unique_ptr<Incremental_Cache> cache_;
  Incremental_Cache* previous_;
};

// ---------------------------------------------------------------- kept solutions
// Puts the phase's current values of the searched parameters at rank d of the kept solutions (the others move
// down), with its cost; print_flag nonzero also lists them on the screen.
void Store_Solution(int pattern, int rank, int configuration, int phase, int offset, int natm, float cost,
                    int print_flag);
// Puts solution 1 back into the phase's values.
void Load_Best_Solution(int pattern, int phase, int offset, int natm);

// The control-file fragments job.so1 .. job.so9 of the kept solutions, the highest number first: per phase its block
// with the atoms of that solution (atom lines of nuclear phases, Jbt 0). A place that holds no solution (its cost
// still the empty one) gets no file. The model then holds solution 1.
void Write_Best_Configuration_Files(int pattern);

// ---------------------------------------------------------------- Monte Carlo search
// One random configuration of the phase: the first quantity of each limited parameter takes a uniform value between
// its limits, the further ones follow it by their multipliers (domain populations are not drawn).
void Draw_Random_Configuration(int pattern, int phase, int offset, int natm);
// Draws Nconfg configurations of every phase with integrated intensities (Irf 4 or -4) of the pattern, keeps the
// Nsolu best by RF2 on Num_Ref reflections, loads the best, reports them, scores it on all reflections, rescales
// the phase when Nscalef asks, and writes the solutions' control-file fragments.
void Montecarlo_Search(int pattern);

// ---------------------------------------------------------------- what a search shows while it runs
// The current structure of the phase as a complete scene on the open unit 30 (simann.svz): title, space group, cell,
// box, one line per atom (positions moved by its symmetry modes) with its information text and colour, then the
// atoms' BOND, CONN and POLY texts. A phase without atoms writes nothing.
void Write_Simann_Scene(int phase);
// Every atom's symmetry-equivalent positions in the cell, one line each after a line of three blanks; the first
// listing of the process labels them with the atom's type and name, later ones leave the label blank.
void Write_Equivalent_Atom_Positions(int phase, int offset, int unit);
// One frame of the phase's magnetic structure on unit u (the .snl file): the first call for a phase writes the
// operators (MULT, SYMM); every call then gives, for each magnetic atom, its distinct images in the cell with their
// moments (real and imaginary parts along the cell axes) and phases in cycles.
void Write_Magnetic_Frame(int phase, int offset, int unit);

// ---------------------------------------------------------------- driver
// Anneals every phase with integrated intensities (Irf 4 or -4) of the pattern over np limited parameters.
void Simulated_Annealing(int pattern, int np);
// Refuses, in one line, a search (Cry 2, -2, 3 or -3) that this build cannot carry: phase kinds and data kinds.
void Check_Annealing_Run();

}  // namespace Vardex_Annealing
