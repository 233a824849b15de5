/*
 * Gives parameter numbers readable labels of at most 20 characters and stores them in NAMPAR.
 * Parameter_Names walks the atoms, propagation vectors and domains of the phases, then the phase
 * and pattern values of each pattern, and reads the parameter number held at each position. The
 * first position that carries a number names it, so the order of the walk decides the label of
 * values that share a parameter. The naming functions pick a base word from the position, the kind
 * of phase and the pattern's unit or profile, then append phase and pattern numbers. A position
 * without a rule yields an empty label, which still counts as the name.
 */
#include "codes/Vardex_Parameter_Names.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions/Vardex_Dimensions_setup.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "rt/io.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace Vardex_Parameter_Names {

namespace {

namespace D = Vardex_Dimensions::Setup_Writes;
namespace RD = Vardex_Run_Data;

constexpr int Name_Length = 20;

std::string digits(int n) { return std::to_string(n); }

// A name written item by item into 20 characters, as a formatted write does: when an item no longer
// fits, what fitted is kept without its trailing blanks and marked " ..?", the whole cut to 20.
Text<20> compose(std::initializer_list<std::string_view> items) {
  std::string s;
  for (std::string_view item : items) {
    // Tested before the item is added, so an item goes in whole or not at all: "PAR_unknown" with
    // "_ph12_pat1" would need 21 characters and becomes "PAR_unknown ..?".
    if (s.size() + item.size() > static_cast<size_t>(Name_Length)) {
      s = vx::rt::trim(s) + " ..?";
      break;
    }
    s += item;
  }
  return Text<20>(s);
}

// A name made by concatenation alone: cut at 20 characters without a mark.
Text<20> concatenate(std::string_view a, std::string_view b) { return Text<20>(std::string(a) + std::string(b)); }

// Records read when the numbers passed lie outside the run data: every field at its initial value.
const RD::Phase_Record& phase_record(int phase) {
  // Static, so the reference handed back stays valid after the return; the two functions below do
  // the same.
  static const RD::Phase_Record none{};
  return (phase >= 1 && phase <= D::NPHT) ? RD::Phase(phase) : none;
}
const RD::Pattern_Record& pattern_record(int pattern) {
  static const RD::Pattern_Record none{};
  return (pattern >= 1 && pattern <= D::NPATT) ? RD::Pattern(pattern) : none;
}
const RD::Phase_Pattern_Record& phase_pattern_record(int phase, int pattern) {
  static const RD::Phase_Pattern_Record none{};
  return (phase >= 1 && phase <= D::NPHT && pattern >= 1 && pattern <= D::NPATT) ? RD::Phase_Pattern(phase, pattern)
                                                                                   : none;
}

// ---------------------------------------------------------------- atoms

// Base word of atom positions 6 to 11 by the kind of phase; the helix rule stops at position 10.
const char* atom_moment_word(int position, const RD::Phase_Record& ph) {
  static const char* const Basis[6] = {"C1_", "C2_", "C3_", "C4_", "C5_", "C6_"};
  static const char* const Helix[5] = {"Mr_", "Mi_", "HChi_", "HPhi_", "HThet_"};
  static const char* const Cartesian[6] = {"Rx_", "Ry_", "Rz_", "Ix_", "Iy_", "Iz_"};
  static const char* const Spherical[6] = {"Rmom_", "RPhi_", "RThet_", "Imon_", "IPhi_", "IThet_"};
  static const char* const Jbt5[6] = {"Rmom_", "RPhi_", "Mphas_", "PhCon_", "ThCon_", "PhiIn_"};
  static const char* const Other[6] = {"Rmom_", "ThRGB_", "PhRGB_", "Dm_In_", "TheIn_", "PhiIn_"};
  // Runs from 0 to 5, which holds only for positions from Moment_First to Moment_Last; atom_word
  // makes sure of that.
  const int i = position - RD::atom::Moment_First;
  // The tests are ranked: Isy == -2 wins over the helix rule, and both win over Jbt.
  if (ph.Isy == -2) return Basis[i];
  // Helix has five words, so index 5 would read past its end; Moment_Last goes on to the Jbt rules
  // instead.
  if (ph.Hel == 2 && position < RD::atom::Moment_Last) return Helix[i];
  if (ph.Jbt == 1 || ph.Jbt == 10) return Cartesian[i];
  if (ph.Jbt == -1 || ph.Jbt == -10) return Spherical[i];
  if (ph.Jbt == 5) return Jbt5[i];
  return Other[i];
}

// Expects a position from X to Beta_Last, as Atom_Parameter_Name checks. Anything the switch does
// not list is taken as the last one, bet23_.
const char* atom_word(int position, const RD::Phase_Record& ph) {
  static const char* const Coordinates[5] = {"X_", "Y_", "Z_", "Biso_", "Occ_"};
  const int ajbt = std::abs(ph.Jbt);
  if (position <= RD::atom::Occ) return Coordinates[position - RD::atom::X];
  if (position <= RD::atom::Moment_Last) return atom_moment_word(position, ph);
  switch (position) {
    case RD::atom::MagPh:
      return (ajbt == 1 || ajbt == 10) ? "Mphas_" : "X_RGB_";
    case RD::atom::Beta11:
      // The Isy == -2 words run on from C1_ to C6_ of the moment positions, so that test has to
      // come before the one on Jbt.
      return ph.Isy == -2 ? "C7_" : ajbt == 4 ? "Y_RGB_" : "bet11_";
    case RD::atom::Beta22:
      return ph.Isy == -2 ? "C8_" : ajbt == 4 ? "Z_RGB_" : "bet22_";
    case RD::atom::Beta33:
      return ph.Isy == -2 ? "C9_" : ajbt == 4 ? "ChRGB_" : "bet33_";
    case RD::atom::Beta12:
      return "bet12_";
    case RD::atom::Beta13:
      return "bet13_";
    default: return "bet23_";
  }
}

// ---------------------------------------------------------------- phase positions

// A base word with the index that follows it, if any.
struct Word {
  std::string base;
  // Kept apart from the base so that compose can drop the whole index when it does not fit, rather
  // than cut a number in two.
  std::optional<int> index;
};

Word word(std::string base) { return Word{std::move(base), std::nullopt}; }
Word word(std::string base, int index) { return Word{std::move(base), index}; }

// Base word of positions 1 to 94; nothing where no rule gives a name.
std::optional<Word> phase_word(int position, const RD::Phase_Record& ph, const RD::Phase_Pattern_Record& pp,
                               const RD::Pattern_Record& pt) {
  // Set by the phase in this pattern or by the whole run. It turns many profile slots into further
  // scale factors, domain fractions or Ext terms, so the same position gets quite different names.
  const bool I4 = std::abs(pp.Irf) == 4 || RD::Run.Cry == 4;
  const bool Dom = ph.N_Domains != 0;
  const bool TOF = pt.Uni == 1;
  // A pattern in Q or 1/d refines the same U, V, W, X, Y and shape slots as a 2theta one, in its own unit: a
  // list of them without names would leave the user to count slots.
  const bool CW = pt.Uni == 0 || pt.Uni == 3 || pt.Uni == 4;
  const int npr = pp.Npr;
  // Scale factor s, or domain fraction d when the phase has domains.
  auto scale_or_fraction = [&](int s, int d) { return Dom ? word("Dom_x", d) : word("Scale", s); };
  // A constant-wavelength width term: its left-hand form for the split profile, else the Caglioti form.
  auto cw_width = [&](const char* left, const char* other) -> std::optional<Word> {
    // Callers test for time of flight first, so an empty result here means a unit that is neither
    // that nor one of the CW kinds.
    if (!CW) return std::nullopt;
    return word(npr == 11 ? left : other);
  };

  if (position >= RD::slot::Cell_First && position <= RD::slot::Cell_Last) {
    static const char* const Cell[6] = {"Cell_A", "Cell_B", "Cell_C", "Cell_D", "Cell_E", "Cell_F"};
    return word(Cell[position - RD::slot::Cell_First]);
  }
  if (position >= RD::slot::Str3 && position <= RD::slot::Strain_Last) {
    // The offsets carry on the numbering of single slots named further down. Position 20 would be
    // Scale7 after the Scale6 of Pref1, Dom_x6 after its Dom_x5, or Strain3 after Strain2.
    if (I4 && !Dom) return word("Scale", position - 13);
    if (I4) return word("Dom_x", position - 14);
    return word("Strain", position - 17);
  }
  // Size_First itself is left to the rules below; the slot after it is named Size2.
  if (position > RD::slot::Size_First && position <= RD::slot::Size_Last)
    return word("Size", position - RD::slot::Size_First + 1);
  if (position >= RD::slot::Alph0t && position <= RD::slot::Beta1t) {
    static const char* const Thermal[4] = {"Alph0t", "Beta0t", "Alph1t", "Beta1t"};
    return word(Thermal[position - RD::slot::Alph0t]);
  }
  if (position >= RD::slot::Shift_Model_First && position <= RD::slot::Shift_Model_Last) {
    // One block, two ways to count. Position 70 is Shf7 when ModS lies within 99 of zero;
    // otherwise the block splits after 69 and the same position is D4_Shf1.
    if (std::abs(ph.ModS) < 100) return word("Shf", position - 63);
    if (position <= 69) return word("D2_Shf", position - 63);
    return word("D4_Shf", position - 69);
  }
  if (position >= RD::slot::PO_MDol(1) && position <= RD::slot::PO_Frac(5)) {
    // The two kinds alternate, odd positions for one and even for the other, so half the distance
    // from each base is the pair number, 1 to 5.
    if (position % 2 == 1) return word("PO_MDol_", (position - RD::slot::PO_MDol_Base) / 2);
    return word("PO_Frac_", (position - RD::slot::PO_Frac_Base) / 2);
  }

  // Where a slot has an I4 meaning, that is tested before the time-of-flight one; Asy2 is the
  // exception.
  switch (position) {
    case RD::slot::Scale:
      return word(I4 && !Dom ? "Scale1" : "Scale");
    case RD::slot::Bov:
      return I4 ? scale_or_fraction(2, 1) : word("Bover");
    case RD::slot::U:
      if (I4) return scale_or_fraction(3, 2);
      if (TOF) return word("Sig-2");
      return cw_width("U-left", "U-Cagl");
    case RD::slot::V:
      if (I4) return scale_or_fraction(4, 3);
      if (TOF) return word("Sig-1");
      return cw_width("V-left", "V-Cagl");
    case RD::slot::W:
      if (I4) return scale_or_fraction(5, 4);
      if (TOF) return word("Sig-0");
      return cw_width("W-left", "W-Cagl");
    case RD::slot::Pref1:
      return I4 ? scale_or_fraction(6, 5) : word("Or1");
    // Under I4, Ext1 to Ext7 run over Pref2, Asy1, X, Y, Shape1, Str1 and Str2, with no scale
    // factor or domain fraction among them.
    case RD::slot::Pref2:
      return word(I4 ? "Ext1" : "Or2");
    case RD::slot::Asy1:
      return word(I4 ? "Ext2" : TOF ? "Alpha0" : "Asym1");
    case RD::slot::X:
      if (I4) return word("Ext3");
      if (TOF) return word("XTOF");
      return cw_width("X-left", "X-tan");
    case RD::slot::Y:
      if (I4) return word("Ext4");
      if (TOF) return word("YTOF");
      return cw_width("Y-left", "Y-cos");
    case RD::slot::Shape1:
      if (I4) return word("Ext5");
      if (TOF) return word("ExtTOF");
      // Only profiles 5, 6 and 12 give this slot a name at constant wavelength; the others leave
      // it empty.
      if (!CW) return std::nullopt;
      if (npr == 5 || npr == 12) return word("EtaPV");
      if (npr == 6) return word("MPears");
      return std::nullopt;
    case RD::slot::Str1:
      return word(I4 ? "Ext6" : "Strain1");
    case RD::slot::Str2:
      return word(I4 ? "Ext7" : "Strain2");
    case RD::slot::Lor_Strain:
      // Scale and fraction numbers resume here and go on through GauSiz, Asy3, Asy4 and Shift1, up
      // to Scale24 or Dom_x23.
      return I4 ? scale_or_fraction(20, 19) : word("LorStr");
    case RD::slot::GauSiz:
      if (I4) return scale_or_fraction(21, 20);
      return word(TOF ? "Z1" : "G-Size");
    case RD::slot::Asy2:
      // The time-of-flight decay constant keeps its name in the integrated-intensity layout too.
      if (TOF) return word("Beta0");
      return word(I4 ? "x-Lamb1_2" : "Asym2");
    case RD::slot::Asy3:
      if (I4) return scale_or_fraction(22, 21);
      return word(TOF ? "Alpha1" : "Asym3");
    case RD::slot::Asy4:
      if (I4) return scale_or_fraction(23, 22);
      return word(TOF ? "Beta1" : "Asym4");
    case RD::slot::Shift1:
      return I4 ? scale_or_fraction(24, 23) : word("Shift1");
    case RD::slot::Shift2:
      return word(I4 ? "Chir_frac" : "Shift2");
    case RD::slot::Shift3:
      if (I4) return std::nullopt;
      return word("Shift3");
    case RD::slot::S_L:
      return word(TOF ? "TOF_Abs1" : (npr == 7 || npr == 12) ? "SL_asym" : "Shp1");
    case RD::slot::D_L:
      return word(TOF ? "TOF_Abs2" : (npr == 7 || npr == 12) ? "DL_asym" : "Shp2");
    case RD::slot::U2:
      return word("U-Lam2");
    case RD::slot::V2:
      return word("V-Lam2");
    case RD::slot::W2:
      return word("W-Lam2");
    case RD::slot::Ur:
      return word(TOF ? "Gam-2" : "U-Rght");
    case RD::slot::Vr:
      return word(TOF ? "Gam-1" : "V-Rght");
    case RD::slot::Wr:
      return word(TOF ? "Gam-0" : "W-Rght");
    case RD::slot::Etar0:
      return word(TOF ? "LStr" : "EtaRght0");
    case RD::slot::Xr:
      return word(TOF ? "LSiz" : "X-Rght");
    case RD::slot::LorSiz:
      return word(TOF ? "Z0" : "L-Size");
    default: return std::nullopt;
  }
}

// Name of a special-reflection position; the reflections of one pattern are numbered on across its phases.
Text<20> special_reflection_name(int phase, int position, int pattern, int last_fixed, int nsp,
                                 const std::string& suffix) {
  int earlier = 0;
  // A negative count in an earlier phase adds nothing, so it cannot pull the numbering back.
  for (int p = 1; p < phase && p <= D::NPHT; ++p) earlier += std::max(0, phase_pattern_record(p, pattern).Nsp_Ref);
  const int m = position - last_fixed;
  // Positions outside this phase's own block belong to no special reflection of it.
  if (m <= 5 * earlier || m > 5 * (earlier + nsp)) return Text<20>();
  static const char* const Words[5] = {"DYG2_ref", "DHG2_ref", "DHLo_ref", "Shft_ref", "DUS1_ref"};
  // Each reflection owns five positions in a row. With two reflections in earlier phases and one
  // here, m runs from 11 to 15 and n is 3 for all of them.
  const std::string n = digits((m - 1) / 5 + 1);
  // The fifth value has remainder 0 and takes the first word: m = 11 gives DHG2_ref3 and m = 15
  // gives DYG2_ref3.
  return compose({Words[m % 5], n, suffix});
}

// ---------------------------------------------------------------- pattern positions

Text<20> laue_name(int position, int pattern) {
  if (position < 1 || position > D::NGL) return Text<20>();
  std::string base = "Laue_flux_";
  int index = position - 40;
  // Three blocks, each counted from 1: position 12 is Laue_DEff_12, 13 is Laue_Abs_1, 40 is
  // Laue_Abs_28 and 41 is Laue_flux_1.
  if (position <= 12) {
    base = "Laue_DEff_";
    index = position;
  } else if (position <= 40) {
    base = "Laue_Abs_";
    index = position - 12;
  }
  Text<11> format;
  // The format depends on the index within the block, not on the position, so it is built only
  // after the block is known. Index 28 in pattern 3 gives Laue_Abs_28_pat3.
  Two_Number_Label_Format(index, pattern, format);
  Text<20> name;
  (void)vx::rt::write_to(name, format.trimmed(), base, index, std::string("_pat"), pattern);
  return name;
}

// ---------------------------------------------------------------- the pass

// Parameter number of a position: the number itself while the codes are split, else taken from the code word.
int parameter_number(int number, float code) {
  if (RD::is_true(RD::Run.Codes_Decoded)) return number;
  // A code word is ten times the parameter number plus the multiplier, with the sign on the whole:
  // 121 and -121 both give parameter 12. Code 0 gives 0, which names nothing.
  const float q = std::fabs(code) / 10.0f;
  // Converting so large a value or a NaN to int would be undefined; the negated test catches both,
  // as a comparison with NaN is false.
  if (!(q < 2.0e9f)) return 0;  // not a number, or no parameter number any job can have
  return static_cast<int>(q);
}

// Parameter number held as a real, as the domain populations hold theirs.
int real_parameter_number(float number, float code) {
  // Before decoding, the number comes from the code word alone, so the 0 passed here is not used.
  if (!RD::is_true(RD::Run.Codes_Decoded)) return parameter_number(0, code);
  if (!(std::fabs(number) < 2.0e9f)) return 0;
  return static_cast<int>(number);
}

}  // namespace

