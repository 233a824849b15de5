#include "symmetry/ORVL_Symmetry_Tables.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "symmetry/ORVL_Symmetry_Tables_data.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace ORVL_Symmetry_Tables {

namespace {

constexpr int n_settings = 612;
constexpr int n_groups = 230;
constexpr int n_wyckoff = 273;

// Reads the text as one integer the way a free-format read does: leading blanks skipped,
// the first item ends at a blank, a comma, a slash or the end; it must be a decimal integer
// with an optional sign. Anything else, a blank text included, is not a number.
std::optional<int> free_format_integer(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  size_t j = i;
  while (j < s.size() && s[j] != ' ' && s[j] != ',' && s[j] != '/') ++j;
  std::string_view item = s.substr(i, j - i);
  if (item.empty()) return std::nullopt;
  bool negative = false;
  if (item.front() == '+' || item.front() == '-') {
    negative = item.front() == '-';
    item.remove_prefix(1);
  }
  if (item.empty()) return std::nullopt;
  long long value = 0;
  for (char c : item) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > 2147483648LL) return std::nullopt;  // does not fit a 32-bit integer
  }
  if (negative) value = -value;
  if (value > 2147483647LL) return std::nullopt;
  return static_cast<int>(value);
}

void fill_setting_rows(vx::rt::Vec<Setting_Entry>& table) {
  for (int i = 1; i <= n_settings; ++i) {
    const data::Setting_Row& r = data::Setting_Rows[i - 1];
    Setting_Entry& e = table(i);
    e.IT_Number = r.it_number;
    e.HM_Symbol = r.hm_symbol;
    e.Hall_Symbol = r.hall_symbol;
    e.Laue_Code = r.laue_code;
    e.Point_Group_Code = r.point_group_code;
    for (int k = 1; k <= 6; ++k) e.Asu_Limits(k) = r.asu_limits[k - 1];
    e.Setting_Code = r.setting_code;
  }
}

// Every field of every row written, the texts after the row's count blank (in one stretch: the texts of a row lie
// side by side).
void fill_wyckoff_rows(vx::rt::Vec<Wyckoff_Entry>& table) {
  static_assert(sizeof(Wyckoff_Entry::Orbit_Texts) == 26 * sizeof(vx::rt::Text<15>) && sizeof(vx::rt::Text<15>) == 15);
  for (int i = 1; i <= n_wyckoff; ++i) {
    const data::Wyckoff_Row& r = data::Wyckoff_Rows[i - 1];
    Wyckoff_Entry& row = table(i);
    row.Group_Symbol = r.group_symbol;
    row.Orbit_Count = r.orbit_count;
    const int written = std::clamp(r.orbit_count, 0, 26);
    for (int k = 1; k <= written; ++k) row.Orbit_Texts(k) = r.orbit_texts[k - 1];
    std::memset(static_cast<void*>(row.Orbit_Texts.v + written), ' ', static_cast<size_t>(26 - written) * 15);
  }
}

// A text as the blank-padded comparisons of the tables see it: without its trailing blanks.
std::string_view key_of(std::string_view s) { return s.substr(0, static_cast<size_t>(vx::rt::len_trim(s))); }

// Rows of a table under a text key, each key giving its first row, as a search from the top of the table finds
// it. Open addressing in a fixed power of two of slots, each holding the row whose text is the key and the row
// given back (they differ where one table is looked up by the texts of another); the keys stay in their tables.
// Made once per process for 612 keys at most, where an index of nodes (an allocation per key) was most of the
// reference tables' first use.
class Row_Index {
 public:
  // Key_Text(row) is the key text of a row of the keyed table, already without trailing blanks.
  template <typename Key_Text>
  void add(int key_row, int value, std::string_view key, Key_Text key_text) {
    for (size_t i = slot(key);; i = (i + 1) & Slot_Mask) {
      Slot& s = slots_[i];
      if (s.key_row == 0) {
        s.key_row = static_cast<std::uint16_t>(key_row);
        s.value = static_cast<std::uint16_t>(value);
        return;
      }
      if (key_text(s.key_row) == key) return;  // a later row of a key already there
    }
  }
  template <typename Key_Text>
  int find(std::string_view key, Key_Text key_text) const {
    for (size_t i = slot(key);; i = (i + 1) & Slot_Mask) {
      const Slot& s = slots_[i];
      if (s.key_row == 0) return 0;
      if (key_text(s.key_row) == key) return s.value;
    }
  }

