// Run set-up: the phase loop body (header and symmetry, atom table values, occupancies and cell content,
// profile values per pattern, reflections and chemical species per pattern), with the phase's
// report blocks written where their values are computed.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions/Vardex_Dimensions_setup.hpp"
#include "form_factors/Vardex_Flipping_Ratio.hpp"
#include "form_factors/Vardex_Magnetic_Form_Factors.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "math/orvl_math_general.hpp"
#include "reader/Vardex_Control_Reader.hpp"
#include "reflections/Vardex_Laue_Data.hpp"
#include "reflections/Vardex_Reflection_File.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "reflections/Vardex_Sxtal_Data.hpp"
#include "reflections/Vardex_Sxtal_Reflections.hpp"
#include "reflections/Vardex_Sxtal_Simulation.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Run_Data_setup.hpp"
#include "scattering/ORVL_Chemical_Tables.hpp"
#include "setup/Vardex_Setup.hpp"
#include "setup/Vardex_Setup_internal.hpp"
#include "structure_factors/Vardex_Scattering_Data.hpp"
#include "structure_factors/Vardex_Sxtal_Structure_Factor.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "update/Vardex_Parameter_Update.hpp"

namespace Vardex_Setup::detail {

namespace {

namespace RD = Vardex_Run_Data::Setup_Writes;
namespace D = Vardex_Dimensions::Setup_Writes;
namespace FE = Vardex_Front_End;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace CT = ORVL_Chemical_Tables;
namespace MG = orvl_math_general;

using Vardex_Constants::Listing_Unit;

vx::rt::V3<float> position(const RD::Control_Atom_Record& a) {
  return {a.Val(RD::atom::X), a.Val(RD::atom::Y), a.Val(RD::atom::Z)};
}

bool multipolar_keyword(std::string_view typ) {
  for (const char* k : {"MULT", "DIPO", "QUAD", "HXAP", "DISP", "MPOL"})
    if (vx::rt::same(typ, k)) return true;
  return false;
}

// The phase kinds and options whose set-up this build does not carry stop the run before anything is set.
void gate_phase(int phase) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  if (RD::Run.Cry == -4 || std::abs(RD::Run.Cry) > 4)
    FE::Stop_Not_Available("Cry " + std::to_string(RD::Run.Cry) + " (calculation modes other than 0, 1, 2, 3, 4, -1, -2 and -3)");
  const int jbt = std::abs(ph.Jbt);
  if (jbt != 0 && jbt != 2 && jbt != 3 && jbt != 1 && jbt != 4 && jbt != 5 && jbt != 6 && jbt != 10 && jbt != 15)
    FE::Stop_Not_Available("Jbt " + std::to_string(ph.Jbt) + " (phases other than crystal structures, profile matching and magnetic phases)");
  // Basis functions take the place of the magnetic matrices of a magnetic phase's operators; only Jbt 1 and 10 have
  // a kernel that reads them, the others take the operators alone. A modulated phase reads neither its shift nor
  // its magnetic matrices beside basis functions, and its kernels have nothing to turn the waves and moments by.
  if (ph.Isy == -2 && jbt == 15)
    FE::Stop_Not_Available("Isy -2 (basis functions) on a phase of type Jbt " + std::to_string(ph.Jbt));
  // The helix kernel, chosen for Hel 2 before the basis functions, turns the moments by the operators' magnetic
  // matrices: a phase given by basis functions reads those in their place and has no matrix to turn them by.
  if (ph.Isy == -2 && ph.Hel == 2) FE::Stop_Not_Available("Hel 2 on a phase given by basis functions (Isy -2)");
  // Generators are closed to their group by the reader, unless each carries its own magnetic, shift or
  // basis-function matrices or time inversion: the table then holds them as read, and no closure of those
  // matrices is laid out.
  if (ph.Isy != 0 && ph.Hall_Flag == 2 && ph.User_Operators == 0 && ph.Generator_Line(1) == 0)
    FE::Stop_Not_Available("generators (GEN) with magnetic, shift or basis-function matrices or time inversions");
  if (jbt == 15) detail::Check_Modulated_Phase(phase);
  detail::Check_Microstructure_Axes(phase);
  for (int p = 1; p <= RD::Pattern_Count(); ++p) {
    if (!RD::Phase_In_Pattern(phase, p)) continue;
    const RD::Pattern_Record& pat = RD::Pattern(p);
    const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, p);
    if (pat.Uni == 3 || pat.Uni == 4) Vardex_Reflections::Check_Q_Pattern_Phase(phase, p);
    // Only a Laue set of integrated intensities needs the Laue structure factor: a phase with another source on a
    // Laue pattern in powder form has no reflection there.
    const bool laue_set = pat.Uni == 10 && (std::abs(pp.Irf) == 4 || RD::Run.Cry == 4);
    if (laue_set && !Vardex_Sxtal_Structure_Factor::Laue_Kind_Available(ph.Jbt))
      FE::Stop_Not_Available("Jbt " + std::to_string(ph.Jbt) + " with Laue data (no Laue structure factor of this kind)");
    Refuse_Bank_Without_Kernel(phase, p);
    // The simulation and the searches take the fast kernels, the refinement its own: they cover different kinds. The
    // magnetic modes (Jbt -6) have the refinement's kernel only, which the simulation and the annealing also call.
    const bool fast = std::abs(RD::Run.Cry) == 2 || std::abs(RD::Run.Cry) == 3;
    const bool kind = RD::Run.Cry == 4 ? Vardex_Sxtal_Simulation::Sxtal_Kind_Available(phase) || ph.Jbt == -6
                      : fast           ? Vardex_Sxtal_Simulation::Sxtal_Kind_Available(phase) ||
                                             (ph.Jbt == -6 && std::abs(RD::Run.Cry) == 3)
                                       : Vardex_Sxtal_Structure_Factor::Sxtal_Kind_Refinable(phase);
    if ((std::abs(pp.Irf) == 4 || RD::Run.Cry == 4) && !kind)
      FE::Stop_Not_Available("Jbt " + std::to_string(ph.Jbt) +
                             " with integrated intensities (no single-crystal structure factor of this kind)");
  }
}