Text<20> Kvector_Parameter_Name(int phase, int vector, int component) {
  static const char* const Words[3] = {"Kx_", "Ky_", "Kz_"};
  Text<20> name;
  if (component < 1 || component > 3) {
    name = "PVK_unknown";
    return name;
  }
  // The field widths follow the digits of both numbers, one or two each. Component 3 of vector 2
  // in phase 1 becomes Kz_2_ph1.
  const std::string format = std::string("(a,i") + (vector <= 9 ? "1" : "2") + ",a,i" + (phase <= 9 ? "1" : "2") + ")";
  (void)vx::rt::write_to(name, format, std::string(Words[component - 1]), vector, std::string("_ph"), phase);
  return name;
}

Text<20> Domain_Parameter_Name(int phase, int kind, int domain) {
  Text<20> name;
  if (kind != 1 && kind != 2) {
    name = "PMagD_unknown";
    return name;
  }
  std::string text;
  for (const std::string& part : {std::string(kind == 1 ? "Pop_MagD_" : "Pop_Chir_MagD_"), std::to_string(domain),
                                  std::string("_ph"), std::to_string(phase)}) {
    // Stops at the first part that does not fit and, unlike compose, leaves no mark.
    // Pop_Chir_MagD_12_ph3 fills the 20 characters exactly; with phase 12 the number is dropped
    // and the name ends in _ph.
    if (text.size() + part.size() > 20) break;
    text += part;
  }
  name = text;
  return name;
}

