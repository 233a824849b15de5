#include "run_data/Vardex_Run_Data.hpp"

#include "run_data/Vardex_Magnetic_Basis_Functions.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace Vardex_Run_Data {

namespace {

// The intensity corrections of a pattern start as factors of 1.
constexpr void preset_corrections(Pattern_Record& p) {
  for (int& c : p.Corr_Int.v) c = 1;
  for (float& t : p.Corr_Terms1.v) t = 1.0f;
  for (float& t : p.Corr_Terms2.v) t = 1.0f;
}

// The pattern records as the preset leaves them: the records a job does not use are never written.
constexpr FVec<Pattern_Record, D::NPATT> preset_pattern_records() {
  FVec<Pattern_Record, D::NPATT> t{};
  for (Pattern_Record& p : t.v) preset_corrections(p);
  return t;
}
static_assert(std::is_trivially_copyable_v<Pattern_Record>);

}  // namespace

// The run records, initialised at compile time: see the class.
constinit Run_Record Store::Run{};
constinit Pattern_Table Store::Pattern{preset_pattern_records()};
constinit Phase_Table Store::Phase{};
constinit Restraint_Table Store::Restraints{};
constinit Phase_Pattern_Table Store::Phase_Pattern{};
constinit Hkl_File_Table Store::Phase_Pattern_Hkl_File{};
constinit Atom_Rows Store::Atoms{};
constinit FVec<SASH_Object, N_OBJECTS> Store::SASH{};
constinit FVec<Orbital_Object, N_OBJECTS> Store::Orbitals{};
constinit FVec<Pattern_UVWXY_Record, D::NPATT> Store::Pattern_UVWXY{};
constinit FVec<Intensity_Correction_Record, D::NPATT> Store::Intensity_Correction_Table{};
constinit FVec<Phase_Setup_Record, D::NPHT> Store::Phase_Setup_Values{};
constinit FVec<Atom_Setup_Record, D::NATS> Store::Atom_Setup{};
constinit FVec<int, D::NPATT> Store::Calc_Mode{};
constinit FVec<int, D::NPHT> Store::Refined_Atom_Parameters{};

namespace {

// Gives x the value v unless it holds it already, byte for byte. The records a job did not use hold their presets:
// they are only read, so their pages stay unwritten (and shared with the copy of the process in which the
// rewritten control file is read back).
template <typename T>
void preset(T& x, const T& v) {
  if constexpr (std::is_trivially_copyable_v<T>) {
    if (std::memcmp(&x, &v, sizeof(T)) != 0) x = v;
  } else {
    x = v;
  }
}

// Resets a record to its preset state while the fields that no preset touches keep the previous job's
// values: `keep` copies those fields from the saved record into the fresh one (and gives the fields whose preset is
// not zero their values).
template <typename R, typename Keep>
void reset_keeping(R& rec, Keep keep) {
  if constexpr (std::is_trivially_copyable_v<R>) {
    R fresh{};
    keep(rec, fresh);
    preset(rec, fresh);
  } else {
    R old = std::move(rec);
    // A record with a field that only its owners may assign (the phase's cell) is made again in place.
    if constexpr (std::is_move_assignable_v<R>) {
      rec = R{};
    } else {
      std::destroy_at(&rec);
      std::construct_at(&rec);
    }
    keep(old, rec);
  }
}

template <typename T, int N>
void preset_zero(FVec<T, N>& v) {
  preset(v, FVec<T, N>{});
}

}  // namespace

