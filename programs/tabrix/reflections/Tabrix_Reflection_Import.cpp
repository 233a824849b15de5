// Brings a Bruker collection's reflections in with the files that belong to them.
#include "reflections/Tabrix_Reflection_Import.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "model/Tabrix_File_Names.hpp"
#include "model/Tabrix_Settings.hpp"
#include "reflections/Tabrix_Reflection_Intake.hpp"
#include "reflections/Tabrix_Reflection_Reader.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"
#include "tables/Tabrix_Data_Stores.hpp"
#include "tables/Tabrix_Data_Stores_fill.hpp"

// This file's writes, bound here: no header gives a writable reference.
namespace Tabrix_Data_Stores::Fill_Writes {
// These names alias the shared reflection store, so what READ_RAW_FILE puts here is what
// rescale_store of the reader then scales.
static auto& HKL_arrays = Data_Stores_Access::values().HKL_arrays;
static auto& n_ref = Data_Stores_Access::values().n_ref;
static auto& HKL_file_state = Data_Stores_Access::values().HKL_file_state;
}  // namespace Tabrix_Data_Stores::Fill_Writes

// The header only declares this key. Defined here, it opens the writable Values, while the
// header's own reference goes through the const View.
struct Tabrix_Reflection_Import::Reflection_Import_Access {
  static constexpr Reflection_Import_Variables& Values = Reflection_Import_Store::Values;
};

namespace {
auto& V = Tabrix_Reflection_Import::Reflection_Import_Access::Values;
}  // namespace

