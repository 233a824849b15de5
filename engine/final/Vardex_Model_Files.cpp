/*
 * Builds, as lists of text lines, the input files that hand a phase over to other programs: SHELX,
 * a Fourier program, Superflip, EDMA and structure drawing. The builders open no files; those that
 * return File_Lines also collect warnings about atoms they had to leave out. They share the
 * helpers for lattice, species counts, cell, symmetry and composition, so these details agree from
 * one output to the next. Lattice data pass through the shared CS::Current_ variables, which
 * lattice_of fills and copies at once. The moment and coordinate routines stand apart and write
 * their result through a reference argument.
 */
#include "final/Vardex_Model_Files.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "math/orvl_math_general.hpp"
#include "rt/io.hpp"

namespace Vardex_Model_Files {

namespace {

namespace CS = ORVL_Crystallographic_Symmetry;
namespace MG = orvl_math_general;
using vx::rt::sformat;

std::string right_trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// A title that starts with COMM is a comment line of the control file: its keyword is not part of the title.
std::string title_text(const std::string& t) {
  // Only the four letters go, so "COMM Iron" becomes " Iron" with its leading blank.
  if (t.size() >= 4 && t.compare(0, 4, "COMM") == 0) return right_trim(t.substr(4));
  return right_trim(t);
}

// Control characters of a free text would break the line structure of the file.
std::string printable(std::string_view s) {
  // The cast to unsigned keeps bytes above 127, which a signed char would hold as negative numbers
  // and the test would drop. Removed characters leave no gap: a tab between a and b gives "ab".
  std::string out;
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 32 && c != 127) out += c;
  return out;
}

// The lattice letter, the SHELX code and the number of lattice points of the symbol.
struct Lattice {
  char Letter = 'P';
  int Code = 1;  // P 1, A 2, B 3, C 4, I 5, R 6, F 7
  int Points = 1;
};

Lattice lattice_of(std::string_view symbol) {
  // The call leaves its result in shared variables that the next symbol overwrites, so they are
  // copied straight away. The point count is raised to at least 1 because it is used as a factor
  // in the atom counts.
  CS::Lattice_Centring_Vectors(symbol);
  Lattice l;
  l.Letter = CS::Current_Lattice_Letter.view()[0];
  l.Code = CS::Current_Lattice_Code;
  l.Points = std::max(1, CS::Current_Centring_Count);
  return l;
}

// Species in order of first appearance; each atom gets the index of its species in that order (0: no species).
struct Species_Order {
  std::vector<int> Slots;      // slot of each listed species
  std::vector<float> Counts;   // atoms of each in the cell
  std::vector<int> Index;      // per atom
};

Species_Order species_order(const Model_Phase& m, int lattice_points, std::vector<std::string>& warnings) {
  Species_Order o;
  const int nsp = static_cast<int>(m.Species_Symbols.size());
  for (const Model_Atom& a : m.Atoms) {
    // The sign of the species number is ignored here; only its size selects the symbol.
    const int s = std::abs(a.Species);
    if (s < 1 || s > nsp) {
      // The 0 keeps Index in step with m.Atoms, which the atom loop of Shelx_Lines relies on when
      // it uses the same subscript for both.
      o.Index.push_back(0);
      warnings.push_back(" => Warning: atom " + right_trim(a.Label) + " has no chemical species: left out");
      continue;
    }
    auto at = std::find(o.Slots.begin(), o.Slots.end(), s);
    if (at == o.Slots.end()) {
      o.Slots.push_back(s);
      o.Counts.push_back(0.0f);
      // Adding to the vector may move its storage, so the iterator is taken again.
      at = o.Slots.end() - 1;
    }
    const size_t k = static_cast<size_t>(at - o.Slots.begin());
    // Atoms in the cell are centre factor times lattice points times operators times occupancy.
    // With Cen = 2, two lattice points, Nsym = 4 and Occ = 0.5 an atom adds 2 * 2 * 4 * 0.5 = 8.
    o.Counts[k] += static_cast<float>(m.Cen) * static_cast<float>(lattice_points) * static_cast<float>(m.Nsym) * a.Occ;
    o.Index.push_back(static_cast<int>(k) + 1);
  }
  return o;
}

// Counts of atoms in the cell come from occupancies given with a few figures: the nearest integer is meant.
int cell_count(float c) {
  // A value that is not finite counts as 0, and the clamp keeps the rounded number inside an int.
  // A sum of 7.98 gives 8.
  if (!std::isfinite(c)) return 0;
  return static_cast<int>(std::lround(std::clamp(c, -1.0e8f, 1.0e8f)));
}

int multiplicity(const Model_Phase& m) {
  // The fallback of 1 lets callers multiply by the result or divide by it when no group is known.
  return m.Group != nullptr && m.Group->Multiplicity > 0 ? m.Group->Multiplicity : 1;
}

// The operator texts of the group, at most Count of them.
std::string operator_text(const Model_Phase& m, int k) {
  // k counts from 1; a missing group or a number outside the list gives an empty text.
  if (m.Group == nullptr || k < 1 || k > m.Group->Operator_Texts.size()) return {};
  return m.Group->Operator_Texts(k).str();
}

std::string cell_line(const std::string& head, const vx::rt::FVec<float, 6>& c) {
  return head + sformat("(6f10.4)", c(1), c(2), c(3), c(4), c(5), c(6));
}

// The element name of a species symbol as Superflip and EDMA read it: FE gives Fe, MN3+ Mn3+.
std::string element_name(std::string_view symbol) {
  std::string s = vx::rt::trim(vx::rt::adjustl(symbol));
  if (s.size() == 1) return vx::rt::upper(s);
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<char>(i == 0 ? std::toupper(static_cast<unsigned char>(s[i]))
                                    : std::tolower(static_cast<unsigned char>(s[i])));
  return s;
}

// The composition line shared by the charge-flipping and density-analysis inputs.
std::string composition_line(const Model_Phase& m, std::vector<std::string>& warnings) {
  const Lattice l = lattice_of(m.Symbol);
  const Species_Order o = species_order(m, l.Points, warnings);
  std::string comp;
  for (size_t k = 0; k < o.Slots.size(); ++k) {
    // The count is stripped of its blanks and joined to the element name, so iron with 8 atoms and
    // oxygen with 12 give the entries Fe8 and O12.
    const std::string count = vx::rt::trim(vx::rt::adjustl(sformat("(i4)", cell_count(o.Counts[k]))));
    comp = right_trim(comp) + "  " + element_name(m.Species_Symbols[static_cast<size_t>(o.Slots[k] - 1)]) + count;
  }
  // With no usable species a commented line is written instead, a pattern for the user to replace
  // with the real cell content.
  if (right_trim(comp).empty()) return "#composition C62 H46 N14 (cell content !)";
  return "composition " + right_trim(comp);
}

std::vector<std::string> symmetry_block(const Model_Phase& m) {
  std::vector<std::string> out{"symmetry"};
  // The smaller of the two numbers is used, so a group with fewer stored texts than its
  // multiplicity does not lead to empty operator lines.
  const int n = m.Group != nullptr ? std::min(m.Group->Multiplicity, m.Group->Operator_Texts.size()) : 0;
  for (int k = 1; k <= n; ++k) {
    vx::rt::Text<48> line;
    line = right_trim(operator_text(m, k));
    // The commas become blanks, so x,y,z is written as x, y and z with two blanks between them.
    Replace_Text(line, ",", "  ");
    out.push_back(line.str());
  }
  out.emplace_back("endsymmetry");
  return out;
}

std::string fourier_file_name(const Model_Phase& m) {
  std::string name = right_trim(m.Job);
  // Job abc gives abc.fou for a single pattern and abc_2.fou for pattern 2 of several. The Fourier
  // template and the Superflip input both take the name from here and so point to the same file.
  if (m.Patterns > 1) name += "_" + vx::rt::trim(vx::rt::adjustl(sformat("(i2)", m.Pattern)));
  return name + ".fou";
}

}  // namespace