void Set_Control_Defaults() {
  Vardex_Magnetic_Basis_Functions::Reset_Basis_Functions();
  reset_keeping(Store::Run, [](Run_Record& o, Run_Record& n) {
    n.Title = o.Title;
    n.NAlgor = o.NAlgor;
    n.NumTemps = o.NumTemps;
    n.NumThCyc = o.NumThCyc;
    n.InitConf = o.InitConf;
    n.Seed_Random = o.Seed_Random;
    n.Accept_Sign = o.Accept_Sign;
    n.T_ini = o.T_ini;
    n.Anneal = o.Anneal;
    n.Accept = o.Accept;
    n.Polarp = o.Polarp;
    n.Polarm = o.Polarm;
    n.itypd = o.itypd;
    n.UB = o.UB;
    n.Linear_Restraints = std::move(o.Linear_Restraints);
    n.N_Species = o.N_Species;
    n.Species_Count = o.Species_Count;
    n.Species_Z = o.Species_Z;
    n.Species_Symbol = o.Species_Symbol;
    n.Mode_Phase_Present = o.Mode_Phase_Present;
    n.Codes_Decoded = o.Codes_Decoded;
    n.Maximum_Lcode = o.Maximum_Lcode;
    // The reader presets these itself before it reads the head.
    n.NPATT = o.NPATT;
    n.Refine_Pattern = o.Refine_Pattern;
    n.W_PAT = o.W_PAT;
    n.Single_Pattern_Form = o.Single_Pattern_Form;
    n.Opt = o.Opt;
    n.Aut = o.Aut;
    n.Previous_Chi2 = o.Previous_Chi2;
    // The sequential mode spans the jobs of the program run.
    n.Sequential_Flag = o.Sequential_Flag;
    n.Multi_Pattern_Sequential = o.Multi_Pattern_Sequential;
    n.File_Counter = o.File_Counter;
  });
  for (auto& s : Store::SASH) preset(s, SASH_Object{});
  for (auto& s : Store::Orbitals) preset(s, Orbital_Object{});
  for (auto& p : Store::Phase.records_) preset(p.Last_Fixed_Slot, slot::Last_Fixed);

  Preset_Pattern_Values();
  Preset_Phase_Values();
  Preset_Phase_Pattern_Values();
  Preset_Parameter_Tables();
  Preset_Atom_Values();
  Preset_Work_Tables();
}

void Preset_Pattern_Values() {
  // A record no writer was handed since the last preset holds that preset with its kept fields already (a preset
  // of it would give it the same values again); the first record takes the values below, and so its mark.
  for (int j = 1; j <= D::NPATT; ++j) {
    if (!Store::Pattern.written_(j)) continue;
    reset_keeping(Store::Pattern.records_(j), [](Pattern_Record& o, Pattern_Record& n) {
      n.Back_File_Codes = o.Back_File_Codes;
      n.Points_File = o.Points_File;
      n.VARY_Line = o.VARY_Line;
      n.FIX_Line = o.FIX_Line;
      n.VARY_Present = o.VARY_Present;
      n.FIX_Present = o.FIX_Present;
      n.Laue_Sets = o.Laue_Sets;
      n.Abs_Model = o.Abs_Model;
      n.Inc_Spect = o.Inc_Spect;
      n.Det_Eff = o.Det_Eff;
      n.Delta_SinT_Lamb = o.Delta_SinT_Lamb;
      n.Spect_Min = o.Spect_Min;
      n.Spect_Max = o.Spect_Max;
      n.Spect_Norm = o.Spect_Norm;
      n.Histogram_File = o.Histogram_File;
      n.Nsc_Abs = o.Nsc_Abs;
      n.Dum3_Factor = o.Dum3_Factor;
      n.Reader_Int = o.Reader_Int;
      preset_corrections(n);
    });
  }
  Store::Pattern.written_.fill(false);
  Store::Pattern(1).Lambda1 = 1.54056f;
  Store::Pattern(1).Lambda2 = 1.54439f;
  Store::Pattern(1).Weights(1) = 1.0f;
  Store::Pattern(1).Weights(2) = 0.5f;
  Store::Run.Eps = 0.1f;
  Store::Run.R_at = Store::Run.R_an = Store::Run.R_pr = Store::Run.R_gl = 1.0f;
  Store::Run.Pattern_To_Plot = 1;
}

