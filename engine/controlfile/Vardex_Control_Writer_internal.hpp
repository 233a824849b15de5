// Control-file writer, shared by its sources: the composed lines of the file and the state of one call.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace Vardex_Control_Writer::detail {

namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions;
namespace FE = Vardex_Front_End;

// The file is composed in memory first: it reaches the disk in one pass that can be checked as a whole.
struct Sink {
  std::vector<std::string> lines;

  // One write of the format: its records become lines. A number too wide for its field widens it, a number
  // never runs into the one before it, and a setting of a few digits that the field's decimals would turn into
  // another number (Eps 0.001 in F5.2) takes the decimals it needs as far as the width holds, so that the reader
  // takes every value back as it was; values that fit keep the layout of the format.
  // A value the run left as the file gave it keeps every decimal it was read with that its field's width holds,
  // however little the field's decimals would move it (Occ 0.0208333 in F10.5), so that the file read again is the
  // same job; the values of refined parameters keep the format's decimals. Lines made apart from a control file
  // (the atoms of the annealing's files) know no refined values and keep the rule of settings alone.
  template <typename... Items>
  void put(std::string_view fmt, const Items&... items) {
    add(text(fmt, items...));
  }
  // The records put would add, for a value that must follow from others as the file shows them.
  template <typename... Items>
  std::string text(std::string_view fmt, const Items&... items) const {
    if (!refined_known) return vx::rt::sformat_kept(fmt, items...);
    const std::function<bool(double)> given = [this](double x) { return !is_refined(x); };
    return vx::rt::sformat_as_read(fmt, given, items...);
  }
  void line(std::string_view text) { lines.emplace_back(text); }

  // The magnitudes of the values of the parameters the run refines, as float bits, sorted: the values written that
  // are none of them are the file's own. A value equal to a refined one is taken for refined, which only keeps
  // the format's decimals.
  std::vector<std::uint32_t> refined;
  bool refined_known = false;
  bool is_refined(double x) const {
    return std::binary_search(refined.begin(), refined.end(), magnitude_bits(static_cast<float>(x)));
  }
  static std::uint32_t magnitude_bits(float x) { return std::bit_cast<std::uint32_t>(std::fabs(x)); }

  void add(const std::string& records) {
    std::size_t from = 0;
    for (;;) {
      const std::size_t nl = records.find('\n', from);
      if (nl == std::string::npos) {
        lines.emplace_back(records.substr(from));
        return;
      }
      lines.emplace_back(records.substr(from, nl - from));
      from = nl + 1;
    }
  }
};

// What one call writes and the values it decided before the first block.
struct Writer_State {
  Sink out;
  bool classic = false;  // one pattern in the layout without NPATT and W_PAT lines
  int opt = 0;           // Opt and Aut as written
  int aut = 0;
  int npar = 0;          // the count written on the number-of-parameters line
  int harmonic_sets = 0; // harmonic sets of SASH atoms written so far
  int pcr = 1;           // Pcr as written: 2 when the lines go to the ".new" file in place of the job's file
  // The data-file names of a sequential multi-pattern run move on to the next file; not when the lines are
  // made again from the file read back, which names the next files already.
  bool advance_sequence = true;
  // The read-back's lines take for refined the values the file written took (the magnitudes' bits, sorted).
  const std::vector<std::uint32_t>* refined_from = nullptr;
};

// The next harmonic set of the file (type, term count and frame, then the term indices), for the layouts that
// carry SASH atoms.
void write_harmonic_set(Writer_State& w);
// What follows an atom's form-factor lines: the next harmonic set of a SASH atom, or (orbitals: the layouts that
// carry them) the atom's orbital object, its integers and its frame.
void write_object_lines(Writer_State& w, const RD::Control_Atom_Record& a, bool orbitals);

// The betas of an atom as the file holds them: a beta tied to another with a multiplier other than 1 as that multiple
// of the other's written value.
std::vector<float> Written_Betas(const RD::Control_Atom_Record& a);