// ---------------------------------------------------------------- moment and coordinate routines

bool In_Range(float x, float low, float high) { return low <= x && x <= high; }

void Spherical_To_Crystal_Gamma(float m, float phi, float theta, float gamma, vx::rt::V3<float>& out) {
  const float st = MG::sind_sp(theta), sp = MG::sind_sp(phi), cp = MG::cosd_sp(phi);
  const float sg = MG::sind_sp(gamma), cg = MG::cosd_sp(gamma);
  // These are components along cell axes where only gamma is oblique, so sin(gamma) must not be
  // zero. For m = 1, phi = theta = 90 and gamma = 120 they are 0.5774, 1.1547 and 0; at gamma = 90
  // they reduce to the Cartesian ones.
  out(1) = m * cp * st - (cg / sg) * m * sp * st;
  out(2) = m * sp * st / sg;
  out(3) = m * MG::cosd_sp(theta);
}

void Spherical_To_Crystal(float m, float phi, float theta, const vx::rt::M3<float>& a, const vx::rt::V3<float>& s,
                          vx::rt::V3<float>& out) {
  const float st = MG::sind_sp(theta);
  // The moment is first set out in Cartesian components, then turned by the matrix, and each
  // result is scaled by its own factor from s.
  const vx::rt::V3<float> c{m * st * MG::cosd_sp(phi), m * st * MG::sind_sp(phi), m * MG::cosd_sp(theta)};
  for (int i = 1; i <= 3; ++i) out(i) = s(i) * (a(i, 1) * c(1) + a(i, 2) * c(2) + a(i, 3) * c(3));
}

