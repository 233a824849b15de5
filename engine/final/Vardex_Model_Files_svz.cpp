// The scene files of the structure viewer: the phase's symmetry, cell, display options, atoms and bonds, and the
// magnetic block of magnetic phases.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <complex>
#include <string>

#include "final/Vardex_Model_Files.hpp"
#include "math/ORVL_Vector_Geometry.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/io.hpp"
#include "run_data/Vardex_Magnetic_Basis_Functions.hpp"

namespace Vardex_Model_Files {

namespace {

namespace CS = ORVL_Crystallographic_Symmetry;
namespace MG = orvl_math_general;
using vx::rt::sformat;
using vx::rt::V3;

// A colour name with its red, green and blue parts from 0 to 1. A name may be at most nine
// characters long, because find_colour compares it as a nine-character field.
struct Colour {
  const char* Name;
  float R, G, B;
};
// The order matters to find_colour, which tries the last entry first. A name that ends in another
// name must stand after it: DARKGREEN and SEAGREEN after GREEN, DEEPPINK after PINK. Otherwise the
// shorter name would match inside the longer one.
constexpr std::array<Colour, 19> Colours = {{{"BLACK", 0.00f, 0.00f, 0.00f},     {"WHITE", 1.00f, 1.00f, 1.00f},
                                             {"YELLOW", 1.00f, 1.00f, 0.00f},    {"RED", 1.00f, 0.00f, 0.00f},
                                             {"GREEN", 0.00f, 1.00f, 0.00f},     {"BLUE", 0.00f, 0.00f, 1.00f},
                                             {"GREY", 0.50f, 0.50f, 0.50f},      {"VIOLET", 0.90f, 0.50f, 0.90f},
                                             {"CYAN", 0.00f, 1.00f, 1.00f},      {"BROWN", 0.54f, 0.27f, 0.07f},
                                             {"DARKGREEN", 0.00f, 0.39f, 0.00f}, {"SEAGREEN", 0.18f, 0.54f, 0.34f},
                                             {"ORANGE", 1.00f, 0.64f, 0.00f},    {"SALMON", 0.97f, 0.50f, 0.44f},
                                             {"PINK", 1.00f, 0.75f, 0.79f},      {"DEEPPINK", 1.00f, 0.08f, 0.57f},
                                             {"MAGENTA", 1.00f, 0.00f, 1.00f},   {"PURPLE", 0.63f, 0.12f, 0.94f},
                                             {"GOLD", 1.00f, 0.84f, 0.00f}}};

constexpr int Work = 132;  // the work texts of the writer

std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Drops control characters and DEL. The cast to unsigned keeps bytes of 128 and above, which would
// be negative and be dropped where char is signed.
std::string printable(std::string_view s) {
  std::string out;
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 32 && c != 127) out += c;
  return out;
}


// The first colour name found (searched from the last of the table, as 9-character fields) and its position.
bool find_colour(const std::string& text, size_t& at, const Colour*& c) {
  // The padding lets a name at the very end of the text still fill a nine-character field: "RED"
  // is searched for as RED and six blanks.
  const std::string padded = vx::rt::fit(text, std::max<int>(Work, static_cast<int>(text.size()) + 9));
  // The start index 18 is the last entry of Colours and must follow any change in the table's
  // size.
  for (int n = 18; n >= 0; --n) {
    const size_t p = padded.find(vx::rt::fit(Colours[static_cast<size_t>(n)].Name, 9));
    if (p != std::string::npos && p < text.size()) {
      at = p;
      c = &Colours[static_cast<size_t>(n)];
      return true;
    }
  }
  return false;
}

// Four fields of five characters, the last one fixed at 1.00: GOLD gives " 1.00 0.84 0.00 1.00".
std::string rgb(const Colour& c) { return sformat("(4f5.2)", c.R, c.G, c.B, 1.0f); }

// The display text of an atom text: after the first "#", up to the first keyword that ends it, colour names
// turned into their parts.
std::string display_text(const std::string& atom_text, const std::vector<const char*>& enders) {
  const std::string t = vx::rt::fit(atom_text, 80);
  const std::string u = vx::rt::upper(t);
  const size_t h = u.find('#');
  // Without a "#" the display text starts at the first character.
  const size_t start = h == std::string::npos ? 0 : h + 1;
  size_t end = t.size();
  // The list order decides, not the position in the text: the first listed keyword that occurs
  // anywhere sets the end.
  for (const char* k : enders) {
    const size_t p = u.find(k);
    if (p != std::string::npos) {
      end = p;
      break;
    }
  }
  // A keyword that stands before the "#" leaves nothing to display, so the text is empty.
  std::string d = end > start ? t.substr(start, end - start) : std::string();
  if (vx::rt::upper(d).find("COLOR") != std::string::npos) {
    size_t at = 0;
    const Colour* c = nullptr;
    // The position found in the upper-case copy is used to cut the original. What follows the
    // colour name is dropped: " COLOR GOLD" becomes " COLOR " and the four parts of GOLD.
    if (find_colour(vx::rt::upper(d), at, c)) d = d.substr(0, at) + rgb(*c);
  }
  return d;
}

// Takes the first two characters of the type and blanks the second if it is a digit: "FE3+" gives
// "Fe" and "O2-" gives "O", both padded to four characters.
std::string nuclear_symbol(const std::string& typ) {
  std::string t = vx::rt::fit(typ, 4);
  std::string s = t.substr(0, 2);
  s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  s[1] = std::isdigit(static_cast<unsigned char>(s[1])) ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(s[1])));
  return vx::rt::fit(s, 4);
}

