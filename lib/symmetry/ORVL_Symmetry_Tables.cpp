#include "symmetry/ORVL_Symmetry_Tables.hpp"

#include <array>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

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

void fill_wyckoff_rows(vx::rt::Vec<Wyckoff_Entry>& table) {
  for (int i = 1; i <= n_wyckoff; ++i) {
    const data::Wyckoff_Row& r = data::Wyckoff_Rows[i - 1];
    Wyckoff_Entry row;  // every text blank
    row.Group_Symbol = r.group_symbol;
    row.Orbit_Count = r.orbit_count;
    for (int k = 1; k <= r.orbit_count && k <= 26; ++k) {
      if (r.orbit_texts[k - 1] != nullptr) row.Orbit_Texts(k) = r.orbit_texts[k - 1];
    }
    table(i) = row;
  }
}

// A text as the blank-padded comparisons of the tables see it: without its trailing blanks.
std::string_view key_of(std::string_view s) { return s.substr(0, static_cast<size_t>(vx::rt::len_trim(s))); }

// The compiled-in tables with their indexes, built once on first use and never changed after.
struct Reference_Tables {
  vx::rt::Vec<Setting_Entry> settings = vx::rt::Vec<Setting_Entry>(n_settings);
  vx::rt::Vec<Wyckoff_Entry> wyckoff = vx::rt::Vec<Wyckoff_Entry>(n_wyckoff);
  std::vector<std::string> upper_halls;  // reserved whole: the index holds views of its texts
  // Each key gives its first row, as the searches from the top of a table find it.
  std::unordered_map<std::string_view, int> by_hm, by_upper_hall, wyckoff_by_symbol, wyckoff_by_hall;
  std::array<int, n_groups + 1> first_of_number{};
  std::array<int, n_groups + 1> origin_two_of_number{};

  Reference_Tables() {
    fill_setting_rows(settings);
    fill_wyckoff_rows(wyckoff);
    upper_halls.reserve(n_settings);
    // Sized once for their keys: growing them entry by entry rehashed each several times.
    by_hm.reserve(n_settings);
    by_upper_hall.reserve(n_settings);
    wyckoff_by_symbol.reserve(n_wyckoff);
    wyckoff_by_hall.reserve(n_settings);
    for (int d = 1; d <= n_settings; ++d) upper_halls.push_back(vx::rt::upper(settings(d).Hall_Symbol.view()));
    for (int d = 1; d <= n_settings; ++d) {
      const Setting_Entry& e = settings(d);
      by_hm.emplace(key_of(e.HM_Symbol.view()), d);
      by_upper_hall.emplace(key_of(upper_halls[static_cast<size_t>(d - 1)]), d);
      const int n = e.IT_Number;
      if (n >= 1 && n <= n_groups) {
        if (first_of_number[static_cast<size_t>(n)] == 0) first_of_number[static_cast<size_t>(n)] = d;
        if (origin_two_of_number[static_cast<size_t>(n)] == 0 && vx::rt::same(e.Setting_Code.view(), "2"))
          origin_two_of_number[static_cast<size_t>(n)] = d;
      }
    }
    for (int i = 1; i <= n_wyckoff; ++i) wyckoff_by_symbol.emplace(key_of(wyckoff(i).Group_Symbol.view()), i);
    for (int d = 1; d <= n_settings; ++d) {
      const Setting_Entry& e = settings(d);
      auto w = wyckoff_by_symbol.find(key_of(e.HM_Symbol.view()));
      if (w != wyckoff_by_symbol.end()) wyckoff_by_hall.emplace(key_of(e.Hall_Symbol.view()), w->second);
    }
  }
};

// Never destroyed: the end of the process returns its memory at once, where taking its index entries apart in the
// exit handlers is a measurable part of a short run.
const Reference_Tables& reference() {
  static const Reference_Tables& tables = *new Reference_Tables;
  return tables;
}

int row_of(const std::unordered_map<std::string_view, int>& index, std::string_view key) {
  auto it = index.find(key_of(key));
  return it == index.end() ? 0 : it->second;
}

}  // namespace

void Load_Setting_Table() {
  if (!Setting_Table.allocated()) Setting_Table.allocate(n_settings);
  fill_setting_rows(Setting_Table);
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
const vx::rt::Vec<Wyckoff_Entry>& Reference_Wyckoff_Table() { return reference().wyckoff; }

int Reference_Row_Of_HM(std::string_view Symbol) { return row_of(reference().by_hm, Symbol.substr(0, 12)); }

int Reference_Row_Of_Upper_Hall(std::string_view Symbol) {
  return row_of(reference().by_upper_hall, Symbol.substr(0, 16));
}

int Reference_Row_Of_Number(int Number, bool Origin_Two) {
  if (Number < 1 || Number > n_groups) return 0;
  const Reference_Tables& t = reference();
  const size_t n = static_cast<size_t>(Number);
  return Origin_Two && t.origin_two_of_number[n] > 0 ? t.origin_two_of_number[n] : t.first_of_number[n];
}

int Reference_Wyckoff_Row(std::string_view Symbol) {
  return row_of(reference().wyckoff_by_symbol, Symbol.substr(0, 12));
}

int Reference_Wyckoff_Row_Of_Setting(std::string_view Symbol, std::string_view Hall_Symbol) {
  if (int row = Reference_Wyckoff_Row(Symbol); row > 0) return row;
  if (vx::rt::len_trim(Hall_Symbol) == 0) return 0;
  return row_of(reference().wyckoff_by_hall, Hall_Symbol.substr(0, 16));
}

}  // namespace ORVL_Symmetry_Tables