// The kernel of a phase given by its magnetic group has no scattering factor for form-factor objects or for
// spin-component species: such atoms are refused once their species are known.
void gate_group_species(int phase) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  if (!RD::is_true(ph.Magnetic_Group)) return;
  const int f = RD::Atom_Offset(phase);
  for (int p = 1; p <= RD::Pattern_Count(); ++p) {
    if (!RD::Phase_In_Pattern(phase, p)) continue;
    for (int i = 1; i <= ph.Nat; ++i) {
      const int row = f + i;
      if (Vardex_Scattering_Data::Atom_Species(row, p) <= 0 || Vardex_Scattering_Data::Atom_Mag_Species(row, p) < 0)
        FE::Stop_Not_Available("form-factor objects in a phase given by a magnetic (Shubnikov) group (atom " +
                               RD::Atoms(row).Atom.trimmed() + ")");
    }
  }
}

// ---------------------------------------------------------------- atom table values

bool has_atom_part(const RD::Phase_Record& ph) {
  const int jbt = std::abs(ph.Jbt);
  return !(jbt == 3 || (jbt == 2 && ph.Nat == 0));
}

// Site multiplicities, covalent radii and chemical occupancies of the phase's atoms.
void atom_table_values(int phase) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  const int f = RD::Atom_Offset(phase);
  const float g = static_cast<float>(ph.SpG.Multiplicity);
  for (int i = 1; i <= ph.Nat; ++i) {
    const RD::Control_Atom_Record& a = RD::Atoms(f + i);
    RD::Atom_Setup_Record& s = RD::Atom_Setup(f + i);
    if (ph.Jbt == 0) {
      const bool by_label = a.N_t == 1 || a.N_t == 4 || a.N_t == 5;
      s.Covalent_Radius = CT::Covalent_Radius_Of(by_label ? a.Atom.view() : a.Typ.view());
    }
    s.Mult = CS::Position_Multiplicity(position(a), ph.SpG);
    // A position the symmetry services cannot place has no multiplicity; no occupancy is derived from it.
    s.Chem_Occ = s.Mult > 0 ? a.Val(RD::atom::Occ) * g / static_cast<float>(s.Mult) : 0.0f;
  }
}

