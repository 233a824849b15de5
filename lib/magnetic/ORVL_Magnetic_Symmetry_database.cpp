// Shubnikov groups from the magnetic space-group database, by number or by BNS or OG symbol.
#include <string>
#include <vector>

#include "magnetic/ORVL_Magnetic_Database.hpp"
#include "magnetic/ORVL_Magnetic_Symmetry.hpp"
#include "magnetic/ORVL_Magnetic_Symmetry_internal.hpp"
#include "math/ORVL_Vector_Geometry.hpp"
#include "rt/listio.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace ORVL_Magnetic_Symmetry {

namespace md = ORVL_Magnetic_Database;

namespace {

using detail::Coset_Entry;

// The value is read into a local first, so n keeps its old content when the text is blank or does
// not read as an integer.
bool read_whole_number(std::string_view text, int& n) {
  if (vx::rt::len_trim(text) == 0) return false;
  int v = 0;
  if (!vx::rt::read_list_from(text, v).ok()) return false;
  n = v;
  return true;
}

// Linear scan by exact, case-sensitive comparison. Both symbols of an entry are tested before the
// next entry, so a text that is the BNS symbol of one group and the OG symbol of another gives the
// lower number. Numbers start at 1, which leaves 0 free for "not found".
int find_group(std::string_view symbol) {
  const std::string s = vx::rt::trim(symbol);
  const auto& d = md::Magnetic_Group_Database;
  for (int i = 1; i <= md::Max_Magnetic_Groups; ++i)
    if (d.BNS_Symbol(i).trimmed() == s || d.OG_Symbol(i).trimmed() == s) return i;
  return 0;
}

// Works only because the table's sequential numbers run through the crystal systems in blocks. The
// ranges join without gaps from 1 to 1651.
const char* crystal_system(int n) {
  if (n >= 1 && n <= 7) return "Triclinic";
  if (n >= 8 && n <= 98) return "Monoclinic";
  if (n >= 99 && n <= 660) return "Orthorhombic";
  if (n >= 661 && n <= 1230) return "Tetragonal";
  if (n >= 1231 && n <= 1338) return "Trigonal";
  if (n >= 1339 && n <= 1502) return "Hexagonal";
  if (n >= 1503 && n <= 1651) return "Cubic";
  return "Unknown";
}

// The parent symbol from the group's own symbol: a grey group's trailing 1' goes first, a type-4 lattice
// loses its subscript, the primes go.
std::string parent_symbol(const std::string& symbol, int type) {
  std::string s = symbol.substr(0, std::min<size_t>(symbol.size(), 20));
  // Has to run before the primes are blanked, or the digit 1 would stay behind: "Pnma1'" becomes
  // "Pnma" here.
  if (type == 2 && s.size() > 2 && s.compare(s.size() - 2, 2, "1'") == 0) s.erase(s.size() - 2);
  // Padding to the full width keeps the fixed positions 1 to 3 below inside the string, however
  // short the symbol is.
  s.resize(20, ' ');
  if (type == 4) {
    // A subscript starting with 2 is one character longer, so the flag is taken before that
    // position is overwritten. For type 4, "P_2ab" loses "_2a", while "P_ab" loses only "_a".
    const bool two = s[2] == '2';
    s[1] = ' ';
    s[2] = ' ';
    if (two) s[3] = ' ';
  }
  for (char& c : s)
    if (c == '\'') c = ' ';
  return vx::rt::trim(ORVL_Text_Tools::Remove_Blanks(s));
}

// Without a parent text, the number and symbol come from the group itself, type 4 using the OG
// pair and the other types the BNS pair. With one, the second word decides the layout: "Pnma 62
// a,b,c;0,0,0" gives number 62, while "Pnma a,b,c;0,0,0" gives number 0 and takes that word as the
// transformation. The text is split at blanks, so the transformation must contain none.
void set_parent(Magnetic_Space_Group_Type& w, std::optional<std::string_view> parent) {
  if (!parent) {
    const std::string number = (w.Magnetic_Group_Type == 4 ? w.OG_Number_Text : w.BNS_Number_Text).trimmed();
    int k = 0;
    // Keeps the part before the dot, so "62.441" gives 62; without a dot the whole text is read.
    if (read_whole_number(number.substr(0, number.find('.')), k)) w.Parent_Group_Number = k;
    const std::string symbol = (w.Magnetic_Group_Type == 4 ? w.OG_Symbol_Text : w.BNS_Symbol_Text).trimmed();
    w.Parent_Group_Symbol = parent_symbol(symbol, w.Magnetic_Group_Type);
    return;
  }
  std::vector<std::string> words;
  const std::string text = vx::rt::trim(vx::rt::adjustl(*parent));
  for (size_t i = 0; i < text.size();) {
    while (i < text.size() && text[i] == ' ') ++i;
    size_t j = i;
    while (j < text.size() && text[j] != ' ') ++j;
    if (j > i) words.push_back(text.substr(i, j - i));
    i = j;
  }
  if (!words.empty()) w.Parent_Group_Symbol = words[0];
  int k = 0;
  if (words.size() > 1 && read_whole_number(words[1], k)) {
    w.Parent_Group_Number = k;
    if (words.size() > 2) w.Transform_From_Parent = words[2];
  } else {
    w.Parent_Group_Number = 0;
    if (words.size() > 1) w.Transform_From_Parent = words[1];
  }
}

// The group n of the loaded store in its standard setting, into w (at its defaults). False with the
// module's error state when the table's entry does not make a group.
bool build_standard(int n, bool mcif, std::optional<std::string_view> parent, Magnetic_Space_Group_Type& w) {
  const auto& d = md::Magnetic_Group_Database;
  w.Shubnikov_Number = n;
  w.BNS_Number_Text = d.BNS_Number(n).str();
  w.OG_Number_Text = d.OG_Number(n).str();
  w.BNS_Symbol_Text = d.BNS_Symbol(n).str();
  w.OG_Symbol_Text = d.OG_Symbol(n).str();
  w.Magnetic_Group_Type = d.Group_Type(n);
  w.Mcif_Form = mcif;
  w.Magnetic_Cell = true;
  w.Moment_Constraints = false;
  w.Transform_From_Parent = "";
  w.Transform_To_Standard = "a,b,c;0,0,0";
  w.Transform_From_Standard = "a,b,c;0,0,0";
  set_parent(w, parent);
  w.Standard_Setting = true;
  w.Crystal_System = crystal_system(n);
  w.Lattice_Type = w.Magnetic_Group_Type == 4 ? d.BNS_Symbol(n).sub(1, 3) : d.BNS_Symbol(n).sub(1, 1);
  w.Lattice_Symbol = w.Lattice_Type.str();

  const std::string bad = " => The data base entry of the group " + std::to_string(n) + " does not make a group";
  // Centrings: the lattice vectors after the three cell edges.
  const int nc = d.BNS_Lattice_Count(n) - 2;
  // A primitive lattice has a count of 3 and gives nc = 1, the null vector alone, so anything less
  // cannot be a lattice.
  if (nc < 1 || d.Site_Count(n) < 1) {
    Set_Magnetic_Symmetry_Error(bad);
    return false;
  }
  std::vector<V3<float>> centrings(static_cast<size_t>(nc), V3<float>{});
  // Slot 1 stays the null vector. Slot k takes table vector k + 2, so the first real centring,
  // slot 2, comes from vector 4.
  for (int k = 2; k <= nc; ++k) {
    const float den = static_cast<float>(d.BNS_Lattice_Den(k + 2, n));
    if (den == 0.0f) {
      Set_Magnetic_Symmetry_Error(bad);
      return false;
    }
    for (int i = 1; i <= 3; ++i)
      centrings[static_cast<size_t>(k - 1)](i) = static_cast<float>(d.BNS_Lattice_Vector(i, k + 2, n)) / den;
  }
  w.Centring_Count = nc;
  w.Centring_Vectors.allocate(3, nc, 0.0f);
  for (int k = 2; k <= nc; ++k)
    for (int i = 1; i <= 3; ++i) w.Centring_Vectors(i, k) = centrings[static_cast<size_t>(k - 1)](i);

  // The general position, each entry with the time reversal its own moment matrix says: the order of
  // the table's operator list need not be that of its general position.
  const bool grey = w.Magnetic_Group_Type == 2;
  const int p = d.Site_Position_Count(1, n);
  std::vector<Coset_Entry> reps;
  for (int k = 1; k <= p; ++k) {
    Coset_Entry e;
    M3<int> m{};
    for (int j = 1; j <= 3; ++j)
      for (int i = 1; i <= 3; ++i) {
        e.Rotation(i, j) = d.BNS_Site_Xyz(i, j, k, 1, n);
        m(i, j) = d.BNS_Site_Moment(i, j, k, 1, n);
      }
    const int den = d.BNS_Site_Offset_Den(k, 1, n);
    if (den == 0) {
      Set_Magnetic_Symmetry_Error(bad);
      return false;
    }
    V3<float> t{};
    for (int i = 1; i <= 3; ++i)
      t(i) = static_cast<float>(d.BNS_Site_Offset(i, k, 1, n)) / static_cast<float>(den);
    e.Translation = detail::Reduced_Translation(t, 1.0e-5f);
    // A moment is an axial vector: an operator R without time reversal turns it by det(R)·R, one
    // with it by the negative. For the mirror diag(1,-1,1), det is -1, so a moment matrix
    // diag(-1,1,-1) means +1 and diag(1,-1,1) means -1.
    const int det = ORVL_Vector_Geometry::Determinant_I3(e.Rotation);
    bool plus = true, minus = true, zero = true;
    for (int j = 1; j <= 3; ++j)
      for (int i = 1; i <= 3; ++i) {
        plus = plus && m(i, j) == det * e.Rotation(i, j);
        minus = minus && m(i, j) == -det * e.Rotation(i, j);
        zero = zero && m(i, j) == 0;
      }
    // In a grey group each position occurs with both time signs, so the moment cancels and its
    // matrix must be zero. Elsewhere the determinant test matters too: with det 0 and a zero
    // moment matrix, plus and minus would both hold.
    if (grey ? !zero : (!(plus || minus) || (det != 1 && det != -1))) {
      Set_Magnetic_Symmetry_Error(bad);
      return false;
    }
    e.Time_Reversal = grey || plus ? 1 : -1;
    reps.push_back(e);
  }
  // The list grows to 2p entries, time-reversed copies last, while p stays the count of unreversed
  // ones. Each entry is copied out before push_back, which may move the storage.
  if (grey)
    for (int k = 0; k < p; ++k) {
      Coset_Entry e = reps[static_cast<size_t>(k)];
      e.Time_Reversal = -1;
      reps.push_back(e);
    }
  // The p < 1 test comes first so that reps[0] exists when it is read. As a cross-check, 8
  // representatives with 2 centrings must match a stored multiplicity of 16.
  if (p < 1 || (!grey && p * nc != d.Site_Multiplicity(1, n)) || !(reps[0].Rotation == M3<int>{1, 0, 0, 0, 1, 0, 0, 0, 1})) {
    Set_Magnetic_Symmetry_Error(bad);
    return false;
  }
  // The lists are filled before the centrosymmetry is determined from the record. If Centre_Code
  // comes out as 2, the representatives are reordered into inversion partners and the lists filled
  // again, and the reduced set is half of p, for example 4 of 8.
  detail::Fill_Operator_Lists(w, reps, centrings);
  detail::Set_Centrosymmetry(w, p);
  w.Reduced_Operator_Count = p;
  if (w.Centre_Code == 2) {
    if (!detail::Order_Inversion_Partners(reps, centrings, grey)) {
      Set_Magnetic_Symmetry_Error(bad);
      return false;
    }
    detail::Fill_Operator_Lists(w, reps, centrings);
    w.Reduced_Operator_Count = p / 2;
  }
  return true;
}

// Gives the store up at the end of every call, unless the caller keeps it.
class Store_Release {
 public:
  explicit Store_Release(bool keep) : keep_(keep) {}
  // Being a destructor, this covers every way out of the calling function, early error returns
  // included.
  ~Store_Release() {
    if (!keep_) md::Release_Magnetic_Database();
  }
  // Copying is barred because each copy would release the store again on its own destruction.
  Store_Release(const Store_Release&) = delete;
  Store_Release& operator=(const Store_Release&) = delete;

