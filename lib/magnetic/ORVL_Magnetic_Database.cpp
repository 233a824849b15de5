// The magnetic space-group store: allocation, release and the reader of its text file.
#include "magnetic/ORVL_Magnetic_Database.hpp"
#include "magnetic/ORVL_Magnetic_Database_internal.hpp"

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <new>
#include <string>

#include "rt/intrinsics.hpp"
#include "rt/system.hpp"
#include "rt/units.hpp"

namespace ORVL_Magnetic_Database {

namespace {

constexpr int G = Max_Magnetic_Groups;
constexpr int Ops = Max_Group_Operators;
constexpr int Vecs = Max_Lattice_Vectors;
constexpr int Sites = Max_Wyckoff_Sites;
constexpr int Pos = Max_Site_Positions;

template <typename F>
void each_array(Magnetic_Group_Database_Type& d, F&& f) {
  f(d.Nonhex_Rotation_Name, std::array<int, 1>{Nonhex_Operations});
  f(d.Nonhex_Rotation_Xyz, std::array<int, 1>{Nonhex_Operations});
  f(d.Nonhex_Rotation_Matrix, std::array<int, 3>{3, 3, Nonhex_Operations});
  f(d.Hex_Rotation_Name, std::array<int, 1>{Hex_Operations});
  f(d.Hex_Rotation_Xyz, std::array<int, 1>{Hex_Operations});
  f(d.Hex_Rotation_Matrix, std::array<int, 3>{3, 3, Hex_Operations});
  f(d.BNS_Number, std::array<int, 1>{G});
  f(d.BNS_Number_Parts, std::array<int, 2>{2, G});
  f(d.BNS_Symbol, std::array<int, 1>{G});
  f(d.OG_Number, std::array<int, 1>{G});
  f(d.OG_Number_Parts, std::array<int, 2>{3, G});
  f(d.OG_Symbol, std::array<int, 1>{G});
  f(d.Group_Type, std::array<int, 1>{G});
  f(d.OG_BNS_Rotation, std::array<int, 3>{3, 3, G});
  f(d.OG_BNS_Origin, std::array<int, 2>{3, G});
  f(d.OG_BNS_Origin_Den, std::array<int, 1>{G});
  f(d.Operator_Count, std::array<int, 1>{G});
  f(d.Site_Count, std::array<int, 1>{G});
  f(d.Site_Position_Count, std::array<int, 2>{Sites, G});
  f(d.Site_Multiplicity, std::array<int, 2>{Sites, G});
  f(d.Site_Letter, std::array<int, 2>{Sites, G});
  f(d.BNS_Lattice_Count, std::array<int, 1>{G});
  f(d.BNS_Lattice_Vector, std::array<int, 3>{3, Vecs, G});
  f(d.BNS_Lattice_Den, std::array<int, 2>{Vecs, G});
  f(d.BNS_Op_Rotation, std::array<int, 2>{Ops, G});
  f(d.BNS_Op_Translation, std::array<int, 3>{3, Ops, G});
  f(d.BNS_Op_Translation_Den, std::array<int, 2>{Ops, G});
  f(d.BNS_Op_Time_Reversal, std::array<int, 2>{Ops, G});
  f(d.BNS_Site_Offset, std::array<int, 4>{3, Pos, Sites, G});
  f(d.BNS_Site_Offset_Den, std::array<int, 3>{Pos, Sites, G});
  f(d.BNS_Site_Xyz, std::array<int, 5>{3, 3, Pos, Sites, G});
  f(d.BNS_Site_Moment, std::array<int, 5>{3, 3, Pos, Sites, G});
  f(d.OG_Lattice_Count, std::array<int, 1>{G});
  f(d.OG_Lattice_Vector, std::array<int, 3>{3, Vecs, G});
  f(d.OG_Lattice_Den, std::array<int, 2>{Vecs, G});
  f(d.OG_Op_Rotation, std::array<int, 2>{Ops, G});
  f(d.OG_Op_Translation, std::array<int, 3>{3, Ops, G});
  f(d.OG_Op_Translation_Den, std::array<int, 2>{Ops, G});
  f(d.OG_Op_Time_Reversal, std::array<int, 2>{Ops, G});
  f(d.OG_Site_Offset, std::array<int, 4>{3, Pos, Sites, G});
  f(d.OG_Site_Offset_Den, std::array<int, 3>{Pos, Sites, G});
  f(d.OG_Site_Xyz, std::array<int, 5>{3, 3, Pos, Sites, G});
  f(d.OG_Site_Moment, std::array<int, 5>{3, 3, Pos, Sites, G});
  f(d.OG_Operator_Count, std::array<int, 1>{G});
  f(d.OG_Site_Count, std::array<int, 1>{G});
  f(d.OG_Site_Position_Count, std::array<int, 2>{Sites, G});
  f(d.OG_Site_Multiplicity, std::array<int, 2>{Sites, G});
  f(d.OG_Site_Letter, std::array<int, 2>{Sites, G});
}

void fail(std::string_view message) {
  Database_Error = true;
  Database_Error_Text = message;
}

// Free-format reads of the table, one after another. A read starts on the next line not yet read
// and may go on over further lines; blanks, commas and line ends separate its items; a text may be
// quoted; a slash outside quotes ends the read, leaving the items not reached as they were; the rest
// of the line a read ends on is skipped. The first fault is kept with its line and the entry read.
class Table_Reader {
 public:
  // The file open on unit is taken whole when it can be, and line by line from the unit otherwise.
  Table_Reader(int unit, const std::string& path) : unit_(unit) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size == 0 || size > static_cast<std::uintmax_t>(buffer_.max_size())) return;
    std::string bytes(static_cast<size_t>(size), ' ');
    if (vx::rt::read_bytes(unit_, bytes.data(), bytes.size()).ok()) {
      buffer_ = std::move(bytes);
      whole_ = true;
    } else {
      vx::rt::rewind(unit_);
    }
  }