// ---------------------------------------------------------------- occupancies and content

void occupancy_and_content(int phase) {
  RD::Phase_Record& ph = RD::Phase(phase);
  RD::Phase_Setup_Record& ps = RD::Phase_Setup_Values(phase);
  const int f = RD::Atom_Offset(phase);
  // Without atoms there is no mean occupancy: neither occupancy line is written.
  float mean = std::numeric_limits<float>::quiet_NaN();
  if (ph.Nat >= 1) {
    float site = RD::Atom_Setup(f + 1).Chem_Occ;
    if (ph.Nat >= 2) {
      const RD::Control_Atom_Record& a1 = RD::Atoms(f + 1);
      const RD::Control_Atom_Record& a2 = RD::Atoms(f + 2);
      const float d = std::fabs(a1.Val(RD::atom::X) - a2.Val(RD::atom::X)) +
                      std::fabs(a1.Val(RD::atom::Y) - a2.Val(RD::atom::Y)) +
                      std::fabs(a1.Val(RD::atom::Z) - a2.Val(RD::atom::Z));
      if (d < 0.001f) site += RD::Atom_Setup(f + 2).Chem_Occ;
    }
    ps.First_Site_Factor = site;
    float sum = 0.0f;
    for (int i = 1; i <= ph.Nat; ++i) sum += RD::Atom_Setup(f + i).Chem_Occ;
    mean = sum / static_cast<float>(ph.Nat);
  }
  Report_Occupancy_Convention(phase, mean, ps.First_Site_Factor);
  float total = 0.0f, atz = 0.0f;
  List_Atom_Masses(phase, total, atz, true);
  const bool kept = ph.ATZ >= 2.0f && RD::Run.Sequential_Flag == 0;
  if (!kept) ph.ATZ = atz;
  Report_Content_And_Density(phase, total, atz, kept);
}

// ---------------------------------------------------------------- profile values per pattern

// Starting values that would stall a derivative or a refinement, repaired before the profile record shows them.
void guard_starting_values(int phase, int pattern) {
  RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  const RD::Pattern_Record& pat = RD::Pattern(pattern);
  if (std::abs(RD::Phase(phase).Jbt) == 2 && std::fabs(pp.Code(RD::slot::Scale)) >= 1.0e-7f) {
    FE::Write_Message(" Scale factor fixed for phase:", phase, 0.0f, 1);
    pp.Code(RD::slot::Scale) = 0.0f;
  }
  // The slots of integrated-intensity phases hold scale factors, not orientation or axial-divergence values.
  if (Integrated_Phase(phase, pattern)) return;
  if (pat.Nor == 1 && std::fabs(pp.Code(RD::slot::Pref1)) >= 0.2f &&
      std::fabs(pp.Val(RD::slot::Pref1) - 1.0f) <= 1.0e-5f)
    pp.Val(RD::slot::Pref1) = 0.999f;
}

// Negative X or Y of the axial-divergence profile, repaired after the record has shown what was given.
void guard_negative_x_y(int phase, int pattern) {
  RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  if (Integrated_Phase(phase, pattern)) return;
  if (pp.Npr == 7 && (pp.Val(RD::slot::X) < 0.0f || pp.Val(RD::slot::Y) < 0.0f)) {
    FE::Write_Line(" Input X and/or Y parameters negative!");
    FE::Write_Line("                (value fixed at 0.001)");
    if (pp.Val(RD::slot::X) < 0.0f) pp.Val(RD::slot::X) = 0.001f;
    if (pp.Val(RD::slot::Y) < 0.0f) pp.Val(RD::slot::Y) = 0.001f;
  }
}

void working_matrices(int phase) { RD::Set_Working_Frames(RD::Phase_Setup_Values(phase), RD::Phase(phase).Cell); }

