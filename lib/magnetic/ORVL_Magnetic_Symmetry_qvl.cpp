// Magnetic structures by propagation vectors from the MAG_STRUCTURE ... END_MAG block of .qvl text.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "cells/ORVL_Atoms.hpp"
#include "magnetic/ORVL_Magnetic_Symmetry.hpp"
#include "magnetic/ORVL_Magnetic_Symmetry_internal.hpp"
#include "math/ORVL_Vector_Geometry.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/intrinsics.hpp"
#include "rt/io.hpp"
#include "scattering/ORVL_Chemical_Tables.hpp"
#include "structfiles/ORVL_Structure_Files.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace CS = ORVL_Crystallographic_Symmetry;
namespace MG = orvl_math_general;
namespace TT = ORVL_Text_Tools;
namespace AT = ORVL_Atoms;

namespace ORVL_Magnetic_Symmetry {

namespace {

// This cut applies to the working forms; label, symbol and operator texts are taken from the raw
// lines and are not cut here.
constexpr int Working_Width = 132;

// Records the message in the module's error state and does not leave the caller, so a caller that
// must stop has to return as well.
void fail(std::string_view message) { Set_Magnetic_Symmetry_Error(message); }

// Line numbers count from 1. A number outside the list gives an empty string, which matches no
// keyword, so the scans need no bounds test of their own.
std::string stored(const ORVL_Structure_Files::File_Lines& lines, int i) {
  if (i < 1 || i > lines.Count || i > lines.Lines.size()) return {};
  return lines.Lines(i);
}

// The line left-adjusted, in lower case, cut to the working width.
std::string working(const std::string& line) {
  // Left-adjusting comes first because the keyword tests look at the start of the string and the
  // values are taken by column, so indented lines are read like the others. Lower case makes the
  // keywords independent of case but loses the case of the values, which is why names and operator
  // texts are read from the raw line.
  std::string s = TT::Lower_Case_Copy(vx::rt::adjustl(line));
  s = vx::rt::trim(s);
  if (static_cast<int>(s.size()) > Working_Width) s.resize(Working_Width);
  return s;
}

// A prefix test: a line shorter than the key compares unequal, and longer words that begin with
// the key match too. That is how "magdomt" lines reach the "magdom" branch.
bool starts(const std::string& s, std::string_view key) { return s.compare(0, key.size(), key) == 0; }
bool comment(const std::string& w) { return !w.empty() && (w[0] == '!' || w[0] == '#'); }

// Columns count from 1. A keyword of five letters such as KVECT therefore has its values from
// column 6, and a line that ends with its keyword gives an empty string, on which the next read
// fails.
std::string from_column(const std::string& s, int column) {
  if (column < 1) column = 1;
  if (column > static_cast<int>(s.size())) return {};
  return s.substr(static_cast<size_t>(column - 1));
}

// Items of free-format input: words separated by blanks or commas, quoted strings kept whole.
class Items {
 public:
  // The whole text is split at once and the readers below then take the words in order. Runs of
  // separators count as one, so "1,,2" gives two words and not an empty one between them. Within
  // quotes, blanks and commas belong to the word.
  explicit Items(const std::string& text) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
      while (i < n && (text[i] == ' ' || text[i] == ',' || text[i] == '\t')) ++i;
      if (i >= n) break;
      if (text[i] == '\'' || text[i] == '"') {
        const char q = text[i++];
        const size_t e = text.find(q, i);
        if (e == std::string::npos) {
          // A quote left open marks the whole line as bad, so even the words found before it are
          // refused.
          bad_ = true;
          return;
        }
        words_.push_back(text.substr(i, e - i));
        i = e + 1;
      } else {
        size_t e = i;
        while (e < n && text[e] != ' ' && text[e] != ',' && text[e] != '\t') ++e;
        words_.push_back(text.substr(i, e - i));
        i = e;
      }
    }
  }
  // On failure w keeps its old value. On success the position moves on, so the word is used up
  // even when the number readers then reject it.
  bool word(std::string& w) {
    if (bad_ || next_ >= words_.size()) return false;
    w = words_[next_++];
    return true;
  }
  // The exponent letter d is accepted as e and a leading plus is stepped over, since from_chars
  // takes neither. The word must be a number to its last character: "1.5d-3" reads as 0.0015,
  // while "1/3" fails at the slash. Infinities and NaN, which from_chars can parse, are rejected
  // by the final test.
  bool real(float& x) {
    std::string w;
    if (!word(w)) return false;
    for (char& c : w)
      if (c == 'd' || c == 'D') c = 'e';
    const char* b = w.data();
    const char* e = b + w.size();
    if (b != e && *b == '+') ++b;
    auto r = std::from_chars(b, e, x);
    return r.ec == std::errc() && r.ptr == e && std::isfinite(x);
  }
  bool integer(int& k) {
    std::string w;
    if (!word(w)) return false;
    const char* b = w.data();
    const char* e = b + w.size();
    if (b != e && *b == '+') ++b;
    auto r = std::from_chars(b, e, k);
    // Requiring the whole word to be used rejects "2.0" as an integer instead of reading it as 2,
    // so a real number put where an index belongs gives an error and does not shift the fields
    // after it.
    return r.ec == std::errc() && r.ptr == e;
  }
  // Stops at the first word that fails; the elements before it are already overwritten, so the
  // array is of use only after a true result.
  template <int N>
  bool reals(float (&x)[N]) {
    for (float& v : x)
      if (!real(v)) return false;
    return true;
  }

