// Judges a SHELXL refinement from its .fcf file, and compares two of them.
#include "reflections/Tabrix_FCF.hpp"

#include <array>
#include <cmath>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "geometry/Tabrix_Cell.hpp"
#include "geometry/Tabrix_Reflection_Geometry.hpp"
#include "keywords/Tabrix_Request_Helpers.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "model/Tabrix_Settings.hpp"
#include "readers/Tabrix_CIF_Input.hpp"
#include "reflections/Tabrix_Plot_Files.hpp"
#include "reflections/Tabrix_Reflection_Links.hpp"
#include "reflections/Tabrix_Reflection_Reader.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"
#include "tables/Tabrix_Data_Stores.hpp"
#include "tables/Tabrix_Data_Stores_fill.hpp"

// This file's writes, bound here: no header gives a writable reference.
namespace Tabrix_Data_Stores::Fill_Writes {
// Bound as a reference, so what READ_FCF_FILE stores is seen by every other reader of the data
// store. The static keeps the name local to this source file, which lets other sources bind the
// same name without a clash at link time.
static auto& HKL_arrays = Data_Stores_Access::values().HKL_arrays;
static auto& n_ref = Data_Stores_Access::values().n_ref;
}  // namespace Tabrix_Data_Stores::Fill_Writes

struct Tabrix_FCF::FCF_Access {
  static constexpr FCF_Variables& Values = FCF_Store::Values;
};

namespace {
// The writable side of the variables that the header shows as const through fcf_agreement; results
// of a read go through V.
auto& V = Tabrix_FCF::FCF_Access::Values;
}  // namespace