void profile_values(int phase) {
  bool cell_written = false;
  for (int p = 1; p <= RD::Pattern_Count(); ++p) {
    if (!RD::Phase_In_Pattern(phase, p)) continue;
    Report_Profile_Header(phase, p);
    Tof_Absorption_Setup(phase, p);
    guard_starting_values(phase, p);
    Report_Profile_Record(phase, p);
    guard_negative_x_y(phase, p);
    Write_Codewords(phase, p);
    Report_Size_Strain_And_Constraints(phase, p);
    if (!cell_written) {
      ORVL_Cell_Metrics::Write_Crystal_Cell(RD::Phase(phase).Cell, Listing_Unit);
      Local_Axes_Matrices(phase);
      cell_written = true;
    }
    working_matrices(phase);
  }
}

// ---------------------------------------------------------------- per-pattern preparation

void load_working_profile(int phase, int pattern) {
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  const auto& v = pp.Val;
  RD::Pattern_UVWXY_Record& w = RD::Pattern_UVWXY(pattern);
  w.U(1) = v(RD::slot::U);
  w.V(1) = v(RD::slot::V);
  w.W(1) = v(RD::slot::W);
  const bool own_second = RD::Pattern(pattern).Negative_Ratio == 1;
  w.U(2) = own_second ? v(RD::slot::U2) : v(RD::slot::U);
  w.V(2) = own_second ? v(RD::slot::V2) : v(RD::slot::V);
  w.W(2) = own_second ? v(RD::slot::W2) : v(RD::slot::W);
  if (pp.Npr == 7) {
    w.X = v(RD::slot::X);
    w.Y = v(RD::slot::Y);
  }
}

void reflection_source(int phase, int pattern) {
  const int irf = RD::Phase_Pattern(phase, pattern).Irf;
  const bool refined = RD::Run.Refine_Pattern(pattern) == 1;
  if (RD::Run.Cry == 4) {
    // A simulation has no data file: the phase's independent reflections in the window of the run.
    std::optional<vx::rt::M3<float>> ub;
    if (RD::Run.UB_Given != 0) ub = RD::Run.UB;
    Vardex_Sxtal_Reflections::Generate_Sxtal_Reflections(D::MaxREFLX, phase, ub);
  } else if (irf == 0 || irf == -1) {
    if (!refined) return;
    FE::Write_Message("Generating reflections for pattern: ", pattern, 0.0f, 1);
    FE::Write_Message("                      Phase number: ", phase, 0.0f, 1);
    Vardex_Reflections::Generate_Reflections(pattern, D::MaxREFLX, phase);
  } else if (irf == 1 || std::abs(irf) == 2 || std::abs(irf) == 3) {
    if (!refined) return;
    if (irf == 1) {
      FE::Write_Message(" => Reading reflections for pattern: ", pattern, 0.0f, 1);
      FE::Write_Message("                       Phase number: ", phase, 0.0f, 1);
    } else {
      FE::Write_Message("Reading reflections for pattern: ", pattern, 0.0f, 1);
      FE::Write_Message("                   Phase number: ", phase, 0.0f, 1);
    }
    Vardex_Reflections::Read_Reflection_File(pattern, D::MaxREFLX, phase);
  } else if (std::abs(irf) == 4) {
    // A set of integrated intensities is read whether the pattern is refined or not.
    if (RD::Pattern(pattern).Uni == 10)
      Vardex_Laue_Data::Read_Laue_Raw_Intensities(pattern, phase, Vardex_Control_Reader::Laue_File_Names(pattern));
    else
      Vardex_Sxtal_Data::Read_Integrated_Intensities(pattern, phase);
  } else {
    FE::Fatal_Stop(" Illegal IRF value ", 1);
  }
}

void effective_and_plot_range(int pattern) {
  RD::Pattern_Record& pat = RD::Pattern(pattern);
  float lo = pat.Thmin, hi = pat.Thmax;
  const int nex = std::clamp(pat.Nex, 0, D::IEXCL);
  if (nex > 0) {
    if (pat.Excl_Low(1) <= lo && lo < pat.Excl_High(1)) lo = pat.Excl_High(1);
    if (pat.Excl_Low(nex) < hi && hi <= pat.Excl_High(nex)) hi = pat.Excl_Low(nex);
  }
  if (0.01f * pat.Thmax > pat.Plot_Max - pat.Plot_Min) {
    pat.Plot_Min = lo;
    pat.Plot_Max = hi;
  }
  if (pat.Plot_Min <= 0.0f || pat.Plot_Min < lo) pat.Plot_Min = lo;
  if (pat.Plot_Max <= 0.0f || pat.Plot_Max > hi) pat.Plot_Max = hi;
}