void Two_Number_Label_Format(int n, int pattern, TextRef format) {
  // Allows for numbers of up to three digits and patterns of up to two: 12 and 3 give (a,i2,a,i1).
  // The caller must write its items in that order, text, number, text, pattern.
  const char* w = n >= 100 ? "3" : n >= 10 ? "2" : "1";
  const char* p = pattern >= 10 ? "2" : "1";
  format = std::string("(a,i") + w + ",a,i" + p + ")";
}

Text<20> Atom_Parameter_Name(int atom, int position, int phase) {
  if (position < 1 || position > D::NAT_P) return Text<20>();
  // An atom number outside the table gives an empty label rather than a read past the table; the
  // rest of the name is still built.
  const std::string label = (atom >= 1 && atom <= D::NATS) ? RD::Atoms(atom).Atom.trimmed() : std::string();
  const std::string ph = digits(phase);
  if (position <= RD::atom::Beta_Last) return compose({atom_word(position, phase_record(phase)), label, "_ph", ph});
  // In a modulated phase the columns from 19 on hold the atom's displacement-wave terms, seven values each
  // (cosine amplitudes, sine amplitudes, phase), named by the value and the term: Rx1_Pb_ph1 ... MagPh2_O1_ph1.
  if (std::abs(phase_record(phase).Jbt) == 15 && atom >= 1 && atom <= D::NATS) {
    // Position 25 is the seventh value of term 1 and becomes MagPh1; position 26 starts term 2
    // with Rx2.
    const int term = (position - RD::atom::Beta_Last - 1) / RD::atom::Wave_Values + 1;
    // Columns beyond the terms this atom really has fall through to the FF names below.
    if (term <= RD::Atoms(atom).N_Terms) {
      static constexpr std::string_view Wave_Words[RD::atom::Wave_Values] = {"Rx", "Ry", "Rz", "Ix",
                                                                             "Iy", "Iz", "MagPh"};
      const int value = position - RD::atom::Wave(term, 1);
      return compose({Wave_Words[value], digits(term), "_", label, "_ph", ph});
    }
  }
  return compose({"FF", digits(position - RD::atom::Beta_Last), "_", label, "_ph", ph});
}