namespace Tabrix_FCF {

namespace {

using Tabrix_Screen::write_info;
using Tabrix_Request_Helpers::framed;
namespace RL = Tabrix_Reflection_Links;
namespace RK = Tabrix_Request_Keywords;

void skipped_line(std::string_view file, int line_number) {
  write_info(std::string("   >>> ").append(vx::rt::trim(file)).append(", line ").append(std::to_string(line_number))
                 .append(": not a reflection, skipped <<<"));
}

// One free-form reflection line: h k l F2calc F2obs sigma [status].
bool read_fcf_line(const std::string& line, int& h, int& k, int& l, float& F2c, float& F2, float& sig) {
  // Only the first six fields are read, so a status letter after sigma is ignored, and a line with
  // fewer than six numbers fails.
  std::istringstream in(line);
  // Read as double and then narrowed: a value such as 1e39 turns infinite as a float, and the
  // finite test below rejects the line before it can spoil the sums.
  double a = 0, b = 0, c = 0;
  if (!(in >> h >> k >> l >> a >> b >> c)) return false;
  F2c = static_cast<float>(a);
  F2 = static_cast<float>(b);
  sig = static_cast<float>(c);
  return std::isfinite(F2c) && std::isfinite(F2) && std::isfinite(sig);
}

// One input of the difference. The format starts as the one from the settings and is replaced when
// an .int file brings its own.
struct Diff_File {
  std::string name, format;
  bool int_file = false;
};

}  // namespace

// Only writes the message; the caller has to close its file and end the program itself.
void write_store_full_lines() {
  write_info("");
  write_info("  >> Number of reflections larger than arrays dimensions.");
  write_info("     Change the hkl array in the tabrix.ini setting file");
  write_info("     if lower than 500000 or contact the author of TABRIX");
  write_info(std::string("     ").append(vx::rt::trim(Tabrix_Settings::settings.program_author)));
  write_info(std::string("     ").append(Tabrix_Screen::program_contact));
  write_info("     Program will be stopped.");
  write_info(" ");
}

// Reads in one pass: skips to the reflection list, stores each reflection and adds it to four
// running sums, then turns the sums into R1 and wR2. The plot comes last and works from the stored
// arrays, so it needs the complete list.
void READ_FCF_FILE() {
  Tabrix_Debug::trace_routine("READ_FCF_FILE");
  const RK::Fcf_File& req = RK::requests.fcf_file;
  const std::string name = vx::rt::trim(req.name);
  // Cleared before anything can fail: after a failed open the agreement reads as undefined instead
  // of showing the values of the previous file.
  V.fcf_agreement = Fcf_Agreement{};
  write_info(" ");
  write_info(std::string("  >> FCF file name: ").append(name));
  write_info(" ");
  // The cell of the plot against sin(theta)/lambda comes from the .fcf file itself.
  bool stl = req.plot_stl;
  // The reciprocal cell must be computed before the first inverse_d2 call in the reading loop. A
  // missing cell only clears stl; reading and the agreement factors go on, and the plot is refused
  // at the end.
  if (stl) {
    stl = Tabrix_CIF_Input::READ_CIF_INPUT_FILE(name, "CELL") && Tabrix_Cell::cell_known;
    if (stl) Tabrix_Reflection_Geometry::calcul_reciprocal_cell();
  }
  const int unit = vx::rt::free_unit();
  if (!vx::rt::open(unit, name, {"old", "read"}).ok()) {
    // The reflection count has not been reset yet, so this return leaves it as it was.
    return framed(std::string("   >>> Error opening the ").append(name).append(" file <<<"));
  }
  std::string line;
  int line_number = 0;
  // The list is taken to start on the line after _refln_observed_status. Without that name header
  // stays false, the reading loop never runs and the result is "no reflections".
  bool header = false;
  while (vx::rt::read_line(unit, line).ok()) {
    ++line_number;
    if (vx::rt::adjustl(line).substr(0, 22) == "_refln_observed_status") {
      header = true;
      break;
    }
  }
  if (!Tabrix_Data_Stores::Fill_Writes::HKL_arrays.h.allocated()) Tabrix_Data_Stores::allocate_HKL_arrays();
  Tabrix_Data_Stores::HKL_Arrays& s = Tabrix_Data_Stores::Fill_Writes::HKL_arrays;
  // Setting the count to zero is what empties the store. Old values stay in the arrays, but loops
  // up to n_ref no longer reach them.
  Tabrix_Data_Stores::Fill_Writes::n_ref = 0;
  const RK::Output_Step& step = RK::requests.hkl_output_step;
  const bool listing = step.given;
  // At least 1, because it is the divisor of i % every below.
  const int every = std::max(1, step.n);
  float S_Fo = 0.f, S_diff = 0.f, S_w = 0.f, S_wo = 0.f;
  while (header && vx::rt::read_line(unit, line).ok()) {
    ++line_number;
    // The first blank line ends the list; whatever follows it in the file is not read.
    if (vx::rt::len_trim(line) == 0) break;
    int h = 0, k = 0, l = 0;
    float F2c = 0.f, F2 = 0.f, sig = 0.f;
    if (!read_fcf_line(line, h, k, l, F2c, F2, sig)) {
      skipped_line(name, line_number);
      ++V.fcf_agreement.skipped_lines;
      continue;
    }
    // Tested before the count is raised, since indices run from 1 to the array size: with room for
    // 500000, the message comes at reflection 500001.
    if (Tabrix_Data_Stores::Fill_Writes::n_ref >= s.h.size()) {
      vx::rt::close(unit);
      write_store_full_lines();
      Tabrix_Screen::end_program(1);
    }
    const int i = ++Tabrix_Data_Stores::Fill_Writes::n_ref;
    // As every reflection that enters the store: a sigma never below 0.01.
    sig = std::max(sig, 0.01f);
    s.h(i) = h;
    s.k(i) = k;
    s.l(i) = l;
    s.F2c(i) = F2c;
    s.F2(i) = F2;
    s.sig_F2(i) = sig;
    if (stl) {
      const float inv_d2 = Tabrix_Reflection_Geometry::inverse_d2(
          {static_cast<float>(h), static_cast<float>(k), static_cast<float>(l)});
      // sin(theta)/lambda is 1/(2d), half the root of 1/d2: for d = 2, 1/d2 is 0.25 and the result
      // 0.25. The test gives 0 for 0 0 0 and keeps a negative value out of the root.
      s.sinTheta_lambda(i) = inv_d2 > 0.f ? 0.5f * std::sqrt(inv_d2) : 0.f;
    }
    if (listing && i % every == 0) {
      write_info(vx::rt::sformat("(2x,i8,2x,3i4,3f15.2)", i, h, k, l, F2c, F2, sig));
    }
    // Negative intensities count as amplitude 0 in R1 but keep their sign in wR2. With F2 = -4 and
    // F2c = 9, S_Fo gains 0, S_diff gains 3 and S_w gains 169 w. The floor on sigma keeps w
    // finite, at about 10000 or less.
    const float Fo = F2 > 0.f ? std::sqrt(F2) : 0.f, Fc = std::sqrt(std::max(F2c, 0.f)), w = 1.f / (sig * sig);
    S_Fo += Fo;
    S_diff += std::abs(Fo - Fc);
    S_w += w * (F2 - F2c) * (F2 - F2c);
    S_wo += w * F2 * F2;
  }
  vx::rt::close(unit);
  if (listing) write_info("");
  Fcf_Agreement& a = V.fcf_agreement;
  // Each flag guards its own division. If no observed F2 is positive, R1 is undefined while wR2
  // can still exist. Example for R1: Fo of 10 and 5 against Fc of 9 and 6 gives 2/15 = 0.1333.
  a.R1_defined = S_Fo > 0.f;
  a.wR2_defined = S_wo > 0.f;
  if (a.R1_defined) a.R1 = S_diff / S_Fo;
  if (a.wR2_defined) a.wR2 = std::sqrt(S_w / S_wo);
  const char* why = Tabrix_Data_Stores::Fill_Writes::n_ref == 0 ? " no reflections" : " zero sum";
  write_info(std::string(5, ' ').append(" R1 = ").append(a.R1_defined ? vx::rt::sformat("(f10.4)", a.R1) : why));
  write_info(std::string(5, ' ').append("wR2 = ").append(a.wR2_defined ? vx::rt::sformat("(f10.4)", a.wR2) : why));
  if (a.skipped_lines > 0) {
    write_info(std::string("     . lines skipped: ").append(std::to_string(a.skipped_lines)));
  }
  if (!req.plot) return;
  // R1 and wR2 are already written here; the plot is dropped and not replaced by the one of F2c
  // against F2.
  if (req.plot_stl && !stl) {
    framed("   >>> No cell in the FCF file: no plot against sin(theta)/lambda <<<");
    return;
  }
  const int n = Tabrix_Data_Stores::Fill_Writes::n_ref;
  std::vector<float> X(static_cast<std::size_t>(std::max(n, 0))), Y(X.size());
  std::vector<std::string> labels(X.size());
  for (int i = 1; i <= n; ++i) {
    const std::size_t j = static_cast<std::size_t>(i - 1);
    // The store counts from 1 and the vectors from 0. With stl the plot is F2c - F2 against
    // sin(theta)/lambda, otherwise F2c against F2; the kind passed to create_PGF_file must follow
    // the same choice to get matching legends.
    X[j] = stl ? s.sinTheta_lambda(i) : s.F2(i);
    Y[j] = stl ? s.F2c(i) - s.F2(i) : s.F2c(i);
    labels[j] = vx::rt::sformat("(a,3i4,a)", "(", s.h(i), s.k(i), s.l(i), ")");
  }
  const std::string plot = RL::name_before_first_point(name, stl ? "_FCF_stl.pgf" : "_FCF.pgf");
  if (Tabrix_Plot_Files::create_PGF_file(plot, X, Y, labels, n, stl ? "fcf_stl" : "fcf")) {
    Tabrix_Plot_Files::start_plotvane(plot);
  }
}

// Both files are loaded as text, the second is indexed by h k l, and the first is then walked in
// its own order. Only identical indices match, with no use of symmetry, and reflections found in
// one file alone are left out.
void create_HKL_diff_file() {
  Tabrix_Debug::trace_routine("create_HKL_diff_file");
  const std::array<std::string, 2>& names = RK::requests.hkl_diff_files;
  std::array<Diff_File, 2> files;
  std::array<std::vector<std::string>, 2> lines;
  for (std::size_t f = 0; f < 2; ++f) {
    Diff_File& d = files[f];
    d.name = vx::rt::trim(names[f]);
    d.format = Tabrix_Settings::settings.SHELX_hkl_format;
    d.int_file = vx::rt::lower(d.name).find(".int") != std::string::npos;
    const int unit = vx::rt::free_unit();
    if (!vx::rt::open(unit, d.name, {"old", "read"}).ok()) {
      return framed(std::string("   >>> Error opening the ").append(d.name).append(" file <<<"));
    }
    std::string line;
    // An .int file has three header lines, counted down 3, 2, 1. The second may hold the format of
    // the data in its first 32 characters; when it is blank, the format from the settings stays.
    int header = d.int_file ? 3 : 0;
    while (vx::rt::read_line(unit, line).ok()) {
      if (header > 0) {
        if (header == 2 && vx::rt::len_trim(line) > 0) d.format = vx::rt::trim(line.substr(0, 32));
        --header;
        continue;
      }
      if (vx::rt::len_trim(line) == 0) break;
      lines[f].push_back(line);
    }
    vx::rt::close(unit);
  }
  struct Entry {
    int h = 0, k = 0, l = 0;
    float F2 = 0.f, sig = 0.f;
  };
  // A line that its format does not read is reported by file and line and left out.
  const auto decode = [&](std::size_t f, std::size_t n, Entry& e) {
    const vx::rt::IoStatus st = vx::rt::read_from(lines[f][n], files[f].format, e.h, e.k, e.l, e.F2, e.sig);
    if (st.ok()) return true;
    const int number = static_cast<int>(n) + 1 + (files[f].int_file ? 3 : 0);
    skipped_line(files[f].name, number);
    return false;
  };
  // The first occurrence of each reflection of the second file, up to its 0 0 0 line.
  std::unordered_map<long long, Entry> second;
  const auto key = [](const Entry& e) {
    // Packs the three indices into one number. Keys are distinct while k and l stay within -50000
    // to 49999, since the k and l parts together then span less than one step of h.
    return (static_cast<long long>(e.h) + 100000) * 10000000000LL + (static_cast<long long>(e.k) + 100000) * 100000LL +
           (static_cast<long long>(e.l) + 50000);
  };
  for (std::size_t n = 0; n < lines[1].size(); ++n) {
    Entry e;
    if (!decode(1, n, e)) continue;
    if (e.h == 0 && e.k == 0 && e.l == 0) break;
    // emplace leaves an existing key alone, which is how the first occurrence wins.
    second.emplace(key(e), e);
  }
  std::vector<std::string> out;
  for (std::size_t n = 0; n < lines[0].size(); ++n) {
    Entry e;
    if (!decode(0, n, e)) continue;
    if (e.h == 0 && e.k == 0 && e.l == 0) break;
    const auto it = second.find(key(e));
    if (it == second.end()) continue;
    // The sigmas add in quadrature: 3 and 4 give 5. A reflection repeated in the first file gives
    // one output line each time.
    out.push_back(vx::rt::sformat("(3i4,2f8.2)", e.h, e.k, e.l, e.F2 - it->second.F2,
                                  std::sqrt(e.sig * e.sig + it->second.sig * it->second.sig)));
  }
  const std::string diff = "HKL_diff.hkl";
  if (!Tabrix_Reflection_Reader::write_text_file(diff, out)) return;
  framed("  >> HKL_diff.hkl file has been created.");
}

}  // namespace Tabrix_FCF