 private:
  bool keep_;
};

}  // namespace

// Expects the store to be loaded already and neither loads nor releases it. A symbol that reads as
// an integer is taken as the sequential number, and one out of range is an error with no search by
// name.
void detail::Shubnikov_Group_From_Store(std::string_view symbol, std::string_view setting,
                                        Magnetic_Space_Group_Type& group, std::optional<std::string_view> parent,
                                        std::optional<bool> mcif) {
  Reset_Magnetic_Space_Group(group);
  Reset_Magnetic_Symmetry_Error();
  int n = 0;
  if (read_whole_number(symbol, n)) {
    if (n < 1 || n > md::Max_Magnetic_Groups) {
      Set_Magnetic_Symmetry_Error(" => The number of the Shubnikov group: " + vx::rt::write_list_text(n) +
                                  " is illegal!");
      return;
    }
  } else {
    n = find_group(symbol);
    if (n == 0) {
      Set_Magnetic_Symmetry_Error(" => The BNS symbol: " + vx::rt::trim(symbol) + " is illegal! ");
      return;
    }
  }

  // Building in a local record keeps group at its defaults when the table entry is refused.
  Magnetic_Space_Group_Type w;
  // An absent mcif means false here, unlike the record's own default of true.
  if (!build_standard(n, mcif.value_or(false), parent, w)) return;
  const std::string s = vx::rt::trim(setting);
  // A blank or identity setting needs no transformation, so the standard record is moved out as it
  // is.
  if (!s.empty() && s != "a,b,c;0,0,0") {
    Set_Magnetic_Space_Group(setting, w, group);
    return;
  }
  group = std::move(w);
}

void Set_Shubnikov_Group(std::string_view symbol, std::string_view setting, Magnetic_Space_Group_Type& group,
                         std::optional<std::string_view> parent, std::optional<bool> mcif,
                         std::optional<bool> keep_database) {
  // The reset is repeated in Shubnikov_Group_From_Store, but a failed database read returns before
  // reaching it, and group must be at its defaults then too.
  Reset_Magnetic_Space_Group(group);
  Reset_Magnetic_Symmetry_Error();
  // Created before the store is allocated, so a failed read also gives the store up. It tests
  // whether the argument is present, not its value, so passing false keeps the store as well.
  Store_Release release(keep_database.has_value());
  md::Allocate_Magnetic_Database();
  md::Read_Magnetic_Database();
  // The store is not looked at after a failed read: what it holds is partly the old table.
  if (md::Database_Error) {
    Set_Magnetic_Symmetry_Error(md::Database_Error_Text.trimmed());
    return;
  }
  detail::Shubnikov_Group_From_Store(symbol, setting, group, parent, mcif);
}

}  // namespace ORVL_Magnetic_Symmetry