  bool failed() const { return failed_; }
  void entry(std::string where) { where_ = std::move(where); }

  // Starts a read; a read of no items still takes its line.
  void begin() {
    done_ = false;
    next_line();
  }
  void integer(int& value) {
    std::string_view token;
    if (!item(token)) return;
    int v = 0;
    if (!short_integer(token, v)) {
      std::string_view digits = token;
      if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
      auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
      if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) {
        fault(std::string(1, '"').append(token).append("\" is not an integer"));
        return;
      }
    }
    value = v;
  }
  // n integers into consecutive places from first (a column of the store).
  void integers(int* first, int n) {
    for (int k = 0; k < n; ++k) integer(first[k]);
  }
  template <int N>
  void text(Text<N>& value) {
    std::string_view token;
    if (item(token)) value = token;
  }
  // A count read on its own: outside 0 to limit the table does not fit the store.
  void count(int& value, int limit, std::string_view what) {
    begin();
    integer(value);
    within(value, limit, what);
  }
  void within(int value, int limit, std::string_view what) {
    if (!failed_ && (value < 0 || value > limit))
      fault(std::to_string(value) + " " + std::string(what) + ", not within 0 to " + std::to_string(limit));
  }

 private:
  // Lines end at a line feed, a carriage return before it dropped, as the unit's line reads give them.
  bool next_line() {
    if (failed_) return false;
    if (whole_) {
      if (next_ >= buffer_.size()) {
        ++line_number_;
        fault("the file ends before the table does");
        return false;
      }
      const size_t end = buffer_.find('\n', next_);
      const size_t stop = end == std::string::npos ? buffer_.size() : end;
      line_ = std::string_view(buffer_).substr(next_, stop - next_);
      if (!line_.empty() && line_.back() == '\r') line_.remove_suffix(1);
      next_ = end == std::string::npos ? buffer_.size() : end + 1;
    } else {
      vx::rt::IoStatus st = vx::rt::read_line(unit_, record_);
      if (!st.ok()) {
        ++line_number_;
        fault(st.end_of_file() ? std::string("the file ends before the table does") : st.message);
        return false;
      }
      line_ = record_;
    }
    ++line_number_;
    pos_ = 0;
    return true;
  }
  void fault(const std::string& what) {
    if (failed_) return;
    failed_ = true;
    fail(" => Error reading the data base at line " + std::to_string(line_number_) + " (" + where_ + "): " + what);
  }
  static bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
  // The table's integers are a few digits long: those of up to nine digits with a sign or none are turned
  // here; anything else goes through from_chars, which gives them the same value.
  static bool short_integer(std::string_view t, int& v) {
    size_t i = 0;
    bool negative = false;
    if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
      negative = t[0] == '-';
      i = 1;
    }
    if (i == t.size() || t.size() - i > 9) return false;
    int r = 0;
    for (; i < t.size(); ++i) {
      const unsigned d = static_cast<unsigned>(t[i]) - static_cast<unsigned>('0');
      if (d > 9) return false;
      r = r * 10 + static_cast<int>(d);
    }
    v = negative ? -r : r;
    return true;
  }

  // The next value of the current read; false when there is none (a slash, a null value or a fault).
  bool item(std::string_view& token) {
    if (failed_ || done_) return false;
    for (;;) {
      while (pos_ < line_.size() && blank(line_[pos_])) ++pos_;
      if (pos_ < line_.size()) break;
      if (!next_line()) return false;
    }
    const char c = line_[pos_];
    if (c == '/') {
      done_ = true;
      return false;
    }
    if (c == ',') {  // a null value: the item keeps what it held
      ++pos_;
      return false;
    }
    if (c == '\'' || c == '"') {
      quoted_.clear();
      size_t p = pos_ + 1;
      for (;;) {
        if (p >= line_.size()) {  // a quoted text may go on over the line end
          if (!next_line()) return false;
          p = 0;
          continue;
        }
        if (line_[p] == c) {
          if (p + 1 < line_.size() && line_[p + 1] == c) {
            quoted_.push_back(c);
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        quoted_.push_back(line_[p++]);
      }
      pos_ = p;
      token = quoted_;
    } else {
      size_t p = pos_;
      while (p < line_.size() && !blank(line_[p]) && line_[p] != ',' && line_[p] != '/') ++p;
      token = line_.substr(pos_, p - pos_);
      pos_ = p;
    }
    // One comma after a value only separates it from the next.
    while (pos_ < line_.size() && blank(line_[pos_])) ++pos_;
    if (pos_ < line_.size() && line_[pos_] == ',') ++pos_;
    return true;
  }

  int unit_;
  std::string buffer_;  // the whole file, when it could be taken at once
  bool whole_ = false;
  size_t next_ = 0;     // where the next line of buffer_ starts
  std::string record_;  // the last line read from the unit otherwise
  std::string_view line_;
  std::string quoted_;
  size_t pos_ = 0;
  int line_number_ = 0;
  bool done_ = false;
  bool failed_ = false;
  std::string where_;
};

template <typename Name, typename Xyz, typename Matrix>
bool read_point_operations(Table_Reader& r, int count, Name& name, Xyz& xyz, Matrix& matrix, std::string_view kind,
                           std::string_view numbering) {
  for (int i = 1; i <= count; ++i) {
    r.entry(std::string(kind) + " point operation " + std::to_string(i));
    int n = 0;
    r.begin();
    r.integer(n);
    r.text(name(i));
    r.text(xyz(i));
    for (int j = 1; j <= 3; ++j)
      for (int k = 1; k <= 3; ++k) r.integer(matrix(k, j, i));
    if (r.failed()) return false;
    if (n != i) {
      fail(numbering);
      return false;
    }
  }
  return true;
}

void read_description(Table_Reader& r, int g, const detail::Description& d) {
  r.count(d.Operator_Count(g), Ops, "operators");
  if (r.failed()) return;
  const int n = d.Operator_Count(g);
  r.begin();
  for (int j = 1; j <= n; ++j) {
    r.integer(d.Op_Rotation(j, g));
    for (int k = 1; k <= 3; ++k) r.integer(d.Op_Translation(k, j, g));
    r.integer(d.Op_Translation_Den(j, g));
    r.integer(d.Op_Time_Reversal(j, g));
  }
  r.count(d.Lattice_Count(g), Vecs, "lattice vectors");
  if (r.failed()) return;
  const int m = d.Lattice_Count(g);
  r.begin();
  for (int v = 1; v <= m; ++v) {
    for (int k = 1; k <= 3; ++k) r.integer(d.Lattice_Vector(k, v, g));
    r.integer(d.Lattice_Den(v, g));
  }
  r.count(d.Site_Count(g), Sites, "Wyckoff sites");
  if (r.failed()) return;
  const int w = d.Site_Count(g);
  for (int s = 1; s <= w && !r.failed(); ++s) {
    r.begin();
    r.integer(d.Site_Position_Count(s, g));
    r.integer(d.Site_Multiplicity(s, g));
    r.text(d.Site_Letter(s, g));
    const int p = d.Site_Position_Count(s, g);
    r.within(p, Pos, "positions of Wyckoff site " + std::to_string(s));
    if (r.failed()) return;
    // A matrix and an offset are columns of their arrays, the first indices running fastest.
    for (int q = 1; q <= p; ++q) {
      r.begin();
      r.integers(&d.Site_Offset(1, q, s, g), 3);
      r.integer(d.Site_Offset_Den(q, s, g));
      r.integers(&d.Site_Xyz(1, 1, q, s, g), 9);
      r.integers(&d.Site_Moment(1, 1, q, s, g), 9);
    }
  }
}

}  // namespace

