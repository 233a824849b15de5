#include "structure_factors/Vardex_Scattering_Data.hpp"

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include "constants/Vardex_Constants.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "rt/io.hpp"
#include "rt/stop.hpp"
#include "scattering/ORVL_Chemical_Tables.hpp"

namespace D = Vardex_Dimensions;

struct Vardex_Scattering_Data::Scattering_Data_Access {
  static constexpr Scattering_Data_Variables& Values = Scattering_Data_Store::Values;
};
namespace {
auto& V = Vardex_Scattering_Data::Scattering_Data_Access::Values;
}

namespace Vardex_Scattering_Data {

void Reset_Scattering_Data_Variables() { V = Scattering_Data_Variables{}; }

namespace RD = Vardex_Run_Data;
namespace CT = ORVL_Chemical_Tables;
namespace FE = Vardex_Front_End;
using vx::rt::Text;

namespace {

using Vardex_Constants::Listing_Unit;

// The slot of species k in the pattern, as the set-up fills it.

// Kernels test the whole 4-character name, blanks included.
bool same4(const Text<4>& a, const Text<4>& b) { return a.view() == b.view(); }

// Keyword number 1..15 of a species text as stored, 0 when it is none.
int keyword_number(const Text<4>& typ) {
  for (int k = 1; k <= N_Form_Keywords; ++k)
    if (same4(typ, Form_Factor_Keywords(k))) return k;
  return 0;
}

// First slot 1..m named key, 0 when none.
int slot_named(const Text<4>& key, int m, int pattern) {
  const int last = m < RD::N_SCAT ? m : RD::N_SCAT;
  for (int k = 1; k <= last; ++k)
    if (same4(key, Species_Name(k, pattern))) return k;
  return 0;
}

// Row of the X-ray table with the key, 0 when none.
int xray_row(const Text<4>& key) {
  if (!CT::Xray_FF_Table.allocated()) CT::Load_Xray_FF_Table();
  for (int r = 1; r <= CT::Xray_FF_Table.ubound(); ++r)
    if (same4(key, CT::Xray_FF_Table(r).Key)) return r;
  return 0;
}

// Row of the element table whose symbol is the first two characters of the text in upper case, 0 when none.
int element_row(std::string_view text) {
  if (!CT::Element_Table.allocated()) CT::Load_Element_Table();
  const Text<2> two = vx::rt::upper(Text<4>(text).sub(1, 2));
  for (int r = 1; r <= CT::Element_Table.ubound(); ++r)
    if (CT::Element_Table(r).Symbol.view() == two.view()) return r;
  return 0;
}

void fail_line(const std::string& text, std::string_view stop_text) {
  const Text<80> line = text;
  vx::rt::write(Listing_Unit, "(a)", line.trimmed());
  FE::Write_Line(line.view());
  FE::Fatal_Stop(stop_text, 1);
}

[[noreturn]] void too_many_species() {
  Text<80> line;
  (void)vx::rt::write_to(line, "(a,i2)", " => Maximum number of chemical species: ", RD::N_SCAT);
  FE::Write_Line(line.view());
  FE::Fatal_Stop(" Too many chemical species", 1);
  vx::rt::stop(1);  // not reached: a stop flag of 1 always ends the run
}

// A new slot after m: the count is checked before anything is stored, and the slot starts empty.
int new_slot(int& m, Species_Slots& slots) {
  if (m >= RD::N_SCAT) too_many_species();
  ++m;
  Species_Slot& s = slots(m);
  s = Species_Slot{};
  return m;
}

// Coefficients of the X-ray table row into the slot (words 1-11).
void fill_xray_words(int slot, int row, Species_Slots& slots) {
  const CT::Xray_FF_Record& e = CT::Xray_FF_Table(row);
  for (int i = 1; i <= 4; ++i) {
    slots(slot).Table(2 * i - 1) = e.A(i);
    slots(slot).Table(2 * i) = e.B(i);
  }
  slots(slot).Table(9) = e.C;
  slots(slot).Table(11) = static_cast<float>(e.Z);
  slots(slot).Table(10) = e.A(1) + e.A(2) + e.A(3) + e.A(4) + e.C;
}

// f' and f'' of atomic number z at the anode column; a number the table lacks has none.
void dispersion_terms(int z, int anode, float& fp, float& fpp) {
  fp = 0.0f;
  fpp = 0.0f;
  if (!CT::Dispersion_Table.allocated()) CT::Load_Dispersion_Table();
  if (z < 1 || z > CT::Dispersion_Table.ubound()) return;
  const int col = anode < 1 ? 1 : (anode > 5 ? 5 : anode);
  fp = CT::Dispersion_Table(z).Fp(col);
  fpp = CT::Dispersion_Table(z).Fpp(col);
}

void write_xray_line(std::string_view name, int slot, int pattern) {
  std::array<float, 13> w{};
  for (int i = 1; i <= 11; ++i) w[static_cast<size_t>(i - 1)] = Species_Coef(i, slot, pattern);
  w[11] = Species_Fp(slot, pattern);
  w[12] = Species_Fpp(slot, pattern);
  vx::rt::write(Listing_Unit, "(1x,a,1x,13f9.4)", vx::rt::upper(name), w);
}

bool magnetic_kind(int jbt) {
  const int a = std::abs(jbt);
  return a == 1 || a == 5 || a == 10 || a == 15 || jbt == -6;
}

// Characters 2-3 of the key and two blanks, the second blanked when it is a digit (mfe3 -> fe, mv3 -> v).
Text<4> moment_key(const Text<4>& key) {
  Text<4> k = key.sub(2, 3);
  if (k(2) >= '0' && k(2) <= '9') k(2) = ' ';
  return k;
}

// Does an earlier phase take species in the pattern, so that the list goes on from its slots?
bool earlier_phase_took_species(int pattern, int phase) {
  for (int ph = 1; ph < phase; ++ph) {
    const RD::Phase_Record& r = RD::Phase(ph);
    if (RD::Phase_Pattern(ph, pattern).Contributes == 0) continue;
    const int a = std::abs(r.Jbt);
    if (a == 3 || (a == 2 && r.Nat == 0)) continue;
    return true;
  }
  return false;
}

// The atomic number of the element that a species text names: its leading letters, two when they form an element
// symbol ("fe3+", "cl1-"), else the first ("o2-"); 0 when they name none.
int species_atomic_number(const Text<4>& name) {
  if (!CT::Element_Table.allocated()) CT::Load_Element_Table();
  const std::string text = vx::rt::upper(vx::rt::adjustl(name.view()));
  size_t letters = 0;
  while (letters < 2 && letters < text.size() && text[letters] >= 'A' && text[letters] <= 'Z') ++letters;
  for (size_t n = letters; n >= 1; --n) {
    const Text<2> symbol = text.substr(0, n);
    for (int r = 1; r <= CT::Element_Table.ubound(); ++r)
      if (CT::Element_Table(r).Symbol.view() == symbol.view()) return CT::Element_Table(r).Z;
  }
  return 0;
}

// An entry of the control file gives the X-ray coefficients alone; the Mott-Bethe factor of an electron pattern
// also needs the atomic number, which the entry's element gives. An entry that names no element is refused: a
// factor computed with Z = 0 would be silently wrong.
void user_entry_atomic_number(int k, Species_Slots& slots) {
  Species_Slot& slot = slots(k);
  if (slot.Table(11) > 0.0f) return;
  const int z = species_atomic_number(slot.Symbol);
  if (z > 0) {
    slot.Table(11) = static_cast<float>(z);
    return;
  }
  const std::string line = " No atomic number for the Mott-Bethe factor: the electron scattering entry " +
                           slot.Symbol.trimmed() + " names no element";
  vx::rt::write(Listing_Unit, "(a)", " => " + line);
  FE::Fatal_Stop(line, 1);
}

void xray_species(int pattern, int phase, int first_atom, int natoms, int nuser, int anode, int& m, bool electrons,
                  const Species_Records& lent) {
  vx::rt::write(Listing_Unit, "(/,a,/)", " => X-ray scattering coeff. (A1, B1, A2,...C, f(0), Z, Dfp,Dfpp)");
  if (electrons) {
    vx::rt::write(Listing_Unit, "(a)",
                  "    These coefficients are used together with the Mott-Bethe formula { fe(s) = 0.023934 * "
                  "(Z-fx(s))/s^2 } ");
    vx::rt::write(Listing_Unit, "(a)", "    for calculating Electron Diffraction Scattering Factors.");
    vx::rt::write(Listing_Unit, "(a,/)",
                  "    The coefficients {a(i), b(i)} below correspond to the calculation of fx(s)= "
                  "Sum{a(i)exp(-b(i)*s^2)}+c  ");
  }
  const int jbt = RD::Phase(phase).Jbt;
  const bool combined = std::abs(jbt) == 10 || std::abs(jbt) == 15 || jbt == -6;
  for (int j = 1; j <= natoms; ++j) {
    const int a = first_atom + j;
    const RD::Control_Atom_Record& atom = RD::Atoms(a);
    if (m < nuser) m = nuser;
    Text<4> key = vx::rt::lower(vx::rt::adjustl(atom.Typ.view()));
    if (combined && (atom.N_t == 1 || atom.N_t == 3)) key = moment_key(key);
    if (int k = slot_named(key, m, pattern); k > 0) {
      if (electrons && k <= nuser) user_entry_atomic_number(k, lent.Slots);
      V.Atom_Species(a, pattern) = k;
      continue;
    }
    if (int row = xray_row(key); row > 0) {
      const int k = new_slot(m, lent.Slots);
      V.Atom_Species(a, pattern) = k;
      fill_xray_words(k, row, lent.Slots);
      lent.Slots(k).Symbol = CT::Xray_FF_Table(row).Key;
      dispersion_terms(CT::Xray_FF_Table(row).Z, anode, lent.Slots(k).Value1, lent.Slots(k).Value2);
      // Electrons are scattered by the potential: the Mott-Bethe factor has no anomalous terms.
      if (electrons) lent.Slots(k).Value1 = lent.Slots(k).Value2 = 0.0f;
      write_xray_line(Species_Name(k, pattern).view(), k, pattern);
      continue;
    }
    if (int kw = keyword_number(atom.Typ); kw >= 1 && kw <= 8) {
      // An object: its chemical species is named by the label's first two characters.
      ++lent.Object_Count;
      const Text<4> sym = vx::rt::lower(atom.Atom.sub(1, 2));
      if (int k = slot_named(sym, m, pattern); k > 0) {
        if (electrons && k <= nuser) user_entry_atomic_number(k, lent.Slots);
        V.Atom_Species(a, pattern) = -k;
        vx::rt::write(Listing_Unit, "(1x,a,1x,a)", atom.Typ.view(), "  Form-factor of an user-supplied object");
        vx::rt::write(Listing_Unit, "(a)", " => X-ray chemical Species form-factor associated to the object:");
        write_xray_line(sym.view(), k, pattern);
        continue;
      }
      const int k = new_slot(m, lent.Slots);
      lent.Slots(k).Value1 = 1.0f;
      const int row = xray_row(sym);
      if (row > 0) {
        fill_xray_words(k, row, lent.Slots);
        lent.Slots(k).Symbol = CT::Xray_FF_Table(row).Key;
        dispersion_terms(CT::Xray_FF_Table(row).Z, anode, lent.Slots(k).Value1,
                         lent.Slots(k).Value2);
      }
      V.Atom_Species(a, pattern) = -k;
      vx::rt::write(Listing_Unit, "(1x,a,1x,a)", atom.Typ.view(), "  Form-factor of an user-supplied object");
      if (row > 0) {
        vx::rt::write(Listing_Unit, "(a)", " => X-ray chemical Species form-factor associated to the object:");
        write_xray_line(sym.view(), k, pattern);
      }
      continue;
    }
    fail_line(" => Scattering coefficients NOT FOUND for * " + atom.Typ.str() + " *",
              " Some scattering coefficients NOT FOUND");
  }
}

// The chemical species of an object of a neutron pattern: the label's first two characters, the second blanked
// when it is a digit, in upper case.
Text<4> neutron_object_symbol(const Text<6>& label) {
  Text<4> sym = label.sub(1, 2);
  if (sym(2) >= '0' && sym(2) <= '9') sym(2) = ' ';
  return vx::rt::upper(sym.view());
}

void neutron_species(int pattern, int phase, int first_atom, int natoms, int nuser, int& m, const Species_Records& lent) {
  vx::rt::write(Listing_Unit, "(a,/)", " => Scattering lengths:");
  const int jbt = RD::Phase(phase).Jbt;
  const bool combined = std::abs(jbt) == 10 || std::abs(jbt) == 15 || jbt == -6;
  for (int j = 1; j <= natoms; ++j) {
    const int a = first_atom + j;
    const RD::Control_Atom_Record& atom = RD::Atoms(a);
    if (m < nuser) m = nuser;
    Text<4> key = vx::rt::adjustl(atom.Typ.view());
    // A moment-carrying atom of a combined phase names its magnetic form factor (MMN2): its element scatters.
    if (combined && (atom.N_t == 1 || atom.N_t == 3)) key = moment_key(key);
    if (int k = slot_named(key, m, pattern); k > 0) {
      V.Atom_Species(a, pattern) = k;
      continue;
    }
    // A keyword is an object before it is an element: PARA would otherwise be read as protactinium.
    if (int kw = keyword_number(atom.Typ); kw > 0) {
      ++lent.Object_Count;
      const Text<4> sym = neutron_object_symbol(atom.Atom);
      const bool magnetic_object = kw >= 9;
      const char* what =
          magnetic_object ? "  User-supplied Refinable Magnetic Form-factor  " : "  Form-factor of an user-supplied object";
      const char* length_text = magnetic_object ? " => Associated Fermi length: "
                                                : " => Fermi length of the Chemical Species of the object: ";
      if (int k = slot_named(sym, m, pattern); k > 0) {
        V.Atom_Species(a, pattern) = -k;
        vx::rt::write(Listing_Unit, "(1x,a,3x,a,1x,a)", atom.Atom.view(), atom.Typ.view(), what);
        vx::rt::write(Listing_Unit, "(a,a,1x,f9.4)", length_text, sym.view(), Species_Fp(k, pattern));
        continue;
      }
      const int k = new_slot(m, lent.Slots);
      const int row = element_row(sym.view());
      if (row > 0) {
        lent.Slots(k).Value1 = CT::Element_Table(row).Scattering_Length;
        lent.Slots(k).Symbol = Text<4>(CT::Element_Table(row).Symbol.view());
      }
      V.Atom_Species(a, pattern) = -k;
      vx::rt::write(Listing_Unit, "(1x,a,3x,a,1x,a)", atom.Atom.view(), atom.Typ.view(), what);
      if (row > 0)
        vx::rt::write(Listing_Unit, "(a,a,1x,f9.4)", length_text,
                      sym.view(), Species_Fp(k, pattern));
      continue;
    }
    if (int row = element_row(key.view()); row > 0) {
      const int k = new_slot(m, lent.Slots);
      lent.Slots(k).Value1 = CT::Element_Table(row).Scattering_Length;
      lent.Slots(k).Symbol = key;
      V.Atom_Species(a, pattern) = k;
      vx::rt::write(Listing_Unit, "(1x,a,1x,f8.4)", key.view(), Species_Fp(k, pattern));
      continue;
    }
    fail_line(" => Scattering length NOT FOUND for *" + atom.Typ.str() + " *", " Some scattering length NOT FOUND");
  }
}

// Row of the <j0> table with the key, 0 when none.
int j0_row(const Text<4>& key) {
  if (!CT::Magnetic_J0_Table.allocated()) CT::Load_Magnetic_FF_Table();
  for (int r = 1; r <= CT::Magnetic_J0_Table.ubound(); ++r)
    if (same4(key, CT::Magnetic_J0_Table(r).Key)) return r;
  return 0;
}

// The magnetic key of a label: "M" and its first three characters, or two and a blank when the second is a digit
// (Fe3 gives MFE3, V3 gives "MV3 ").
Text<4> magnetic_label_key(const Text<6>& label) {
  Text<4> key = "M";
  key.put(2, 4, label.sub(1, 3));
  if (label(2) >= '0' && label(2) <= '9') key(4) = ' ';
  return vx::rt::upper(key.view());
}

// The radial data of a model atom (keyword 9..15): MPOL, and the orbitals whose radial model may be the
// tabulated one, take the <j0>..<j6> rows of the ion its label names; a missing row is fatal for MPOL only (the
// orbitals with their own radial functions need none; the phase set-up refuses a tabulated one without it).
void model_species(const RD::Control_Atom_Record& atom, int a, int pattern, int& m, Species_Slots& slots) {
  const std::string_view typ = atom.Typ.view();
  const bool mpol = typ == "MPOL";
  if (!mpol && typ != "DIPO" && typ != "QUAD" && typ != "HXAP") return;
  const Text<4> key = magnetic_label_key(atom.Atom);
  if (int k = slot_named(key, m, pattern); k > 0) {
    V.Atom_Mag_Species(a, pattern) = -k;
    std::array<float, 7> w{};
    for (int i = 1; i <= 7; ++i) w[static_cast<size_t>(i - 1)] = Species_Coef(i, k, pattern);
    vx::rt::write(Listing_Unit, "(a)", " => Spin component of the magnetic moment <j0> :");
    vx::rt::write(Listing_Unit, "(1x,a,1x,11f9.4)", Species_Name(k, pattern).view(), w);
    return;
  }
  const int row = j0_row(key);
  if (row == 0) {
    if (mpol)
      fail_line(" => Scattering coefficients NOT FOUND for * " + atom.Typ.str() + " *",
                " Some scattering coefficients NOT FOUND");
    return;
  }
  const int k = new_slot(m, slots);
  V.Atom_Mag_Species(a, pattern) = -k;
  V.Species_Mag_Table_Index(k) = row;
  Species_Slot& slot = slots(k);
  for (int i = 1; i <= 7; ++i) slot.Table(i) = CT::Magnetic_J0_Table(row).Coefficients(i);
  const int rows = CT::Magnetic_J2_Table.allocated() ? CT::Magnetic_J2_Table.ubound() : 0;
  if (row <= rows)
    for (int i = 1; i <= 7; ++i) {
      slot.Table(7 + i) = CT::Magnetic_J2_Table(row).Coefficients(i);
      slot.Table(14 + i) = CT::Magnetic_J4_Table(row).Coefficients(i);
    }
  // The <j6> table starts at row 59 of the others.
  const int j6 = row - 58;
  const bool has_j6 = row <= rows && j6 >= 1 && CT::Magnetic_J6_Table.allocated() && j6 <= CT::Magnetic_J6_Table.ubound();
  if (has_j6)
    for (int i = 1; i <= 7; ++i) slot.Table(21 + i) = CT::Magnetic_J6_Table(j6).Coefficients(i);
  slot.Symbol = CT::Magnetic_J0_Table(row).Key;
  slot.Value1 = slot.Value2 = 0.0f;
  vx::rt::write(Listing_Unit, "(1x,a,1x,a)", typ, "  Magnetic Form-factor of an user-supplied object");
  const auto words = [&](int first) {
    std::array<float, 7> w{};
    for (int i = 0; i < 7; ++i) w[static_cast<size_t>(i)] = slot.Table(first + i);
    return w;
  };
  vx::rt::write(Listing_Unit, "(1x,a,1x,a,7f9.4)", slot.Symbol.view(), "<j0>: ", words(1));
  if (row <= rows) {
    vx::rt::write(Listing_Unit, "(1x,a,1x,a,7f9.4)", slot.Symbol.view(), "<j2>: ", words(8));
    vx::rt::write(Listing_Unit, "(1x,a,1x,a,7f9.4)", slot.Symbol.view(), "<j4>: ", words(15));
  }
  if (has_j6) vx::rt::write(Listing_Unit, "(1x,a,1x,a,7f9.4)", slot.Symbol.view(), "<j6>: ", words(22));
}

// The magnetic form factors of the phase's atoms: the <j0> coefficients of the species text as written. Only
// the atoms that carry a moment take one in a combined phase; the others (the fluorine of MnF2) scatter only
// through their nuclei.
void magnetic_species(int pattern, int phase, int first_atom, int natoms, int nuser, int& m, const Species_Records& lent) {
  vx::rt::write(Listing_Unit, "(/,a,/)", " => Magnetic form-factor coeff. (A,a,B,b,C,c,D)");
  const int jbt = RD::Phase(phase).Jbt;
  const bool combined = std::abs(jbt) == 10 || std::abs(jbt) == 15 || jbt == -6;
  for (int j = 1; j <= natoms; ++j) {
    const int a = first_atom + j;
    const RD::Control_Atom_Record& atom = RD::Atoms(a);
    if (m < nuser) m = nuser;
    V.Atom_Mag_Species(a, pattern) = 0;
    const int kw = keyword_number(atom.Typ);
    if (combined && atom.N_t != 1 && atom.N_t != 3 && kw < 9) continue;
    const Text<4>& key = atom.Typ;
    if (int k = slot_named(key, m, pattern); k > 0) {
      V.Atom_Mag_Species(a, pattern) = k;
      continue;
    }
    if (int row = j0_row(key); row > 0) {
      const int k = new_slot(m, lent.Slots);
      V.Species_Mag_Table_Index(k) = row;
      V.Atom_Mag_Species(a, pattern) = k;
      std::array<float, 7> w{};
      for (int i = 1; i <= 7; ++i) {
        lent.Slots(k).Table(i) = CT::Magnetic_J0_Table(row).Coefficients(i);
        w[static_cast<size_t>(i - 1)] = Species_Coef(i, k, pattern);
      }
      lent.Slots(k).Symbol = CT::Magnetic_J0_Table(row).Key;
      vx::rt::write(Listing_Unit, "(1x,a,1x,7f9.4)", Species_Name(k, pattern).view(), w);
      continue;
    }
    if (kw >= 9) {
      ++lent.Object_Count;
      model_species(atom, a, pattern, m, lent.Slots);
      continue;
    }
    fail_line(" => Scattering coefficients NOT FOUND for * " + atom.Typ.str() + " *",
              " Some scattering coefficients NOT FOUND");
  }
}

}  // namespace

void Set_Chemical_Species(int pattern, int phase, int natoms, int nuser, int anode, int radiation,
                          const Species_Records& lent) {
  if (pattern < 1 || pattern > D::NPATT || phase < 1 || phase > D::NPHT) return;
  radiation = std::abs(radiation);
  const bool neutron = (radiation & ~2) == 1;
  const int jbt = RD::Phase(phase).Jbt;
  const int ajbt = std::abs(jbt);
  if (nuser > RD::N_SCAT) too_many_species();
  if (nuser < 0) nuser = 0;

  int m = 0;
  if (phase != 1 && earlier_phase_took_species(pattern, phase)) m = V.Species_Count(pattern);
  const int first_atom = RD::Atom_Offset(phase);
  // Atoms beyond the atom table do not exist.
  if (first_atom + natoms > D::NATS) natoms = D::NATS - first_atom;

  vx::rt::write(Listing_Unit, "(a,/)", " => Scattering coefficients from internal table");
  if (neutron) {
    // The magnetic-only phases (moments, the conical model) carry magnetic species alone.
    if (ajbt != 1 && ajbt != 5) neutron_species(pattern, phase, first_atom, natoms, nuser, m, lent);
    if (magnetic_kind(jbt)) magnetic_species(pattern, phase, first_atom, natoms, nuser, m, lent);
  } else {
    xray_species(pattern, phase, first_atom, natoms, nuser, anode, m, radiation == 4, lent);
  }
  V.Species_Count(pattern) = m;
}

void Report_Missing_Coefficients(int slot, int pattern, Species_Slots& slots) {
  if (pattern < 1 || pattern > D::NPATT || slot < 1 || slot > RD::N_SCAT) return;
  Text<4>& name = slots(slot).Symbol;
  name = vx::rt::lower(name.view());
  const int row = xray_row(name);
  if (row == 0) {
    fail_line(" => Scattering coefficients NOT FOUND for * " + name.str() + " *",
              " Some scattering coefficients NOT FOUND");
    return;
  }
  fill_xray_words(slot, row, slots);
}

void Scattering_Factor_Interp(int pattern, float x, int slot, float& f) {
  if (pattern < 1 || pattern > D::NPATT || slot < 1 || slot > RD::N_SCAT) return;
  int n = Species_Node_Count(slot, pattern);
  if (n > D::N_FORM) n = D::N_FORM;
  if (n < 1) return;
  if (x <= Species_Node_X(1, slot, pattern)) {
    f = Species_Coef(1, slot, pattern);
    return;
  }
  if (x >= Species_Node_X(n, slot, pattern)) {
    f = Species_Coef(n, slot, pattern);
    return;
  }
  for (int j = 1; j <= n - 1; ++j) {
    const float x1 = Species_Node_X(j, slot, pattern);
    const float x2 = Species_Node_X(j + 1, slot, pattern);
    if (x1 <= x && x < x2) {
      const float y1 = Species_Coef(j, slot, pattern);
      const float y2 = Species_Coef(j + 1, slot, pattern);
      f = y1 + (x - x1) * (y2 - y1) / (x2 - x1);
      return;
    }
  }
}

float Magnetic_Form_Factor(int pattern, int k, float s2) {
  float f = 1.0f;
  if (k < 1 || k > Vardex_Dimensions::N_SPE) return f;
  const int nsc = RD::Pattern(pattern).Nsc;
  if (nsc < 0 && k <= -nsc) {
    // Never interpolated from an empty table.
    if (Species_Node_Count(k, pattern) > 0) Scattering_Factor_Interp(pattern, 2000.0f * std::sqrt(s2), k, f);
    return f;
  }
  const auto c = [&](int i) { return Species_Coef(i, k, pattern); };
  return c(1) * std::exp(-c(2) * s2) + c(3) * std::exp(-c(4) * s2) + c(5) * std::exp(-c(6) * s2) + c(7);
}

}  // namespace Vardex_Scattering_Data