void Affine_Point(const vx::rt::M3<float>& a, const vx::rt::V3<float>& v, vx::rt::V3<float>& out,
                  const vx::rt::V3<float>& t, int n) {
  // The copy allows v and out to be the same vector; without it the second component would be
  // computed from the new first one.
  const vx::rt::V3<float> w = v;
  const float f = static_cast<float>(n);
  for (int i = 1; i <= 3; ++i) out(i) = f * t(i) + a(i, 1) * w(1) + a(i, 2) * w(2) + a(i, 3) * w(3);
}

void Point_To_Setting(const vx::rt::M3<float>& a, const vx::rt::V3<float>& o, vx::rt::V3<float>& x) {
  const vx::rt::V3<float> d{x(1) - o(1), x(2) - o(2), x(3) - o(3)};
  // The matrix indices are swapped compared with Affine_Point, so the transpose is applied, after
  // the origin has been subtracted. The differences are saved in d first because x is overwritten
  // in place.
  for (int i = 1; i <= 3; ++i) x(i) = a(1, i) * d(1) + a(2, i) * d(2) + a(3, i) * d(3);
}

// ---------------------------------------------------------------- text replacement

void Replace_Text(vx::rt::TextRef text, std::string_view what, std::string_view with) {
  const int n = text.size();
  // The search uses the whole of what, but only its length without trailing blanks is cut out, so
  // those blanks stay in the text.
  const size_t keep = static_cast<size_t>(vx::rt::len_trim(what));
  if (keep == 0 || what.empty()) return;  // a blank search text would match forever
  // The bound stops a replacement that brings the searched text back in.
  for (int guard = 0; guard <= n; ++guard) {
    const std::string t = text.str();
    const size_t at = t.find(what);
    // A match that starts after the last visible character lies in the padding and ends the work.
    if (at == std::string::npos || static_cast<int>(at) + 1 > vx::rt::len_trim(t)) return;
    std::string r = t.substr(0, at);
    r.append(with);
    if (at + keep < t.size()) r.append(t.substr(at + keep));
    text = r;
  }
}

// ---------------------------------------------------------------- SHELX