// A phase that takes chemical species for the pattern from the tables.
bool takes_species(int phase) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  const int jbt = std::abs(ph.Jbt);
  return !(jbt == 3 || (jbt == 2 && ph.Nat == 0));
}

// Integrated X-ray and electron intensities of the phase in the pattern, measured at their set's own wavelength.
bool at_set_wavelength(int phase, int pattern) {
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  const int jtyp = std::abs(pp.Jtyp);
  return (jtyp == 0 || jtyp == 2 || jtyp == 4) && std::abs(pp.Irf) == 4;
}

// The wavelength whose anode column gives the phase's anomalous terms in the pattern.
float species_wavelength(int phase, int pattern) {
  if (at_set_wavelength(phase, pattern)) return Vardex_Sxtal_Data::Set_Header(phase, pattern).Lambda;
  return RD::Pattern(pattern).Lambda1;
}

// The column of the dispersion table the phase's species take in the pattern (0: none, not an X-ray pattern).
int species_column(int phase, int pattern) {
  const int column = at_set_wavelength(phase, pattern) ? Anode_Column(species_wavelength(phase, pattern))
                                                       : RD::Pattern(pattern).Radiation_Index;
  return std::min(column, 5);
}

// An X-ray phase of the pattern with an atom whose f' and f'' came from the dispersion table, not from the
// pattern's own scattering-factor entries, at a wavelength off the K-alpha1 of the table's column.
bool terms_of_another_radiation(int phase, int pattern) {
  if (!takes_species(phase) || !RD::Phase_In_Pattern(phase, pattern)) return false;
  const int jtyp = std::abs(RD::Phase_Pattern(phase, pattern).Jtyp);
  const int column = species_column(phase, pattern);
  if ((jtyp != 0 && jtyp != 2) || column < 1) return false;
  if (!(std::fabs(species_wavelength(phase, pattern) - CT::Anode_Wavelength_Table(column).Kalpha1) >
        Anode_Column_Tolerance))
    return false;
  const int nuser = std::abs(RD::Pattern(pattern).Nsc);
  const int first = RD::Atom_Offset(phase);
  const int last = std::min(first + RD::Phase(phase).Nat, D::NATS);
  for (int a = first + 1; a <= last; ++a)
    if (std::abs(Vardex_Scattering_Data::Atom_Species(a, pattern)) > nuser) return true;
  return false;
}

// The table holds f' and f'' at five anodes' K-alpha only: a pattern measured elsewhere gets the terms of the
// column its wavelength falls to, which can be far off (Co K-alpha takes Cu's). The user is told once per pattern,
// with the way to give the right values.
void warn_anode_column(int phase, int pattern) {
  if (!terms_of_another_radiation(phase, pattern)) return;
  for (int k = 1; k < phase; ++k)
    if (terms_of_another_radiation(k, pattern)) return;
  const CT::Anode_Wavelength_Record& anode = CT::Anode_Wavelength_Table(species_column(phase, pattern));
  std::string name = anode.Symbol.trimmed();
  if (name.size() > 1) name = name.substr(0, 1) + vx::rt::lower(name.substr(1));
  const std::string text =
      vx::rt::sformat("(a,f8.5,a,a,a,f7.5,a)", " WARNING: f',f'' for Lambda=", species_wavelength(phase, pattern),
                      " A taken from the ", name, " K-alpha1 column (", anode.Kalpha1,
                      " A) of the internal table: give them as additional scattering factors of the pattern (Nsc)");
  FE::Write_Line(text);
  vx::rt::write(Listing_Unit, "(a)", text);
}