// Works like nuclear_symbol but starts at the second character, so the first one of the type is
// skipped: "MFE3" gives "Fe" and "MV3" gives "V".
std::string magnetic_symbol(const std::string& typ) {
  std::string t = vx::rt::fit(typ, 4);
  std::string s = t.substr(1, 2);
  if (std::isdigit(static_cast<unsigned char>(s[1]))) s[1] = ' ';
  s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  s[1] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[1])));
  return vx::rt::fit(s, 4);
}

// Keeps the keyword, one blank, and the rest with its blanks removed: "SYMM  x, y, z" becomes
// "SYMM x,y,z". A lone keyword still gets its blank, so the result can be split at the first
// blank.
std::string first_word_rest(const std::string& line) {
  const std::string l = vx::rt::trim(vx::rt::adjustl(line));
  const size_t b = l.find(' ');
  if (b == std::string::npos) return l + " ";
  std::string rest;
  for (char c : l.substr(b)) if (c != ' ') rest += c;
  return l.substr(0, b) + " " + rest;
}

// The stored symmetry lines, and with Cen 2 once more with each position operator's rotation negated.
void stored_lines(const Svz_Phase& s, std::vector<std::string>& out) {
  for (const std::string& l : s.Symmetry_Lines) out.push_back(first_word_rest(l));
  if (s.Cen != 2) return;
  for (const std::string& l : s.Symmetry_Lines) {
    const std::string a = vx::rt::adjustl(l);
    if (vx::rt::upper(a.substr(0, std::min<size_t>(4, a.size()))) == "SYMM") {
      vx::rt::M3<int> r{};
      V3<float> t{};
      // The keyword takes the first four characters, and the operator is read from what follows.
      CS::Read_Operator_Text(a.substr(4), 1, r, t);
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) r(i, j) = -r(i, j);
      vx::rt::Text<50> text;
      CS::Operator_Text(r, t, text);
      out.push_back("SYMM " + text.trimmed());
    } else {
      // Other lines, such as the moment parts, are repeated unchanged: a moment is an axial
      // vector, which an inversion does not turn.
      out.push_back(first_word_rest(l));
    }
  }
}

// Each row sum is multiplied by the length of its own axis, after the matrix has been applied.
// With 1/8 on the diagonal and a length of 8, a Cartesian component of 2 comes back as 2, so a
// moment keeps its size in its own units.
V3<float> crystal_of(const Svz_Phase& s, const V3<float>& c) {
  V3<float> out{};
  const auto& m = s.Cell.Orth_Cr_cel;
  for (int j = 1; j <= 3; ++j)
    out(j) = s.Cell.Lengths(j) * (m(j, 1) * c(1) + m(j, 2) * c(2) + m(j, 3) * c(3));
  return out;
}

// The phase file and the domain files draw a helix's moments the same way: moduli, then the angles of its axes.
void helix_moments(const Svz_Phase& s, const Svz_Atom& a, V3<float>& r, V3<float>& im) {
  // The angles are in degrees. P(6) and P(7) are the moduli of the real and imaginary parts, which
  // may differ.
  const float phi = a.P(9), theta = a.P(10), chi = a.P(8), mr = a.P(6), mi = a.P(7);
  const float cp = MG::cosd_sp(phi), sp = MG::sind_sp(phi), ct = MG::cosd_sp(theta), st = MG::sind_sp(theta);
  const float cc = MG::cosd_sp(chi), sc = MG::sind_sp(chi);
  // The two directions are the first two columns of the rotation by phi about z, theta about y and
  // chi about z, so they are perpendicular unit vectors before the moduli are applied. With all
  // angles zero the real part lies along Cartesian x and the imaginary part along y.
  r = crystal_of(s, {mr * (cp * ct * cc - sp * sc), mr * (sp * ct * cc + cp * sc), -mr * st * cc});
  im = crystal_of(s, {mi * (-cp * ct * sc - sp * cc), mi * (cp * cc - sp * ct * sc), mi * st * sc});
}