File_Lines Shelx_Lines(const Model_Phase& m) {
  File_Lines f;
  std::vector<std::string>& out = f.Lines;
  out.push_back("TITL " + title_text(printable(m.Title)));
  out.push_back("CELL " + sformat("(f8.4)", m.Wavelength) +
                sformat("(6f10.4)", m.Constants(1), m.Constants(2), m.Constants(3), m.Constants(4), m.Constants(5),
                        m.Constants(6)));
  // The 1 is the number of formula units. The uncertainties are fixed values, 0.001 for the
  // lengths and 0 for the angles, not results of the refinement.
  out.push_back("ZERR " + sformat("(i4,6f10.4)", 1, 0.001f, 0.001f, 0.001f, 0.0f, 0.0f, 0.0f));
  const Lattice l = lattice_of(m.Symbol);
  int code = 0;
  switch (l.Letter) {
    case 'P': code = 1; break;
    case 'I': code = 2; break;
    case 'R': code = 3; break;
    case 'F': code = 4; break;
    case 'A': code = 5; break;
    case 'B': code = 6; break;
    case 'C': code = 7; break;
    default: code = 0;
  }
  if (m.Cen == 1) code = -code;
  out.push_back("LATT " + sformat("(i3)", code));
  const int nops = m.Group != nullptr ? std::min(m.Nsym, m.Group->Operator_Texts.size()) : 0;
  // SHELX takes the identity for granted, so the list starts at the second operator. Inversion and
  // centring are already expressed by LATT.
  for (int k = 2; k <= nops; ++k) out.push_back("SYMM " + vx::rt::fit(operator_text(m, k), 50));
  // SFAC, UNIT and the number on each atom line all depend on this one order; sorting any of them
  // alone would assign wrong elements.
  const Species_Order o = species_order(m, l.Points, f.Warnings);
  std::string sfac = "SFAC";
  for (int s : o.Slots)
    sfac = right_trim(sfac) + "  " + vx::rt::fit(m.Species_Symbols[static_cast<size_t>(s - 1)], 4);
  out.push_back(right_trim(sfac));
  std::string unit = "UNIT ";
  for (size_t k = 0; k < o.Counts.size(); ++k) {
    // A new UNIT line starts after 16 counts, so the 17th species opens the second one.
    if (k > 0 && k % 16 == 0) {
      out.push_back(unit);
      unit = "UNIT ";
    }
    unit += sformat("(i4)", cell_count(o.Counts[k]));
  }
  out.push_back(unit);
  for (const char* s : {"OMIT  ", "L.S.  3 ", "WGHT  0.000 ", "FMAP  2  -3  28  60  0 ",
                        "GRID -2  -2  -2   2   2   2", "FVAR  1.0"})
    out.emplace_back(s);
  // The first atom is taken as fully occupied; a first atom without occupancy leaves the values as they are.
  const float M = static_cast<float>(multiplicity(m));
  float first = 0.0f;
  if (!m.Atoms.empty() && m.Atoms[0].Site_Mult > 0)
    first = M * m.Atoms[0].Occ / static_cast<float>(m.Atoms[0].Site_Mult);
  if (!(first > 0.0f) || !std::isfinite(first)) first = 1.0f;
  for (size_t j = 0; j < m.Atoms.size(); ++j) {
    const Model_Atom& a = m.Atoms[j];
    if (o.Index[j] == 0) continue;
    // SHELX holds a parameter fixed when 10 is added to it. An atom with Occ = 0.5 and first = 1
    // is written as 10.5.
    const float sof = 10.0f + a.Occ / first;
    const std::string head = vx::rt::fit(a.Label, 6) + " " + sformat("(i2)", o.Index[j]) + " ";
    if (a.N_t == 2 && std::abs(m.Jbt) != 4) {
      // SHELX expects U rather than beta, and in the order 11, 22, 33, 23, 13, 12, hence the
      // reversed last three elements. The equals sign at the end of the first line announces its
      // continuation.
      const ORVL_Cell_Metrics::Tensor6 u = ORVL_Cell_Metrics::Convert_Beta_To_U(a.Beta, m.Cell);
      out.push_back(head + sformat("(6f12.5)", a.X(1), a.X(2), a.X(3), sof, u(1), u(2)) + " = ");
      out.push_back(std::string(10, ' ') + sformat("(4f12.5)", u(3), u(6), u(5), u(4)));
    } else {
      // The divisor is 8 pi squared, which turns B into U: a Biso of 0.789568 becomes 0.01.
      out.push_back(head + sformat("(5f12.5)", a.X(1), a.X(2), a.X(3), sof, a.Biso / 78.95683f));
    }
  }
  // SHELX reads nothing after HKLF: it closes the instructions, after the atoms.
  out.emplace_back("HKLF 3");
  out.emplace_back("END  ");
  return f;
}

