// Grid and model exports: VTK structured grids, PDB files and binary grid files.
#include "structfiles/ORVL_Model_Exports.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "math/ORVL_Vector_Geometry.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/binary.hpp"
#include "rt/io.hpp"
#include "rt/system.hpp"
#include "rt/units.hpp"

namespace ORVL_Model_Exports {

using vx::rt::IoStatus;
using vx::rt::M3;
using vx::rt::V3;

namespace {

// Images closer than this, component by component modulo a lattice translation, are one site: the
// tolerance of the site multiplicity, so that coordinates given to four decimals (0.3333) find their
// images.
constexpr float Image_Tolerance = 0.001f;
// Serial numbers of PDB records have five columns.
constexpr int Most_PDB_Records = 99999;
// Points of a VTK grid are computed and written a block at a time.
constexpr std::size_t Points_Per_Block = 16384;

void clear_error() {
  Export_Error = false;
  Export_Error_Message = "";
}

void set_error(std::string_view what, const std::string& file) {
  Export_Error = true;
  Export_Error_Message = std::string(what).append(file);
}

std::string file_name(std::string_view name, std::string_view extension) {
  return vx::rt::trim(name).append(extension);
}

template <typename M>
bool finite_matrix(const M& m) {
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i)
      if (!std::isfinite(m(i, j))) return false;
  return true;
}

bool finite_cell(const Cell_Type& cell) {
  for (int i = 1; i <= 3; ++i)
    if (!std::isfinite(cell.Lengths(i)) || !std::isfinite(cell.Angles(i))) return false;
  return finite_matrix(cell.Cr_Orth_cel) && finite_matrix(cell.Orth_Cr_cel);
}

// Non-finite values have every exponent bit set; testing the bits keeps the scan a straight loop.
inline bool not_finite(float v) {
  return (std::bit_cast<std::uint32_t>(v) & 0x7f800000u) == 0x7f800000u;
}
inline bool not_finite(double v) {
  return (std::bit_cast<std::uint64_t>(v) & 0x7ff0000000000000ull) == 0x7ff0000000000000ull;
}

// Big-endian machines write the values with their bytes turned.
template <typename T>
T swapped(T v) {
  using U = std::conditional_t<sizeof(T) == 8, std::uint64_t, std::uint32_t>;
  U bits = std::bit_cast<U>(v), out = 0;
  for (std::size_t b = 0; b < sizeof(T); ++b) out |= ((bits >> (8 * b)) & 0xffu) << (8 * (sizeof(T) - 1 - b));
  return std::bit_cast<T>(out);
}

template <typename T>
bool any_not_finite(const T* p, std::size_t n) {
  bool bad = false;
  for (std::size_t i = 0; i < n; ++i) bad |= not_finite(p[i]);
  return bad;
}

template <typename T>
std::size_t point_count(const Grid_Section<T>& g) {
  return static_cast<std::size_t>(g.Na) * static_cast<std::size_t>(g.Nb) * static_cast<std::size_t>(g.Nc);
}

// Why the section cannot be written, or nothing.
template <typename T>
const char* section_fault(const Grid_Section<T>& g) {
  if (g.Na < 1 || g.Nb < 1 || g.Nc < 1) return "Grid with a zero extent for the file: ";
  if (point_count(g) > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    return "Grid with more points than a 32-bit count holds for the file: ";
  if (g.Base == nullptr || g.Step_A < 1 || g.Step_B < 1 || g.Step_C < 1)
    return "Grid with inconsistent sizes for the file: ";
  // The last element of the section is the farthest from the base; each stride is tested before it is
  // multiplied, so that no product wraps around.
  if (g.Storage == 0) return "Grid with inconsistent sizes for the file: ";
  std::size_t far = 0;
  const std::pair<int, std::ptrdiff_t> dims[3] = {{g.Na, g.Step_A}, {g.Nb, g.Step_B}, {g.Nc, g.Step_C}};
  for (const auto& [n, step] : dims) {
    const auto gaps = static_cast<std::size_t>(n - 1);
    if (gaps > 0 && static_cast<std::size_t>(step) > (g.Storage - 1) / gaps)
      return "Grid with inconsistent sizes for the file: ";
    far += gaps * static_cast<std::size_t>(step);
  }
  if (far >= g.Storage) return "Grid with inconsistent sizes for the file: ";
  return nullptr;
}

template <typename T>
bool dense(const Grid_Section<T>& g) {
  return g.Step_A == 1 && g.Step_B == g.Na && g.Step_C == static_cast<std::ptrdiff_t>(g.Na) * g.Nb;
}

// The values in file order as little-endian bytes, checked for finite values on the way. A dense grid
// on a little-endian machine is written from where it lies; any other is packed into work in one pass.
template <typename T>
bool file_values(const Grid_Section<T>& g, std::vector<T>& work, const T*& values) {
  const std::size_t n = point_count(g);
  constexpr bool little = std::endian::native == std::endian::little;
  if (dense(g) && little) {
    values = g.Base;
    return !any_not_finite(g.Base, n);
  }
  work.resize(n);
  T* out = work.data();
  bool bad = false;
  for (int k = 0; k < g.Nc; ++k)
    for (int j = 0; j < g.Nb; ++j) {
      const T* row = g.Base + k * g.Step_C + j * g.Step_B;
      T* dest = out;
      if (g.Step_A == 1) std::memcpy(dest, row, static_cast<std::size_t>(g.Na) * sizeof(T));
      else
        for (int i = 0; i < g.Na; ++i) dest[i] = row[i * g.Step_A];
      bad |= any_not_finite(dest, static_cast<std::size_t>(g.Na));
      out += g.Na;
    }
  if constexpr (!little) {
    for (T& v : work) v = swapped(v);
  }
  values = work.data();
  return !bad;
}

// A file is written under its work name beside it and put under its own name only when whole, so that a failed
// export leaves an earlier file of the name as it was.
std::string work_name(const std::string& name) { return name + ".part"; }

// The close of a written work file and its rename over the target; a work file whose writes, close or rename
// failed is removed (whatever the close left of it) and the target reported.
void close_or_remove(int unit, const std::string& name, bool written) {
  const std::string work = work_name(name);
  if (written) written = vx::rt::close(unit).ok();
  else vx::rt::close(unit);
  if (written && vx::rt::rename_file(work, name)) return;
  std::error_code ignored;
  std::filesystem::remove(work, ignored);
  set_error("Error writing the file: ", name);
}

// A binary file on a free unit, written whole or not at all: the first failed write is kept, and the
// work file is put in place only when every write and the close succeeded.
class Stream_File {
 public:
  explicit Stream_File(std::string name) : name_(std::move(name)) {}
  bool open() {
    unit_ = vx::rt::free_unit();
    if (unit_ < 0 ||
        !vx::rt::open(unit_, work_name(name_), {.status = "replace", .action = "write", .form = "unformatted"}).ok()) {
      unit_ = -1;
      set_error("Error opening the file: ", name_);
      return false;
    }
    return true;
  }
  template <typename... Items>
  void put(const Items&... items) {
    if (ok_) ok_ = vx::rt::write_binary(unit_, items...).ok();
  }
  void bytes(const void* data, std::size_t n) {
    if (ok_) ok_ = vx::rt::write_bytes(unit_, data, n).ok();
  }
  void text(std::string_view s) { bytes(s.data(), s.size()); }
  // Closes the file; a file that did not take everything is removed and reported.
  void finish() {
    close_or_remove(unit_, name_, ok_);
    unit_ = -1;
  }
  ~Stream_File() {
    if (unit_ >= 0) close_or_remove(unit_, name_, false);
  }
  Stream_File(const Stream_File&) = delete;
  Stream_File& operator=(const Stream_File&) = delete;

 private:
  std::string name_;
  int unit_ = -1;
  bool ok_ = true;
};

std::string decimal(long long n) { return vx::rt::trim(vx::rt::sformat("(i0)", n)); }

// The binary grid file of either precision: the header of the grid file, then the values.
template <typename T>
void write_grid_file(const Grid_Section<T>& rho, const Cell_Type& cell, std::string_view title,
                     std::string_view name, std::string_view kind) {
  clear_error();
  const bool potential = vx::rt::same(kind, "P") || vx::rt::same(kind, "p");
  const std::string file = file_name(name, potential ? ".pgrid" : ".ggrid");
  if (const char* fault = section_fault(rho)) return set_error(fault, file);
  if (!finite_cell(cell)) return set_error("Non-finite cell parameters for the file: ", file);
  std::vector<T> work;
  const T* values = nullptr;
  if (!file_values(rho, work, values)) return set_error("Non-finite grid values for the file: ", file);
  const int ntot = static_cast<int>(point_count(rho));

  Stream_File out(file);
  if (!out.open()) return;
  out.put(3, 0, 0, 0, vx::rt::bin_text(title, 79), vx::rt::bin_text("\n", 1), potential ? 1 : 0, 0, 1, 3, rho.Na,
          rho.Nb, rho.Nc, ntot, cell.Lengths, cell.Angles);
  out.bytes(values, point_count(rho) * sizeof(T));
  out.finish();
}

bool same_site(const V3<float>& p, const V3<float>& q) {
  for (int i = 1; i <= 3; ++i) {
    const float d = p(i) - q(i);
    if (std::fabs(d - std::nearbyint(d)) >= Image_Tolerance) return false;
  }
  return true;
}

V3<float> times(const M3<float>& m, const V3<float>& x) {
  V3<float> y{};
  for (int i = 1; i <= 3; ++i) y(i) = m(i, 1) * x(1) + m(i, 2) * x(2) + m(i, 3) * x(3);
  return y;
}

struct PDB_Record {
  int atom = 0;
  V3<float> xyz{};     // Cartesian, in angstrom
  std::string format;  // the record's own format where a coordinate gives up decimals, else empty
};

// PDB's readers take every number by its columns: the format of a record whose numbers keep the columns and
// give up only the decimals they must (columns is the descriptor of each number with its width and decimals, in the
// order of the values, between head and tail). Empty when a value does not hold its columns at all.
template <typename Real, std::size_t N>
std::string column_format(std::string_view head, const std::pair<int, int> (&columns)[N], const Real (&values)[N],
                          std::string_view tail) {
  std::string format = std::string("(").append(head);
  for (std::size_t i = 0; i < N; ++i) {
    const std::string edit = vx::rt::column_real_edit(columns[i].first, columns[i].second, values[i]);
    if (edit.empty()) return {};
    format.append(",").append(edit);
  }
  return format.append(tail).append(")");
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// VTK structured grid

void Write_VTK_Grid(const Grid_Section<float>& Rho, const Cell_Type& Cell, float X_Min, float X_Max, float Y_Min,
                    float Y_Max, float Z_Min, float Z_Max, std::string_view File_Name) {
  clear_error();
  const std::string file = file_name(File_Name, ".vts");
  if (const char* fault = section_fault(Rho)) return set_error(fault, file);
  const std::size_t ntot = point_count(Rho);
  // The appended blocks carry their byte counts as unsigned 32-bit integers.
  if (12 * ntot > std::numeric_limits<std::uint32_t>::max())
    return set_error("VTK data block over 4 GiB for the file: ", file);
  const float limits[6] = {X_Min, X_Max, Y_Min, Y_Max, Z_Min, Z_Max};
  for (float v : limits)
    if (!std::isfinite(v)) return set_error("Non-finite limits of the region for the file: ", file);
  if (!finite_cell(Cell)) return set_error("Non-finite cell parameters for the file: ", file);

  // Each Cartesian point is the sum of one term per axis, taken in the order of the matrix product:
  // the terms are tabulated once, and bounded so that no sum of three overflows.
  const M3<float>& m = Cell.Cr_Orth_cel;
  const int n[3] = {Rho.Na, Rho.Nb, Rho.Nc};
  std::vector<float> terms[3];
  for (int d = 0; d < 3; ++d) {
    const float lo = limits[2 * d], hi = limits[2 * d + 1];
    terms[d].resize(3 * static_cast<std::size_t>(n[d]));
    for (int i = 0; i < n[d]; ++i) {
      const float x = lo + static_cast<float>(i) * (hi - lo) / static_cast<float>(n[d]);
      for (int r = 0; r < 3; ++r) {
        const float t = m(r + 1, d + 1) * x;
        if (!(std::fabs(t) <= std::numeric_limits<float>::max() / 4.0f))
          return set_error("Grid points out of range for the file: ", file);
        terms[d][3 * static_cast<std::size_t>(i) + static_cast<std::size_t>(r)] = t;
      }
    }
  }
  std::vector<float> work;
  const float* values = nullptr;
  if (!file_values(Rho, work, values)) return set_error("Non-finite grid values for the file: ", file);

  const std::string ea = decimal(Rho.Na - 1), eb = decimal(Rho.Nb - 1), ec = decimal(Rho.Nc - 1);
  const std::string extent = std::string("0 ").append(ea).append(" 0 ").append(eb).append(" 0 ").append(ec);
  std::string head;
  head.append("<?xml version=\"1.0\"?>\n")
      .append("<VTKFile byte_order=\"LittleEndian\" version=\"0.1\" type=\"StructuredGrid\">\n")
      .append("<StructuredGrid WholeExtent=\"").append(extent).append("\">\n")
      .append("<Piece Extent=\"").append(extent).append("\">\n")
      .append("<Points>\n")
      .append("<DataArray NumberOfComponents=\"3\" offset=\"0\" type=\"Float32\" Name=\"points\" format=\"appended\"/>\n")
      .append("</Points>\n")
      .append("<PointData scalars=\"density\">\n")
      .append("<DataArray NumberOfComponents=\"1\" offset=\"")
      .append(decimal(static_cast<long long>(12 * ntot + 4)))
      .append("\" type=\"Float32\" Name=\"density\" format=\"appended\"/>\n")
      .append("</PointData>\n")
      .append("</Piece>\n")
      .append("</StructuredGrid>\n")
      .append("<AppendedData encoding=\"raw\">\n")
      .append("_");

  Stream_File out(file);
  if (!out.open()) return;
  out.text(head);
  out.put(static_cast<int>(static_cast<std::uint32_t>(12 * ntot)));
  // Whole rows along a go into a block; the block is written when the next row would not fit.
  const std::size_t row = 3 * static_cast<std::size_t>(Rho.Na);
  std::vector<float> block(std::max(row, 3 * Points_Per_Block));
  std::size_t used = 0;
  auto flush = [&] {
    if constexpr (std::endian::native != std::endian::little)
      for (std::size_t n = 0; n < used; ++n) block[n] = swapped(block[n]);
    out.bytes(block.data(), used * sizeof(float));
    used = 0;
  };
  const float* ta = terms[0].data();
  for (int k = 0; k < Rho.Nc; ++k) {
    const float* tc = &terms[2][3 * static_cast<std::size_t>(k)];
    for (int j = 0; j < Rho.Nb; ++j) {
      const float* tb = &terms[1][3 * static_cast<std::size_t>(j)];
      if (used + row > block.size()) flush();
      float* o = block.data() + used;
      const float b1 = tb[0], b2 = tb[1], b3 = tb[2], c1 = tc[0], c2 = tc[1], c3 = tc[2];
      for (std::size_t n = 0; n < row; n += 3) {
        o[n] = (ta[n] + b1) + c1;
        o[n + 1] = (ta[n + 1] + b2) + c2;
        o[n + 2] = (ta[n + 2] + b3) + c3;
      }
      used += row;
    }
  }
  flush();
  out.put(static_cast<int>(4 * ntot));
  out.bytes(values, ntot * sizeof(float));
  out.text("\n</AppendedData>\n</VTKFile>\n");
  out.finish();
}

void Write_VTK_Grid(const vx::rt::Arr3<float>& Rho, const Cell_Type& Cell, float X_Min, float X_Max, float Y_Min,
                    float Y_Max, float Z_Min, float Z_Max, std::string_view File_Name) {
  Write_VTK_Grid(Whole_Grid(Rho), Cell, X_Min, X_Max, Y_Min, Y_Max, Z_Min, Z_Max, File_Name);
}

// ---------------------------------------------------------------------------------------------
// PDB file

void Write_PDB_File(const Cell_Type& Cell, const Space_Group& Group, const Atom_List& Atoms,
                    std::string_view File_Name) {
  clear_error();
  const std::string file = file_name(File_Name, ".pdb");
  if (!finite_cell(Cell)) return set_error("Non-finite cell parameters for the file: ", file);

  // The records that rebuild the cell from CRYST1 take x along a; a cell in the other frame is
  // turned into that one.
  M3<float> to_cartesian = Cell.Cr_Orth_cel, to_fractional = Cell.Orth_Cr_cel;
  if (!vx::rt::same(Cell.Frame_Code.view(), "A") && !vx::rt::same(Cell.Frame_Code.view(), "a")) {
    ORVL_Cell_Metrics::Crystal_Orthonormal_Matrix(Cell.Lengths, Cell.Angles, to_cartesian, "A");
    int singular = 0;
    ORVL_Vector_Geometry::Invert_R3(to_cartesian, to_fractional, singular);
    if (singular != 0 || !finite_matrix(to_cartesian) || !finite_matrix(to_fractional))
      return set_error("Bad cell parameters for the file: ", file);
  }

  const int atom_count = Atoms.Atoms.allocated() ? std::min(Atoms.Atom_Count, Atoms.Atoms.ubound()) : 0;
  const int operators = Group.Operators.allocated() ? std::min(Group.Multiplicity, Group.Operators.ubound()) : 0;
  std::vector<PDB_Record> records;
  std::vector<V3<float>> kept;
  for (int n = 1; n <= atom_count; ++n) {
    const V3<float>& x = Atoms.Atoms(n).Position;
    if (!std::isfinite(x(1)) || !std::isfinite(x(2)) || !std::isfinite(x(3)))
      return set_error(std::string("Non-finite coordinates of the atom ")
                           .append(Atoms.Atoms(n).Label.trimmed())
                           .append(" for the file: "),
                       file);
    const V3<float> x0 = orvl_math_general::modulo_lat(x);
    kept.assign(1, x0);
    for (int k = 2; k <= operators; ++k) {
      const V3<float> y = orvl_math_general::modulo_lat(
          ORVL_Crystallographic_Symmetry::Apply_Operator(Group.Operators(k), x0));
      bool found = false;
      for (const V3<float>& p : kept)
        if (same_site(p, y)) {
          found = true;
          break;
        }
      if (!found) kept.push_back(y);
    }
    for (const V3<float>& p : kept) records.push_back({n, times(to_cartesian, p), {}});
    if (records.size() > static_cast<std::size_t>(Most_PDB_Records))
      return set_error("More than 99999 atoms in the cell for the file: ", file);
  }

  // Every number is put in its columns before the file is opened, so that a value no column holds writes nothing.
  static constexpr std::pair<int, int> Cell_Columns[6] = {{9, 3}, {9, 3}, {9, 3}, {7, 2}, {7, 2}, {7, 2}};
  const float cell_values[6] = {Cell.Lengths(1), Cell.Lengths(2), Cell.Lengths(3),
                                Cell.Angles(1),  Cell.Angles(2),  Cell.Angles(3)};
  const std::string cryst1 = column_format("a", Cell_Columns, cell_values, ",a11,i4");
  if (cryst1.empty()) return set_error("Cell parameters beyond the columns of CRYST1 for the file: ", file);
  if (Group.Multiplicity > 9999) return set_error("More than 9999 operators in the group for the file: ", file);
  static constexpr std::pair<int, int> Scale_Columns[3] = {{10, 6}, {10, 6}, {10, 6}};
  std::string scale[3];
  for (int i = 1; i <= 3; ++i) {
    const float row[3] = {to_fractional(i, 1), to_fractional(i, 2), to_fractional(i, 3)};
    scale[i - 1] = column_format("a,i1,4x", Scale_Columns, row, ",5x,f10.5");
    if (scale[i - 1].empty()) return set_error("Cell too small for the columns of SCALE for the file: ", file);
  }
  static constexpr std::string_view Atom_Format = "(a6,i5,a5,14x,f8.3,f8.3,f8.3,2f6.2,10x,a2)";
  static constexpr std::pair<int, int> Atom_Columns[3] = {{8, 3}, {8, 3}, {8, 3}};
  for (PDB_Record& r : records) {
    const float xyz[3] = {r.xyz(1), r.xyz(2), r.xyz(3)};
    r.format = column_format("a6,i5,a5,14x", Atom_Columns, xyz, ",2f6.2,10x,a2");
    if (r.format.empty())
      return set_error(std::string("Cartesian coordinates of the atom ")
                           .append(Atoms.Atoms(r.atom).Label.trimmed())
                           .append(" beyond the columns of PDB for the file: "),
                       file);
    if (r.format == Atom_Format) r.format.clear();
  }

  const int unit = vx::rt::free_unit();
  if (unit < 0 || !vx::rt::open(unit, work_name(file), {.status = "replace", .action = "write"}).ok())
    return set_error("Error opening the file: ", file);
  bool ok = vx::rt::write(unit, "(a)", "TITLE     pdb (protein data bank) file generated by ORVALIB").ok();
  ok = ok && vx::rt::write(unit, cryst1, "CRYST1", Cell.Lengths, Cell.Angles, Group.HM_Symbol.trimmed(),
                           Group.Multiplicity)
                 .ok();
  ok = ok && vx::rt::write(unit, "(a)", "ORIGX1      1.000000  0.000000  0.000000        0.00000").ok();
  ok = ok && vx::rt::write(unit, "(a)", "ORIGX2      0.000000  1.000000  0.000000        0.00000").ok();
  ok = ok && vx::rt::write(unit, "(a)", "ORIGX3      0.000000  0.000000  1.000000        0.00000").ok();
  for (int i = 1; i <= 3 && ok; ++i)
    ok = vx::rt::write(unit, scale[i - 1], "SCALE", i, to_fractional(i, 1), to_fractional(i, 2),
                       to_fractional(i, 3), 0.0f)
             .ok();
  int serial = 0;
  for (const PDB_Record& r : records) {
    if (!ok) break;
    const auto& atom = Atoms.Atoms(r.atom);
    ok = vx::rt::write(unit, r.format.empty() ? Atom_Format : std::string_view(r.format), "ATOM  ", ++serial,
                       atom.Chemical_Symbol.trimmed(), r.xyz, 1.0f, 0.0f, atom.Chemical_Symbol.view())
             .ok();
  }
  close_or_remove(unit, file, ok);
}

// ---------------------------------------------------------------------------------------------
// Binary grid files

void Write_Grid_File(const Grid_Section<float>& Rho, const Cell_Type& Cell, std::string_view Title,
                     std::string_view File_Name, std::string_view Kind) {
  write_grid_file(Rho, Cell, Title, File_Name, Kind);
}
void Write_Grid_File(const vx::rt::Arr3<float>& Rho, const Cell_Type& Cell, std::string_view Title,
                     std::string_view File_Name, std::string_view Kind) {
  write_grid_file(Whole_Grid(Rho), Cell, Title, File_Name, Kind);
}
void Write_Grid_File_DP(const Grid_Section<double>& Rho, const Cell_Type& Cell, std::string_view Title,
                        std::string_view File_Name, std::string_view Kind) {
  write_grid_file(Rho, Cell, Title, File_Name, Kind);
}
void Write_Grid_File_DP(const vx::rt::Arr3<double>& Rho, const Cell_Type& Cell, std::string_view Title,
                        std::string_view File_Name, std::string_view Kind) {
  write_grid_file(Whole_Grid(Rho), Cell, Title, File_Name, Kind);
}

}  // namespace ORVL_Model_Exports