// Builds one coefficient line: vector number, moment matrix number, real part, imaginary part and
// phase. The display text is added only if it is not blank.
std::string skp(int vek, int mag, const V3<float>& r, const V3<float>& i, float phase, const std::string& text) {
  std::string l = "SKP         " + sformat("(2i3,3f9.5)", vek, mag, r(1), r(2), r(3)) + "  " +
                  sformat("(3f9.5)", i(1), i(2), i(3)) + "  " + sformat("(f9.5)", phase);
  if (!rtrim(text).empty()) l += "  " + rtrim(text);
  return l;
}

// The image under operator op of an atom whose moment is given by basis functions of representation g: its
// position y and the real and imaginary parts of its moment, as the phase and domain scenes both draw it.
void basis_image(const Svz_Phase& s, const Svz_Atom& a, const V3<float>& x, int g, int op, V3<float>& y,
                 V3<float>& re, V3<float>& im) {
  // The parameter that holds the coefficient of each basis function. P(12) is left out because the
  // callers write it as the phase, so the seventh coefficient is in P(13).
  static constexpr std::array<int, 9> slot = {6, 7, 8, 9, 10, 11, 13, 14, 15};
  // The group must not be null here. The callers see to this by setting their operator count to
  // zero when there is no group.
  const CS::Symmetry_Operator& o = s.Group->Operators(op);
  for (int i = 1; i <= 3; ++i)
    y(i) = static_cast<float>(o.Rotation(i, 1)) * x(1) + static_cast<float>(o.Rotation(i, 2)) * x(2) +
           static_cast<float>(o.Rotation(i, 3)) * x(3) + o.Translation(i);
  re = V3<float>{};
  im = V3<float>{};
  // No more than nine functions can be summed, since slot has nine entries.
  for (int n = 1; n <= std::min(s.N_Bas, 9); ++n) {
    const float f = static_cast<float>(s.Ci(n));
    // Ci chooses whether a coefficient is real or imaginary: 0 multiplies it by 1, and 1
    // multiplies it by i.
    const std::complex<float> c = a.P(slot[static_cast<size_t>(n - 1)]) * std::complex<float>(1.0f - f, f);
    for (int i = 1; i <= 3; ++i) {
      // The basis functions are looked up for this operator, so the moment is not rotated here;
      // only the position goes through the operator's matrix.
      const std::complex<float> b = c * std::complex<float>(Vardex_Magnetic_Basis_Functions::Basis_Real(i, n, g, op),
                                                            Vardex_Magnetic_Basis_Functions::Basis_Imag(i, n, g, op));
      re(i) += b.real();
      im(i) += b.imag();
    }
  }
}

std::string matom(const std::string& label, int width, const std::string& symbol, const V3<float>& x,
                  const std::string& envelope) {
  return "MATOM " + vx::rt::fit(label, width) + "  " + symbol + "  " + sformat("(3f9.5)", x(1), x(2), x(3)) +
         "  SCALE 1.0 GROUP " + rtrim(envelope);
}

// Compares the sum of the three absolute differences with 0.001. Lattice translations are not
// removed, so 0 and 1 along an axis count as different places.
bool same_place(const V3<float>& a, const V3<float>& b) {
  return std::abs(a(1) - b(1)) + std::abs(a(2) - b(2)) + std::abs(a(3) - b(3)) < 0.001f;
}