 private:
  static constexpr size_t Slot_Count = 1024, Slot_Mask = Slot_Count - 1;  // at most 612 keys: short probes
  static_assert(Slot_Count > n_settings);
  struct Slot {
    std::uint16_t key_row = 0;  // 0: empty
    std::uint16_t value = 0;
  };
  static size_t slot(std::string_view key) {
    std::uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a
    for (char c : key) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    return static_cast<size_t>(h ^ (h >> 29)) & Slot_Mask;
  }
  std::array<Slot, Slot_Count> slots_{};
};

// The compiled-in tables with their indexes, built once on first use and never changed after. The indexes by
// Hall symbol serve only a symbol that is not found by its Hermann-Mauguin form, and are built apart, at their
// own first use.
struct Reference_Tables {
  vx::rt::Vec<Setting_Entry> settings = vx::rt::Vec<Setting_Entry>(n_settings);
  Row_Index by_hm, wyckoff_by_symbol;
  std::array<int, n_groups + 1> first_of_number{};
  std::array<int, n_groups + 1> origin_two_of_number{};

  std::string_view hm_key(int d) const { return key_of(settings(d).HM_Symbol.view()); }
  std::string_view hall_key(int d) const { return key_of(settings(d).Hall_Symbol.view()); }
  // The Wyckoff rows are read as compiled in, where their texts are no longer than the table's fields.
  static std::string_view wyckoff_key(int i) { return key_of(data::Wyckoff_Rows[i - 1].group_symbol); }

  int row_of_hm(std::string_view key) const {
    return by_hm.find(key_of(key), [this](int d) { return hm_key(d); });
  }
  int wyckoff_row(std::string_view key) const {
    return wyckoff_by_symbol.find(key_of(key), [this](int i) { return wyckoff_key(i); });
  }

  Reference_Tables() {
    fill_setting_rows(settings);
    for (int d = 1; d <= n_settings; ++d) {
      const Setting_Entry& e = settings(d);
      by_hm.add(d, d, hm_key(d), [this](int r) { return hm_key(r); });
      const int n = e.IT_Number;
      if (n >= 1 && n <= n_groups) {
        if (first_of_number[static_cast<size_t>(n)] == 0) first_of_number[static_cast<size_t>(n)] = d;
        if (origin_two_of_number[static_cast<size_t>(n)] == 0 && vx::rt::same(e.Setting_Code.view(), "2"))
          origin_two_of_number[static_cast<size_t>(n)] = d;
      }
    }
    for (int i = 1; i <= n_wyckoff; ++i)
      wyckoff_by_symbol.add(i, i, wyckoff_key(i), [this](int r) { return wyckoff_key(r); });
  }
};

// Never destroyed: the end of the process returns its memory at once, where taking its index entries apart in the
// exit handlers is a measurable part of a short run.
const Reference_Tables& reference() {
  static const Reference_Tables& tables = *new Reference_Tables;
  return tables;
}

// The setting rows by their Hall symbols in capitals.
struct Upper_Hall_Index {
  std::array<vx::rt::Text<16>, n_settings> upper_halls;  // row d at d - 1
  Row_Index rows;

  std::string_view key(int d) const { return key_of(upper_halls[static_cast<size_t>(d - 1)].view()); }
  int find(std::string_view k) const {
    return rows.find(key_of(k), [this](int d) { return key(d); });
  }