void chemical_species(int phase, int pattern) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  if (!takes_species(phase)) return;
  Vardex_Scattering_Data::Set_Chemical_Species(pattern, phase, ph.Nat, std::abs(RD::Pattern(pattern).Nsc),
                                               species_column(phase, pattern), std::abs(pp.Jtyp),
                                               {RD::Pattern(pattern).Scat, RD::Phase(phase).Phase_Counter});
  warn_anode_column(phase, pattern);
}

// The highest <jl> order a model atom takes from its species' tables, -1 when it takes none: MPOL the orders of
// its non-zero or refined weights, an orbital of degree l with a tabulated radial model (0..l) the orders to 2l.
int tabulated_order(const RD::Control_Atom_Record& a) {
  const std::string_view typ = a.Typ.view();
  if (typ == "MPOL") {
    int top = -1;
    for (int k = 0; k < 4; ++k)
      if (a.Val(RD::atom::Form_First + k) != 0.0f || a.Num(RD::atom::Form_First + k) != 0) top = 2 * k;
    return top;
  }
  const int l = typ == "DIPO" ? 1 : typ == "QUAD" ? 2 : typ == "HXAP" ? 3 : 0;
  if (l == 0 || a.Spc < 1 || a.Spc > RD::N_OBJECTS) return -1;
  const int v = RD::Orbitals(a.Spc).Ints(2);
  return v >= 0 && v <= l ? 2 * l : -1;
}

// A model atom whose species has no fit for an order it uses would be computed as a zero form factor: refused.
void model_radial_data(int phase, int pattern) {
  const int f = RD::Atom_Offset(phase);
  for (int i = 1; i <= RD::Phase(phase).Nat; ++i) {
    const RD::Control_Atom_Record& a = RD::Atoms(f + i);
    const int top = tabulated_order(a);
    if (top < 0) continue;
    const int k = std::abs(Vardex_Scattering_Data::Atom_Mag_Species(f + i, pattern));
    const int order = k == 0 ? 0 : Vardex_Magnetic_Form_Factors::Missing_Jl_Order(pattern, k, top);
    if (k != 0 && order < 0) continue;
    const std::string species = k == 0 ? std::string("(none)") : Vardex_Scattering_Data::Species_Name(k, pattern).trimmed();
    FE::Fatal_Stop(" => No <j" + std::to_string(order) + "> coefficients for species " + species + " of atom " +
                       a.Atom.trimmed() + " (" + a.Typ.trimmed() + ")",
                   1);
  }
}

// The form factor of each model atom at sin(theta)/lambda = 0.01 .. 1.00, spherically averaged (no direction).
void initial_form_factors(int phase, int pattern) {
  namespace MX = Vardex_Magnetic_Form_Factors;
  const int f = RD::Atom_Offset(phase);
  for (int i = 1; i <= RD::Phase(phase).Nat; ++i) {
    const int row = f + i;
    const RD::Control_Atom_Record& a = RD::Atoms(row);
    if (!multipolar_keyword(a.Typ.view())) continue;
    vx::rt::write(Listing_Unit, "(/,a,a,2x,a)", " => Initial magnetic form-factor for atom: ", a.Atom.view(), a.Typ.view());
    vx::rt::write(Listing_Unit, "(a)",
                  "    100 values starting at sinTheta/Lambda=0.01 and ending at sinTheta/Lambda=1.00 (step=0.01): ");
    std::array<float, 100> v{};
    for (int k = 1; k <= 100; ++k) {
      const float s = 0.01f * static_cast<float>(k);
      float re = 0.0f, im = 0.0f;
      if (a.Typ.view() == "MPOL")
        MX::Jl_Form_Factor(pattern, std::abs(Vardex_Scattering_Data::Atom_Mag_Species(row, pattern)), row, s * s, re, im);
      else
        MX::Multipole_Form_Factor(pattern, row, s * s, vx::rt::V3<float>{}, re, im);
      v[static_cast<size_t>(k - 1)] = re;
    }
    vx::rt::write(Listing_Unit, "(10f12.5)", v);
  }
}