// Appends one block in braces: lattice, propagation vectors, symmetry, then atoms with their
// coefficients. Mode -10 is the combined scene, which has its own choice of symmetry and atoms.
// The vector numbers on the SKP lines refer to the order of the K lines, so the two parts must be
// changed together.
void magnetic_block(const Svz_Phase& s, int mode, std::vector<std::string>& out) {
  const bool combined = mode == -10;
  const int jbt = std::abs(s.Jbt);
  const char letter = s.Symbol.empty() ? 'P' : s.Symbol[0];
  out.emplace_back(" ");
  out.emplace_back("{");
  out.push_back(combined && s.Magnetic_Group_Flag ? std::string("LATTICE  P") : "LATTICE " + std::string(1, letter));
  const std::string zero_k = "K     0.00000   0.00000   0.00000";
  auto k_line = [](const V3<float>& k) { return "K  " + sformat("(3f10.5)", k(1), k(2), k(3)); };
  if (jbt == 5) {
    // With Irf 0 the zero vector comes first and the propagation vector second. The atom part
    // relies on this when it writes the constant moment with vector 1 and the turning moment with
    // vector 2.
    if (s.Irf == 0) out.push_back(zero_k);
    out.push_back(s.K.empty() ? zero_k : k_line(s.K[0]));
  } else if (s.K.empty()) {
    out.push_back(zero_k);
  } else {
    // With Pairs set only the first half of the vectors is written, so four stored vectors give
    // two K lines.
    const size_t n = s.Pairs ? s.K.size() / 2 : s.K.size();
    for (size_t v = 0; v < n; ++v) out.push_back(k_line(s.K[v]));
  }
  // Symmetry.
  const bool stored = !s.Symmetry_Lines.empty();
  if (jbt == 5) {
    out.insert(out.end(), {"SYMM  x,y,z", "MSYM  u,v,w,0.0"});
  } else if (!combined) {
    // For Isy -2 the atom part writes the image under each operator itself, so the identity is the
    // only operator given; further ones would repeat the images.
    if (!stored || s.Isy == -2)
      out.insert(out.end(), {"SYMM  x,y,z", "MSYM  u,v,w,0.0"});
    else
      stored_lines(s, out);
  } else if (stored && s.Isy != 2 && s.Isy != -2) {
    stored_lines(s, out);
  } else if (s.Isy == 2) {
    for (const auto& [pos, mom] : s.Magnetic_Operators) {
      out.push_back("SYMM  " + rtrim(pos));
      out.push_back("MSYM  " + rtrim(mom) + ",0.0");
    }
  } else if (s.Group != nullptr && !s.Time_Reversal.empty() && s.Time_Reversal[0] == 1) {
    const int nops = std::min(s.Group->Reduced_Operator_Count, s.Group->Operators.size());
    // Operator numbers start at 1. A number outside the list gets the sign 1, meaning no time
    // reversal.
    auto tr = [&](int k) { return k >= 1 && k <= static_cast<int>(s.Time_Reversal.size()) ? s.Time_Reversal[static_cast<size_t>(k - 1)] : 1; };
    for (int k = 1; k <= nops; ++k) {
      out.push_back("SYMM " + s.Group->Operator_Texts(k).str());
      out.push_back("MSYM " + rtrim(Magnetic_Part_Text(s.Group->Operators(k), tr(k))) + ",0.0");
    }
    // The second half of the operators are the first ones combined with the inversion, which
    // stands at nops + 1. Their sign is therefore a product: with nops 4, operator 6 takes tr(5) *
    // tr(2), and two signs of -1 give 1.
    if (s.Group->Centrosymmetry_Code == 2)
      for (int k = 1; k <= nops && nops + k <= s.Group->Operators.size(); ++k) {
        out.push_back("SYMM " + s.Group->Operator_Texts(nops + k).str());
        out.push_back("MSYM " + rtrim(Magnetic_Part_Text(s.Group->Operators(nops + k), tr(nops + 1) * tr(k))) + ",0.0");
      }
  } else {
    out.insert(out.end(), {"SYMM  x,y,z", "MSYM  u,v,w,0.0"});
  }
  // Atoms.
  std::string envelope;
  const std::vector<const char*> short_enders = {"BOND", "CONN"};
  const std::vector<const char*> long_enders = {"BOND", "CONN", "POLY"};
  V3<float> e1{}, e2{}, e3{};
  // The frame of the cone comes from the first atom's angles and is shared by all atoms. The three
  // vectors are perpendicular unit vectors with e3 as the cone axis; theta 0 puts the axis along
  // Cartesian z.
  if (jbt == 5 && !s.Atoms.empty()) {
    const float phi = s.Atoms[0].P(9), theta = s.Atoms[0].P(10);
    const float cp = MG::cosd_sp(phi), sp = MG::sind_sp(phi), ct = MG::cosd_sp(theta), st = MG::sind_sp(theta);
    e1 = {cp * ct, sp * ct, -st};
    e2 = {-sp, cp, 0.0f};
    e3 = {cp * st, sp * st, ct};
  }
  // Here the lengths scale the Cartesian vector before the matrix takes it to the crystal axes.
  auto cone = [&](const V3<float>& e, float f) {
    V3<float> out{};
    const auto& m = s.Cell.Orth_Cr_cel;
    const auto& l = s.Cell.Lengths;
    for (int j = 1; j <= 3; ++j) out(j) = f * (m(j, 1) * l(1) * e(1) + m(j, 2) * l(2) * e(2) + m(j, 3) * l(3) * e(3));
    return out;
  };
  // Counts the atoms that pass the filters below, starting at 1. It serves as the row number in
  // Moment_Table, so it must be raised before any later branch leaves the loop.
  int selected = 0;
  for (size_t j = 0; j < s.Atoms.size(); ++j) {
    const Svz_Atom& a = s.Atoms[j];
    const bool basis = s.Isy == -2;
    // The combined scene keeps only atoms of kind 1 or 3 in this block. The other modes do not
    // filter unless basis functions are used.
    if (combined && !basis && a.N_t != 1 && a.N_t != 3) continue;
    if (basis && (a.N_t == 0 || a.N_t == 2)) continue;
    ++selected;
    const std::string t80 = vx::rt::fit(a.Text, 80);
    std::string text;
    const size_t env = vx::rt::upper(t80).find("ENVELOP");
    if (env != std::string::npos) {
      // The envelope stays in force for this atom and those after it until another atom text
      // replaces it. The atom that sets it gets no display text of its own.
      envelope = t80.substr(env);
    } else {
      const bool long_end = mode >= 1 || (combined && basis);
      text = display_text(a.Text, long_end ? long_enders : short_enders);
    }
    const std::string symbol = magnetic_symbol(a.Typ);
    // Vector number 0 stands for the first vector, and the sign is dropped: -2 refers to the same
    // K line as 2.
    const int vek = a.Vek == 0 ? 1 : std::abs(a.Vek);
    if (basis) {
      // The atom's Mag is read here as a representation number, shifted by the phase's offset into
      // the basis function tables.
      const int g = a.Mag + s.Irep_Offset;
      // Without a group the count is 0 and the atom writes no lines.
      const int nops = s.Group != nullptr ? std::min(s.Nsym, s.Group->Operators.size()) : 0;
      for (int op = 1; op <= nops; ++op) {
        V3<float> y{}, re{}, im{};
        basis_image(s, a, a.X, g, op, y, re, im);
        // Each image needs a label of its own: atom Fe1 under operator 3 becomes Fe1_3, hence the
        // wider label field. Its SKP line uses moment matrix 1, the identity written above.
        out.push_back(matom(vx::rt::trim(a.Label) + "_" + std::to_string(op), 10, symbol, y, envelope));
        out.push_back(skp(vek, 1, re, im, a.P(12), text));
      }
      continue;
    }
    if (jbt == 5) {
      const float m = a.P(6), beta = a.P(7);
      // Beta is the half angle of the cone in degrees. With m 2 and beta 30 the part that turns in
      // the plane of e1 and e2 has size 1, and the part along e3 has size 1.73205. At beta 90 the
      // axial part vanishes.
      const V3<float> r1 = cone(e1, m * MG::sind_sp(beta)), i1 = cone(e2, m * MG::sind_sp(beta));
      const V3<float> r0 = cone(e3, m * MG::cosd_sp(beta));
      const V3<float> k = s.K.empty() ? V3<float>{} : s.K[0];
      // The product of the vector and the position is added because each atom is written with its
      // own phase: a vector of 0.25 along the third axis and z 0.5 add 0.125.
      const float phase = k(1) * a.X(1) + k(2) * a.X(2) + k(3) * a.X(3) + a.P(8) + a.P(12);
      out.push_back(matom(a.Label, 6, symbol, a.X, envelope));
      // The display text goes on the first of the two lines only.
      if (s.Irf == 0) {
        out.push_back(skp(1, 1, r0, {}, 0.0f, text));
        out.push_back(skp(2, 1, r1, i1, phase, ""));
      } else {
        out.push_back(skp(1, 1, r1, i1, phase, text));
      }
      continue;
    }
    // The parameters are used as they stand unless a case below replaces them. Hel 2 is tested
    // first and so takes precedence over the spherical and table cases.
    V3<float> r{a.P(6), a.P(7), a.P(8)}, im{a.P(9), a.P(10), a.P(11)};
    if (s.Hel == 2) {
      helix_moments(s, a, r, im);
    } else if ((s.Jbt == -1 && !combined) || (s.Jbt == -10 && combined)) {
      Spherical_To_Crystal(a.P(6), a.P(7), a.P(8), s.Cell.Orth_Cr_cel, s.Cell.Lengths, r);
      Spherical_To_Crystal(a.P(9), a.P(10), a.P(11), s.Cell.Orth_Cr_cel, s.Cell.Lengths, im);
    } else if (s.Jbt == -6) {
      const size_t k = static_cast<size_t>(selected);
      // Row k takes three entries from 3 * (k - 1): the second selected atom reads entries 3 to 5
      // and needs a table of at least six. A shorter table gives zeros.
      for (int i = 0; i < 3; ++i)
        r(i + 1) = 3 * k <= s.Moment_Table.size() ? s.Moment_Table[3 * (k - 1) + static_cast<size_t>(i)] : 0.0f;
      im = {};
      if (k > static_cast<size_t>(Mode_Moment_Rows)) {
        // No row of the moment table holds this atom: its moment is unknown, not zero.
        bool repeated = false;
        for (size_t i = 0; i < j; ++i) repeated = repeated || same_place(s.Atoms[i].X, a.X);
        if (!repeated) out.push_back(matom(a.Label, 6, symbol, a.X, envelope));
        std::string l = "SKP         " + sformat("(2i3)", vek, a.Mag) + "        ?        ?        ?  " +
                        sformat("(3f9.5)", 0.0f, 0.0f, 0.0f) + "  " + sformat("(f9.5)", a.P(12));
        if (!rtrim(text).empty()) l += "  " + rtrim(text);
        out.push_back(l);
        continue;
      }
    }
    bool repeated = false;
    // An atom at the place of an earlier one in the list writes only its SKP line, so one position
    // can carry coefficients for several vectors.
    for (size_t i = 0; i < j; ++i) repeated = repeated || same_place(s.Atoms[i].X, a.X);
    if (!repeated) out.push_back(matom(a.Label, 6, symbol, a.X, envelope));
    out.push_back(skp(vek, a.Mag, r, im, a.P(12), text));
  }
  out.emplace_back("}");
}