void Preset_Phase_Values() {
  // A phase no writer was handed since the last preset holds that preset with its kept fields already.
  for (int p = 1; p <= D::NPHT; ++p) {
    if (!Store::Phase.written_(p)) continue;
    reset_keeping(Store::Phase.records_(p), [](Phase_Record& o, Phase_Record& n) {
      n.Ang = o.Ang;
      n.Hall_Flag = o.Hall_Flag;
      n.Multiplicity_R = o.Multiplicity_R;
      n.Ext_Model = o.Ext_Model;
      n.MAG_ONLY = o.MAG_ONLY;
      n.MAG_MERGE = o.MAG_MERGE;
      n.Content_Flag = o.Content_Flag;
      n.NN_GRID = o.NN_GRID;
      n.Domain_Set = o.Domain_Set;
      n.Magnetic_Group = o.Magnetic_Group;
      n.User_Operators = o.User_Operators;
      n.Excluded = o.Excluded;
      n.Kept_Cell = o.Kept_Cell;
    });
  }
  Store::Phase.written_.fill(false);
}

void Preset_Phase_Pattern_Values() {
  // Only the records a writer was handed since the last preset can differ from it; the others are not even read.
  static_assert(std::is_trivially_copyable_v<Phase_Pattern_Record>);
  Phase_Pattern_Table& table = Store::Phase_Pattern;
  for (int p = 1; p <= D::NPHT; ++p) {
    for (int j = 1; j <= D::NPATT; ++j) {
      // naxes and N_Int_steps keep the previous job's values.
      if (table.written_(p, j))
        reset_keeping(table.records_(p, j), [](Phase_Pattern_Record& o, Phase_Pattern_Record& n) {
          n.naxes = o.naxes;
          n.N_Int_steps = o.N_Int_steps;
        });
      if (Store::Phase_Pattern_Hkl_File.written_(p, j))
        preset(Store::Phase_Pattern_Hkl_File.records_(p, j), Text<512>());
    }
    // The angle restraints' operators, angle and sigma keep the previous job's values.
    if (!Store::Restraints.written_(p)) continue;
    Phase_Restraints& rs = Store::Restraints.records_(p);
    for (auto& d : rs.Dist) preset(d, Distance_Restraint{});
    for (auto& a : rs.Angle) {
      Angle_Restraint kept{};
      kept.Op1 = a.Op1;
      kept.Op2 = a.Op2;
      kept.Angle = a.Angle;
      kept.Sigma = a.Sigma;
      preset(a, kept);
    }
    for (auto& m : rs.Moment) preset(m, Moment_Restraint{});
    for (auto& k : rs.Kvec) preset(k, Propagation_Vector{});
  }
  table.written_.fill(false);
  Store::Phase_Pattern_Hkl_File.written_.fill(false);
  Store::Restraints.written_.fill(false);
  Store::Phase_Pattern(1, 1).Jtyp = 2;
}

void Preset_Parameter_Tables() {
  Phase_Pattern_Record& first = Store::Phase_Pattern(1, 1);
  first.Val(slot::Scale) = 0.001f;
  first.Val(slot::U) = 0.004133f;
  first.Val(slot::V) = -0.007618f;
  first.Val(slot::W) = 0.006255f;
  first.Val(slot::X) = 0.018961f;
  D::Clear_Run_Arrays();
}

void Preset_Atom_Values() {
  // A row no writer was handed since the last preset holds that preset already, N_Terms with it.
  for (int i = 1; i <= D::NATS; ++i) {
    if (!Store::Atoms.written_(i)) continue;
    Control_Atom_Record& a = Store::Atoms.rows_(i);
    Control_Atom_Record fresh{};
    fresh.N_Terms = a.N_Terms;
    preset(a, fresh);
  }
  Store::Atoms.written_.fill(false);
  // The rows reset here are rows a kernel may have kept values of.
  ++Store::Atoms.generation_;
}

