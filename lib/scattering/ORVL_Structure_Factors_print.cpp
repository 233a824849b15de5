// The printouts of the scattering tables and of species records on a caller's unit.
#include <algorithm>
#include <string>
#include <vector>

#include "rt/io.hpp"
#include "scattering/ORVL_Structure_Factors.hpp"

namespace ORVL_Structure_Factors::detail {

namespace {

void line(int unit, std::string_view text) { vx::rt::write(unit, "(a)", text); }

// A count of zero or less writes nothing, so the count needs no check before the call.
void blank_lines(int unit, int n) {
  for (int k = 0; k < n; ++k) line(unit, "");
}

// The i3 field holds three characters under Fortran format rules, so counts up to 999 fit beside
// the text.
void species_count(int unit, int n) { vx::rt::write(unit, "(a,i3)", "   Number of chemically different species: ", n); }

// The tables store four A values and four B values apart, but the headings pair them as a1 b1 a2
// b2 and so on. The arguments are interleaved here to match, with C last. Nine fields of nine
// characters make 81, and a change of width must be made in the headings too.
std::string coefficients(const ORVL_Chemical_Tables::Xray_FF_Record& e) {
  return vx::rt::sformat("(9f9.5)", e.A(1), e.B(1), e.A(2), e.B(2), e.A(3), e.B(3), e.A(4), e.B(4), e.C);
}

// Returns a new string by value, so callers can chain further append calls onto it to build one
// whole row before writing it.
std::string label(std::string_view pad, std::string_view symbol) { return std::string(pad).append(symbol); }

}  // namespace

void Write_Xray_Heading(int Unit) {
  line(Unit, "");
  line(Unit, "  INFORMATION FROM TABULATED X-RAY SCATTERING FACTORS");
  line(Unit, "  ===================================================");
  line(Unit, "");
}

// Tests nothing itself: the caller decides that no wavelength was given and then calls this.
void Write_Missing_Lambda(int Unit) {
  line(Unit, "  Missed lambda, anomalous dipersion corrections not applied");
  line(Unit, "  The default wavelength is that of Cu-Kalpha1 spectral line");
}

// Rows come out in the order of the vector and are not sorted or merged. The count line is taken
// from the same vector, so count and rows agree. An empty vector still gives the headings, with a
// count of 0.
void Write_Xray_Coefficients(int Unit, const std::vector<Coefficient_Row>& Rows) {
  line(Unit, "");
  line(Unit, "   ATOMIC SCATTERING FACTOR COEFFICIENTS: {A(i),B(i),I=1,4},C  Dfp  Dfpp");
  line(Unit, "");
  species_count(Unit, static_cast<int>(Rows.size()));
  line(Unit, "");
  line(Unit,
       "   Atom     a1       b1       a2       b2       a3       b3       a4       b4        c      Dfp     Dfpp");
  // Five blanks and the symbol come first, then the 81 characters of coefficients, then the two
  // dispersion terms in the same 9-character fields, so the columns stay in step with the heading
  // above.
  for (const Coefficient_Row& r : Rows)
    line(Unit, label("     ", r.Symbol.view())
                   .append(coefficients(r.Entry))
                   .append(vx::rt::sformat("(2f9.5)", r.Fp, r.Fpp)));
  blank_lines(Unit, 3);
}

void Write_Electron_Heading(int Unit) {
  line(Unit, "");
  line(Unit, "  INFORMATION FROM TABULATED X-RAY SCATTERING FACTORS (For Electron Diffraction)");
  // The rule is built from a count: the title after its two leading blanks is 78 characters long.
  // A change to the title needs a new count here.
  line(Unit, std::string("  ").append(78, '='));
  line(Unit, "");
}

void Write_Electron_Coefficients(int Unit, const std::vector<Coefficient_Row>& Rows) {
  line(Unit, "");
  line(Unit, "   ATOMIC SCATTERING FACTOR COEFFICIENTS: {A(i),B(i),I=1,4},C  and Atomic Number");
  line(Unit, "");
  species_count(Unit, static_cast<int>(Rows.size()));
  line(Unit, "");
  line(Unit, "   Atom     a1       b1       a2       b2       a3       b3       a4       b4        c       Z");
  // Same row as in the X-ray table, except that the atomic number, in a 7-character field, takes
  // the place of the two dispersion terms.
  for (const Coefficient_Row& r : Rows)
    line(Unit, label("     ", r.Symbol.view()).append(coefficients(r.Entry)).append(vx::rt::sformat("(i7)", r.Entry.Z)));
  blank_lines(Unit, 3);
}

// Symbols and Lengths are parallel: entry k of one belongs to entry k of the other. The count line
// uses Symbols while the rows end with the shorter vector, so callers should pass equal lengths
// for the two to agree.
void Write_Fermi_Lengths(int Unit, const std::vector<Text<4>>& Symbols, const std::vector<float>& Lengths) {
  line(Unit, "");
  line(Unit, "  INFORMATION FROM TABULATED NEUTRON SCATTERING FACTORS");
  line(Unit, "  ===================================================");
  line(Unit, "");
  line(Unit, "  FERMI LENGTHS");
  species_count(Unit, static_cast<int>(Symbols.size()));
  line(Unit, "");
  line(Unit, "   Atom     Fermi Length [10^(-12) cm]");
  for (size_t k = 0; k < Symbols.size() && k < Lengths.size(); ++k)
    line(Unit, label("     ", Symbols[k].view()).append(vx::rt::sformat("(f15.6)", Lengths[k])));
  blank_lines(Unit, 3);
}

// Prints the record as it stands and computes nothing. Lambda affects the wavelength line alone:
// the Dfp and Dfpp columns are printed in both cases, and hold zeros if no dispersion terms were
// put in the record.
void Write_Species_Scattering(int Unit, const Species_Scattering& Record, std::optional<float> Lambda) {
  line(Unit, "");
  if (Lambda)
    vx::rt::write(Unit, "(a,f10.6,a)", "  WAVELENGTH: ", *Lambda, " Angstroms");
  else
    line(Unit, "  WAVELENGTH NOT PROVIDED!");
  // The shortest of the parallel arrays limits the rows, so no index runs past an array. With
  // Num_Species 5 and a Br of size 3, n is 3 and three rows are printed, while the count line
  // still shows the 5 that the record declares.
  const int n = std::min({Record.Num_Species, Record.Symbol.size(), Record.Br.size(), Record.Bi.size(),
                          Record.Dfp.size(), Record.Dfpp.size(), Record.Xray_Coef.size()});
  line(Unit, "");
  line(Unit, "  INFORMATION FROM TABULATED NEUTRON SCATTERING FACTORS");
  line(Unit, "  ===================================================");
  line(Unit, "");
  line(Unit, "  FERMI LENGTHS");
  species_count(Unit, Record.Num_Species);
  line(Unit, "");
  line(Unit, "   Atom     Fermi Length (Br,Bi)[10^(-12) cm]      Atomic Number");
  // The record's arrays are indexed from 1, hence k from 1 to n inclusive. The 20 blanks move the
  // atomic number over to its heading.
  for (int k = 1; k <= n; ++k)
    line(Unit, label("     ", Record.Symbol(k).view())
                   .append(vx::rt::sformat("(2f10.6)", Record.Br(k), Record.Bi(k)))
                   .append(20, ' ')
                   .append(vx::rt::sformat("(i8)", Record.Xray_Coef(k).Z)));
  blank_lines(Unit, 3);
  line(Unit, "");
  line(Unit, "  INFORMATION FROM TABULATED X-RAY SCATTERING FACTORS");
  line(Unit, "  ===================================================");
  line(Unit, "");
  line(Unit, "");
  line(Unit, "   ATOMIC SCATTERING FACTOR COEFFICIENTS: {A(i),B(i),I=1,4},C  Dfp  Dfpp");
  line(Unit, "");
  species_count(Unit, Record.Num_Species);
  line(Unit, "");
  line(Unit,
       " Atom(ScF)  Atom(ScFX)           a1       b1       a2       b2       a3       b3       a4       b4        c"
       "      Dfp     Dfpp");
  // Two names appear in a row: the symbol of the species and the key of the table entry its
  // coefficients were taken from. They can differ, since Set_Species_Scattering may fall back to
  // the chemical symbol for the lookup. User coefficients replace the numbers but leave the key,
  // so the key alone does not prove that the numbers are tabulated ones.
  for (int k = 1; k <= n; ++k)
    line(Unit, label("  ", Record.Symbol(k).view())
                   .append(8, ' ')
                   .append(Record.Xray_Coef(k).Key.view())
                   .append(8, ' ')
                   .append(coefficients(Record.Xray_Coef(k)))
                   .append(vx::rt::sformat("(2f9.5)", Record.Dfp(k), Record.Dfpp(k))));
  blank_lines(Unit, 3);
}

}  // namespace ORVL_Structure_Factors::detail
