/*
 * Holds the run's dimensions and the life cycle of the arrays sized by them. Read_Dim_File fills
 * the four maxima from vardex.dim or from the standard values, and one table then describes each
 * array by closures for its shape, its byte figure, its allocation and its release. The closures
 * read the dimensions when they are called, so the dimensions and the pattern count must be set
 * before Allocate_Arrays. Allocated_Bytes follows each allocation and release through the figure
 * stored in the table entry. Clearing keeps the allocations, and a failed allocation releases
 * everything and ends the run.
 */
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions/Vardex_Dimensions_internal.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "front_end/Vardex_Front_End.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"
#include "rt/stop.hpp"
#include "rt/system.hpp"
#include "rt/units.hpp"

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {
auto& V = Vardex_Dimensions::Dimensions_Access::Values;
auto& A = Vardex_Dimensions::Dimensions_Access::Arrays;
}

namespace Vardex_Dimensions {

// Puts every variable back to its default, Allocated_Bytes included, but touches no array and no
// table entry. Arrays still allocated keep their counted figures, so Deallocate_Arrays belongs
// before this call if the byte count is to stay consistent.
void Reset_Dimensions_Variables() { V = Dimensions_Variables{}; }

// Needed before Allocate_Arrays, because the second extent of the per-pattern arrays is read from
// this count at allocation time.
void Set_Pattern_Count(int npatt) { V.N_PATT = npatt; }

using Vardex_Front_End::Write_Line;

// ---- dimension file ----

namespace {

void set_standard_dimensions() {
  V.MaxPOINT = Standard_MaxPOINT;
  V.MaxREFLX = Standard_MaxREFLX;
  V.MaxPARAM = Standard_MaxPARAM;
  V.MaxOVERL = Standard_MaxOVERL;
}

// One line of the dimension file: where its value goes, what replaces an unreadable one, and the
// two screen lines that report the replacement.
struct Dimension_Line {
  int* value;
  int standard;
  const char* first;
  const char* second;
};

// The value is what stands between the first "=" and the first "!" of the line's first 80 columns.
bool read_dimension_value(const Text<80>& line, int& value) {
  // Positions are 1-based and 0 means absent. In "MaxPOINT = 70000 ! points" the "=" is in column
  // 10 and the "!" in column 18, so columns 11 to 17 are read. Without a "!" the end falls before
  // the start and the line is refused; without an "=" the field simply starts in column 1.
  int e = vx::rt::index(line.view(), "=");
  int b = vx::rt::index(line.view(), "!");
  if (b - 1 < e + 1) return false;
  std::string field = line.sub(e + 1, b - 1);
  if (vx::rt::len_trim(field) == 0) return false;
  // The read works on a copy that starts from the present value, so a failed read leaves the
  // caller's variable as it was.
  int v = value;
  vx::rt::IoStatus st = vx::rt::read_list_from(field, v);
  if (!st.ok()) return false;
  value = v;
  return true;
}

}  // namespace

// Looks for vardex.dim in the working directory first and then in the folder named by the
// environment variable VARDEX. A missing file gives the standard dimensions silently, one that
// cannot be opened gives them with a warning, and a bad line replaces only its own value.
void Read_Dim_File() {
  const int unit = 99;
  Text<256> path;
  bool found = false;
  if (vx::rt::file_exists("vardex.dim")) {
    path = "vardex.dim";
    found = true;
  } else {
    Text<256> folder = vx::rt::get_environment_variable("VARDEX");
    if (!folder.blank()) {
      std::string f = folder.trimmed();
      std::string_view tag = Vardex_Front_End::OS_Tag.view();
      // The folder is not blank here, so back() has a character to look at. Under a system tag
      // other than these four nothing is appended, and the variable must then end with its own
      // separator.
      if (tag == "WIN") {
        if (f.back() != '\\') f += '\\';
      } else if (tag == "LIN" || tag == "SOL" || tag == "MAC") {
        if (f.back() != '/') f += '/';
      }
      path = f + "vardex.dim";
      found = vx::rt::file_exists(path.trimmed());
    }
  }
  if (!found) {
    set_standard_dimensions();
    return;
  }

  vx::rt::OpenOptions opt;
  opt.status = "old";
  opt.action = "read";
  // The same file that the existence test found, with the separators of this system.
  if (!vx::rt::open(unit, vx::rt::native(path.trimmed()), opt).ok()) {
    Write_Line("=>       WARNING: error opening file vardex.dim");
    Write_Line("                  Standard dimensions are adopted");
    vx::rt::close(unit);
    set_standard_dimensions();
    return;
  }

  // The order of these entries is the order of the lines in the file. A value is assigned by its
  // position alone; the word to the left of the "=" is never compared.
  const Dimension_Line lines[4] = {
      {&V.MaxPOINT, Standard_MaxPOINT, "=>       WARNING: error reading MaxPOINT in file vardex.dim",
       "                  Standard value MaxPOINT = 70000 adopted"},
      {&V.MaxREFLX, Standard_MaxREFLX, "=>       WARNING: error reading MaxREFLX  in file vardex.dim",
       "                  Standard value MaxREFLX = 20000 adopted"},
      {&V.MaxPARAM, Standard_MaxPARAM, "=>       WARNING: error reading MaxPARAM  in file vardex.dim",
       "                  Standard value MaxPARAM = 500 adopted"},
      {&V.MaxOVERL, Standard_MaxOVERL, "=>       WARNING: error reading MaxOVERL  in file vardex.dim",
       "                  Standard value MaxOVERL = 2024 adopted"},
  };
  // Once a read fails, no further one is tried. With a file of two good lines, MaxPOINT and
  // MaxREFLX come from it, while MaxPARAM and MaxOVERL each give their warning and become 500 and
  // 2024.
  bool at_end = false;
  for (const Dimension_Line& d : lines) {
    // A file shorter than four lines leaves the missing values unreadable, like a bad value.
    std::string record;
    if (!at_end && !vx::rt::read_line(unit, record).ok()) at_end = true;
    bool ok = false;
    if (!at_end) ok = read_dimension_value(Text<80>(record), *d.value);
    if (!ok) {
      Write_Line(d.first);
      Write_Line(d.second);
      *d.value = d.standard;
    }
  }
  vx::rt::close(unit);
}

// ---- run-sized arrays ----

namespace {

using I64 = std::int64_t;

template <typename T>
void clear_if_allocated(T& a) {
  if (a.allocated()) a.fill_zero();
}

// Gives every element the value v, writing only the blocks that differ from it (byte for byte): an array that holds
// it already is only read.
template <typename A, typename T>
void fill_where_different(A& a, const T& v) {
  // The comparison and the copy work on raw bytes, which is valid only for trivially copyable
  // elements.
  static_assert(std::is_trivially_copyable_v<T>);
  constexpr std::size_t Block = 256;
  const std::vector<T> filled(Block, v);
  T* x = a.data();
  const std::size_t n = static_cast<std::size_t>(a.size());
  for (std::size_t i = 0; i < n; i += Block) {
    // The last block may be shorter: 500 elements are handled as 256 and then 244.
    const std::size_t m = std::min(Block, n - i);
    if (std::memcmp(x + i, filled.data(), m * sizeof(T)) != 0) std::copy_n(filled.data(), m, x + i);
  }
}

// Shapes go through this clamp, so a negative dimension gives an empty array instead of a negative
// extent.
I64 ext(I64 v) { return std::max<I64>(0, v); }

// All that the generic allocation, release and byte count need to know of one array. The element
// count and the byte figure are separate because several arrays count differently from their real
// shape.
struct Array_Entry {
  const char* name;
  const char* release_name;
  std::function<I64()> elements;  // element count of the shape to allocate
  std::function<I64()> figure;    // bytes counted for it
  std::function<void()> allocate;
  std::function<void()> release;
  std::function<bool()> allocated;
  // Remembered because figure() uses the dimensions of the moment: if they change between
  // allocation and release, the amount subtracted is still the amount added.
  I64 counted = 0;  // figure counted for the present allocation
};

template <typename A>
std::function<void()> releaser(A& a) {
  return [&a]() { a.deallocate(); };
}
template <typename A>
std::function<bool()> checker(A& a) {
  return [&a]() { return a.allocated(); };
}

I64 P() { return N_PATT; }
I64 PE() { return ext(N_PATT); }
// In the table's allocate closures this narrowing runs only after allocate_entry has compared the
// element count with INT_MAX.
int iext(I64 v) { return static_cast<int>(ext(v)); }

// Entry of a 1-based vector of n() elements, counted at width bytes each: NAMPAR with 500
// parameters counts 20 * 500 = 10000 bytes.
template <typename T>
Array_Entry vec_entry(const char* name, const char* rel, Vec<T>& a, std::function<I64()> n, I64 width) {
  return {name,
          rel,
          [n]() { return ext(n()); },
          [n, width]() { return width * n(); },
          [&a, n]() { a.allocate(iext(n())); },
          releaser(a),
          checker(a)};
}

template <typename T>
Array_Entry mat_entry(const char* name, const char* rel, Mat<T>& a, std::function<I64()> n1, std::function<I64()> n2,
                      std::function<I64()> fig) {
  return {name,
          rel,
          [n1, n2]() { return ext(n1()) * ext(n2()); },
          fig,
          [&a, n1, n2]() { a.allocate(iext(n1()), iext(n2())); },
          releaser(a),
          checker(a)};
}

// These return 64-bit values so that products such as 4 * dR() * P() are not formed in int.
I64 dP() { return MaxPARAM; }
I64 dO() { return MaxOVERL; }
I64 dR() { return MaxREFLX; }
I64 dT() { return MaxPOINT; }

// Per-reflection-and-pattern array of 4-byte elements.
template <typename T>
Array_Entry refl_entry(const char* name, const char* rel, Mat<T>& a) {
  return mat_entry(name, rel, a, dR, PE, []() { return 4 * dR() * P(); });
}
// Per-point arrays keep one spare row per pattern: the abscissa after the last point of a full
// pattern has a place. The byte count stays that of MaxPOINT rows.
I64 dT_spare() { return MaxPOINT + I64{1}; }
// With MaxPOINT = 70000 and one pattern the array has 70001 rows but counts 4 * 70000 = 280000
// bytes.
template <typename T>
Array_Entry point_entry(const char* name, Mat<T>& a) {
  return mat_entry(name, name, a, dT_spare, PE, []() { return 4 * dT() * P(); });
}

// Built at the first call and kept for the whole process, since the entries carry the counted
// figures. Its order is the order of allocation, and of release except for WGHT.
std::vector<Array_Entry>& table() {
  static std::vector<Array_Entry> t = [] {
    std::vector<Array_Entry> v;
    v.push_back(vec_entry("NAMPAR", "NAMPAR", A.NAMPAR, dP, 20));
    v.push_back(vec_entry("ILI", "ILI", A.ILI, dP, 4));
    v.push_back(vec_entry("NUMPAR", "NUMPAR", A.NUMPAR, dP, 4));
    v.push_back(vec_entry("JPOUT", "JPOUT", A.JPOUT, dP, 4));
    v.push_back(vec_entry("IANA", "IANA", A.IANA, dP, 4));
    v.push_back(vec_entry("SHF", "SHF", A.SHF, dP, 4));
    v.push_back(vec_entry("VLIM1", "VLM1", A.VLIM1, dP, 4));
    v.push_back(vec_entry("VLIM2", "VLM2", A.VLIM2, dP, 4));
    v.push_back(vec_entry("VL_Ch", "VL_ch", A.VL_Ch, dP, 1));
    v.push_back(vec_entry("DERIV", "DERIV", A.DERIV, dP, 4));
    v.push_back(vec_entry("VX", "VX", A.VX, dP, 4));
    v.push_back(vec_entry("DVX", "DVX", A.DVX, dP, 4));
    // With 500 parameters the indices run from 0 to 500, which is 501 elements, while the count
    // stays at 2000 bytes.
    for (auto* pair : {&A.VALX, &A.SVALX}) {
      Vec<float>& a = *pair;
      const char* nm = pair == &A.VALX ? "VALX" : "SVALX";
      // Indexed from 0: element 0 exists even when there are no parameters.
      v.push_back({nm, nm, []() { return ext(dP()) + 1; }, []() { return 4 * dP(); },
                   [&a]() { a.allocate_range(0, iext(dP())); }, releaser(a), checker(a)});
    }
    v.push_back(mat_entry("RJAC", "RJAC", A.RJAC, dP, dP, []() { return 4 * dP() * dP(); }));
    v.push_back(vec_entry("TANN", "TANN", A.TANN, dO, 4));
    v.push_back(vec_entry("TANN2", "TANN2", A.TANN2, dO, 4));
    v.push_back(vec_entry("HSS", "HSS", A.HSS, dO, 4));
    v.push_back(mat_entry("DERSTO", "DERSTO", A.DERSTO, dO, dP, []() { return 4 * dO() * dP(); }));
    v.push_back(mat_entry("SOLUC", "SOLUC", A.SOLUC, dP, []() -> I64 { return 10; }, []() { return 40 * dP(); }));
    v.push_back(mat_entry("SPEC_REF", "spec_ref", A.SPEC_REF, dR, PE, []() { return dR() * P(); }));
    v.push_back(refl_entry("IREFS", "IREFS", A.IREFS));
    v.push_back(mat_entry("extraSXinfo", "extraSXinfo", A.extraSXinfo, dR, PE, []() { return 60 * dR() * P(); }));
    // Allocated with default records instead of plain zeros, and counted at a fixed 25 bytes a
    // pattern whatever the size of the record.
    v.push_back({"WGHT", "WGHT", PE, []() { return 25 * P(); },
                 []() { A.WGHT.allocate(iext(P()), Weighting_Record{}); }, releaser(A.WGHT), checker(A.WGHT)});
    v.push_back(refl_entry("MLT", "MLT", A.MLT));
    v.push_back(refl_entry("ICOD", "ICOD", A.ICOD));
    v.push_back(refl_entry("IHKL", "IHKL", A.IHKL));
    // The second extent is NPATT, not the run's pattern count N_PATT, so this array does not
    // shrink for a run with few patterns.
    v.push_back({"Code_ph", "code_ph", []() { return ext(dR()) * NPATT; }, []() { return I64{NPATT} * dR(); },
                 []() { A.Code_ph.allocate(iext(dR()), NPATT); }, releaser(A.Code_ph), checker(A.Code_ph)});
    v.push_back(refl_entry("FF", "FF", A.FF));
    v.push_back(refl_entry("FHASEN", "PHASEN", A.FHASEN));
    v.push_back(refl_entry("HALFL", "HALFL", A.HALFL));
    v.push_back(refl_entry("HALFG", "HALFG", A.HALFG));
    v.push_back(refl_entry("GAM", "GAM", A.GAM));
    v.push_back(refl_entry("GGI", "GGI", A.GGI));
    v.push_back(refl_entry("CCI", "CCI", A.CCI));
    v.push_back(refl_entry("ALFI", "ALFI", A.ALFI));
    v.push_back(refl_entry("BETI", "BETI", A.BETI));
    v.push_back(refl_entry("SL_I", "SL_I", A.SL_I));
    v.push_back(refl_entry("DL_I", "DL_I", A.DL_I));
    v.push_back(refl_entry("ASFA", "ASFA", A.ASFA));
    v.push_back(refl_entry("BSFA", "BSFA", A.BSFA));
    v.push_back(refl_entry("FOBS", "FOBS", A.FOBS));
    v.push_back(refl_entry("SIGM", "SIGM", A.SIGM));
    v.push_back(refl_entry("CORR", "CORR", A.CORR));
    v.push_back({"REFS", "REFS", []() { return ext(dR()) * 6 * PE(); }, []() { return 24 * dR() * P(); },
                 []() { A.REFS.allocate(iext(dR()), 6, iext(P())); }, releaser(A.REFS), checker(A.REFS)});
    v.push_back(mat_entry("Mhv", "Mhv", A.Mhv, []() -> I64 { return 3; }, dR, []() { return 12 * dR(); }));
    v.push_back(point_entry("TXV", A.TXV));
    v.push_back(point_entry("Y", A.Y));
    // Keeps at least two columns even for a single pattern; shape and byte figure use the same
    // minimum, so 70000 points and one pattern count 560000 bytes.
    v.push_back(mat_entry("VAR", "VAR", A.VAR, dT_spare, []() { return std::max<I64>(P(), 2); },
                          []() { return 4 * dT() * std::max<I64>(P(), 2); }));
    v.push_back(point_entry("YC", A.YC));
    v.push_back(point_entry("BK", A.BK));
    v.push_back(point_entry("KR", A.KR));
    v.push_back(point_entry("IWW", A.IWW));
    return v;
  }();
  return t;
}

// The name must match a table name exactly, case included; one that matches nothing yields the
// first entry, NAMPAR.
Array_Entry& entry_of(std::string_view name) {
  for (Array_Entry& e : table())
    if (name == e.name) return e;
  return table().front();
}

// The shapes are bounded by what the 1-based arrays can index; a larger request fails like exhausted memory.
bool allocate_entry(Array_Entry& e) {
  // An array that is already allocated counts as a failure, so a second Allocate_Arrays needs a
  // Deallocate_Arrays before it.
  if (e.allocated()) return false;
  // Tested before the closure narrows the extents to int. For RJAC, MaxPARAM = 46340 still passes
  // with 2147395600 elements, while 46341 gives 2147488281 and is refused.
  if (e.elements() > INT_MAX) return false;
  try {
    e.allocate();
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  return true;
}

// Does nothing for an array that is not allocated, so it can be repeated without subtracting its
// bytes twice.
void release_entry(Array_Entry& e) {
  if (!e.allocated()) return;
  e.release();
  V.Allocated_Bytes -= e.counted;
  e.counted = 0;
}

// The run arrays rely on fresh blocks being zero without being written (a clear is a fresh block, a job touches
// only the pages it uses). glibc gives a large block a mapping of its own only below its mapping threshold, which
// it raises to the size of every such block freed: a cleared or reallocated array would then come from the heap,
// written with zeros page by page. Setting the threshold once keeps it where it starts.
void keep_large_blocks_mapped() {
#if defined(__GLIBC__)
  // The static initialiser makes the call once per process, whether Allocate_Arrays or
  // Clear_Run_Arrays comes first.
  static const bool kept = [] {
    constexpr int Mapping_Threshold = 64 * 1024;
    return mallopt(M_MMAP_THRESHOLD, Mapping_Threshold) == 1;
  }();
  (void)kept;
#endif
}

}  // namespace

void Allocate_Arrays() {
  keep_large_blocks_mapped();
  for (Array_Entry& e : table()) {
    // The count passed on covers the entries completed before this one; the failed array is not in
    // it.
    if (!allocate_entry(e)) Report_Allocation_Error(e.name, Allocated_Bytes);
    e.counted = e.figure();
    V.Allocated_Bytes += e.counted;
  }
}

// Replaces Y by an array of two columns, whatever the number of patterns, and drops its contents.
// The table entry stays in charge of it, so later clears and releases work as for the usual shape.
void Allocate_Simann_Array() {
  Array_Entry& y = entry_of("Y");
  // Released first, so that its old bytes leave the total and the two versions never occupy memory
  // together.
  release_entry(y);
  bool ok = static_cast<I64>(ext(dT_spare())) * 2 <= INT_MAX;
  if (ok) {
    try {
      A.Y.allocate(iext(dT_spare()), 2);
    } catch (const std::bad_alloc&) {
      ok = false;
    } catch (const std::length_error&) {
      ok = false;
    }
  }
  if (!ok) Report_Allocation_Error("Y_SimAnneal", Allocated_Bytes);
  // Two columns of 4-byte values without the spare row: 560000 bytes for 70000 points. It must be
  // stored in the entry, because release_entry subtracts exactly this figure.
  y.counted = 8 * static_cast<I64>(MaxPOINT);
  V.Allocated_Bytes += y.counted;
}

// Brings the allocated arrays back to their starting contents without changing shapes or byte
// counts. The list is written out by hand, so an array added to the table needs its own line here.
// WGHT is not in it and keeps its records.
void Clear_Run_Arrays() {
  keep_large_blocks_mapped();
  // Names are reset to a default text, not to zero bytes; blocks that already hold it are not
  // written.
  if (A.NAMPAR.allocated()) fill_where_different(A.NAMPAR, Text<20>());
  clear_if_allocated(A.extraSXinfo);
  clear_if_allocated(A.Code_ph);
  clear_if_allocated(A.ILI);
  clear_if_allocated(A.NUMPAR);
  clear_if_allocated(A.JPOUT);
  clear_if_allocated(A.IANA);
  clear_if_allocated(A.SHF);
  clear_if_allocated(A.VLIM1);
  clear_if_allocated(A.VLIM2);
  clear_if_allocated(A.VL_Ch);
  clear_if_allocated(A.DERIV);
  clear_if_allocated(A.VX);
  clear_if_allocated(A.DVX);
  clear_if_allocated(A.VALX);
  clear_if_allocated(A.SVALX);
  clear_if_allocated(A.RJAC);
  clear_if_allocated(A.SOLUC);
  clear_if_allocated(A.TANN);
  clear_if_allocated(A.TANN2);
  clear_if_allocated(A.HSS);
  clear_if_allocated(A.DERSTO);
  clear_if_allocated(A.SPEC_REF);
  clear_if_allocated(A.IREFS);
  clear_if_allocated(A.MLT);
  clear_if_allocated(A.ICOD);
  clear_if_allocated(A.IHKL);
  clear_if_allocated(A.FF);
  clear_if_allocated(A.FHASEN);
  clear_if_allocated(A.HALFL);
  clear_if_allocated(A.HALFG);
  clear_if_allocated(A.GAM);
  clear_if_allocated(A.GGI);
  clear_if_allocated(A.CCI);
  clear_if_allocated(A.ALFI);
  clear_if_allocated(A.BETI);
  clear_if_allocated(A.SL_I);
  clear_if_allocated(A.DL_I);
  clear_if_allocated(A.ASFA);
  clear_if_allocated(A.BSFA);
  clear_if_allocated(A.FOBS);
  clear_if_allocated(A.SIGM);
  clear_if_allocated(A.CORR);
  clear_if_allocated(A.REFS);
  clear_if_allocated(A.Mhv);
  clear_if_allocated(A.TXV);
  clear_if_allocated(A.Y);
  clear_if_allocated(A.VAR);
  clear_if_allocated(A.YC);
  clear_if_allocated(A.BK);
  clear_if_allocated(A.KR);
  clear_if_allocated(A.IWW);
}

// WGHT is held back in the loop and released after all the others. Arrays that are not allocated
// are passed over, so this also works after an allocation that stopped halfway.
void Deallocate_Arrays() {
  Array_Entry* weights = nullptr;
  for (Array_Entry& e : table()) {
    if (std::string_view(e.name) == "WGHT") {
      weights = &e;
      continue;
    }
    release_entry(e);
  }
  if (weights) release_entry(*weights);
}

// Gives a number of leading rows beyond which the block is known to read as zeros. It is an upper
// bound: untouched pages before the last touched one are included, and whenever the page map
// cannot be used the answer is all rows. It relies on the block having come as fresh zero pages.
int Rows_Possibly_Written(const void* first, int rows, int element_size) {
  if (rows <= 0 || element_size <= 0) return std::max(rows, 0);
#if defined(__linux__)
  // The kernel's page map has one 64-bit entry a page of the process: bit 63 set for a page present in memory, bit 62
  // for one swapped out (or on its way elsewhere). A page with neither was never touched, or given back, and reads
  // as zeros; any other page is read.
  static const long page = sysconf(_SC_PAGESIZE);
  if (page <= 0) return rows;
  const auto start = reinterpret_cast<std::uintptr_t>(first);
  const std::uintptr_t end = start + static_cast<std::uintptr_t>(rows) * static_cast<std::uintptr_t>(element_size);
  // The last page is taken from end - 1, so a block that ends exactly on a page boundary does not
  // include the page after it.
  const std::uintptr_t p0 = start / static_cast<std::uintptr_t>(page), p1 = (end - 1) / static_cast<std::uintptr_t>(page);
  // Opened at each call, never kept: a copy of the process would read its parent's map through a kept descriptor.
  const int fd = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return rows;
  constexpr std::uintptr_t Chunk = 512;
  std::uint64_t entries[Chunk];
  std::uintptr_t last_touched = 0;
  bool any = false, known = true;
  for (std::uintptr_t q = p0; q <= p1 && known; q += Chunk) {
    const std::uintptr_t n = std::min(Chunk, p1 - q + 1);
    const auto bytes = static_cast<ssize_t>(n * sizeof(std::uint64_t));
    // The map is indexed by page number with 8 bytes an entry, hence the offset. A short read
    // counts as a failure, since the missing entries could belong to touched pages.
    if (pread(fd, entries, static_cast<size_t>(bytes), static_cast<off_t>(q * sizeof(std::uint64_t))) != bytes) {
      known = false;
      break;
    }
    // The shift leaves only bits 62 and 63, so either one marks the page as touched. Pages are
    // visited in ascending order, and the last assignment is therefore the highest touched page.
    for (std::uintptr_t k = 0; k < n; ++k)
      if ((entries[k] >> 62) != 0) {
        any = true;
        last_touched = q + k;
      }
  }
  close(fd);
  if (!known) return rows;
  if (!any) return 0;
  const std::uintptr_t touched_end = (last_touched + 1) * static_cast<std::uintptr_t>(page);
  if (touched_end >= end) return rows;
  // Rounded up, so that an element lying across the end of the last touched page is included. With
  // 4096-byte pages, 4-byte elements, an aligned start and the third page touched last, 12288
  // bytes give 3072 rows.
  const std::uintptr_t held = (touched_end - start + static_cast<std::uintptr_t>(element_size) - 1) /
                              static_cast<std::uintptr_t>(element_size);
  return static_cast<int>(std::min<std::uintptr_t>(held, static_cast<std::uintptr_t>(rows)));
#else
  (void)first;
  return rows;
#endif
}

// The count arrives by value and is printed before Deallocate_Arrays lowers the total. The units
// are flushed before the stop so that the messages are written out; the run ends with status 1.
void Report_Allocation_Error(std::string_view name, std::int64_t count) {
  Text<80> line = std::string(" => Error allocating ") + vx::rt::trim(name);
  Write_Line(line);
  line = vx::rt::sformat("(a,i10,a)", "    Already allocated memory: ", count, " bytes");
  Write_Line(line);
  Write_Line("    Deallocation of memory and stop proceeds");
  Deallocate_Arrays();
  vx::rt::flush_all();
  vx::rt::stop(1);
}

}  // namespace Vardex_Dimensions