V3<float> times(const vx::rt::M3<int>& d, const V3<float>& v) {
  V3<float> out{};
  for (int i = 1; i <= 3; ++i)
    out(i) = static_cast<float>(d(i, 1)) * v(1) + static_cast<float>(d(i, 2)) * v(2) + static_cast<float>(d(i, 3)) * v(3);
  return out;
}

}  // namespace

// Writes the scene of one magnetic domain. The moments are first found in the phase's own setting
// and then turned by the domain matrix, while positions move only if the domain has its
// translation flag set.
std::vector<std::string> Svz_Domain_Lines(const Svz_Phase& s, const Svz_Domain& d, int number) {
  std::vector<std::string> out;
  out.push_back(sformat("(a,i2)", "!   FILE for Strucvue: Magnetic Domain #", number));
  out.push_back("!Title: " + vx::rt::fit(printable(s.Name), 164));
  out.push_back("SPACEG " + vx::rt::fit(s.Symbol, 20));
  // The cell group of the nuclear file.
  Svz_Phase cell_only;
  cell_only.Symbol = s.Symbol;
  cell_only.Cell_Text = s.Cell_Text;
  cell_only.Constants = s.Constants;
  const std::vector<std::string> head = Svz_Lines(cell_only, 0);
  // Entries 3 and 4 are the CELL and BOX lines, after two remark lines and SPACEG. A change in the
  // order of the first lines of Svz_Lines for mode 0 would break this.
  out.push_back(head[3]);
  out.push_back(head[4]);
  const char letter = s.Symbol.empty() ? 'P' : s.Symbol[0];
  out.emplace_back(" ");
  out.emplace_back("{");
  out.push_back("LATTICE " + std::string(1, letter));
  if (s.K.empty()) {
    out.emplace_back("K     0.00000   0.00000   0.00000");
  } else {
    const size_t n = s.Pairs ? s.K.size() / 2 : s.K.size();
    for (size_t v = 0; v < n; ++v) out.push_back("K  " + sformat("(3f10.5)", s.K[v](1), s.K[v](2), s.K[v](3)));
  }
  // The stored lines are copied once, without the negated set that stored_lines adds for Cen 2.
  if (!s.Symmetry_Lines.empty() && s.Isy != -2) {
    for (const std::string& l : s.Symmetry_Lines) out.push_back(first_word_rest(l));
  } else {
    out.insert(out.end(), {"SYMM  x,y,z", "MSYM  u,v,w,0.0"});
  }
  std::string envelope;
  const std::vector<const char*> enders = {"BOND", "CONN"};
  for (const Svz_Atom& a : s.Atoms) {
    const bool basis = s.Isy == -2;
    if (basis && (a.N_t == 0 || a.N_t == 2)) continue;
    const std::string t80 = vx::rt::fit(a.Text, 80);
    std::string text;
    const size_t env = vx::rt::upper(t80).find("ENVELOP");
    if (env != std::string::npos)
      envelope = t80.substr(env);
    else
      text = display_text(a.Text, enders);
    const std::string symbol = magnetic_symbol(a.Typ);
    const int vek = a.Vek == 0 ? 1 : std::abs(a.Vek);
    V3<float> p = a.X;
    if (d.Translation_Flag) {
      // The matrix is applied before the translation is added. Without the flag the atom stays
      // where it is.
      p = times(d.Matrix, a.X);
      for (int i = 1; i <= 3; ++i) p(i) += d.Translation(i);
    }
    if (basis) {
      const int g = a.Mag + s.Irep_Offset;
      const int nops = s.Group != nullptr ? std::min(s.Nsym, s.Group->Operators.size()) : 0;
      for (int op = 1; op <= nops; ++op) {
        V3<float> y{}, re{}, im{};
        // The domain's position is handed in, so the group operator acts on the moved atom. The
        // moment comes back unturned and gets the domain matrix in the SKP line.
        basis_image(s, a, p, g, op, y, re, im);
        out.push_back(matom(vx::rt::trim(a.Label) + "_" + std::to_string(op), 10, symbol, y, envelope));
        out.push_back(skp(vek, 1, times(d.Matrix, re), times(d.Matrix, im), a.P(12), text));
      }
      continue;
    }
    V3<float> r{a.P(6), a.P(7), a.P(8)}, im{a.P(9), a.P(10), a.P(11)};
    if (s.Hel == 2) {
      helix_moments(s, a, r, im);
    } else if (s.Jbt == -1) {
      Spherical_To_Crystal(a.P(6), a.P(7), a.P(8), s.Cell.Orth_Cr_cel, s.Cell.Lengths, r);
      Spherical_To_Crystal(a.P(9), a.P(10), a.P(11), s.Cell.Orth_Cr_cel, s.Cell.Lengths, im);
    }
    out.push_back(matom(a.Label, 6, symbol, p, envelope));
    out.push_back(skp(vek, a.Mag, times(d.Matrix, r), times(d.Matrix, im), a.P(12), text));
  }
  out.emplace_back("}");
  return out;
}