// The phase's block of the pattern's list takes its multiplicity into the Lorentz factor.
void fold_multiplicities(int phase, int pattern) {
  int last = 0;
  for (int k = 1; k <= phase; ++k) last += RD::Phase_Pattern(k, pattern).N_Refl;
  const int first = last - RD::Phase_Pattern(phase, pattern).N_Refl + 1;
  if (!D::REFS.allocated() || !D::MLT.allocated()) return;
  last = std::min(last, D::MLT.extent(1));
  for (int i = std::max(first, 1); i <= last; ++i)
    D::REFS(i, 3, pattern) *= static_cast<float>(D::MLT(i, pattern));
}

void pattern_preparation(int phase) {
  for (int p = 1; p <= RD::Pattern_Count(); ++p) {
    if (!RD::Phase_In_Pattern(phase, p)) continue;
    load_working_profile(phase, p);
    // A profile-matching phase with atoms starts its intensities from its model: its species come first,
    // since the structure factors need them.
    const bool model_start = std::abs(RD::Phase(phase).Jbt) == 2 && RD::Phase(phase).Nat > 0;
    if (model_start) chemical_species(phase, p);
    reflection_source(phase, p);
    List_Setup_Reflections(phase, p);
    effective_and_plot_range(p);
    if (!model_start) chemical_species(phase, p);
    model_radial_data(phase, p);
    initial_form_factors(phase, p);
    fold_multiplicities(phase, p);
  }
}

}  // namespace

bool Integrated_Pattern(int pattern) { return Vardex_Parameter_Update::Integrated_Set(pattern); }

bool Integrated_Phase(int phase, int pattern) {
  return std::abs(RD::Phase_Pattern(phase, pattern).Irf) == 4 || RD::Run.Cry == 4;
}

}  // namespace Vardex_Setup::detail

// ---------------------------------------------------------------- atom masses

namespace Vardex_Setup {

void List_Atom_Masses(int phase, float& total, float& atz, bool list) {
  using namespace detail;
  const RD::Phase_Record& ph = RD::Phase(phase);
  const int f = RD::Atom_Offset(phase);
  const int nat = ph.Nat;
  const float g = static_cast<float>(ph.SpG.Multiplicity);
  total = 0.0f;
  atz = 0.0f;
  if (nat <= 0) return;
  const RD::Control_Atom_Record& a1 = RD::Atoms(f + 1);
  float e = 1.0f;
  if (nat > 1) {
    const RD::Control_Atom_Record& a2 = RD::Atoms(f + 2);
    e = std::fabs(a1.Val(RD::atom::X) - a2.Val(RD::atom::X)) + std::fabs(a1.Val(RD::atom::Y) - a2.Val(RD::atom::Y)) +
        std::fabs(a1.Val(RD::atom::Z) - a2.Val(RD::atom::Z));
  }
  float m = a1.Val(RD::atom::Occ);
  if (e < 0.001f) m += RD::Atoms(f + 2).Val(RD::atom::Occ);
  const int mult1 = CS::Position_Multiplicity(position(a1), ph.SpG);
  // Without a multiplicity of the first site there is nothing to normalise by: the content stays 0.
  if (mult1 <= 0 || g <= 0.0f) return;
  const float u = g * m / static_cast<float>(mult1);
  RD::Phase_Setup_Values(phase).First_Site_Factor = u;
  for (int i = 1; i <= nat; ++i) {
    const RD::Control_Atom_Record& a = RD::Atoms(f + i);
    RD::Atom_Setup_Record& s = RD::Atom_Setup(f + i);
    const int w = CS::Position_Multiplicity(position(a), ph.SpG);
    s.Mult = w;
    float o = w > 0 ? a.Val(RD::atom::Occ) / (static_cast<float>(w) / g) : 0.0f;
    std::string element;
    float d = 1.0f;
    if (a.N_t == 1) {
      element = a.Typ.sub(2, 3);
    } else if (a.N_t == 4) {
      element = a.Atom.sub(1, 2);
      if (!vx::rt::same(a.Typ.view(), "MULT")) d = a.Val(RD::atom::Form_First + 1);
    } else {
      element = a.Typ.sub(1, 2);
    }
    element = vx::rt::upper(element);
    if (element[1] < 'A' || element[1] > 'Z') element[1] = ' ';
    // u is not zero only when the first site is occupied; an empty first site leaves o as it is.
    if (u != 0.0f) o /= u;
    s.Chem_Occ = o;
    const float mass = d * CT::Atomic_Weight_Of(element);
    total += static_cast<float>(w) * o * mass;
    if (list)
      vx::rt::write(Listing_Unit, "(a,a4,a,a2,a,f10.4)", "      -> Atom: ", a.Typ.view(), ",  Chemical element: ", element,
                    "  Atomic Mass: ", mass);
  }
  atz = u * u * total;
}

}  // namespace Vardex_Setup