Text<20> Phase_Parameter_Name(int phase, int position, int pattern) {
  const std::string suffix = "_ph" + digits(phase) + "_pat" + digits(pattern);
  if (position < 1 || position > D::MPAR) return compose({"PAR_unknown", suffix});
  const RD::Phase_Record& ph = phase_record(phase);
  const RD::Phase_Pattern_Record& pp = phase_pattern_record(phase, pattern);

  // The position ranges are taken in rising order, and each test relies on the earlier ones having
  // returned: fixed slots, the three phase shifts, slots named by the phase itself, then special
  // reflections.
  if (position < RD::slot::Zero_Ph) {
    std::optional<Word> w = phase_word(position, ph, pp, pattern_record(pattern));
    if (!w) return Text<20>();
    if (w->index) return compose({w->base, digits(*w->index), suffix});
    return compose({w->base, suffix});
  }
  if (position == RD::slot::Zero_Ph) return concatenate("phZero", suffix);
  if (position == RD::slot::SyCos_Ph) return concatenate("phSyCos", suffix);
  if (position == RD::slot::SySin_Ph) return concatenate("phSySin", suffix);

  // The clamp never lets the limit fall below the fixed slots, so a phase without slots of its own
  // goes straight on to the special reflections.
  const int last_fixed = std::clamp(ph.Last_Fixed_Slot, RD::slot::Last_Fixed, D::MPAR);
  if (position <= last_fixed) {
    const int k = position - RD::slot::Last_Fixed;
    // k counts from 1 after the fixed slots. The name table is read only if it exists and covers
    // k; otherwise the label stays empty.
    if (ph.Furth <= 0 || !ph.Slot_Names.allocated() || k < ph.Slot_Names.lbound() || k > ph.Slot_Names.ubound())
      return Text<20>();
    return concatenate(ph.Slot_Names(k).trimmed(), suffix);
  }
  if (pp.Nsp_Ref >= 1) return special_reflection_name(phase, position, pattern, last_fixed, pp.Nsp_Ref, suffix);
  return Text<20>();
}