inline std::string trim(std::string_view s) { return vx::rt::trim(s); }

// Counts of the run cut to the tables, so that no loop of the writer leaves them.
inline int n_phases() { return std::clamp(RD::Run.Nph, 0, D::NPHT); }
inline int n_patterns() { return std::clamp(RD::Run.NPATT, 0, D::NPATT); }

// The signed values the file holds where the run keeps a magnitude and a sign apart.
inline float signed_ratio(const RD::Pattern_Record& p) {
  return p.Negative_Ratio != 0 ? -std::fabs(p.Weights(2)) : p.Weights(2);
}
inline float signed_muR(const RD::Pattern_Record& p) { return p.Iabscor == 4 ? -std::fabs(p.muR(1)) : p.muR(1); }

// Global job lines, file names and output flags.
void Write_Job_Lines(Writer_State& w);
// Per pattern: wavelengths and background position with the VARY and FIX lines.
void Write_Wavelength_Blocks(Writer_State& w);
// The block of a Laue or monochromatic multiphasic single-crystal pattern (Uni 10) with its VARY and FIX lines.
void Write_Laue_Block(Writer_State& w, int pattern);
// Refinement control and ranges, background points, excluded regions, scattering factors, parameter count.
void Write_Refinement_Control(Writer_State& w);
// Per pattern: instrument parameters and background coefficients.
void Write_Instrument_Blocks(Writer_State& w);
// One phase: banner, header lines, symmetry, atoms, then its sections for the patterns.
void Write_Phase(Writer_State& w, int phase);
// The atoms of a magnetic phase (Jbt 1, -1 and the other magnetic layouts), four lines an atom, and of a
// crystal-and-magnetic phase (Jbt 10, -10, -6), the lines each atom's N_t asks for; rows row0+1 .. row0+Nat.
void Write_Magnetic_Atoms(Writer_State& w, int phase, int row0);
void Write_Magnetic_Atom_Lines(Writer_State& w, int phase, int row0);
// The atoms of a modulated phase (Jbt 15, -15): each atom's lines as the reader takes them back, then its wave terms.
void Write_Modulated_Atoms(Writer_State& w, int phase, int row0);
// The atoms of a rigid-body phase (Jbt 4, -4), rows row0+1 .. row0+Nat, with their two header lines; and the TLS
// lines of such a phase in the section of a pattern.
void Write_Rigid_Body_Atoms(Writer_State& w, int phase, int row0);
void Write_Tls_Lines(Writer_State& w, int phase, int pattern);
// The mode blocks of a symmetry-mode phase (Jbt 6, -6) after its atom lines: V_MODES (and M_MODES), A_MODES with
// its selection list and Max_Amplitude, the amplitudes (and MA_MODES); nothing for another phase type.
void Write_Symmetry_Mode_Blocks(Writer_State& w, int phase);
// The selection list of an A_MODES line from column 17 on, in a form that the reader takes back to the flags.
std::string Selection_Text(const vx::rt::FVec<int, Vardex_Dimensions::NATS>& flags, int na);
// The phase-by-pattern section of a phase.
void Write_Phase_Pattern_Section(Writer_State& w, int phase, int pattern);
// The integrated-intensity form of a section: its head (scale factors or domain fractions, extinction) and its cell
// block (cell, x-Lambda/2) (Vardex_Control_Writer_sxtal.cpp).
void Write_Sxtal_Head(Writer_State& w, int phase, int pattern);
void Write_Sxtal_Cell_Block(Writer_State& w, int phase, int pattern);
// The peak-shift (Sol 1), size and strain lines of a phase-pattern section, laid out as the reader takes them.
void Write_Microstructure_Lines(Writer_State& w, int phase, int pattern);
void Write_Special_Reflection_Lines(Writer_State& w, int phase, int pattern);
// Limits, search or calculation parameters, linear restraints and the plot line.
void Write_Closing_Blocks(Writer_State& w);

}  // namespace Vardex_Control_Writer::detail