namespace Vardex_Setup::detail {

// ---------------------------------------------------------------- the phase loop body

void Phase_Setup(int phase) {
  gate_phase(phase);
  RD::Phase_Record& ph = RD::Phase(phase);
  // Nothing of an earlier job in the same program run may stand for this phase's values.
  RD::Phase_Setup_Values(phase) = RD::Phase_Setup_Record{};
  // The flipping-ratio warnings are written once per job.
  if (phase == 1) Vardex_Flipping_Ratio::Reset_Flipping_Ratio_Warnings();
  // Header, symmetry and atom table.
  Report_Phase_Header(phase);
  Write_Phase_Symmetry(phase, Listing_Unit);
  if (!Report_Magnetic_Phase_Group(phase)) CS::Write_Space_Group_Info(ph.SpG, Listing_Unit);
  if (RD::Run.Sym == 1) Report_Symmetry_File_Block(phase);
  const bool atoms = has_atom_part(ph);
  if (atoms) {
    MG::set_epsg(0.001f);
    if (std::abs(ph.Jdi) == 2) {
      vx::rt::write(Listing_Unit, "(a)", " => Transformation Matrix for Multiple Cell coordinate calculations: ");
      vx::rt::write(Listing_Unit, "(a)",
                    ph.Jdi == 2 ? "    International Tables convention :   (a',b',c') = (a, b, c) . M "
                                : "    Transpose of International Tables convention :   (a',b',c')t = M . (a, b, c)t  ");
      for (int i = 1; i <= 3; ++i)
        vx::rt::write(Listing_Unit, "(3f6.1,f8.5)", ph.Transf_M(i, 1), ph.Transf_M(i, 2), ph.Transf_M(i, 3), ph.Transf_T(i));
    }
    // A phase given by its magnetic-group operators (Isy 2) lists its atoms in the crystal table.
    const int jbt = std::abs(ph.Jbt);
    if (jbt == 10 && ph.Isy != 2) {
      Report_Combined_Atom_Table(phase);
    } else if ((jbt == 1 || jbt == 5) && ph.Isy != 2) {
      Report_Magnetic_Atom_Table(phase);
    } else if (jbt == 4) {
      Report_Rigid_Body_Atom_Table(phase);
    } else if (jbt == 15) {
      atom_table_values(phase);
      Report_Modulated_Atom_Table(phase);
    } else {
      atom_table_values(phase);
      Report_Atom_Table_Heading();
      const int f = RD::Atom_Offset(phase);
      for (int i = 1; i <= ph.Nat; ++i) {
        if (RD::Run.Sym == 1) Report_Site_Information(phase, f + i);
        Report_Atom_Table_Row(f + i);
      }
    }
    Report_Symmetry_Modes(phase);
    // Occupancies, ATZ and content of the cell, for crystal structures.
    if (ph.Jbt == 0) occupancy_and_content(phase);
  }
  MG::set_epsg_default();
  // Profile values and cell volumes per pattern, then the reflections and species per pattern.
  profile_values(phase);
  Report_Propagation_Vectors(phase);
  Report_Soft_Constraints(phase);
  pattern_preparation(phase);
  gate_group_species(phase);
}

}  // namespace Vardex_Setup::detail

namespace Vardex_Setup {

void Renew_Cell_Mass(int phase) {
  float total = 0.0f, atz = 0.0f;
  List_Atom_Masses(phase, total, atz, false);
  Vardex_Run_Data::Setup_Writes::Phase(phase).ATZ = atz;
}

}  // namespace Vardex_Setup