// ---------------------------------------------------------------- Fourier-program template

std::string Fourier_Template_Name(std::string_view job, int patterns, int n) {
  std::string name = vx::rt::trim(job);
  // The number is added only when there are several patterns: job abc gives abc.inp, or abc_2.inp
  // for pattern 2.
  if (patterns > 1) name += "_" + std::to_string(n);
  return name + ".inp";
}

File_Lines Fourier_Template_Lines(const Model_Phase& m) {
  File_Lines f;
  std::vector<std::string>& out = f.Lines;
  out.emplace_back("  ! Template file to be used with the program FOURIER");
  out.emplace_back("  ! Title of the job");
  out.push_back("Titl  " + title_text(printable(m.Title)));
  out.emplace_back("");
  out.emplace_back("  ! Cell parameters");
  out.push_back(cell_line("Cell  ", m.Constants));
  out.emplace_back("");
  if (!m.Atoms.empty()) {
    const float M = static_cast<float>(multiplicity(m));
    std::vector<float> occ;
    for (const Model_Atom& a : m.Atoms) {
      // The site multiplicity is worked out from the coordinates here, whereas Shelx_Lines uses
      // the stored Site_Mult.
      const int site = m.Group != nullptr && m.Group->Multiplicity > 0 ? CS::Position_Multiplicity(a.X, *m.Group) : 1;
      // Dividing by site/M turns the refined value into a fraction of the site: Occ = 0.25 with M
      // = 8 and a site of 4 gives 0.5. A multiplicity of 0 leaves the value as it is.
      occ.push_back(site > 0 ? a.Occ / (static_cast<float>(site) / M) : a.Occ);
    }
    float norm = occ[0];
    if (m.Atoms.size() >= 2) {
      const Model_Atom &a = m.Atoms[0], &b = m.Atoms[1];
      // Two leading atoms at the same coordinates share a site, and together they are taken to
      // fill it: values of 0.3 and 0.2 give norm = 0.5 and are written as 0.6 and 0.4.
      if (std::abs(a.X(1) - b.X(1)) + std::abs(a.X(2) - b.X(2)) + std::abs(a.X(3) - b.X(3)) < 0.001f)
        norm = occ[0] + occ[1];
    }
    // An empty first site leaves the occupancies unscaled.
    if (!(norm > 0.0f) || !std::isfinite(norm)) norm = 1.0f;
    out.emplace_back("  ! Atoms in the asymmetric unit ");
    for (size_t j = 0; j < m.Atoms.size(); ++j) {
      const Model_Atom& a = m.Atoms[j];
      out.push_back("Atom  " + vx::rt::fit(a.Label, 6) + sformat("(4f10.5)", a.X(1), a.X(2), a.X(3), occ[j] / norm));
    }
  }
  out.emplace_back("");
  out.emplace_back("  ! Space group symbol");
  out.push_back("Spgr " + vx::rt::fit(m.Symbol, 20));
  out.emplace_back("");
  out.emplace_back("  ! Type of Fourier synthesis ");
  // The phase type decides first: for 2 or 3, of either sign, a Patterson map is requested
  // whatever Fou is. Otherwise a negative Fou selects a difference map.
  if (std::abs(m.Jbt) == 2 || std::abs(m.Jbt) == 3)
    out.emplace_back("Fourier Patt FOSQ");
  else if (m.Fou < 0)
    out.emplace_back("Fourier Diff ");
  else
    out.emplace_back("Fourier Fobs ");
  out.emplace_back("");
  out.emplace_back("  ! Name of the Fourier-reflection file");
  out.push_back("File  fou " + fourier_file_name(m));
  out.emplace_back("");
  out.emplace_back("  ! Format of the Fourier-reflection file");
  // Only the sizes 3 and 4 of Fou name a column layout; for other values the Form line is left
  // out.
  if (std::abs(m.Fou) == 3) {
    out.emplace_back("Form    h k l   A  B  fo ");
    out.emplace_back("");
  } else if (std::abs(m.Fou) == 4) {
    out.emplace_back("Form    h k l fo fc phase");
    out.emplace_back("");
  }
  out.emplace_back("  ! List distances");
  out.emplace_back("List   dist  0.6  2.6");
  out.emplace_back("");
  out.emplace_back("  ! Standard output binary file");
  out.emplace_back("File   bin");
  out.emplace_back("");
  out.emplace_back("  ! Peak search ");
  // The number of peaks follows the number of atoms but is at least 5, so a phase with no atoms
  // still gets a peak search.
  out.push_back("Scan " + sformat("(i3)", std::max(static_cast<int>(m.Atoms.size()), 5)));
  out.emplace_back("");
  out.emplace_back("  ! End of file");
  out.emplace_back("End ");
  return f;
}