  explicit Upper_Hall_Index(const Reference_Tables& t) {
    for (int d = 1; d <= n_settings; ++d) {
      vx::rt::Text<16>& u = upper_halls[static_cast<size_t>(d - 1)];
      u = t.settings(d).Hall_Symbol.view();
      for (char* c = u.data(); c != u.data() + u.size(); ++c) *c = vx::rt::upper_letter(*c);
    }
    for (int d = 1; d <= n_settings; ++d) rows.add(d, d, key(d), [this](int r) { return key(r); });
  }
};

const Upper_Hall_Index& upper_hall_index() {
  static const Upper_Hall_Index& index = *new Upper_Hall_Index(reference());
  return index;
}

// The Wyckoff rows by the Hall symbols (as stored) of the settings whose Hermann-Mauguin symbol has one: the first
// such setting of a Hall symbol gives its row.
struct Wyckoff_Hall_Index {
  const Reference_Tables& t;
  Row_Index rows;

  int find(std::string_view k) const {
    return rows.find(key_of(k), [this](int d) { return t.hall_key(d); });
  }

  explicit Wyckoff_Hall_Index(const Reference_Tables& tables) : t(tables) {
    for (int d = 1; d <= n_settings; ++d) {
      if (const int w = t.wyckoff_row(t.hm_key(d)); w > 0)
        rows.add(d, w, t.hall_key(d), [this](int r) { return t.hall_key(r); });
    }
  }
};

const Wyckoff_Hall_Index& wyckoff_hall_index() {
  static const Wyckoff_Hall_Index& index = *new Wyckoff_Hall_Index(reference());
  return index;
}

}  // namespace

// The loadable copies are copies of the reference rows, which are built from the same compiled-in rows.
void Load_Setting_Table() {
  if (!Setting_Table.allocated()) Setting_Table.allocate(n_settings);
  const vx::rt::Vec<Setting_Entry>& rows = reference().settings;
  for (int i = 1; i <= n_settings; ++i) Setting_Table(i) = rows(i);
}

void Release_Setting_Table() {
  if (Setting_Table.allocated()) Setting_Table.deallocate();
}

void Load_Convention_Table() {
  if (!Convention_Table.allocated()) Convention_Table.allocate(n_groups);
  for (int i = 1; i <= n_groups; ++i) Convention_Table(i) = data::Convention_Rows[i - 1];
}

void Release_Convention_Table() {
  if (Convention_Table.allocated()) Convention_Table.deallocate();
}

void Load_Wyckoff_Table() {
  if (!Wyckoff_Table.allocated()) Wyckoff_Table.allocate(n_wyckoff);
  fill_wyckoff_rows(Wyckoff_Table);
}

void Release_Wyckoff_Table() {
  if (Wyckoff_Table.allocated()) Wyckoff_Table.deallocate();
}

void Load_Group_Generators() {
  for (int n = 1; n <= n_groups; ++n) {
    const data::Generator_Row& r = data::Generator_Rows[n - 1];
    std::string text = vx::rt::fit(r.symbol, 10) + ": " + r.generators;
    // The two longest lists fill the text to the end of their room and end without a blank.
    if (n != 227 && n != 228) text += ' ';
    Generator_Texts(n) = text;
  }
}

void Get_Group_Generators(std::string_view Symbol_Or_Number, vx::rt::TextRef Generators) {
  Tables_Error = false;
  if (!Generator_Texts_Filled) {
    Load_Group_Generators();
    Generator_Texts_Filled = true;
  }
  bool found = false;
  if (std::optional<int> n = free_format_integer(Symbol_Or_Number)) {
    if (*n >= 1 && *n <= n_groups) {
      Generators = Generator_Texts(*n).sub(12, 120);
      found = true;
    } else {
      Generators = Generator_Texts(1).sub(12, 120);
    }
  } else if (vx::rt::len_trim(Symbol_Or_Number) > 0) {
    // A blank text matches no symbol, even one of length 0.
    const std::string key = ORVL_Text_Tools::Upper_Case_Copy(Symbol_Or_Number);
    const int len = static_cast<int>(key.size());
    for (int n = 1; n <= n_groups && !found; ++n) {
      std::string sym = vx::rt::fit(ORVL_Text_Tools::Upper_Case_Copy(Generator_Texts(n).sub(1, 10)), len);
      if (sym == key) {
        Generators = Generator_Texts(n).sub(12, 120);
        found = true;
      }
    }
  }
  if (!found) {
    Tables_Error = true;
    Tables_Error_Message = " Error in the symbol or number of the space group";
  }
}