namespace Tabrix_Reflection_Import {

namespace {

using Tabrix_Screen::write_info;
constexpr std::string_view Built_In_Format = "(3I4,2F8.2,I4,6F8.5)";

void trace(std::string_view name, std::string_view mode) {
  Tabrix_Debug::trace_routine(std::string(name).append(" (").append(vx::rt::trim(mode)).append(")"));
}

// A new Record is made for each line, so a field that a read leaves alone is zero and not the
// value of the line before. READ_RAW_FILE also fills one by position, which ties it to this field
// order, code ahead of F2.
struct Record {
  int h = 0, k = 0, l = 0, code = 0;
  float F2 = 0.f, sig = 0.f;
  std::array<float, 6> cos{};
};

// The arguments follow the order in the file, not that of Record. With (3I4,2F8.2,I4,6F8.5) the
// indices take columns 1-12, F2 13-20, sigma 21-28, the code 29-32 and the cosines 33-80.
vx::rt::IoStatus decode(const std::string& line, std::string_view fmt, Record& r) {
  return vx::rt::read_from(line, fmt, r.h, r.k, r.l, r.F2, r.sig, r.code, r.cos);
}

// read_CIF of the reader takes lines apart with the same widths, 4, 5, 5, 9, 9 and 5: a change
// here needs the same change there.
std::string reflection_line(const Record& r) {
  return vx::rt::sformat("(I4,2I5,2F9.2,I5)", r.h, r.k, r.l, r.F2, r.sig, r.code);
}
// One blank parts the six values; read_CIF reads that blank and the F8.5 value after it as a
// single F9.5 field.
std::string cosine_line(const std::array<float, 6>& c) { return vx::rt::sformat("(F8.5,5(1X,F8.5))", c); }

// Values in a CIF loop belong to their tags by position, so the tags must keep the order of
// reflection_line, then of cosine_line when cosines are written.
void loop_header(std::vector<std::string>& out, bool cosines) {
  for (const char* t : {"loop_", "_refln_index_h", "_refln_index_k", "_refln_index_l", "_refln_F_squared_meas",
                        "_refln_F_squared_sigma", "_refln_scale_group_code"}) {
    out.emplace_back(t);
  }
  if (!cosines) return;
  for (const char* t : {"_refln_nonius_incident_cos_astar", "_refln_nonius_incident_cos_bstar",
                        "_refln_nonius_incident_cos_cstar", "_refln_nonius_diffracted_cos_astar",
                        "_refln_nonius_diffracted_cos_bstar", "_refln_nonius_diffracted_cos_cstar"}) {
    out.emplace_back(t);
  }
}

// The boxed, centred title of the CIF writers.
void section_title(std::vector<std::string>& out, std::string_view title) {
  const std::string t = vx::rt::trim(title);
  // "END OF CIF FILE" has 15 characters: (78 - 15) / 2 gives 31 blanks, the text ends at 46 and 29
  // more blanks fill it to 75. With "# " and "#" the line is 78 wide, like the rules. A title of
  // 78 characters or more gets no indent.
  const std::size_t c = t.size() < 78 ? (78 - t.size()) / 2 : 0;
  const std::string middle = std::string(c, ' ').append(t);
  const std::string separator = std::string("#").append(76, '-').append("#");
  out.emplace_back("");
  out.push_back(separator);
  out.push_back(std::string("# ").append(middle).append(middle.size() < 75 ? 75 - middle.size() : 0, ' ').append("#"));
  out.push_back(separator);
  out.emplace_back("");
}

}  // namespace

std::string import_HKL_file_name() {
  const Tabrix_Settings::Command_Line_Switches& s = Tabrix_Settings::switches;
  if (!vx::rt::trim(s.import_HKL_file_name).empty()) {
    const std::string typed = vx::rt::trim(s.import_HKL_file_name);
    // An empty answer means that no such file was found; the typed name is then kept for the
    // message.
    const std::string found = Tabrix_File_Names::resolve_file_name(typed);
    const std::string name = found.empty() ? typed : found;
    if (found.empty()) {
      write_info("");
      write_info(std::string("  !! ").append(name).append(" does not exist.").append(" Program is stopped !!"));
      write_info("");
      Tabrix_Screen::end_program(1);
    }
    return name;
  }
  const std::string P = vx::rt::trim(s.p4p_file_name);
  // The upper-case copy serves the search alone. The names are cut from P at the positions found,
  // so the stem keeps its own case.
  const std::string U = vx::rt::upper(P);
  std::string first, second;
  const std::size_t c = U.find("_0M.P4P");
  if (c != std::string::npos) {
    const std::size_t dot = P.find('.');
    // "abc_0m.p4p" gives "abc_0m.HKL" first, then "abc.HKL".
    first = P.substr(0, dot == std::string::npos ? P.size() : dot + 1).append("HKL");
    second = P.substr(0, c).append(".HKL");
  } else {
    const std::size_t d = U.find(".P4P");
    // "abc.p4p" gives "abc.HKL" first, then "abc_0M.HKL".
    first = d == std::string::npos ? std::string("HKL") : P.substr(0, d + 1).append("HKL");
    second = d == std::string::npos ? std::string("_0M.HKL") : P.substr(0, d).append("_0M.HKL");
  }
  // The names are made from the P4P name: a collection written on a system that ignores case may hold them in
  // any case.
  for (const std::string& n : {first, second}) {
    const std::string found = Tabrix_File_Names::resolve_file_name(n);
    if (!found.empty()) return found;
  }
  write_info("");
  write_info(std::string("  !! ").append(second).append(" does not exist.").append(" Program is stopped !!"));
  write_info("");
  Tabrix_Screen::end_program(1);
}

// The "cos" call has to come first: it settles the format and dir_cos, and the call that writes
// the loop relies on both for its title, its tags and its cosine lines.
void READ_SHELX_HKL(std::string_view mode) {
  trace("READ_SHELX_HKL", mode);
  const std::string name = import_HKL_file_name();
  const Tabrix_Settings::Settings_Record& set = Tabrix_Settings::settings;
  Tabrix_Data_Stores::HKL_File_State& st = Tabrix_Data_Stores::Fill_Writes::HKL_file_state;
  const int unit = vx::rt::free_unit();
  if (unit < 0 || !vx::rt::open(unit, name, {.status = "old", .action = "read"}).ok()) {
    write_info("");
    write_info(std::string("  !! ").append(name).append(" does not exist.").append(" Program is stopped !!"));
    write_info("");
    Tabrix_Screen::end_program(1);
  }
  if (vx::rt::trim(mode).substr(0, 3) == "cos") {
    write_info("");
    write_info(std::string("  . HKL file: ").append(name));
    // Cleared before the read, so an answer from an earlier file cannot remain.
    st.dir_cos = false;
    // The short format stops before the cosines and would leave them at zero, so it gives way to
    // the long one. A format that begins otherwise is kept.
    if (set.hkl_format.substr(0, 11) == "(3I4,2F8.2)") Tabrix_Settings::set_hkl_format(std::string(Built_In_Format));
    std::string line;
    Record r;
    const bool read = vx::rt::read_line(unit, line).ok();
    if (!read || !decode(line, vx::rt::trim(set.hkl_format), r).ok()) {
      write_info("");
      write_info(std::string("  ! Error reading .hkl file. Wrong format ").append(vx::rt::trim(set.hkl_format)).append(" ?"));
      write_info("");
      vx::rt::close(unit);
      Tabrix_Screen::end_program(1);
    }
    // One cosine of at least 1e-6 in the first line is enough; six zeros mean that the file
    // carries none.
    st.dir_cos = std::any_of(r.cos.begin(), r.cos.end(), [](float c) { return c >= 1.0e-6f; });
    vx::rt::close(unit);
    return;
  }
  // The whole text is gathered first and appended in one go once the input is closed.
  std::vector<std::string> out;
  section_title(out, st.dir_cos ? "HKL DATA from SAINT" : "HKL DATA from SADABS");
  loop_header(out, st.dir_cos);
  std::string line;
  long number = 0;
  const std::string fmt = vx::rt::trim(set.hkl_format);
  while (vx::rt::read_line(unit, line).ok()) {
    // Counted before any test, so a report gives the line's place in the file even after earlier
    // lines were skipped.
    ++number;
    if (line.size() > 256) line.resize(256);
    if (vx::rt::trim(line).empty()) break;
    Record r;
    if (!decode(line, fmt, r).ok()) {
      Tabrix_Reflection_Reader::report_skipped_line(name, number);
      continue;
    }
    out.push_back(reflection_line(r));
    // The cosine line must directly follow its reflection: read_CIF reads the two as a pair.
    if (st.dir_cos) out.push_back(cosine_line(r.cos));
  }
  vx::rt::close(unit);
  section_title(out, "END OF CIF FILE");
  Tabrix_Reflection_Reader::write_text_file(import_CIF_file_name, out, true);
}

// The store is filled directly and not through CHECK_HKL, so the counts, I_sigma, d, theta and the
// labels are not set here.
void READ_RAW_FILE(std::string_view mode) {
  trace("READ_RAW_FILE", mode);
  const std::string raw = vx::rt::trim(Tabrix_Settings::switches.import_RAW_file_name);
  if (!Tabrix_Screen::test_file_exist(raw, "out")) return;
  // An empty mode becomes a blank, which matches neither output: the store is filled and scaled,
  // and nothing is written.
  const char m = mode.empty() ? ' ' : mode.front();
  const int unit = vx::rt::free_unit();
  if (unit < 0 || !vx::rt::open(unit, raw, {.status = "old", .action = "read"}).ok()) {
    write_info(std::string("Error opening the file: ").append(raw));
    return;
  }
  Tabrix_Data_Stores::HKL_Arrays& s = Tabrix_Data_Stores::Fill_Writes::HKL_arrays;
  int& n = Tabrix_Data_Stores::Fill_Writes::n_ref;
  // n is a reference to the store's count, so this drops the reflections held before.
  n = 0;
  const int capacity = Tabrix_Reflection_Intake::store_capacity();
  std::string line;
  long number = 0;
  while (vx::rt::read_line(unit, line).ok()) {
    ++number;
    if (line.size() > 256) line.resize(256);
    Record r;
    // The indices and the tail sit in fixed columns. F2 and sigma are read as a list from column
    // 13, with commas taken as blanks, so their widths may vary; the code starts at column 29.
    std::string rest = line.size() > 12 ? line.substr(12) : std::string();
    std::replace(rest.begin(), rest.end(), ',', ' ');
    const std::string tail = line.size() > 28 ? line.substr(28) : std::string();
    // The tests run from left to right, so F2 and sigma are checked for being finite after the
    // reads that fill them.
    if (!vx::rt::read_from(line, "(3I4)", r.h, r.k, r.l).ok() || !vx::rt::read_list_from(rest, r.F2, r.sig).ok() ||
        !vx::rt::read_from(tail, "(I4,6F8.5)", r.code, r.cos).ok() || !std::isfinite(r.F2) || !std::isfinite(r.sig)) {
      Tabrix_Reflection_Reader::report_skipped_line(raw, number);
      continue;
    }
    // The store holds what Max_ref allows: a larger file stops as the intake does, nothing written past it.
    if (n + 1 > capacity) {
      vx::rt::close(unit);
      Tabrix_Reflection_Intake::store_full_stop();
    }
    // The store counts from 1, so the count is raised first and then serves as the index.
    ++n;
    s.h(n) = r.h;
    s.k(n) = r.k;
    s.l(n) = r.l;
    s.F2(n) = r.F2;
    // I_ starts equal to F2, and rescale_store divides both alike.
    s.I_(n) = r.F2;
    s.sig_F2(n) = r.sig;
    s.code(n) = r.code;
    for (int j = 1; j <= 6; ++j) s.cos_dir(n, j) = r.cos[static_cast<std::size_t>(j - 1)];
  }
  vx::rt::close(unit);
  // Scaling comes before either output, since an F8.2 field holds no more than 99999.99.
  const int divisions = Tabrix_Reflection_Reader::rescale_store();
  std::vector<std::string> out;
  if (m == '1') {
    // A name without "." gives "_raw.HKL" alone, in the RAW file's folder.
    const std::string part = Tabrix_File_Names::file_part(raw);
    const std::string name = part.find('.') == std::string::npos
                                 ? Tabrix_File_Names::folder_part(raw).append("_raw.HKL")
                                 : Tabrix_File_Names::derived_name(raw, Tabrix_File_Names::Point::First, "_raw.HKL");
    for (int i = 1; i <= n; ++i) {
      std::array<float, 6> c{};
      for (int j = 1; j <= 6; ++j) c[static_cast<std::size_t>(j - 1)] = s.cos_dir(i, j);
      out.push_back(vx::rt::sformat("(3I4,2F8.2,I4,6F8.5)", s.h(i), s.k(i), s.l(i), s.F2(i), s.sig_F2(i), s.code(i), c));
    }
    if (name.empty() || !Tabrix_Reflection_Reader::write_text_file(name, out)) return;
    write_info("");
    write_info(std::string(" >> ").append(name).append(" file (SHELX format) has been created."));
    if (divisions > 0) write_info(vx::rt::sformat("(A,I2)", " >> F2 and sigmas have been divided by 10**", divisions));
    write_info("");
  } else if (m == '2') {
    const std::string rule = std::string("#").append(76, '-').append("#");
    // This title is laid out by hand: 19 blanks, 19 characters and 38 blanks fill the 76 between
    // the "#" signs. The text starts in column 21, where section_title would put it in column 32.
    out = {"", rule, std::string("#").append(19, ' ').append("HKL DATA from SAINT").append(38, ' ').append("#"), rule, ""};
    loop_header(out, true);
    for (int i = 1; i <= n; ++i) {
      // Taken from the store after scaling, so the loop holds the divided F2 and sigma.
      Record r{s.h(i), s.k(i), s.l(i), s.code(i), s.F2(i), s.sig_F2(i), {}};
      for (int j = 1; j <= 6; ++j) r.cos[static_cast<std::size_t>(j - 1)] = s.cos_dir(i, j);
      out.push_back(reflection_line(r));
      out.push_back(cosine_line(r.cos));
    }
    section_title(out, "END OF CIF FILE");
    Tabrix_Reflection_Reader::write_text_file(import_CIF_file_name, out, true);
  }
}

}  // namespace Tabrix_Reflection_Import

void Tabrix_Reflection_Import::set_import_CIF_file_name(const std::string& name) { V.import_CIF_file_name = name; }