Text<20> Pattern_Parameter_Name(int position, int pattern) {
  const RD::Pattern_Record& pt = pattern_record(pattern);
  // Must come first: with this unit the positions mean something else altogether, background and
  // zero included.
  if (pt.Uni == 10) return laue_name(position, pattern);
  const std::string pat = digits(pattern);
  // Background terms count from 0, so Back_First is Bck_0.
  if (position >= RD::glb::Back_First && position <= D::NGL)
    return compose({"Bck_", digits(position - RD::glb::Back_First), "_pat", pat});
  if (position < RD::glb::Zero || position > RD::glb::Ratio) return compose({"GLB_unknown_pat", pat});
  const bool CW = pt.Uni == 0;
  static const char* const Words[13] = {"Zero",  "",      "",      "Ztherm",  "Dtt1t",   "Dtt2t",     "Xcross",
                                        "Wcross", "",     "P0_mabs", "Cp_mabs", "Tau_mabs", "Lambda_rat"};
  // The table starts at position 1. Its blank words belong to the positions whose meaning depends
  // on the unit, and the three tests below fill them in.
  const char* w = Words[position - 1];
  if (position == RD::glb::SyCos) w = CW ? "SyCos" : "Dtt1";
  if (position == RD::glb::SySin) w = CW ? "SySin" : "Dtt2";
  if (position == RD::glb::Lambda) w = CW ? "Lambda" : "TOF_2Theta";
  return compose({w, "_pat", pat});
}