std::string Svz_Display_Text(const std::string& atom_text) { return display_text(atom_text, {"BOND", "CONN", "POLY"}); }

std::string Svz_Magnetic_Symbol(const std::string& typ) { return magnetic_symbol(typ); }

// Gives one line for each keyword found, in the order of the list, running from the keyword to the
// end of the 80-character text. The search uses an upper-case copy, while the line keeps the
// original letters.
std::vector<std::string> Svz_Bond_Lines(const std::vector<std::string>& atom_texts) {
  std::vector<std::string> out;
  for (const std::string& text : atom_texts) {
    const std::string t = vx::rt::fit(text, 80);
    if (rtrim(t).empty()) continue;
    const std::string u = vx::rt::upper(t);
    for (const char* k : {"BOND", "CONN", "POLY"}) {
      const size_t p = u.find(k);
      if (p != std::string::npos) out.push_back(t.substr(p));
    }
  }
  return out;
}

std::string Magnetic_Part_Text(const CS::Symmetry_Operator& op, int theta) {
  vx::rt::M3<int> r = op.Rotation;
  // A moment is an axial vector, so its matrix is the rotation times the determinant times the
  // time reversal sign. The inversion has determinant -1: theta 1 gives u,v,w and theta -1 gives
  // -u,-v,-w.
  const int f = theta * (ORVL_Vector_Geometry::Determinant_I3(op.Rotation) < 0 ? -1 : 1);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) r(i, j) *= f;
  vx::rt::Text<50> t;
  // The zero translation keeps shifts out of the text, since they do not act on a moment.
  CS::Operator_Text(r, V3<float>{}, t);
  std::string s = vx::rt::fit(t.str(), 20);
  for (size_t i = 0; i < static_cast<size_t>(vx::rt::len_trim(s)); ++i) {
    if (s[i] == 'x') s[i] = 'u';
    else if (s[i] == 'y') s[i] = 'v';
    else if (s[i] == 'z') s[i] = 'w';
  }
  return s;
}

