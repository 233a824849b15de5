// The byte-stream copy of the magnetic space-group store, magnetic_data.bin in the current folder.
#include <string>

#include "magnetic/ORVL_Magnetic_Database.hpp"
#include "magnetic/ORVL_Magnetic_Database_internal.hpp"
#include "rt/binary.hpp"
#include "rt/units.hpp"

namespace ORVL_Magnetic_Database {

namespace {

// Copies the store to or from one unformatted file, with a single walk serving both directions.
// Write_Magnetic_Database_Binary and Read_Magnetic_Database_Binary open a unit and build a Stream
// whose flag picks the direction, then transfer passes it references to the store's elements. The
// point-operation tables go first, then the groups in ascending order. Because the walk is shared,
// a change to its order or items changes the file's layout for both sides at once. Stream holds
// the first failure, which the entry points turn into Database_Error and its text once the unit is
// closed.
constexpr const char* Binary_File = "magnetic_data.bin";

void fail(std::string_view message) {
  Database_Error = true;
  Database_Error_Text = message;
}

// Both directions walk the same items in the same order; the reader stops at the first short read or a
// count the store cannot hold, so that nothing is written past a list.
class Stream {
 public:
  Stream(int unit, bool reading) : unit_(unit), reading_(reading) {}
  bool failed() const { return failed_; }
  const std::string& fault() const { return fault_; }
  void entry(int group) { group_ = group; }

  // Takes references because a read fills the store's elements in place. After a failure it does
  // nothing, so callers may chain calls and test failed() only where a loop or branch depends on
  // the values.
  template <typename... T>
  void items(T&... x) {
    if (failed_) return;
    vx::rt::IoStatus st = reading_ ? vx::rt::read_binary(unit_, x...) : vx::rt::write_binary(unit_, x...);
    if (!st.ok()) stop(st.end_of_file() ? std::string("the file ends early") : st.message);
  }
  // When reading, n is filled by items first, so the check sees the value from the file. Writing
  // checks it too, after it has gone out.
  void count(int& n, int limit, std::string_view what) {
    items(n);
    within(n, limit, what);
  }
  // With limit 96, a count of 97 stops the stream with "97 operators, not within 0 to 96". An
  // earlier fault is kept, since n may then be stale.
  void within(int n, int limit, std::string_view what) {
    if (!failed_ && (n < 0 || n > limit))
      stop(std::to_string(n) + " " + std::string(what) + ", not within 0 to " + std::to_string(limit));
  }