// ---------------------------------------------------------------- Superflip and EDMA

File_Lines Superflip_Lines(const Model_Phase& m) {
  File_Lines f;
  std::vector<std::string>& out = f.Lines;
  const std::string title = "title " + title_text(printable(m.Title));
  const std::string group = "# Space group  " + right_trim(vx::rt::fit(m.Symbol, 20));
  // This assignment replaces the whole list, so it has to come before the lines added below. The
  // output name superflip.xplor is repeated as the input file in Edma_Lines, and the two must stay
  // equal.
  out = {"# Superflip input file from Vardex", "", title, "perform CF", "terminal yes",
         "# keywords describing the file output", "", "outputfile superflip.xplor", "outputformat xplor", "",
         "# keywords describing crystallographic data", "", "dimension 3", "realdimension 3", "voxel  AUTO",
         cell_line("cell ", m.Constants), "", group, ""};
  for (std::string& s : symmetry_block(m)) out.push_back(std::move(s));
  out.insert(out.end(), {"", "# keywords influencing the algorithm", "", "derivesymmetry yes", "searchsymmetry average",
                         "delta AUTO", "weakratio   0.00", "biso        2.500", "randomseed  AUTO", "maxcycles 10000",
                         "normalize no"});
  out.push_back(composition_line(m, f.Warnings));
  out.insert(out.end(), {"polish yes", "coverage yes", "convergencemode normal       0.80", "expandedlog no",
                         "bestdensities 1", "repeatmode  1", "", "# Reflection list, as intensities (F**2)", "",
                         "dataformat shelx"});
  // The reflections are not copied in: the line between fbegin and endf refers to the .fou file by
  // name.
  out.push_back("fbegin  " + fourier_file_name(m));
  out.emplace_back("endf");
  return f;
}

File_Lines Edma_Lines(const Model_Phase& m) {
  File_Lines f;
  std::vector<std::string>& out = f.Lines;
  out = {"# EDMA input file from Vardex", "", "title " + title_text(printable(m.Title)),
         "# keywords describing the file output", "", "inputfile superflip.xplor", "outputbase superflip",
         "export edma.ins", "centerofcharge yes"};
  // This is the same helper as in Superflip_Lines, so both programs are given the same cell
  // content; numberofatoms below refers to it.
  out.push_back(composition_line(m, f.Warnings));
  out.insert(out.end(), {"numberofatoms composition", "plimit 1.5 sigma", "",
                         "# keywords describing crystallographic data", cell_line("cell ", m.Constants), "",
                         "# Space group  " + right_trim(vx::rt::fit(m.Symbol, 20)), ""});
  for (std::string& s : symmetry_block(m)) out.push_back(std::move(s));
  return f;
}

// ---------------------------------------------------------------- drawing-program file