void Preset_Work_Tables() {
  for (auto& w : Store::Pattern_UVWXY) preset(w, Pattern_UVWXY_Record{});
  for (auto& t : Store::Intensity_Correction_Table) preset(t, Intensity_Correction_Record{});
}

namespace {
// An entry the caller's parameter list holds.
bool holds(const Vec<float>& list, int n) {
  return list.allocated() && n >= 1 && n >= list.lbound() && n <= list.ubound();
}
float relative_square(float sigma, float length) { return length != 0.0f ? sigma * sigma / (length * length) : 0.0f; }
}  // namespace

Cell_Made Cell_Writer::Set(int phase, int pattern, const Cell_Setting& setting, bool working_frames) {
  const FVec<float, 6>& constants = setting.Constants;
  Phase_Pattern_Record& pp = Store::Phase_Pattern(phase, pattern);
  pp.Cell.set(constants);
  const int laue = Store::View::Phase(phase).Laue;
  if (setting.Values) {
    Vec<float>& values = *setting.Values;
    Vec<float>* sigmas = setting.Sigmas ? setting.Value_Sigmas : nullptr;
    For_Refined_Cell_Constants(pp, laue, [&](int n, int k) {
      if (!holds(values, n) || (sigmas && !holds(*sigmas, n))) return;
      values(n) = pp.Cell(k);
      if (sigmas) (*sigmas)(n) = (*setting.Sigmas)(k);
    });
  }

  Cell_Made made;
  if (setting.Sigmas) {
    const FVec<float, 6>& s = *setting.Sigmas;
    const float spread = relative_square(s(1), constants(1)) + relative_square(s(2), constants(2)) +
                         relative_square(s(3), constants(3));
    const float volume = pp.Cell.Volume();
    made.Volume_Variance = spread * volume * volume;
  }

  auto take_phase_cell = [&](const ORVL_Cell_Metrics::Cell_Type& cell) {
    Store::Phase(phase).Cell.cell_ = cell;
    if (working_frames) Set_Working_Frames(Store::Phase_Setup_Values(phase), cell);
  };
  if (setting.Given_Phase_Cell) {
    if (setting.Phase_Cell) take_phase_cell(*setting.Given_Phase_Cell);
    return made;
  }
  if (!setting.Derive) return made;
  made.Derived = Vardex_Cell_Values::Derive_Cell(constants);
  // The phase keeps its last complete record rather than a half-filled one.
  if (!made.Derived.Valid || !setting.Phase_Cell) return made;
  ORVL_Cell_Metrics::Cell_Type& metrics = made.Derived.Metrics;
  if (setting.Sigmas) {
    const FVec<float, 6>& s = *setting.Sigmas;
    metrics.Length_Sigmas = vx::rt::V3<float>{s(1), s(2), s(3)};
    // With hexagonal axes the angles are fixed by the axes.
    metrics.Angle_Sigmas = Hexagonal_Axes(laue) ? vx::rt::V3<float>{} : vx::rt::V3<float>{s(4), s(5), s(6)};
  }
  take_phase_cell(metrics);
  return made;
}

int Phase_Parameter_Count(int phase, int pattern) {
  const int n = Run.N_Refined;
  if (n <= 0) return 0;
  std::vector<bool> used(static_cast<std::size_t>(n) + 1, false);
  const auto take = [&](int num) {
    if (num >= 1 && num <= n) used[static_cast<std::size_t>(num)] = true;
  };
  const Phase_Pattern_Record& pp = Phase_Pattern(phase, pattern);
  for (int s = 1; s <= D::MPAR; ++s) take(pp.Num(s));
  const int first = Atom_Offset(phase);
  for (int i = 1; i <= Phase(phase).Nat && first + i <= D::NATS; ++i)
    for (int s = 1; s <= D::NAT_P; ++s) take(Atoms(first + i).Num(s));
  return static_cast<int>(std::count(used.begin(), used.end(), true));
}

}  // namespace Vardex_Run_Data