int Find_Wyckoff_Row(std::string_view Symbol) {
  if (!Wyckoff_Table.allocated()) Load_Wyckoff_Table();
  const std::string key = vx::rt::fit(Symbol, 12);
  for (int i = 1; i <= Wyckoff_Table.size(); ++i) {
    if (vx::rt::same(Wyckoff_Table(i).Group_Symbol.view(), key)) return i;
  }
  return 0;
}

int Find_Wyckoff_Row_Of_Setting(std::string_view Symbol, std::string_view Hall_Symbol) {
  if (int row = Find_Wyckoff_Row(Symbol); row > 0) return row;
  if (vx::rt::len_trim(Hall_Symbol) == 0) return 0;
  if (!Setting_Table.allocated()) Load_Setting_Table();
  const std::string hall = vx::rt::fit(Hall_Symbol, 16);
  for (int i = 1; i <= Setting_Table.size(); ++i) {
    const Setting_Entry& s = Setting_Table(i);
    if (!vx::rt::same(s.Hall_Symbol.view(), hall)) continue;
    if (int row = Find_Wyckoff_Row(s.HM_Symbol.view()); row > 0) return row;
  }
  return 0;
}

const vx::rt::Vec<Setting_Entry>& Reference_Setting_Table() { return reference().settings; }
// Made apart, at its first use: the space-group constructor reads the rows as compiled in.
const vx::rt::Vec<Wyckoff_Entry>& Reference_Wyckoff_Table() {
  static const vx::rt::Vec<Wyckoff_Entry>& table = *[] {
    auto* t = new vx::rt::Vec<Wyckoff_Entry>(n_wyckoff);
    fill_wyckoff_rows(*t);
    return t;
  }();
  return table;
}

int Reference_Wyckoff_Orbit_Count(int Row) {
  return Row >= 1 && Row <= n_wyckoff ? data::Wyckoff_Rows[Row - 1].orbit_count : 0;
}

std::string_view Reference_Wyckoff_Orbit_Text(int Row, int K) {
  if (Row < 1 || Row > n_wyckoff || K < 1 || K > data::Wyckoff_Rows[Row - 1].orbit_count || K > 26) return {};
  return key_of(data::Wyckoff_Rows[Row - 1].orbit_texts[K - 1]);
}

int Reference_Row_Of_HM(std::string_view Symbol) { return reference().row_of_hm(Symbol.substr(0, 12)); }

int Reference_Row_Of_Upper_Hall(std::string_view Symbol) { return upper_hall_index().find(Symbol.substr(0, 16)); }

int Reference_Row_Of_Number(int Number, bool Origin_Two) {
  if (Number < 1 || Number > n_groups) return 0;
  const Reference_Tables& t = reference();
  const size_t n = static_cast<size_t>(Number);
  return Origin_Two && t.origin_two_of_number[n] > 0 ? t.origin_two_of_number[n] : t.first_of_number[n];
}

int Reference_Wyckoff_Row(std::string_view Symbol) { return reference().wyckoff_row(Symbol.substr(0, 12)); }

int Reference_Wyckoff_Row_Of_Setting(std::string_view Symbol, std::string_view Hall_Symbol) {
  if (int row = Reference_Wyckoff_Row(Symbol); row > 0) return row;
  if (vx::rt::len_trim(Hall_Symbol) == 0) return 0;
  return wyckoff_hall_index().find(Hall_Symbol.substr(0, 16));
}

}  // namespace ORVL_Symmetry_Tables