 private:
  void stop(const std::string& why) {
    failed_ = true;
    // group_ stays 0 during the point operations, so faults there carry no group prefix.
    fault_ = group_ > 0 ? "group " + std::to_string(group_) + ": " + why : why;
  }
  int unit_;
  bool reading_;
  bool failed_ = false;
  int group_ = 0;
  std::string fault_;
};

template <typename Name, typename Xyz, typename Matrix>
void point_operations(Stream& s, int count, Name& name, Xyz& xyz, Matrix& matrix) {
  for (int i = 1; i <= count && !s.failed(); ++i) {
    // Writing puts the running number i before each operation. Reading must still consume it to
    // stay aligned with the items that follow.
    int n = i;  // read back and dropped
    s.items(n, name(i), xyz(i));
    for (int j = 1; j <= 3; ++j)
      for (int k = 1; k <= 3; ++k) s.items(matrix(k, j, i));
  }
}

void description(Stream& s, int g, const detail::Description& d) {
  s.count(d.Operator_Count(g), Max_Group_Operators, "operators");
  // The bound is the count just transferred. If 200 were read, count has already failed the
  // stream, so the failed() test ends the loop before j can index past the 96 operators.
  for (int j = 1; j <= d.Operator_Count(g) && !s.failed(); ++j)
    s.items(d.Op_Rotation(j, g), d.Op_Translation(1, j, g), d.Op_Translation(2, j, g), d.Op_Translation(3, j, g),
            d.Op_Translation_Den(j, g), d.Op_Time_Reversal(j, g));
  s.count(d.Lattice_Count(g), Max_Lattice_Vectors, "lattice vectors");
  for (int v = 1; v <= d.Lattice_Count(g) && !s.failed(); ++v)
    s.items(d.Lattice_Vector(1, v, g), d.Lattice_Vector(2, v, g), d.Lattice_Vector(3, v, g), d.Lattice_Den(v, g));
  s.count(d.Site_Count(g), Max_Wyckoff_Sites, "Wyckoff sites");
  for (int w = 1; w <= d.Site_Count(g) && !s.failed(); ++w) {
    s.items(d.Site_Position_Count(w, g), d.Site_Multiplicity(w, g), d.Site_Letter(w, g));
    // Must come before the position loop, which uses this count as its bound.
    s.within(d.Site_Position_Count(w, g), Max_Site_Positions, "positions of Wyckoff site " + std::to_string(w));
    for (int q = 1; q <= d.Site_Position_Count(w, g) && !s.failed(); ++q) {
      s.items(d.Site_Offset(1, q, w, g), d.Site_Offset(2, q, w, g), d.Site_Offset(3, q, w, g),
              d.Site_Offset_Den(q, w, g));
      for (int j = 1; j <= 3; ++j)
        for (int k = 1; k <= 3; ++k) s.items(d.Site_Xyz(k, j, q, w, g));
      for (int j = 1; j <= 3; ++j)
        for (int k = 1; k <= 3; ++k) s.items(d.Site_Moment(k, j, q, w, g));
    }
  }
}

void transfer(Stream& s) {
  auto& d = Magnetic_Group_Database;
  point_operations(s, Nonhex_Operations, d.Nonhex_Rotation_Name, d.Nonhex_Rotation_Xyz, d.Nonhex_Rotation_Matrix);
  point_operations(s, Hex_Operations, d.Hex_Rotation_Name, d.Hex_Rotation_Xyz, d.Hex_Rotation_Matrix);
  const detail::Description bns = detail::BNS_Description(d);
  const detail::Description og = detail::OG_Description(d);
  for (int g = 1; g <= Max_Magnetic_Groups && !s.failed(); ++g) {
    s.entry(g);
    s.items(d.BNS_Number_Parts(1, g), d.BNS_Number_Parts(2, g), d.BNS_Number(g), d.BNS_Symbol(g),
            d.OG_Number_Parts(1, g), d.OG_Number_Parts(2, g), d.OG_Number_Parts(3, g), d.OG_Number(g), d.OG_Symbol(g));
    s.items(d.Group_Type(g));
    // A failed read may leave an old value in Group_Type, so the type is not tested after one.
    if (s.failed()) return;
    // Only type 4 carries the rotation, the origin and, below, a second description. For other
    // types a read leaves those OG arrays as they were.
    if (d.Group_Type(g) == 4) {
      for (int j = 1; j <= 3; ++j)
        for (int k = 1; k <= 3; ++k) s.items(d.OG_BNS_Rotation(k, j, g));
      s.items(d.OG_BNS_Origin(1, g), d.OG_BNS_Origin(2, g), d.OG_BNS_Origin(3, g), d.OG_BNS_Origin_Den(g));
    }
    description(s, g, bns);
    if (d.Group_Type(g) == 4) description(s, g, og);
  }
}

}  // namespace

void Write_Magnetic_Database_Binary() {
  Database_Error = false;
  Database_Error_Text = "";
  if (!Database_Allocated) {
    fail(" => The magnetic data base is not loaded: magnetic_data.bin is not written");
    return;
  }
  const int unit = vx::rt::free_unit();
  // Status "replace" discards an existing file of that name, so a failed write does not leave the
  // previous copy behind.
  if (unit < 0 || !vx::rt::open(unit, Binary_File, {.status = "replace", .action = "write", .form = "unformatted"}).ok()) {
    fail(std::string(" => Error opening the file ") + Binary_File + " for writing");
    return;
  }
  Stream s(unit, false);
  transfer(s);
  // The close status is kept because output can still fail at this point. It is reported only when
  // the stream itself had no fault.
  vx::rt::IoStatus closed = vx::rt::close(unit);
  if (s.failed()) fail(" => Error writing " + std::string(Binary_File) + ", " + s.fault());
  else if (!closed.ok()) fail(" => Error writing " + std::string(Binary_File) + ": " + closed.message);
}

void Read_Magnetic_Database_Binary() {
  Database_Error = false;
  Database_Error_Text = "";
  if (!Database_Allocated) {
    fail(" => The magnetic data base is not allocated: magnetic_data.bin is not read");
    return;
  }
  const int unit = vx::rt::free_unit();
  if (unit < 0 || !vx::rt::open(unit, Binary_File, {.status = "old", .action = "read", .form = "unformatted"}).ok()) {
    fail(std::string("     Error opening the data base: ") + Binary_File);
    return;
  }
  Stream s(unit, true);
  transfer(s);
  vx::rt::close(unit);
  if (s.failed()) fail(" => Error reading " + std::string(Binary_File) + ", " + s.fault());
}

}  // namespace ORVL_Magnetic_Database