// Mode 1 or more gives the magnetic block alone. Mode 0 gives the heading, atoms and bonds, mode
// -1 the heading and the magnetic block, and mode -10 all of them.
std::vector<std::string> Svz_Lines(const Svz_Phase& s, int mode) {
  std::vector<std::string> out;
  if (mode >= 1) {
    magnetic_block(s, mode, out);
    return out;
  }
  const bool combined = mode == -10;
  const std::string name = vx::rt::fit(printable(s.Name), 164);
  const std::string symbol = vx::rt::fit(s.Symbol, 20);
  out.emplace_back("!   FILE for Strucvue: generated automatically by Vardex ");
  out.push_back("!Title: " + (combined ? rtrim(name) : name));
  if (mode == 0 || (mode == -1 && s.Cen == 2)) {
    out.push_back("SPACEG " + symbol);
  } else if (mode == -1) {
    // The symbol was padded to 20 characters, so its first one exists even for an empty symbol. "P
    // n m a" is reduced to "P 1", which leaves only the lattice letter.
    out.push_back("SPACEG " + std::string(1, symbol[0]) + " 1");
  } else if (s.Isy == -1) {
    // The position operators become generators, and their moment parts are skipped.
    for (const std::string& l : s.Symmetry_Lines) {
      if (l.find("MSYM") != std::string::npos) continue;
      const std::string w = first_word_rest(l);
      const size_t b = w.find(' ');
      out.push_back("GENR " + (b == std::string::npos ? std::string() : w.substr(b + 1)));
    }
    if (s.Cen == 2) out.emplace_back("GENR -x,-y,-z");
    // Generators carry no lattice letter, so the centring translations are written out. For F two
    // are enough, because the third, 0,1/2,1/2, is their sum.
    switch (symbol[0]) {
      case 'A': out.emplace_back("GENR x,y+1/2,z+1/2"); break;
      case 'B': out.emplace_back("GENR x+1/2,y,z+1/2"); break;
      case 'C': out.emplace_back("GENR x+1/2,y+1/2,z"); break;
      case 'I': out.emplace_back("GENR x+1/2,y+1/2,z+1/2"); break;
      case 'R': out.insert(out.end(), {"GENR x+2/3,y+1/3,z+1/3", "GENR x+1/3 ,y+2/3,z+2/3"}); break;
      case 'F': out.insert(out.end(), {"GENR x+1/2,y+1/2,z", "GENR x+1/2,y,z+1/2"}); break;
      default: break;
    }
  } else if (s.Isy == 2) {
    out.push_back("!Symmetry Operators of the Shubnikov Group: " + rtrim(vx::rt::fit(s.Magnetic_Symbol, 34)));
    // Without a group only the remark line above is written.
    if (s.Group != nullptr)
      for (int k = 1; k <= std::min(s.Group->Multiplicity, s.Group->Operator_Texts.size()); ++k)
        out.push_back("SYMM  " + s.Group->Operator_Texts(k).trimmed());
  } else {
    out.push_back("SPACEG " + symbol);
  }
  // Cell and box.
  const std::string cell = vx::rt::fit(s.Cell_Text, 80);
  const std::string ucell = vx::rt::upper(cell);
  const size_t b = ucell.find("BOX"), h = ucell.find('#');
  std::string cell_text, box;
  if (b == std::string::npos) {
    cell_text = h == std::string::npos ? std::string(" DISPLAY MULTIPLE") : cell.substr(h + 1);
    box = "BOX   -0.15  1.15   -0.15  1.15    -0.15  1.15 ";
  } else {
    // The cell options lie between the "#" and BOX. They are empty if BOX comes first.
    const size_t from = h == std::string::npos ? 0 : h + 1;
    cell_text = from < b ? cell.substr(from, b - from) : std::string();
    box = cell.substr(b);
  }
  if (combined) {
    cell_text = rtrim(cell_text);
    box = rtrim(box);
  }
  const auto& c = s.Constants;
  out.push_back("CELL " + sformat("(3f12.6,3f9.4)", c(1), c(2), c(3), c(4), c(5), c(6)) + "  " + cell_text);
  out.push_back(box);
  // View and background from the phase name.
  const std::string work = vx::rt::fit(name, Work);
  const std::string upper = vx::rt::upper(work);
  std::string view, bkg;
  // The last keyword found wins, and the order matters: VIEW also matches inside SVIEW, one
  // character late, and the later test for SVIEW restores the right start.
  for (const char* k : {"ROTAX", "VIEW", "SVIEW", "ROTXYZ"}) {
    const size_t p = upper.find(k);
    if (p != std::string::npos) view = work.substr(p);
  }
  if (!rtrim(view).empty()) {
    // The view text runs to the end of the name, so a background given after it must be cut off
    // and kept separately.
    const size_t p = view.find("BKG");
    if (p != std::string::npos) {
      bkg = view.substr(p + 3);
      view = view.substr(0, p);
    }
  } else {
    const size_t p = upper.find("BKG");
    if (p != std::string::npos) bkg = upper.substr(p + 3);
  }
  if (!rtrim(bkg).empty()) {
    size_t at = 0;
    const Colour* col = nullptr;
    // A known colour name is replaced by its four parts; other text is passed on as it stands.
    if (find_colour(bkg, at, col)) bkg = rgb(*col);
  }
  if (!rtrim(view).empty()) out.push_back(rtrim(view));
  if (!rtrim(bkg).empty()) out.push_back("BKG " + rtrim(bkg));
  // Atoms and bonds.
  if (mode == 0 || combined) {
    const std::vector<const char*> enders = {"BOND", "CONN", "POLY"};
    for (const Svz_Atom& a : s.Atoms) {
      // Only the combined scene reads the type of kinds 1 and 3 as a magnetic one, whose first
      // character is not part of the symbol.
      const bool magnetic_atom = combined && (a.N_t == 1 || a.N_t == 3);
      V3<float> x = a.X;
      out.push_back("ATOM " + vx::rt::fit(a.Label, 6) + "  " + (magnetic_atom ? magnetic_symbol(a.Typ) : nuclear_symbol(a.Typ)) +
                    "  " + sformat("(3f9.5)", x(1), x(2), x(3)) + "  " + rtrim(display_text(a.Text, enders)));
    }
    // A second pass puts the bond lines after all ATOM lines.
    for (const Svz_Atom& a : s.Atoms) {
      const std::string t = vx::rt::fit(a.Text, 80);
      if (rtrim(t).empty()) continue;
      const std::string u = vx::rt::upper(t);
      for (const char* k : enders) {
        const size_t p = u.find(k);
        if (p != std::string::npos) out.push_back(t.substr(p));
      }
    }
  }
  if (mode == -1 || combined) magnetic_block(s, mode, out);
  return out;
}

}  // namespace Vardex_Model_Files