 private:
  std::vector<std::string> words_;
  size_t next_ = 0;
  bool bad_ = false;
};

std::string i_fmt(int k, int w) { return vx::rt::sformat("(i" + std::to_string(w) + ")", k); }

// The phase of a magnetic operator text: the number after its last comma, 0 when there is none.
float phase_of(const std::string& text) {
  const std::string t = vx::rt::trim(text);
  int commas = 0;
  for (char c : t) commas += c == ',';
  // A plain operator text has two commas, and the phase needs a third. "u,v,w,0.5" gives 0.5 and
  // "u,v,w" gives 0. A fourth field that is no number also gives 0 and raises no error.
  if (commas < 3) return 0.0f;
  Items it(t.substr(t.rfind(',') + 1));
  float p = 0.0f;
  return it.real(p) ? p : 0.0f;
}

}  // namespace

// Works in four stages: find the block, count its lines to size the arrays, read it keyword by
// keyword, then assemble operators, inversion partners and multiplicity. On entry first and last
// bound the search, 0 standing for the start or end of the text; on return they hold the opening
// and closing lines found, 0 for one not found. Errors go to the module's error state, and the
// outputs may then be partly filled, so callers must test it before using them.
void Read_Magnetic_Structure(const ORVL_Structure_Files::File_Lines& lines, int& first, int& last,
                             Magnetic_Kvector_Symmetry& kv, AT::Magnetic_Atom_List& atoms,
                             Primed_Space_Group* primed_group, Magnetic_Domain* domains,
                             const std::optional<ORVL_Cell_Metrics::Cell_Type>& cell) {
  if (primed_group) *primed_group = Primed_Space_Group();
  AT::Release_Magnetic_Atom_List(atoms);
  atoms.Susceptibility = false;
  atoms.Applied_Field = 0.0f;
  atoms.Field_Direction = V3<float>{0.0f, 0.0f, 1.0f};
  Release_Magnetic_Kvector_Symmetry(kv);
  Reset_Magnetic_Symmetry_Error();

  const int nlines = std::min(lines.Count, lines.Lines.size());
  if (first == 0) first = 1;
  if (last == 0) last = nlines;
  if (last < first) {
    first = last = 0;
    fail(" No magnetic phase found in file!");
    return;
  }
  // The search stops at the first END_MAG line. If several MAG_STRUCTURE lines come before it, the
  // last one opens the block, because each match overwrites the one before.
  int open = 0, close = 0;
  for (int i = std::max(first, 1); i <= std::min(last, nlines); ++i) {
    const std::string s = stored(lines, i);
    if (!s.empty() && (s[0] == '!' || s[0] == '#')) continue;
    const std::string w = working(s);
    if (starts(w, "mag_structure")) open = i;
    if (starts(w, "end_mag")) {
      close = i;
      break;
    }
  }
  first = open;
  last = close;
  if (open == 0 || close == 0) {
    fail(" No magnetic phase found in file!");
    return;
  }

  Init_Magnetic_Kvector_Symmetry(kv);
  std::vector<std::string> w;  // working forms of the block, the opening line first
  std::vector<std::string> raw;
  for (int i = open; i <= close; ++i) {
    raw.push_back(stored(lines, i));
    w.push_back(working(raw.back()));
  }
  const int nb = static_cast<int>(w.size());
  // Arrays are sized from this count before any value is read, so the prefixes tested here must
  // stay the same as those in the reading loop. Otherwise nops or atom could run past what was
  // allocated.
  int ns = 0, na = 0;
  for (const auto& s : w) {
    ns += starts(s, "symm");
    na += starts(s, "matom");
  }
  if (ns > Max_Basis_Operators) {
    fail(" Too many symmetry operators (SYMM), the maximum allowed is 48!");
    return;
  }
  // Room for the magnetic sets: the most MSYM lines that follow any SYMM line, comments passed over.
  int nm = 0;
  for (int i = 0; i < nb; ++i)
    if (starts(w[static_cast<size_t>(i)], "symm")) {
      int m = 0;
      // A blank line, or any other keyword, ends the run. MSYM lines that do not follow their SYMM
      // line directly, apart from comments, add no room here.
      for (int j = i + 1; j < nb && (starts(w[static_cast<size_t>(j)], "msym") || comment(w[static_cast<size_t>(j)])); ++j)
        m += !comment(w[static_cast<size_t>(j)]);
      nm = std::max(nm, m);
    }
  if (nm > Max_Magnetic_Sets) {
    fail(" Too many magnetic operators (MSYM) for a symmetry operator, the maximum allowed is 8!");
    return;
  }
  if (ns >= 1) {
    // Twice the number read, because a lattice with Centring_Code 2 gets an inversion partner for
    // each operator, stored at nops + o in the final assembly.
    kv.Operator_Texts.allocate(2 * ns);
    kv.Operators.allocate(2 * ns);
    if (nm >= 1) {
      kv.Magnetic_Operator_Texts.allocate(2 * ns, nm);
      kv.Magnetic_Operators.allocate(2 * ns, nm);
    }
  }
  AT::Allocate_Magnetic_Atom_List(na, atoms, 0.0f, V3<float>{0.0f, 0.0f, 1.0f});
  atoms.Susceptibility = false;
  // The default is one domain with the identity matrix and population 1, which stands when the
  // block has no MAGDOM line. The caller's domains are left untouched by the failures above this
  // point.
  if (domains) {
    *domains = Magnetic_Domain();
    domains->Domain_Count = 1;
    domains->Domain_Matrices(1) = M3<int>{1, 0, 0, 0, 1, 0, 0, 0, 1};
    domains->Populations(1, 1) = 1.0f;
    for (int i = 1; i <= 2; ++i)
      for (int j = 1; j <= Max_Domains; ++j) domains->Domain_Labels(i, j) = "";
  }

  // Each switch lets its group of lines be read once. KVECT and MAGDOM start enabled, IRREPS
  // enables ICOMP, SYMM enables MSYM and BASR, and MATOM enables SKP and BFCOEF. A group met while
  // its switch is off is stepped over without an error, so the order of keywords in the block
  // matters.
  bool kvect_on = true, magdom_on = true, icomp_on = false, msym_on = false, basr_on = false;
  bool skp_on = false, bfcoef_on = false, shubnikov = false;
  int nk = 0, nops = 0, nset = 0, atom = 0, sets = 0;
  Primed_Space_Group primed;

  // A branch that reads several lines leaves i on the last line it used, and the step at the foot
  // of the loop moves past it. A line that matches no branch is passed over there too.
  int i = 1;  // index into w: 0 is the opening line, nb - 1 the closing one
  // Gives the last line of the run that starts at j, taking in comments and lines with the same
  // key but not the closing line. A blank line ends the run, so lines of the same key after it
  // form a new group, for which the switch is already off.
  auto group_end = [&](int j, std::string_view key) {
    int e = j;
    while (e + 1 < nb - 1) {
      const std::string& n = w[static_cast<size_t>(e + 1)];
      if (comment(n) || starts(n, key)) ++e;
      else break;
    }
    return e;
  };

  while (i < nb - 1) {
    const std::string& s = w[static_cast<size_t>(i)];
    if (s.empty() || comment(s)) {
      ++i;
      continue;
    }
    if (starts(s, "shubnikov")) {
      // The symbol is what follows the keyword, wherever the keyword starts on the line.
      const std::string line = vx::rt::trim(vx::rt::adjustl(raw[static_cast<size_t>(i)]));
      const size_t blank = line.find_first_of(" \t");
      std::string symbol = blank == std::string::npos ? std::string() : vx::rt::adjustl(line.substr(blank + 1));
      symbol = vx::rt::trim(symbol);
      if (symbol.size() > 30) symbol.resize(30);
      // The group sets the record afresh; the propagation vectors read so far are kept, so that the
      // count written at the end still names vectors the record holds.
      const auto kvectors = kv.Kvectors;
      // The primed group is built in a local record and handed over at the very end. When reading
      // fails in between, the caller keeps the empty group set on entry.
      Shubnikov_Group_From_Symbol(symbol, primed, kv);
      kv.Kvectors = kvectors;
      if (Magnetic_Symmetry_Error) return;
      shubnikov = true;
      msym_on = basr_on = false;
    } else if (starts(s, "magmod")) {
      Items it(from_column(vx::rt::trim(vx::rt::adjustl(raw[static_cast<size_t>(i)])), 8));
      std::string name;
      if (!it.word(name)) return fail(" Error reading magnetic model name in magnetic phase");
      kv.Model_Name = name.substr(0, std::min<size_t>(name.size(), 30));
    } else if (starts(s, "mag_field")) {
      Items it(from_column(s, 10));
      float v[4];
      if (!it.reals(v)) return fail(" Error reading magnetic field in magnetic phase");
      // A field above 0.0001 also switches the structure to induced moments. Its operators are
      // then replaced after the loop by those of the space group, and the report prints
      // susceptibility tensors and not Fourier coefficients. The direction is stored as given,
      // without normalising.
      atoms.Applied_Field = v[0];
      atoms.Field_Direction = V3<float>{v[1], v[2], v[3]};
      if (v[0] > 0.0001f) atoms.Susceptibility = true;
    } else if (starts(s, "lattice")) {
      Items it(from_column(s, 9));
      std::string l;
      if (!it.word(l) || l.empty()) return fail(" Error reading lattice type in magnetic phase");
      // A leading minus marks a centric lattice: "-i" gives Centring_Code 2 with letter I, and "i"
      // gives code 1 with the same letter. The letter is raised again because the working line is
      // in lower case.
      if (l[0] == '-') {
        if (l.size() < 2) return fail(" Error reading lattice type in magnetic phase");
        kv.Centring_Code = 2;
        kv.Lattice_Letter = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(l[1]))));
      } else {
        kv.Centring_Code = 1;
        kv.Lattice_Letter = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(l[0]))));
      }
    } else if (starts(s, "spherical")) {
      // The frame is looked at when each SKP line is read, so this keyword has to come before the
      // atoms it is meant for. Without a cell the error is recorded and reading goes on; the check
      // after the loop then ends the call.
      kv.Coefficient_Frame = "Spherical_Frame";
      if (!cell) fail(" Cell argument is needed when Spherical components are used for Fourier Coefficients!");
    } else if (starts(s, "magcent")) {
      kv.Magnetic_Centring_Code = 2;
    } else if (starts(s, "kvect")) {
      const int e = group_end(i, "kvect");
      if (kvect_on) {
        for (int j = i; j <= e; ++j) {
          if (comment(w[static_cast<size_t>(j)])) continue;
          Items it(from_column(w[static_cast<size_t>(j)], 6));
          float v[3];
          if (!it.reals(v)) return fail(" Error reading propagation vectors");
          // The limit is tested before the count is raised, so nk stays a valid column of
          // Kvectors.
          if (nk >= Max_Kvectors) return fail(" Too many propagation vectors, the maximum allowed is 12!");
          ++nk;
          kv.Kvector_Count = nk;
          for (int a = 1; a <= 3; ++a) kv.Kvectors(a, nk) = v[a - 1];
        }
        kvect_on = false;
      }
      i = e;
    } else if (starts(s, "magdom")) {
      const int e = group_end(i, "magdom");
      if (domains && magdom_on) {
        // n numbers the domains and lab their labels, which part company when a domain is chiral:
        // it takes two labels. If the first is chiral it gets magdom01 and magdom02, and the next
        // domain starts at magdom03.
        int n = 0, lab = 0;
        for (int j = i; j <= e; ++j) {
          const std::string& d = w[static_cast<size_t>(j)];
          if (comment(d)) continue;
          if (n >= Max_Domains) return fail(" Too many magnetic domains, the maximum allowed is 24!");
          ++n;
          ++lab;
          if (d.find("twin") != std::string::npos) domains->Twin = true;
          const size_t c = d.find(':');
          if (c == std::string::npos) return fail(" Error reading magnetic S-domains");
          float chir = 0.0f;
          if (starts(d, "magdomt")) {
            std::string t = d.substr(8, c > 8 ? c - 8 : 0);
            int commas = 0;
            for (char ch : t) commas += ch == ',';
            // Three commas mean that a chirality number follows the operator. It is read and cut
            // off, so "x,y,z+1/2,1" gives chirality 1 and leaves "x,y,z+1/2" for the operator
            // reader.
            if (commas == 3) {
              const size_t p = t.rfind(',');
              Items ci(t.substr(p + 1));
              if (!ci.real(chir)) chir = 0.0f;
              t.resize(p);
            }
            // The symmetry module keeps its error in shared state. It is cleared before each call
            // so that the test afterwards speaks of this text and not of an earlier one.
            CS::Reset_Symmetry_Error();
            V3<float> tr{};
            CS::Read_Operator_Text(t, 1, domains->Domain_Matrices(n), tr);
            for (int a = 1; a <= 3; ++a) domains->Domain_Translations(a, n) = tr(a);
            if (CS::Symmetry_Error) return fail(" Error reading magnetic S-domains");
            domains->With_Translations = true;
          } else {
            // The text lies between the keyword and the colon, and the guard gives an empty text
            // when the colon follows the keyword at once. In "magdom u,v,w,1:0.5 0.5" the colon is
            // at index 14, so seven characters, "u,v,w,1", are taken. Their phase of 1 makes the
            // domain chiral, and two populations are then required.
            const std::string t = d.substr(7, c > 7 ? c - 7 : 0);
            int tr = 0;
            CS::Reset_Symmetry_Error();
            CS::Read_Magnetic_Operator_Text(t, domains->Domain_Matrices(n), tr);
            if (CS::Symmetry_Error) return fail(" Error reading magnetic S-domains");
            chir = phase_of(t);
            for (int a = 1; a <= 3; ++a) domains->Domain_Translations(a, n) = 0.0f;
            domains->With_Translations = false;
          }
          Items pi(d.substr(c + 1));
          auto label = [](int k) { return std::string("magdom").append(vx::rt::sformat("(i2.2)", k)); };
          if (chir > 0.001f) {
            domains->Chirality = true;
            domains->Domain_Labels(1, n) = label(lab);
            ++lab;
            domains->Domain_Labels(2, n) = label(lab);
            float p1 = 0.0f, p2 = 0.0f;
            const bool ok = pi.real(p1) && pi.real(p2);
            domains->Populations(1, n) = p1;
            domains->Populations(2, n) = p2;
            if (!ok) return fail(" Error reading magnetic S-domains");
          } else {
            domains->Chirality = false;
            domains->Domain_Labels(1, n) = label(lab);
            float p1 = 0.0f;
            const bool ok = pi.real(p1);
            domains->Populations(1, n) = p1;
            if (!ok) return fail(" Error reading magnetic S-domains");
          }
          // Raised once the line has been read in full, so a line that fails is not added to the
          // count.
          domains->Domain_Count = n;
        }
        magdom_on = false;
      }
      i = e;
    } else if (starts(s, "irreps")) {
      Items it(from_column(s, 7));
      int n = 0;
      if (!it.integer(n)) return fail(" Error reading number of irreducible representations");
      if (n < 0 || n > Max_Irreps)
        return fail(" Too many irreducible representations, the maximum allowed is 4!");
      kv.Irrep_Count = n;
      for (int k = 1; k <= n; ++k) {
        int b = 0;
        if (!it.integer(b)) return fail(" Error reading number of basis functions of irreducible representations");
        if (std::abs(b) > Max_Basis_Functions)
          return fail(" Too many basis functions of an irreducible representation, the maximum allowed is 12!");
        // The sign is kept on purpose: a negative count says that the functions are complex and
        // that each BASR line must be followed by a BASI line. "irreps 2 3 -2" gives two
        // representations, the first with three real functions and the second with two complex
        // ones. Code that needs the number takes the absolute value.
        kv.Basis_Count(k) = b;
      }
      icomp_on = true;
    } else if (starts(s, "icomp")) {
      const int e = group_end(i, "icomp");
      if (icomp_on) {
        int k = 0;
        for (int j = i; j <= e; ++j) {
          if (comment(w[static_cast<size_t>(j)])) continue;
          // The lines carry no number of their own: the k-th ICOMP line belongs to representation
          // k, with one indicator for each of its basis functions.
          ++k;
          if (k > kv.Irrep_Count)
            return fail(" Error reading real/imaginary indicators of BF coeff. of irreducible representations");
          Items it(from_column(w[static_cast<size_t>(j)], 6));
          for (int b = 1; b <= std::abs(kv.Basis_Count(k)); ++b) {
            int v = 0;
            if (!it.integer(v))
              return fail(" Error reading real/imaginary indicators of BF coeff. of irreducible representations");
            kv.Coefficient_Indicators(b, k) = v;
          }
        }
        icomp_on = false;
      }
      i = e;
    } else if (starts(s, "symm")) {
      // With a Shubnikov symbol already read, operator lines are ignored and nops is not raised.
      if (shubnikov) {
        ++i;
        continue;
      }
      ++nops;
      std::string t = from_column(vx::rt::trim(vx::rt::adjustl(raw[static_cast<size_t>(i)])), 5);
      kv.Operator_Texts(nops) = t.substr(0, std::min<size_t>(t.size(), 40));
      // The count restarts for each operator, and the one left by the last SYMM line becomes the
      // set count of the whole record. The final assembly therefore relies on every operator
      // having the same number of MSYM lines.
      nset = 0;
      msym_on = basr_on = true;
    } else if (starts(s, "msym")) {
      const int e = group_end(i, "msym");
      if (msym_on) {
        for (int j = i; j <= e; ++j) {
          if (comment(w[static_cast<size_t>(j)])) continue;
          if (nset >= kv.Magnetic_Operator_Texts.extent(2))
            return fail(std::string(" Too many magnetic operators (MSYM) for symmetry operator #").append(i_fmt(nops, 3)));
          ++nset;
          std::string t = from_column(vx::rt::trim(vx::rt::adjustl(raw[static_cast<size_t>(j)])), 5);
          kv.Magnetic_Operator_Texts(nops, nset) = t.substr(0, std::min<size_t>(t.size(), 40));
        }
        msym_on = false;
      } else if (nops == 0 && !shubnikov) {
        return fail(" Magnetic operators (MSYM) given before any symmetry operator (SYMM)");
      }
      i = e;
    } else if (starts(s, "basr")) {
      int e = i;
      if (basr_on && nops >= 1) {
        int k = 0;
        int j = i;
        while (j < nb - 1 && (starts(w[static_cast<size_t>(j)], "basr") || comment(w[static_cast<size_t>(j)]))) {
          if (comment(w[static_cast<size_t>(j)])) {
            ++j;
            continue;
          }
          ++k;
          // The k-th BASR line after a SYMM line holds the functions of representation k for that
          // operator, so IRREPS must have been read by then to tell how many numbers to expect.
          const std::string tail = i_fmt(k, 3) + " for symmetry operator # " + i_fmt(nops, 3);
          if (k > kv.Irrep_Count) return fail(" Error reading basis fuctions (BASR) of irrep " + tail);
          const int b = kv.Basis_Count(k);
          const int n = std::abs(b);
          std::vector<float> re(static_cast<size_t>(3 * n), 0.0f), im(static_cast<size_t>(3 * n), 0.0f);
          Items it(from_column(w[static_cast<size_t>(j)], 5));
          for (float& v : re)
            if (!it.real(v)) return fail(" Error reading basis fuctions (BASR) of irrep " + tail);
          // The BASI line must be the very next one; even a comment between the two is refused.
          // For a positive count the imaginary parts stay at the zeros set above.
          if (b < 0) {
            ++j;
            if (j >= nb - 1 || !starts(w[static_cast<size_t>(j)], "basi"))
              return fail(" Lacking BASI keyword of irrep " + tail);
            Items ii(from_column(w[static_cast<size_t>(j)], 5));
            for (float& v : im)
              if (!ii.real(v)) return fail(" Error reading basis fuctions (BASI) of irrep " + tail);
          }
          // The numbers run through the three components of one function before going on to the
          // next. Component 3 of function 2 is at index 3 * 1 + 3 - 1 = 5, the sixth number on the
          // line.
          for (int f = 1; f <= n; ++f)
            for (int a = 1; a <= 3; ++a)
              kv.Basis_Functions(a, f, nops, k) = std::complex<float>(re[static_cast<size_t>(3 * (f - 1) + a - 1)],
                                                                      im[static_cast<size_t>(3 * (f - 1) + a - 1)]);
          e = j;
          ++j;
        }
        basr_on = false;
      } else {
        // Nothing is stored here. BASI lines in a skipped run end the group, match no branch of
        // the loop and are passed over one by one.
        e = group_end(i, "basr");
      }
      i = e;
    } else if (starts(s, "matom")) {
      ++atom;
      sets = 0;
      skp_on = bfcoef_on = true;
      auto& at = atoms.Atoms(atom);
      Items it(from_column(vx::rt::trim(vx::rt::adjustl(raw[static_cast<size_t>(i)])), 6));
      std::string label, symbol;
      // Three coordinates, then the isotropic temperature factor and the occupancy, in that order;
      // all five must be present.
      float v[5];
      if (!it.word(label) || !it.word(symbol) || !it.reals(v))
        return fail(std::string(" Error reading magnetic atom #").append(i_fmt(atom, 4)));
      at.Label = label;
      at.Scattering_Symbol = symbol;
      at.Position = V3<float>{v[0], v[1], v[2]};
      at.B_Iso = v[3];
      at.Occupancy = v[4];
    } else if (starts(s, "skp") || starts(s, "bfcoef")) {
      const bool skp = starts(s, "skp");
      const std::string key = skp ? "skp" : "bfcoef";
      const int e = group_end(i, key);
      // A reference, so that the same code can turn off the right switch. The number of sets is
      // shared by SKP and BFCOEF, and the limit of 12 holds for both together within an atom.
      bool& on = skp ? skp_on : bfcoef_on;
      if (on && atom >= 1) {
        auto& at = atoms.Atoms(atom);
        for (int j = i; j <= e; ++j) {
          const std::string& d = w[static_cast<size_t>(j)];
          if (comment(d)) continue;
          if (sets >= 12)
            return fail(skp ? " Too many Fourier Coefficients, the maximum allowed is 12! "
                            : " Too many sets of Coefficients, the maximum allowed is 12! ");
          ++sets;
          if (skp) {
            Items it(from_column(d, 4));
            int k = 0, r = 0;
            float re[3], im[3], p = 0.0f;
            const std::string msg = std::string(" Error reading Fourier Coefficient #").append(i_fmt(sets, 3));
            if (!it.integer(k) || !it.integer(r) || !it.reals(re) || !it.reals(im) || !it.real(p)) return fail(msg);
            if (k < 1 || k > 12 || r < 1 || r > Max_Magnetic_Sets) return fail(msg);
            // The slot k comes from the line while Set_Count counts the lines read. The two agree
            // when the lines of an atom are numbered 1, 2, 3 and so on, which is what a loop up to
            // Set_Count expects. "skp 1 2 3.0 0 0 0 0 0 0.25" fills slot 1 with matrix 2, real
            // part (3, 0, 0) and phase 0.25.
            at.Set_Count = sets;
            at.Matrix_Index(k) = r;
            at.Phase(k) = p;
            if (kv.Coefficient_Frame.trimmed() == "Spherical_Frame" && cell) {
              V3<float> ur{}, ui{};
              for (int a = 1; a <= 3; ++a) {
                at.Fourier_Real_Spherical(a, k) = re[a - 1];
                at.Fourier_Imag_Spherical(a, k) = im[a - 1];
              }
              // The third number is passed ahead of the second, and "D" gives the angles in
              // degrees. The Cartesian vector is then taken to the crystal axes and each component
              // scaled by its cell edge, while the spherical values as read are kept in fields of
              // their own.
              ORVL_Vector_Geometry::Spherical_To_Cartesian_Point(re[0], re[2], re[1], ur, std::string_view("D"));
              ORVL_Vector_Geometry::Spherical_To_Cartesian_Point(im[0], im[2], im[1], ui, std::string_view("D"));
              const float len[3] = {cell->Lengths(1), cell->Lengths(2), cell->Lengths(3)};
              for (int a = 1; a <= 3; ++a) {
                float sr = 0.0f, si = 0.0f;
                for (int b = 1; b <= 3; ++b) {
                  sr += cell->Orth_Cr_cel(a, b) * ur(b);
                  si += cell->Orth_Cr_cel(a, b) * ui(b);
                }
                at.Fourier_Real(a, k) = sr * len[a - 1];
                at.Fourier_Imag(a, k) = si * len[a - 1];
              }
            } else {
              for (int a = 1; a <= 3; ++a) {
                at.Fourier_Real(a, k) = re[a - 1];
                at.Fourier_Imag(a, k) = im[a - 1];
              }
            }
          } else {
            const std::string msg = std::string(" Error reading Coefficient of Basis Functions #").append(i_fmt(sets, 3));
            Items it(from_column(d, 7));
            int k = 0, r = 0;
            if (!it.integer(k) || !it.integer(r)) return fail(msg);
            if (k < 1 || k > 12 || r < 1 || r > Max_Irreps) return fail(msg);
            // The number of coefficients on the line follows from IRREPS, and the phase is the
            // word after the last of them. The limit of 12 checked there also keeps the local
            // array within bounds.
            const int n = std::abs(kv.Basis_Count(r));
            float c[12];
            for (int b = 0; b < n; ++b)
              if (!it.real(c[b])) return fail(msg);
            float p = 0.0f;
            if (!it.real(p)) return fail(msg);
            at.Set_Count = sets;
            at.Matrix_Index(k) = r;
            for (int b = 1; b <= n; ++b) at.Basis_Coefficients(b, k) = c[b - 1];
            at.Phase(k) = p;
          }
        }
        on = false;
      }
      i = e;
    } else if (starts(s, "chi")) {
      if (atom < 1) return fail(" Local Susceptibility Coefficients (CHI) given before any magnetic atom (MATOM)");
      Items it(from_column(s, 4));
      float v[6];
      if (!it.reals(v))
        return fail(std::string(" Error reading Local Susceptibility Coefficient for atom #").append(i_fmt(atom, 3)));
      auto& at = atoms.Atoms(atom);
      for (int a = 1; a <= 6; ++a) at.Chi(a) = v[a - 1];
      // Isotropic means equal diagonal terms and no off-diagonal ones, each within 1.0e-5: 0.2 0.2
      // 0.2 0 0 0 gives "isotr", while 0.2 0.2 0.3 0 0 0 gives "aniso".
      const bool iso = std::fabs(v[0] - v[1]) < 1.0e-5f && std::fabs(v[1] - v[2]) < 1.0e-5f &&
                       std::fabs(v[3]) + std::fabs(v[4]) + std::fabs(v[5]) < 1.0e-5f;
      at.Chi_Kind = iso ? "isotr" : "aniso";
    }
    ++i;
  }
  if (Magnetic_Symmetry_Error) return;
  // The operators of a structure in an applied field come from a space-group line of the whole text.
  if (atoms.Susceptibility) {
    // The first SPG or SPACEG line is used, inside or outside the block, and the operators read
    // from the block are dropped for those of its group. When there is no such line, the operators
    // of the block stay.
    for (int i = 1; i <= nlines; ++i) {
      const std::string t = working(stored(lines, i));
      if (!starts(t, "spg") && !starts(t, "spaceg")) continue;
      const std::string line = vx::rt::trim(vx::rt::adjustl(stored(lines, i)));
      const size_t blank = line.find(' ');
      const std::string symbol = blank == std::string::npos ? std::string() : vx::rt::trim(line.substr(blank + 1));
      CS::Space_Group g;
      CS::Reset_Symmetry_Error();
      CS::Set_SpaceGroup(symbol, g);
      if (CS::Symmetry_Error || g.Reduced_Operator_Count < 1)
        return fail(std::string(" Error reading symmetry: ").append(vx::rt::trim(CS::Symmetry_Error_Message.view())));
      // A centre away from the origin cannot be added to the list afterwards: the list then carries the
      // inversion partners as the group gives them, and is complete.
      const int n = g.Centrosymmetry_Code == 0 ? 2 * g.Reduced_Operator_Count : g.Reduced_Operator_Count;
      kv.Centring_Code = g.Centrosymmetry_Code == 0 ? 1 : g.Centrosymmetry_Code;
      kv.Magnetic_Centring_Code = 1;
      kv.Lattice_Letter = std::string(1, g.HM_Symbol(1));
      // These locals are written to the record in the final assembly, so they have to be changed
      // here along with the arrays; otherwise the old counts would go with the new operators.
      nops = n;
      nset = 1;
      nk = 1;
      // With code 2 the list holds half the operators and needs room for the partners added later.
      // With code 0 the partners are already in n: 8 reduced operators give n = 16, Centring_Code
      // 1 and room for 16.
      const int room = kv.Centring_Code == 2 ? 2 * n : n;
      kv.Operator_Texts.deallocate();
      kv.Operators.deallocate();
      kv.Magnetic_Operator_Texts.deallocate();
      kv.Magnetic_Operators.deallocate();
      kv.Operator_Texts.allocate(room);
      kv.Operators.allocate(room);
      kv.Magnetic_Operator_Texts.allocate(room, 1);
      kv.Magnetic_Operators.allocate(room, 1);
      for (int o = 1; o <= n; ++o) {
        kv.Operator_Texts(o) = g.Operator_Texts(o).trimmed();
        Text<40> r;
        // The zero translation leaves the rotation alone in the text. The moment components are
        // written u, v, w, and the added phase makes a text in the same form as an MSYM line:
        // "-x,y,-z" becomes "-u,v,-w, 0.0".
        CS::Operator_Text(g.Operators(o).Rotation, V3<float>{}, r);
        std::string m(r.trimmed());
        for (char& c : m) c = c == 'x' ? 'u' : c == 'y' ? 'v' : c == 'z' ? 'w' : c;
        kv.Magnetic_Operator_Texts(o, 1) = m.append(", 0.0");
      }
      break;
    }
  }

  // Final assembly.
  ORVL_Chemical_Tables::Load_Magnetic_FF_Table();
  const int nff = std::min(ORVL_Chemical_Tables::Magnetic_J0_Table.size(), 119);
  for (int a = 1; a <= atoms.Atom_Count; ++a) {
    auto& at = atoms.Atoms(a);
    const std::string key = vx::rt::upper(at.Scattering_Symbol.view());
    // The form-factor entry of the atom's key goes to the first index slot; 0 when no key matches.
    at.Index_Slots(1) = 0;
    for (int f = 1; f <= nff; ++f)
      if (vx::rt::same(ORVL_Chemical_Tables::Magnetic_J0_Table(f).Key.view(), key)) {
        at.Index_Slots(1) = f;
        break;
      }
  }
  kv.Magnetic_Set_Count = nset;
  kv.Operator_Count = nops;
  kv.Kvector_Count = nk;
  for (int o = 1; o <= nops; ++o) {
    CS::Reset_Symmetry_Error();
    CS::Read_Operator_Text(kv.Operator_Texts(o).view(), 1, kv.Operators(o).Rotation, kv.Operators(o).Translation);
    // Leaving at the first error matters, because the next pass would clear the symmetry error
    // before the test below the loop could see it. The inner loop needs a second break for the
    // same reason.
    if (CS::Symmetry_Error) break;
    for (int j = 1; j <= nset; ++j) {
      CS::Reset_Symmetry_Error();
      int tr = 0;
      const std::string t(vx::rt::trim(kv.Magnetic_Operator_Texts(o, j).view()));
      CS::Read_Magnetic_Operator_Text(t, kv.Magnetic_Operators(o, j).Moment_Rotation, tr);
      // The field holds the phase of the text in cycles, which the report turns into a factor
      // exp(2 pi i phase). The integer returned by the reader is not used.
      kv.Magnetic_Operators(o, j).Time_Reversal = phase_of(t);
      if (CS::Symmetry_Error) break;
    }
    if (CS::Symmetry_Error) break;
  }
  if (nops >= 1 && CS::Symmetry_Error) {
    std::string m = std::string(" Error reading symmetry: ").append(vx::rt::trim(CS::Symmetry_Error_Message.view()));
    return fail(m);
  }
  // Adds the partner (-R, -t) of each operator after the ones read, so with 4 operators the
  // partner of number 1 is number 5. Operator_Count keeps the number without partners;
  // Multiplicity takes in the doubling. The text is made after the translation has been reduced,
  // so that text and operator agree.
  if (kv.Centring_Code == 2) {
    const int n = nops;
    for (int o = 1; o <= n; ++o) {
      Symmetry_Operator s = kv.Operators(o);
      for (int a = 1; a <= 3; ++a) {
        for (int b = 1; b <= 3; ++b) s.Rotation(a, b) = -s.Rotation(a, b);
        s.Translation(a) = -s.Translation(a);
      }
      s.Translation = MG::modulo_lat(s.Translation);
      kv.Operators(n + o) = s;
      Text<40> t;
      CS::Operator_Text(s.Rotation, s.Translation, t);
      kv.Operator_Texts(n + o) = t.view();
      for (int j = 1; j <= nset; ++j) {
        Magnetic_Operator m = kv.Magnetic_Operators(o, j);
        // With code 1 the partner has the opposite moment matrix and phase; with code 2 both are
        // copied unchanged.
        if (kv.Magnetic_Centring_Code == 1) {
          for (int a = 1; a <= 3; ++a)
            for (int b = 1; b <= 3; ++b) m.Moment_Rotation(a, b) = -m.Moment_Rotation(a, b);
          m.Time_Reversal = -m.Time_Reversal;
        }
        kv.Magnetic_Operators(n + o, j) = m;
      }
    }
  }
  kv.Lattice_Vector_Count = detail::Lattice_Vectors(kv.Lattice_Letter(1), kv.Lattice_Vectors);
  // The multiplicity counts lattice vectors as well: 4 operators with Centring_Code 2 and 2
  // lattice vectors give 2 * 4 * 2 = 16.
  if (kv.Centring_Code == 1) kv.Multiplicity = nops * kv.Lattice_Vector_Count;
  else if (kv.Centring_Code == 2) kv.Multiplicity = 2 * nops * kv.Lattice_Vector_Count;
  if (primed_group) {
    // A caller that passes a primed group requires a SHUBNIKOV line. This is tested last, so kv
    // and atoms are already complete when the error is set.
    if (!shubnikov) return fail(" Shubnikov Group has not been provided ");
    *primed_group = primed;
  }
}

}  // namespace ORVL_Magnetic_Symmetry
