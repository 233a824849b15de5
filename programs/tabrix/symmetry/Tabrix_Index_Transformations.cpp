// Carries reflection indices into new axes, so data and cell stay in one setting.
#include "symmetry/Tabrix_Index_Transformations.hpp"

#include <array>
#include <cmath>
#include <string>

#include "Staged_Output.hpp"
#include "keywords/Tabrix_Argument_Parsers.hpp"
#include "keywords/Tabrix_Matrix_Requests.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_File_Names.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"

// Applies the requested matrix to Miller indices, either to the listed reflections on the screen
// or to a reflection file. The file route needs names given earlier through set_input_file_names.
// It reads line by line and sends reflections with whole new indices to one output and the others
// to a second, with the initial lines in parallel files when the matrix is fractional. Outputs go
// through work files that are committed after the reading ends, and failures after the main output
// is open are kept in the Output objects and reported last. The main output's name stays in
// transformed_file_name until it is replaced or cleared.
struct Tabrix_Index_Transformations::Index_Transformations_Access {
  static constexpr Index_Transformations_Variables& Values = Index_Transformations_Store::Values;
};

namespace {
auto& V = Tabrix_Index_Transformations::Index_Transformations_Access::Values;
}  // namespace

namespace Tabrix_Index_Transformations {

namespace {

using Tabrix_Screen::write_info;
using Matrix = std::array<std::array<float, 3>, 3>;

using Tabrix_Debug::trace_routine_in_debug_mode;

std::array<float, 3> times(const Matrix& m, const std::array<float, 3>& h) {
  std::array<float, 3> r{};
  for (std::size_t i = 0; i < 3; ++i) r[i] = m[i][0] * h[0] + m[i][1] * h[1] + m[i][2] * h[2];
  return r;
}

// Floor rather than a cast, so that negatives round correctly too: -0.9998 gives -1, where a cast
// would cut it to 0. A half goes upward: 2.5 gives 3 and -1.5 gives -1.
float nearest(float x) { return std::floor(x + 0.5f); }

// A result file written whole through its work file; cause keeps the system's text of a failure.
struct Output {
  // Zero means not open. put and close then write nothing and leave ok alone, so an output that
  // was never needed passes through the final steps without an error.
  int unit = 0;
  std::string name, cause;
  bool ok = true;
  bool open(const std::string& file) {
    name = file;
    unit = vx::rt::free_unit();
    const vx::rt::IoStatus st = unit > 0 ? Staged_Output::Open(unit, file) : vx::rt::IoStatus{vx::rt::IOERR_OS, "no free unit"};
    if (!st.ok()) {
      unit = 0;
      ok = false;
      cause = Staged_Output::Cause(st);
    }
    return unit > 0;
  }
  void put(std::string_view line) {
    // The write comes before ok is consulted: later lines are still attempted, but their success
    // cannot hide an earlier failure.
    if (unit > 0) ok = vx::rt::write_line(unit, line).ok() && ok;
  }
  void close() {
    if (unit > 0) {
      const vx::rt::IoStatus st = Staged_Output::Commit(unit, name);
      if (!st.ok()) cause = Staged_Output::Cause(st);
      ok = st.ok() && ok;
    }
    unit = 0;
  }
};

}  // namespace

void transf_hkl() {
  trace_routine_in_debug_mode("transf_hkl");
  const Matrix& m = Tabrix_Matrix_Requests::matrix_requests.transformation.m;
  for (const std::array<float, 3>& h : Tabrix_Crystal_Data::crystal_data.hkl_list) {
    const std::array<float, 3> n = times(m, h);
    std::string line = "  h1 k1 l1 : ";
    for (float v : h) line.append(vx::rt::sformat("(f6.2)", v));
    line.append(10, ' ').append("  h2 k2 l2 : ");
    for (float v : n) line.append(vx::rt::sformat("(f6.2)", v));
    write_info(line);
  }
  write_info("");
}

void transf_HKl_file() {
  trace_routine_in_debug_mode("transf_HKl_file");
  const std::string input = vx::rt::trim(SHELX_file_name);
  // The output names follow FILE_name when there is one, otherwise the input's own name.
  const std::string given = vx::rt::trim(FILE_name.empty() ? SHELX_file_name : FILE_name);
  if (input.empty() || given.empty()) {
    write_info("");
    write_info("   >>> No reflection file in the SHELX layout to transform <<<");
    write_info("");
    return;
  }
  const int in = vx::rt::free_unit();
  if (!vx::rt::open(in, input, {.status = "old", .action = "read"}).ok()) {
    write_info("");
    write_info(std::string("   >>> Error opening the ").append(input).append(" file <<<"));
    write_info("");
    return;
  }
  namespace FN = Tabrix_File_Names;
  const std::string trans = FN::derived_name(given, FN::Point::Last, "_trans.HKL");
  const std::string ini_1 = FN::derived_name(given, FN::Point::Last, "_ini_1.HKL");
  const std::string new_2 = FN::derived_name(given, FN::Point::Last, "_new_2.HKL");
  const std::string ini_2 = FN::derived_name(given, FN::Point::Last, "_ini_2.HKL");
  Output t, i1, n2, i2;
  // This output is required, so failing to open it ends the run; a failure to open one of the
  // other three is only reported at the end.
  if (trans.empty() || !t.open(trans)) {
    write_info("");
    write_info(std::string("   >>> Error opening the ").append(trans.empty() ? given + "_trans.HKL" : trans).append(" file <<<"));
    write_info("");
    vx::rt::close(in);
    return;
  }
  // A copy, because the rounding below must not alter the requested matrix.
  Matrix m = Tabrix_Matrix_Requests::matrix_requests.transformation.m;
  bool integer = false;
  float det = 0.f;
  Tabrix_Argument_Parsers::check_matrice(m, integer, det);
  // A matrix within 0.001 of integers is taken as those integers: every reflection then has integer new indices
  // and its line in base_trans.HKL.
  if (integer) {
    for (auto& row : m)
      for (float& v : row) v = nearest(v);
  } else {
    i1.open(ini_1);
  }
  std::string line;
  int skipped = 0;
  while (vx::rt::read_line(in, line).ok()) {
    int h = 0, k = 0, l = 0, code = 0;
    float f2 = 0.f, sig = 0.f;
    // Missing trailing fields read as zero; a line whose fields do not read is left out and counted.
    const std::string padded = line.size() < 36 ? line + std::string(36 - line.size(), ' ') : line;
    // The fields take 32 columns, which the padding covers. A line with indices 0 0 0 maps to 0 0
    // 0, counts as whole and is written like the rest, so an end marker is carried over.
    if (!vx::rt::read_from(padded, "(3i4,2f8.2,i4)", h, k, l, f2, sig, code).ok()) {
      ++skipped;
      continue;
    }
    const std::array<float, 3> hkl{static_cast<float>(h), static_cast<float>(k), static_cast<float>(l)};
    const std::array<float, 3> n = times(m, hkl);
    bool whole = true;
    // With a matrix row of 0.5, 0.5, 0 the reflection 1 1 0 gets 1 for that index, which is whole,
    // while 1 0 0 gets 0.5 and goes to the fractional files. The tolerance absorbs
    // single-precision error.
    for (float v : n) whole = whole && std::fabs(v - nearest(v)) < 0.001f;
    const std::string tail = vx::rt::sformat("(2f8.2,i4)", f2, sig, code);
    const std::string initial = vx::rt::sformat("(3i4)", h, k, l).append(tail);
    if (whole) {
      t.put(vx::rt::sformat("(3i4)", static_cast<int>(nearest(n[0])), static_cast<int>(nearest(n[1])),
                            static_cast<int>(nearest(n[2]))).append(tail));
      i1.put(initial);
    } else {
      // Opened at the first fractional reflection, so a run without one creates neither file. The
      // test of ok prevents a new attempt at every further line once opening has failed.
      if (n2.unit == 0 && n2.ok) {
        n2.open(new_2);
        i2.open(ini_2);
      }
      std::string r;
      for (float v : n) r.append(" ").append(vx::rt::sformat("(f7.3)", v));
      n2.put(r.append(" ").append(tail));
      i2.put(initial);
    }
  }
  vx::rt::close(in);
  for (Output* o : {&t, &i1, &n2, &i2}) o->close();
  V.transformed_file_name = trans;
  write_info(" ");
  write_info(std::string("  >> HKL file after matrix transformation: ").append(trans));
  write_info(" ");
  if (!integer) {
    write_info(std::string("  >> HKL file after matrix transformation (reals indices): ").append(new_2));
    write_info(" ");
    write_info(std::string("  >> Initial HKL file with \"even\" indices: ").append(ini_1));
    write_info(" ");
    write_info(std::string("  >> Initial HKL file with \"odd\" indices : ").append(ini_2));
    write_info(" ");
  }
  if (skipped > 0) {
    write_info(std::string("  ! ").append(std::to_string(skipped)).append(" lines of ").append(input)
                   .append(" could not be read and were left out !"));
  }
  for (const Output* o : {&t, &i1, &n2, &i2}) {
    if (o->ok) continue;
    write_info(std::string("   >>> Error writing the ").append(o->name).append(" file (").append(o->cause).append(") <<<"));
    Tabrix_Screen::refuse_path();
  }
}

}  // namespace Tabrix_Index_Transformations

// Call before transf_HKl_file, which stops when shelx is empty; an empty file makes the output
// names follow shelx.
void Tabrix_Index_Transformations::set_input_file_names(const std::string& shelx, const std::string& file) {
  V.SHELX_file_name = shelx;
  V.FILE_name = file;
}

void Tabrix_Index_Transformations::clear_transformed_file_name() { V.transformed_file_name.clear(); }
