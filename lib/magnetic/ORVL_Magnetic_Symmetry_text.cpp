// Magnetic groups from the magnetic-symmetry block of a phase in a control file.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "magnetic/ORVL_Magnetic_Symmetry.hpp"
#include "math/ORVL_Vector_Geometry.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/intrinsics.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace CS = ORVL_Crystallographic_Symmetry;
namespace MG = orvl_math_general;
namespace TT = ORVL_Text_Tools;

namespace ORVL_Magnetic_Symmetry {

namespace {

// Block lines are brought to this width before parsing, and lines added to a short block are
// blanks of the same width, so the parsers can read from fixed columns.
constexpr int Line_Width = 132;
// More operators than any setting of a table group could need: a count beyond it is a broken block.
constexpr long long Max_Block_Operators = 100000;

void fail(std::string_view message) { Set_Magnetic_Symmetry_Error(message); }

// The 1-based position of key in s, 0 when absent.
int at(const std::string& s, std::string_view key) { return vx::rt::index(s, key); }

// Characters i .. j (1-based) of s, nothing when j < i.
std::string part(const std::string& s, int i, int j) {
  // Out-of-range ends are clamped, so callers may pass positions worked out from a key without
  // checking them first: part("abcdef", 5, 9) gives "ef".
  if (i < 1) i = 1;
  if (j > static_cast<int>(s.size())) j = static_cast<int>(s.size());
  if (j < i) return {};
  return s.substr(static_cast<size_t>(i - 1), static_cast<size_t>(j - i + 1));
}

std::string rest_from(const std::string& s, int i) { return part(s, i, static_cast<int>(s.size())); }

// The value that follows a key at i: up to the line's "<--" note, left-adjusted and trimmed.
std::string value_from(const std::string& s, int i) {
  std::string r = rest_from(s, i);
  if (const size_t a = r.find("<--"); a != std::string::npos) r.resize(a);
  return vx::rt::trim(vx::rt::adjustl(r));
}

// Blank, comma or tab separated items of a free-format line.
std::vector<std::string> items(std::string_view s) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    // A run of separators closes one item only, so "1, 2,,3" gives three items and no empty ones.
    // The carriage return is listed so that lines with Windows endings split alike.
    if (c == ' ' || c == ',' || c == '\t' || c == '\r') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

bool whole_number(std::string_view s, int& v) {
  // std::from_chars does not accept a leading plus sign, so it is taken off here to let "+1"
  // through.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole text must be used up, so "1.5" and "3a" fail. v may already have been overwritten in
  // that case, so it counts only when the result is true.
  return ec == std::errc() && end == s.data() + s.size();
}

bool real_number(const std::string& s, float& v) {
  if (s.empty()) return false;
  char* end = nullptr;
  const float x = std::strtof(s.c_str(), &end);
  // Trailing characters make the number invalid, so a fraction such as "1/2" is refused;
  // infinities and NaN are refused too. v is left alone on failure.
  if (end != s.c_str() + s.size() || !std::isfinite(x)) return false;
  v = x;
  return true;
}

// The words of a line by the suite's splitting rules, at most ten.
std::vector<std::string> words_of(const std::string& s) {
  vx::rt::FVec<Text<40>, 10> w;
  int n = 0;
  TT::Split_Words(s, w, n);
  std::vector<std::string> out;
  // The count n may exceed the ten slots of w, so the copy stops at ten. The extra item added
  // below makes the size eleven, which the operator layout check then rejects.
  for (int i = 1; i <= std::min(n, 10); ++i) out.push_back(w(i).trimmed());
  if (n > 10) out.emplace_back("?");  // more words than any layout
  return out;
}

std::string before_comment(const std::string& s) {
  const size_t p = s.find('!');
  return p == std::string::npos ? s : s.substr(0, p);
}

void release(Magnetic_Space_Group_Type& group) {
  Reset_Magnetic_Space_Group(group);
  Init_Magnetic_Space_Group(group);
}

// ---------------------------------------------------------------------------------------------

void from_database(const std::vector<std::string>& line, Magnetic_Space_Group_Type& group) {
  // Takes symbol, setting and parent data from the first four lines and leaves the building of the
  // group to Set_Shubnikov_Group. The line vector must hold at least four entries; the caller pads
  // it.
  if (at(line[0], "Magnetic Space") == 0) {
    fail(" The Magnetic Space Group symbol is not provided in the PCR file! ");
    return;
  }
  const std::string symbol = vx::rt::fit(line[0].substr(0, line[0].find(' ')), 20);
  const std::string& l2 = line[1];
  if (at(l2, "Transform from standard:") == 0) {
    fail(" The transformation from standard is needed even if it is: a,b,c;0,0,0 ");
    return;
  }
  std::string setting;
  // The key "Transform from standard:" fills columns 1 to 24, so the value is read from column 26.
  // With an arrow note the value may contain blanks; without one only its first word is taken, as
  // nothing else marks its end.
  if (const int arrow = at(l2, "<--"); arrow > 0) {
    setting = vx::rt::trim(vx::rt::adjustl(part(l2, 26, arrow - 1)));
  } else {
    const std::string r = vx::rt::adjustl(rest_from(l2, 26));
    setting = r.substr(0, r.find(' '));
  }

  // The parent's symbol, number and transformation are kept apart, each one word.
  std::string parent_symbol, parent_number, parent_transform;
  const std::string& l3 = line[2];
  if (const int p = at(l3, "Parent space group:"), q = at(l3, "IT_number:"); p > 0 && q > 0) {
    // The key fills 19 columns, hence 20. Taking out the blanks turns "P n m a" into "Pnma", which
    // keeps the symbol a single word in the parent text joined below.
    parent_symbol = TT::Remove_Blanks(vx::rt::trim(part(l3, 20, q - 1)));
    const int arrow = at(l3, "<--");
    // The arrow ends the number only when it stands after the IT_number key; otherwise the rest of
    // the line is read.
    const std::string number = vx::rt::trim(vx::rt::adjustl(arrow > q ? part(l3, q + 10, arrow - 1) : rest_from(l3, q + 10)));
    int k = 0;
    // An unreadable number is no error: it stays empty and is left out of the parent text. Going
    // through the integer also makes "+62" into "62".
    if (whole_number(number, k)) parent_number = std::to_string(k);
  }
  const std::string& l4 = line[3];
  if (at(l4, "Transform from Parent:") > 0) {
    const int arrow = at(l4, "<--");
    parent_transform = TT::Remove_Blanks(vx::rt::trim(arrow > 0 ? part(l4, 23, arrow - 1) : rest_from(l4, 23)));
  }
  // The joined form is like "Pnma 62  a,b,c;0,0,0". Number and transformation are added only
  // behind a symbol, so without one the text stays empty and the parent argument is omitted.
  std::string parent = parent_symbol;
  if (!parent_symbol.empty()) {
    if (!parent_number.empty()) parent.append(" ").append(parent_number);
    if (!parent_transform.empty()) parent.append("  ").append(parent_transform);
  }
  if (parent.empty())
    Set_Shubnikov_Group(vx::rt::trim(symbol), setting, group);
  else
    Set_Shubnikov_Group(vx::rt::trim(symbol), setting, group, parent);
  // A transformation from the parent without its symbol goes beside the parent the table gives.
  if (!Magnetic_Symmetry_Error && parent_symbol.empty() && !parent_transform.empty())
    group.Transform_From_Parent = parent_transform;
}

// ---------------------------------------------------------------------------------------------

enum class Moment_Form { None, Uvw, Mcif };

// The vectors of a "Centring vectors" or "Anti-Centring vectors" part, from line cur on.
bool read_vectors(const std::vector<std::string>& line, size_t& cur, std::string_view key, int count, Mat<float>& into,
                  int first_column, std::string_view missing) {
  // cur moves only if the key is found. Lines passed over during the search are not looked at
  // again, so the parts must follow one another in the order in which they are asked for.
  size_t k = cur;
  while (k < line.size() && at(line[k], key) == 0) ++k;
  if (k == line.size()) {
    fail(missing);
    return false;
  }
  cur = k + 1;
  // The vectors must stand directly below the key line: a blank or comment line here counts as a
  // vector that cannot be read. Running past the block gives an empty text and so the same error.
  for (int v = 0; v < count; ++v, ++cur) {
    const std::string l = cur < line.size() ? line[cur] : std::string();
    const std::vector<std::string> it = items(before_comment(l));
    float x[3] = {0.0f, 0.0f, 0.0f};
    bool ok = it.size() >= 3;
    for (size_t j = 0; ok && j < 3; ++j) ok = real_number(it[j], x[j]);
    if (!ok) {
      fail(std::string(" Error reading the vector ").append(std::to_string(v + 1)).append(" after '").append(key)
               .append("' in line: ").append(vx::rt::trim(l)));
      return false;
    }
    // Vector v lands in column first_column + v. Centring vectors start at column 2 because column
    // 1 holds the zero translation; anti-translations start at 1.
    for (int j = 1; j <= 3; ++j) into(j, first_column + v) = x[j - 1];
  }
  return true;
}

// Writes the texts of operator k from its stored matrices, so those must be complete before the
// call. The moment matrix is printed as if it were a rotation with zero translation, and its x, y,
// z are then renamed by Moment_Part_Text.
void set_texts_of_added(Magnetic_Space_Group_Type& g, int k) {
  std::string t(40, ' ');
  CS::Operator_Text(g.Operators(k).Rotation, g.Operators(k).Translation, vx::rt::TextRef(t));
  g.Operator_Texts(k) = t;
  std::string m(40, ' ');
  CS::Operator_Text(g.Magnetic_Operators(k).Moment_Rotation, V3<float>{}, vx::rt::TextRef(m));
  g.Magnetic_Operator_Texts(k) = Moment_Part_Text(m, g.Mcif_Form);
}

void from_pcr(const std::vector<std::string>& line, Magnetic_Space_Group_Type& group, bool uvw) {
  // The block is read in one forward pass: symbol line, keyed lines up to the counts, vectors,
  // then operators, after which the remaining operators are generated. An error returns at once
  // and can leave group partly filled.
  const int last = static_cast<int>(line.size());  // lines are numbered from 1 = first
  const std::string& l1 = line[0];
  const int p = at(l1, "Magnetic Space");
  if (p == 0) {
    fail(" The Magnetic Space Group symbol is not provided in the PCR file! ");
    return;
  }
  // The key is expected right behind its "<--", so p - 4 is the last column before the arrow. A
  // "number:" that comes after the key belongs to the note and is ignored.
  if (const int q = at(l1, "number:"); q > 0 && q < p) {
    group.BNS_Symbol_Text = vx::rt::trim(part(l1, 1, q - 1));
    group.BNS_Number_Text = vx::rt::trim(part(l1, q + 7, p - 4));
  } else {
    // No number: the symbol is all before the key's arrow.
    group.BNS_Symbol_Text = vx::rt::trim(part(l1, 1, p - 4));
  }
  if (last < 2) {
    fail(" The number of symmetry operators is not provided in the PCR file! ");
    return;
  }

  int nsym = 0, cen = 0, nclat = 0, nant = 0;
  size_t cur = 1;  // 0-based index of the line being read
  bool counts = false;
  // The keyed lines may come in any order, but only those up to the line naming N_Clat are seen,
  // because reading the counts ends the loop.
  for (size_t i = 1; i < line.size(); ++i) {
    const std::string& l = line[i];
    if (const int k = at(l, "Transform to standard:"); k > 0)
      group.Transform_To_Standard = value_from(l, k + 22);
    if (const int k = at(l, "Parent Space Group:"); k > 0) {
      if (const int q = at(l, "IT_number:"); q > 0) {
        group.Parent_Group_Symbol = vx::rt::adjustl(part(l, k + 19, q - 1));
        const std::vector<std::string> it = items(before_comment(rest_from(l, q + 10)));
        int n = 0;
        // A missing or unreadable parent number is stored as 0 and does not stop the reading.
        group.Parent_Group_Number = !it.empty() && whole_number(it[0], n) ? n : 0;
      } else {
        group.Parent_Group_Symbol = value_from(l, k + 19);
      }
    }
    if (const int k = at(l, "Transform from Parent:"); k > 0)
      group.Transform_From_Parent = value_from(l, k + 22);
    if (at(l, "N_Clat") > 0) {
      // The four counts stand on the line after the one that names them. If the block ends there,
      // the empty text fails the check for four items.
      const std::string c = i + 1 < line.size() ? line[i + 1] : std::string();
      const std::vector<std::string> it = items(before_comment(c));
      bool ok = it.size() >= 4;
      int v[4] = {0, 0, 0, 0};
      for (size_t j = 0; ok && j < 4; ++j) ok = whole_number(it[j], v[j]);
      if (!ok) {
        fail(" Error reading Nsym, Cen, N_Clat and N_Ant in line: " + vx::rt::trim(c));
        return;
      }
      nsym = v[0];
      cen = v[1];
      nclat = v[2];
      nant = v[3];
      // Reading goes on below the line of counts: i is the line of names and i + 1 that of the
      // numbers.
      cur = i + 2;
      counts = true;
      break;
    }
  }
  if (!counts || nsym == 0) {
    fail(" The number of symmetry operators is not provided in the PCR file! ");
    return;
  }
  if (nsym < 0 || nclat < 0 || nant < 0) {
    fail(" Negative counts of operators or vectors in the PCR file! ");
    return;
  }
  if (cen < 0 || cen > 2) {
    fail(" The centrosymmetry code Cen must be 0, 1 or 2 in the PCR file! ");
    return;
  }
  // Cen 0 and 1 both give a factor of 1, as only 2 asks for inversion partners to be generated.
  // With 4 operators, Cen 2, one centring vector and two anti-translations the total is 2 * (1 + 1
  // + 2) * 4 = 32.
  const int factor = std::max(cen, 1);
  const long long total = static_cast<long long>(factor) * (nclat + 1LL + nant) * nsym;
  if (total > Max_Block_Operators) {
    fail(" Too many symmetry operators in the PCR file: " + std::to_string(total));
    return;
  }

  group.Anti_Translation_Count = 0;
  // Column 1 keeps the zeros of the allocation and stands for the identity translation, hence one
  // column more than the vectors given.
  group.Centring_Vectors.allocate(3, nclat + 1, 0.0f);
  group.Centring_Count = nclat + 1;
  group.Anti_Translations.allocate(3, nant, 0.0f);
  if (nant > 0) {
    group.Anti_Translation_Count = nant;
    // Provisional: once the anti-translations are read, the type becomes 2 if one of them is zero
    // to within 1.0e-4.
    group.Magnetic_Group_Type = 4;
  }
  group.Multiplicity = static_cast<int>(total);
  group.Reduced_Operator_Count = nsym;
  // All four arrays get their final size now; the operators read fill 1 to nsym and the completion
  // fills the rest.
  group.Operators.allocate(group.Multiplicity);
  group.Operator_Texts.allocate(group.Multiplicity);
  group.Magnetic_Operators.allocate(group.Multiplicity);
  group.Magnetic_Operator_Texts.allocate(group.Multiplicity);

  // "Centring vectors" is also found inside "Anti-Centring vectors", so this part is read first
  // and has to stand first in the block.
  if (nclat > 0 && !read_vectors(line, cur, "Centring vectors", nclat, group.Centring_Vectors, 2,
                                 " 'Centring vectors' line is not provided in the PCR file! "))
    return;
  if (nant > 0 && !read_vectors(line, cur, "Anti-Centring vectors", nant, group.Anti_Translations, 1,
                                " 'Anti-Centring vectors' line is not provided in the PCR file! "))
    return;
  // Time reversal alone among the anti-translations: the grey group.
  for (int a = 1; a <= nant; ++a)
    if (std::fabs(group.Anti_Translations(1, a)) + std::fabs(group.Anti_Translations(2, a)) +
            std::fabs(group.Anti_Translations(3, a)) < 1.0e-4f)
      group.Magnetic_Group_Type = 2;

  // Operator lines: layout and moment form from the first one.
  int layout = 0;
  Moment_Form form = Moment_Form::None;
  int k = 0;
  for (size_t i = cur; i < line.size() && k < nsym; ++i) {
    const std::string& raw = line[i];
    if (!raw.empty() && raw[0] == '!') continue;
    const std::string l = before_comment(raw);
    if (vx::rt::len_trim(l) == 0) continue;
    if (layout == 0) {
      // Two words mean an ordinal and "x,y,z,+1"; three mean ordinal, coordinates and moment part;
      // four add the time inversion. The first operator line decides this for all that follow.
      layout = static_cast<int>(words_of(l).size());
      if (layout < 2 || layout > 4) {
        fail(" Error in Shubnikov operator: " + vx::rt::trim(l));
        return;
      }
      if (layout == 2) form = Moment_Form::None;
      else if (l.find_first_of("uU") != std::string::npos) form = Moment_Form::Uvw;
      else if (l.find("mx") != std::string::npos || l.find("MX") != std::string::npos) form = Moment_Form::Mcif;
    }
    // Drops the ordinal in front of the operator. Its value is not checked; operators are numbered
    // by their order in the block.
    const std::string body = vx::rt::adjustl(l.substr(std::min(l.size(), l.find(' '))));
    const std::vector<std::string> w = words_of(body);
    std::string coordinates, moment;
    int time_reversal = 1;
    const std::string whole = vx::rt::trim(raw);
    if (layout == 2) {
      const std::string word = w.empty() ? std::string() : w[0];
      // The last comma separates the time inversion, so "x,y,z,-1" gives the coordinates "x,y,z"
      // and -1.
      const size_t c = word.rfind(',');
      if (c == std::string::npos || !whole_number(word.substr(c + 1), time_reversal)) {
        fail(" Error reading the time inversion in line: " + whole);
        return;
      }
      coordinates = word.substr(0, c);
    } else {
      // A three- or four-word layout whose first line shows neither u nor mx leaves the form at
      // None and ends here.
      if (form == Moment_Form::None || w.size() < 2) {
        fail(" The moment part of the operator is missing in line: " + vx::rt::trim(l));
        return;
      }
      coordinates = w[0];
      moment = w[1];
      // The fourth word must be a whole number, but the moment matrix comes from the moment text,
      // and the Time_Reversal stored below is the tr handed to Magnetic_Operator_Text.
      if (layout == 4) {
        if (w.size() < 3 || !whole_number(w[2], time_reversal)) {
          fail(" Error reading the time inversion in line: " + whole);
          return;
        }
      }
    }
    ++k;
    group.Operator_Texts(k) = coordinates;
    group.Magnetic_Operator_Texts(k) = moment;

    Symmetry_Operator& op = group.Operators(k);
    CS::Read_Operator_Text(coordinates, 1, op.Rotation, op.Translation);
    if (CS::Symmetry_Error) {
      fail(" Error in Shubnikov operator: " + vx::rt::trim(l) + " " + CS::Symmetry_Error_Message.trimmed());
      return;
    }
    M3<int> m{};
    if (form == Moment_Form::None) {
      // A moment is an axial vector and so turns with the determinant times the rotation, reversed
      // again by time inversion. The mirror diag(1,-1,1) with time inversion +1 has determinant -1
      // and gives the moment matrix diag(-1,1,-1).
      const int d = ORVL_Vector_Geometry::Determinant_I3(op.Rotation);
      for (int b = 1; b <= 3; ++b)
        for (int a = 1; a <= 3; ++a) m(a, b) = d * time_reversal * op.Rotation(a, b);
    } else {
      std::string text = vx::rt::trim(moment);
      if (form == Moment_Form::Mcif) {
        // Rewrites the mCIF form in the u, v, w letters: "mx,-my,mz" becomes "u,-v,w" once the
        // blanks left by the m's are removed.
        for (char& c : text) {
          if (c == 'm' || c == 'M') c = ' ';
          else if (c == 'x' || c == 'X') c = 'u';
          else if (c == 'y' || c == 'Y') c = 'v';
          else if (c == 'z' || c == 'Z') c = 'w';
        }
        text = TT::Remove_Blanks(text);
      }
      int ignored = 0;
      // The reader is given a phase behind the moment part, so a zero one is appended and the
      // value it returns is dropped.
      CS::Read_Magnetic_Operator_Text(text + ",0.0", m, ignored);
      if (CS::Symmetry_Error) {
        fail(" Error in Shubnikov operator: " + vx::rt::trim(l) + " " + CS::Symmetry_Error_Message.trimmed());
        return;
      }
    }
    group.Magnetic_Operators(k).Moment_Rotation = m;
    std::string text(80, ' ');
    int tr = 1;
    // The moment text is stored anew from the matrices instead of keeping the word read. The mCIF
    // form survives only if uvw was not asked for, and Mcif_Form records the choice for the texts
    // of generated operators.
    if (form == Moment_Form::Mcif && !uvw) {
      CS::Magnetic_Operator_Text(op.Rotation, m, op.Translation, vx::rt::TextRef(text), true, tr);
      group.Mcif_Form = true;
      const std::string a = vx::rt::adjustl(text);
      const size_t b1 = a.find(' ');
      const std::string r = b1 == std::string::npos ? std::string() : vx::rt::adjustl(a.substr(b1));
      group.Magnetic_Operator_Texts(k) = r.substr(0, r.find(' '));
    } else {
      CS::Magnetic_Operator_Text(op.Rotation, m, op.Translation, vx::rt::TextRef(text), std::nullopt, tr);
      group.Mcif_Form = false;
      // In this form the moment part stands between the semicolon and the closing bracket; if
      // either is not found the text is left empty.
      const size_t s = text.find(';'), e = text.find(')');
      group.Magnetic_Operator_Texts(k) =
          s != std::string::npos && e != std::string::npos && e > s ? text.substr(s + 1, e - s - 1) : std::string();
    }
    group.Magnetic_Operators(k).Time_Reversal = static_cast<float>(tr);
  }
  if (k < nsym) {
    fail(" Only " + std::to_string(k) + " of the " + std::to_string(nsym) +
         " symmetry operators are given in the PCR file! ");
    return;
  }

  // Inversion without time reversal among the operators read, for the centre's code.
  if (cen == 2) {
    group.Centre_Code = 2;
  } else {
    // For Cen 0 and 1 the code is worked out from the operators themselves: the first one with
    // rotation -1 and positive time reversal sets it to 1.
    group.Centre_Code = 0;
    for (int g = 1; g <= nsym; ++g) {
      const M3<int>& r = group.Operators(g).Rotation;
      bool inversion = group.Magnetic_Operators(g).Time_Reversal > 0.0f;
      for (int b = 1; b <= 3 && inversion; ++b)
        for (int a = 1; a <= 3; ++a) inversion = inversion && r(a, b) == (a == b ? -1 : 0);
      if (inversion) {
        group.Centre_Code = 1;
        // The operation x' = -x + t leaves t/2 fixed, so a translation of 0.5 puts the centre at
        // 0.25.
        for (int j = 1; j <= 3; ++j) group.Centre_Coordinates(j) = 0.5f * group.Operators(g).Translation(j);
        break;
      }
    }
  }

  // Completion: inversion partners, then one block per centring, then one per anti-translation.
  int next = nsym;
  // Writes the next operator as a copy of operator g with signs and a shift applied. g must
  // already be complete, and the calls together must not exceed the Multiplicity allocated.
  auto append = [&](int g, const V3<float>& shift, int rotation_sign, int moment_sign) {
    ++next;
    Symmetry_Operator& o = group.Operators(next);
    for (int b = 1; b <= 3; ++b)
      for (int a = 1; a <= 3; ++a) {
        o.Rotation(a, b) = rotation_sign * group.Operators(g).Rotation(a, b);
        group.Magnetic_Operators(next).Moment_Rotation(a, b) =
            moment_sign * group.Magnetic_Operators(g).Moment_Rotation(a, b);
      }
    V3<float> t{};
    // The sign acts on the old translation and not on the shift: 0.25 with sign -1 and no shift
    // gives -0.25 before modulo_lat is applied.
    for (int j = 1; j <= 3; ++j) t(j) = rotation_sign * group.Operators(g).Translation(j) + shift(j);
    o.Translation = MG::modulo_lat(t);
    group.Magnetic_Operators(next).Time_Reversal = static_cast<float>(moment_sign) * group.Magnetic_Operators(g).Time_Reversal;
    set_texts_of_added(group, next);
  };
  // The partners keep the moment sign because inversion has determinant -1 and leaves an axial
  // vector unchanged.
  if (cen == 2)
    for (int g = 1; g <= nsym; ++g) append(g, V3<float>{}, -1, 1);
  // The first h operators include the inversion partners, so every later block copies both halves.
  // In the example of 32, operators 1 to 8 are followed by 8 for the centring and 16 for the two
  // anti-translations.
  const int h = cen == 2 ? 2 * nsym : nsym;
  for (int l = 2; l <= group.Centring_Count; ++l)
    for (int g = 1; g <= h; ++g)
      append(g, V3<float>{group.Centring_Vectors(1, l), group.Centring_Vectors(2, l), group.Centring_Vectors(3, l)}, 1, 1);
  // The moment sign of -1 reverses both the moment matrix and the time reversal. Only the first h
  // operators are copied, so centring vectors and anti-translations are not combined with each
  // other.
  for (int a = 1; a <= group.Anti_Translation_Count; ++a)
    for (int g = 1; g <= h; ++g)
      append(g, V3<float>{group.Anti_Translations(1, a), group.Anti_Translations(2, a), group.Anti_Translations(3, a)},
             1, -1);
}

}  // namespace

// Renames the axes of a moment text and drops its blanks: "-x,y,z" becomes "-mx,my,mz" or
// "-u,v,w". The result is fitted to the input's length, so the mCIF form needs trailing blanks in
// the input as room for the added letters.
std::string Moment_Part_Text(std::string_view text, bool mcif_form) {
  std::string out;
  for (char c : text) {
    if (c == ' ') continue;
    if (c == 'x' || c == 'y' || c == 'z') {
      if (mcif_form) out.append(1, 'm').append(1, c);
      else out += c == 'x' ? 'u' : (c == 'y' ? 'v' : 'w');
    } else {
      out += c;
    }
  }
  return vx::rt::fit(out, static_cast<int>(text.size()));
}

namespace detail {

void Magnetic_Group_From_Block(const std::vector<std::string>& block, Magnetic_Space_Group_Type& group,
                               std::string_view mode_argument, bool uvw) {
  // Error state and group are cleared before anything is parsed, so the earlier contents of group
  // are gone even when the block turns out to be unusable.
  Reset_Magnetic_Symmetry_Error();
  release(group);
  std::vector<std::string> line;
  line.reserve(std::max<size_t>(block.size(), 4));
  // Left-adjusting lets the parsers rely on column 1, both for the fixed key columns of the
  // database form and for the '!' that marks a comment line.
  for (const std::string& b : block) line.push_back(vx::rt::fit(vx::rt::adjustl(b), Line_Width));
  std::string mode = vx::rt::trim(vx::rt::fit(vx::rt::adjustl(TT::Lower_Case_Copy(mode_argument)), 8));
  if (mode != "database") {
    // A line with this key, in upper or lower case, selects the database form whatever mode was
    // asked for.
    for (const std::string& l : line)
      if (at(TT::Lower_Case_Copy(l), "transform from standard:") > 0) {
        mode = "database";
        break;
      }
  }
  const size_t read = line.size();
  // The parsers read line[0] without a check, so an empty block gets one blank line and ends in
  // their message about the missing symbol.
  if (line.empty()) line.emplace_back(Line_Width, ' ');
  if (mode == "pcr") {
    // from_pcr takes the size of this vector as the number of lines given, so unlike the database
    // form it is not padded to four.
    line.resize(std::max<size_t>(read, 1), std::string(Line_Width, ' '));
    from_pcr(line, group, uvw);
  } else if (mode == "database") {
    // The database block has four lines at fixed places; those beyond the block are blank.
    while (line.size() < 4) line.emplace_back(Line_Width, ' ');
    from_database(line, group);
  } else if (mode == "qvl") {
    fail(" => Magnetic groups from QVL text are not available");
  } else {
    fail(" => Unknown kind of magnetic-group text: " + vx::rt::trim(mode_argument));
  }
}

}  // namespace detail

}  // namespace ORVL_Magnetic_Symmetry