void Parameter_Names(int NPAR) {
  vx::rt::Vec<Text<20>>& names = D::NAMPAR;
  if (!names.allocated()) return;
  const int first = std::max(1, names.lbound());
  const int npar = std::min(NPAR, names.ubound());
  // Also protects the allocation below, whose size would be wrong for a negative count.
  if (npar < first) return;
  // Flags are indexed by parameter number, entry 0 unused. NAMPAR cannot show by itself whether a
  // name was given in this pass, since old text may remain in it and new names may be empty. A
  // number met nowhere keeps its old text.
  std::vector<char> named(static_cast<size_t>(npar) + 1, 0);

  // The range is tested before the flag is read, so 0, which a fixed value carries, and numbers
  // beyond npar never reach the vector.
  auto unnamed = [&](int n) { return n >= first && n <= npar && named[static_cast<size_t>(n)] == 0; };
  auto name = [&](int n, const Text<20>& text) {
    names(n) = text;
    named[static_cast<size_t>(n)] = 1;
  };

  const int nph = std::clamp(RD::Run.Nph, 0, D::NPHT);
  int atoms_before = 0;
  for (int p = 1; p <= nph; ++p) {
    const RD::Phase_Record& ph = RD::Phase(p);
    // Atoms of successive phases lie one after another in a single table. The limit shrinks by
    // what earlier phases used, so atoms_before + i stays within NATS.
    const int nat = std::clamp(ph.Nat, 0, D::NATS - atoms_before);
    for (int i = 1; i <= nat; ++i) {
      const int atom = atoms_before + i;
      const RD::Control_Atom_Record& a = RD::Atoms(atom);
      for (int pos = 1; pos <= D::NAT_P; ++pos) {
        const int n = parameter_number(a.Num(pos), a.Code(pos));
        if (unnamed(n)) name(n, Atom_Parameter_Name(atom, pos, p));
      }
    }
    atoms_before += nat;

    const int nvk = std::clamp(ph.Nvk, 0, D::N_EQ);
    for (int k = 1; k <= nvk; ++k) {
      const RD::Propagation_Vector& kv = RD::Restraints(p).Kvec(k);
      for (int c = 1; c <= 3; ++c)
        if (const int n = parameter_number(kv.Num(c), kv.Code(c)); unnamed(n)) name(n, Kvector_Parameter_Name(p, k, c));
    }

    // A phase whose set number is out of range has no domain populations to name.
    if (ph.Domain_Set >= 1 && ph.Domain_Set <= RD::N_DOMAIN_SETS) {
      const RD::Magnetic_Domain_Set& ds = RD::Run.Domain_Sets(ph.Domain_Set);
      const int nd = std::clamp(ds.N_Domains, 0, 24);
      for (int d = 1; d <= nd; ++d)
        for (int kind = 1; kind <= 2; ++kind)
          if (const int n = real_parameter_number(ds.Param(kind, d), ds.Code(kind, d)); unnamed(n))
            name(n, Domain_Parameter_Name(p, kind, d));
    }
  }

  const int npatt = std::clamp(RD::Run.NPATT, 0, D::NPATT);
  // Comes after the whole phase loop, so a parameter shared by an atom and a profile value keeps
  // the atom's name. Within a pattern, phase values likewise go before the pattern's own.
  for (int q = 1; q <= npatt; ++q) {
    for (int p = 1; p <= nph; ++p) {
      const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(p, q);
      for (int pos = 1; pos <= D::MPAR; ++pos) {
        const int n = parameter_number(pp.Num(pos), pp.Code(pos));
        if (unnamed(n)) name(n, Phase_Parameter_Name(p, pos, q));
      }
    }
    const RD::Pattern_Record& pt = RD::Pattern(q);
    for (int pos = 1; pos <= D::NGL; ++pos) {
      const int n = parameter_number(pt.Glb_Num(pos), pt.Glb_Code(pos));
      if (unnamed(n)) name(n, Pattern_Parameter_Name(pos, q));
    }
  }
}

}  // namespace Vardex_Parameter_Names