void Allocate_Magnetic_Database() {
  if (Database_Allocated) return;
  try {
    each_array(Magnetic_Group_Database, [](auto& a, const auto& extents) {
      if (!a.allocated()) a.allocate(extents);
    });
  } catch (const std::bad_alloc&) {
    each_array(Magnetic_Group_Database, [](auto& a, const auto&) { a.deallocate(); });
    fail(" => Not enough memory for the magnetic data base");
    return;
  }
  Database_Allocated = true;
}

void Release_Magnetic_Database() {
  if (!Database_Allocated) return;
  each_array(Magnetic_Group_Database, [](auto& a, const auto&) { a.deallocate(); });
  Database_Allocated = false;
}

std::string Magnetic_Database_Path(std::string_view vardex) {
  std::string path(vx::rt::trim(vardex));
  if (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  return path + "/Docs/magnetic_data.txt";
}

void Read_Magnetic_Database() {
  Database_Error = false;
  Database_Error_Text = "";
  const std::string vardex = vx::rt::get_environment_variable("VARDEX");
  if (vx::rt::len_trim(vardex) == 0) {
    fail(std::string(" => The VARDEX environment variable is not defined! \r\n") +
         "    This is needed for localizing the data base: magnetic_data.txt\r\n" +
         "    that should be within the %VARDEX%/Docs directory");
    return;
  }
  const std::string path = Magnetic_Database_Path(vardex);
  const int unit = vx::rt::free_unit();
  vx::rt::OpenOptions options;
  options.status = "old";
  options.action = "read";
  options.position = "rewind";
  if (unit < 0 || !vx::rt::open(unit, path, options).ok()) {
    fail("     Error opening the data base: " + path);
    return;
  }
  Allocate_Magnetic_Database();
  if (Database_Error) {
    vx::rt::close(unit);
    return;
  }
  Database_Error = false;

  auto& d = Magnetic_Group_Database;
  Table_Reader r(unit, path);
  bool ok = read_point_operations(r, Nonhex_Operations, d.Nonhex_Rotation_Name, d.Nonhex_Rotation_Xyz,
                                  d.Nonhex_Rotation_Matrix, "non-hexagonal",
                                  "Error in numbering of nonhexagonal point operators") &&
            read_point_operations(r, Hex_Operations, d.Hex_Rotation_Name, d.Hex_Rotation_Xyz, d.Hex_Rotation_Matrix,
                                  "hexagonal", "Error in numbering of hexagonal point operators");
  const detail::Description bns = detail::BNS_Description(d);
  const detail::Description og = detail::OG_Description(d);
  for (int g = 1; ok && g <= G; ++g) {
    r.entry("group " + std::to_string(g));
    r.begin();
    r.integer(d.BNS_Number_Parts(1, g));
    r.integer(d.BNS_Number_Parts(2, g));
    r.text(d.BNS_Number(g));
    r.text(d.BNS_Symbol(g));
    for (int k = 1; k <= 3; ++k) r.integer(d.OG_Number_Parts(k, g));
    r.text(d.OG_Number(g));
    r.text(d.OG_Symbol(g));
    r.begin();
    r.integer(d.Group_Type(g));
    if (!r.failed() && d.Group_Type(g) == 4) {
      r.begin();
      for (int j = 1; j <= 3; ++j)
        for (int k = 1; k <= 3; ++k) r.integer(d.OG_BNS_Rotation(k, j, g));
      for (int k = 1; k <= 3; ++k) r.integer(d.OG_BNS_Origin(k, g));
      r.integer(d.OG_BNS_Origin_Den(g));
    }
    if (!r.failed()) read_description(r, g, bns);
    if (!r.failed() && d.Group_Type(g) == 4) read_description(r, g, og);
    ok = !r.failed();
  }
  vx::rt::close(unit);
  if (ok) Database_Error = false;
}

}  // namespace ORVL_Magnetic_Database