std::vector<std::string> Sch_Lines(const Sch_Phase& s, int jvi) {
  std::vector<std::string> out;
  const std::string name = vx::rt::fit(printable(s.Name), 70);
  const std::string symbol = vx::rt::fit(s.Symbol, 20);
  const Lattice l = lattice_of(s.Symbol);
  // A jvi of 1 selects the layout with operators written out in full; any other value gives the
  // one that states only the space group symbol.
  if (jvi == 1) {
    out.push_back("TITL " + name);
    out.push_back("Remark: " + symbol);
    out.push_back(cell_line("CELL ", s.Constants));
    for (const auto& [label, x] : s.Atoms)
      out.push_back("ATOM " + vx::rt::fit(label, 6) + " " + sformat("(3f10.5)", x(1), x(2), x(3)));
    const int nops = s.Group != nullptr ? std::min(s.Nsym, s.Group->Operators.size()) : 0;
    for (int k = 1; k <= nops; ++k) {
      const CS::Symmetry_Operator& op = s.Group->Operators(k);
      std::string line = "SYMM ";
      // Each axis gets its translation followed by its row of the rotation matrix, so the x part
      // of the identity reads 0.000000 1 0 0.
      for (int i = 1; i <= 3; ++i)
        line += sformat("(f12.6,3i4)", op.Translation(i), op.Rotation(i, 1), op.Rotation(i, 2), op.Rotation(i, 3));
      out.push_back(line);
    }
    // The inversion is written as 1-X rather than -X, which differs only by whole cell
    // translations and keeps the copy inside the cell.
    if (s.Cen == 2) out.emplace_back("DUPL  1-X,1-Y,1-Z");
    static const char* const A = "X, 1/2+Y, 1/2+Z    ";
    static const char* const B = "1/2+X, Y, 1/2+Z    ";
    static const char* const C = "1/2+X, 1/2+Y, Z    ";
    std::vector<const char*> dupl;
    // Each entry is one centring shift besides the origin: one for A, B, C or I, two for R, and
    // for F the three face shifts together.
    switch (l.Code) {
      case 2: dupl = {A}; break;
      case 3: dupl = {B}; break;
      case 4: dupl = {C}; break;
      case 5: dupl = {"1/2+X, 1/2+Y, 1/2+Z"}; break;
      case 6: dupl = {"1/3+X, 2/3+Y, 2/3+Z", "2/3+X, 1/3+Y, 1/3+Z"}; break;
      case 7: dupl = {A, B, C}; break;
      default: break;
    }
    // With a single lattice point no shift is written, whatever the code says.
    if (l.Points > 1)
      for (const char* d : dupl) out.push_back(std::string("DUPL ") + d);
    out.insert(out.end(), {"BOX    0.05  0.05  0.05", "ADD", "END"});
    return out;
  }
  out.push_back("TITL " + name + "   " + std::string(1, l.Letter));
  out.push_back(cell_line("CELL ", s.Constants));
  out.push_back("SPGR " + symbol);
  out.insert(out.end(), {"FORM 4", "VIEW 1 0 0", "XYZR  -0.2 1.2 -0.2 1.2 -0.20 1.20", "OCTA 90 10 2.1 0.1",
                         "TETR 109 10 1.7 0.36", "SHAD -1 ", "BZRR 3.25 !Put here the correct information",
                         "PARA 1 1 1 1 1 1 1 3.3", "END"});
  for (const auto& [label, x] : s.Atoms) {
    // The fixed width of 6 guarantees that the characters tested and cut below exist even for a
    // label of one letter.
    const std::string t = vx::rt::fit(label, 6);
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    std::string symbol_part, number;
    // A digit in second place means a one-letter symbol: O12 splits into O and 12. Otherwise two
    // characters are taken, so Fe3 gives Fe and 3, and a plain Fe gets the number 1.
    if (digit(t[1])) {
      symbol_part = t.substr(0, 1);
      number = t.substr(1, 3);
    } else {
      symbol_part = t.substr(0, 2);
      number = digit(t[2]) ? t.substr(2, 2) : std::string(" 1");
    }
    out.push_back(symbol_part + " " + number + sformat("(3f10.5)", x(1), x(2), x(3)));
  }
  return out;
}

}  // namespace Vardex_Model_Files
