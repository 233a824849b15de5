// Reads each kind of reflection file into the one store that every analysis works on.
#include "reflections/Tabrix_Reflection_Reader.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "geometry/Tabrix_Cell.hpp"
#include "help/Tabrix_CIF_Blocks.hpp"
#include "help/Tabrix_CIF_Output.hpp"
#include "keywords/Tabrix_Request_Helpers.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "keywords/Tabrix_Search_Requests.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_File_Names.hpp"
#include "model/Tabrix_Settings.hpp"
#include "model/Tabrix_Unit_Cell.hpp"
#include "readers/Tabrix_Import_CIF_Readers.hpp"
#include "reflections/Tabrix_Reflection_Intake.hpp"
#include "reflections/Tabrix_Reflection_Links.hpp"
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
static auto& HKL_arrays = Data_Stores_Access::values().HKL_arrays;
static auto& n_ref = Data_Stores_Access::values().n_ref;
static auto& HKL_file_state = Data_Stores_Access::values().HKL_file_state;
}  // namespace Tabrix_Data_Stores::Fill_Writes

namespace Tabrix_Reflection_Reader {

namespace {

using Tabrix_Screen::write_info;
using Tabrix_Request_Helpers::framed;
using Cosines = std::array<float, 6>;

// The lines of the reflection file, numbered, each cut at 256 characters.
struct Line_Source {
  // The caller opens this unit; READ_DATA_FILE closes it once the reader of the kind has returned.
  int unit;
  std::string file;
  long number = 0;
  // The end of the file and a read error look the same to the callers: both give false and leave
  // the number alone.
  bool next(std::string& line) {
    const vx::rt::IoStatus st = vx::rt::read_line(unit, line);
    if (!st.ok()) return false;
    ++number;
    if (line.size() > 256) line.resize(256);
    return true;
  }
  void rewind() {
    vx::rt::rewind(unit);
    // The number goes back with the unit, or later reports would name lines too far down.
    number = 0;
  }
  // The line is passed over: never stored with what an earlier line left in the record.
  void skip() {
    ++Tabrix_Data_Stores::Fill_Writes::HKL_file_state.n_skipped;
    report_skipped_line(file, number);
  }
  // A record that did not convert, or whose intensity or sigma is not a number, is skipped. F2 and sig are taken
  // by reference so that they are looked at after the read that fills them, whatever the order of the arguments.
  bool usable(bool converted, const float& F2, const float& sig) {
    if (converted && std::isfinite(F2) && std::isfinite(sig)) return true;
    skip();
    return false;
  }
};

bool format_usable(std::string_view fmt) {
  int i = 0;
  // A trial read of an empty line. Running out of data is expected there, so the format error is
  // the one code that rejects the format.
  return vx::rt::read_from("", fmt, i).code != vx::rt::IOERR_FORMAT;
}

void bad_format(std::string_view fmt) {
  framed(std::string(" > Wrong format for the reflection file: ").append(fmt).append(" !"));
}

Tabrix_Data_Stores::HKL_Arrays& store() { return Tabrix_Data_Stores::Fill_Writes::HKL_arrays; }
int& n_ref() { return Tabrix_Data_Stores::Fill_Writes::n_ref; }

// F2 and sig are copies on purpose: CHECK_HKL may raise the variables it is given, and the readers
// keep the values of the file.
void take(int h, int k, int l, float F2, float sig, int code, const Cosines& cos) {
  Tabrix_Reflection_Intake::CHECK_HKL(h, k, l, F2, sig, code, cos);
}

// ---- the kinds ---------------------------------------------------------------------------------------------

bool read_HKL(Line_Source& src) {
  // The first line is read once to choose the layout and then again as data. Its word count
  // decides how every fixed-format line of the file is read.
  const Tabrix_Settings::Settings_Record& s = Tabrix_Settings::settings;
  const Tabrix_Request_Keywords::Hkl_File& f = Tabrix_Request_Keywords::requests.hkl_file;
  std::string line;
  if (!src.next(line)) {
    framed(" > Problem reading HKL file in free format !");
    return false;
  }
  // 5 words are h, k, l, F2 and sigma; a sixth is the code, and six cosines make 12.
  const int w = Tabrix_Screen::count_words(line);
  if (f.free_format && w < 5) {
    framed(" > Problem reading HKL file in free format : at least 5 columns have to be present !");
    return false;
  }
  // The default format is widened to fit the words found; a format that begins otherwise is left
  // alone.
  if (s.hkl_format.substr(0, 11) == "(3I4,2F8.2)") {
    if (w == 6) Tabrix_Settings::set_hkl_format("(3I4,2F8.4,I4)");
    if (w == 12) Tabrix_Settings::set_hkl_format("(3I4,2F8.2,I4,6F8.5)");
  }
  const std::string fmt = vx::rt::trim(s.hkl_format);
  // Tested once here, as a bad format would otherwise fail on every line and report each as
  // skipped.
  if (!f.free_format && !format_usable(fmt)) {
    bad_format(fmt);
    return false;
  }
  // Without this the first reflection, read above for its words, would be lost.
  src.rewind();
  Tabrix_Debug::trace_routine(f.free_format ? std::string("READ (in free format) and CHECK HKL")
                                            : std::string("READ (format=").append(fmt).append(") and CHECK HKL !!"));
  bool first = true;
  while (src.next(line)) {
    int h = 0, k = 0, l = 0, code = 0;
    float F2 = 0.f, sig = 0.f;
    Cosines cos{};
    vx::rt::IoStatus st;
    if (f.free_format) {
      std::string t = line;
      std::replace(t.begin(), t.end(), ',', ' ');
      // Five values are read in free format; the code and the cosines stay zero whatever else the
      // line holds.
      st = vx::rt::read_list_from(t, h, k, l, F2, sig);
    } else if (w == 5) {
      st = vx::rt::read_from(line, fmt, h, k, l, F2, sig);
    } else if (w == 6) {
      st = vx::rt::read_from(line, fmt, h, k, l, F2, sig, code);
    } else {
      st = vx::rt::read_from(line, fmt, h, k, l, F2, sig, code, cos);
    }
    // A fixed-format line that ends early is accepted, and the fields it lacks keep the zeros set
    // above. In free format the five numbers must be there.
    if (!st.ok() && !(st.end_of_file() && !f.free_format)) {
      // A free-form line without its five numbers, or a line that does not convert.
      if (f.free_format && vx::rt::trim(line).empty()) break;
      src.skip();
      continue;
    }
    // A reflection 0 0 0 closes the list. It is tested ahead of the intensity, so the closing line
    // is not counted as skipped.
    if (h == 0 && k == 0 && l == 0) break;
    if (!src.usable(true, F2, sig)) continue;
    take(h, k, l, F2, sig, code, cos);
    if (first) {
      first = false;
      // The first stored reflection answers for the whole file.
      Tabrix_Data_Stores::Fill_Writes::HKL_file_state.dir_cos =
          std::any_of(cos.begin(), cos.end(), [](float c) { return c >= 1.0e-6f; });
    }
  }
  return true;
}

// The helpers read the header items from the unit, and the loop then reads the reflections. Copy
// lines are made from the values as read, before CHECK_HKL can raise them.
bool read_CIF(Line_Source& src, std::vector<std::string>& copy, std::string& copy_name) {
  namespace R = Tabrix_Import_CIF_Readers;
  float wavelength = Tabrix_Crystal_Data::crystal_data.wavelength;
  R::GET_WAVELENGTH_FROM_CIF_FILE(src.unit, wavelength);
  Tabrix_Crystal_Data::set_wavelength(wavelength);
  std::array<float, 6> cell{}, esd{};
  {
    const Tabrix_Cell::Current_Cell& c = Tabrix_Cell::current_cell;
    // The current cell goes in as the starting value, so whatever the helper does not change is
    // set again as it was. The UB matrix and the crystal system are handled the same way.
    cell = {c.a, c.b, c.c, c.alpha, c.beta, c.gamma};
    esd = {c.sig_a, c.sig_b, c.sig_c, c.sig_alpha, c.sig_beta, c.sig_gamma};
  }
  R::GET_CELL_PARAMETERS_FROM_CIF_FILE(src.unit, cell, esd);
  Tabrix_Cell::set_cell(cell);
  Tabrix_Cell::set_cell_esd(esd, true);
  Tabrix_Crystal_Data::set_cell_parameters(cell, esd);
  vx::rt::M3<float> UB = Tabrix_Cell::UB_matrix;
  bool UB_known = Tabrix_Cell::UB_matrix_known;
  R::GET_UB_MATRIX_FROM_CIF_FILE(src.unit, UB, UB_known);
  Tabrix_Unit_Cell::set_UB_matrix(UB, UB_known);
  // The volume belongs to the cell set just above, so it is computed after that and before any
  // reflection is stored.
  Tabrix_Cell::volume_calculation("no_out");
  std::string system = Tabrix_Search_Requests::search_requests.space_group.crystal_system;
  R::GET_CRYSTAL_SYSTEM_FROM_CIF_FILE(src.unit, system);
  Tabrix_Search_Requests::set_search_crystal_system(system);
  R::GET_CIF_PARAMETERS_FROM_CIF_FILE(src.unit);
  std::string symbol;
  R::GET_H_M_FROM_CIF_FILE(src.unit, symbol);
  R::set_space_group_HM_text(symbol);
  bool dir_cos = false;
  // This has to be the last header step: the loop below goes on from where it leaves the unit.
  R::READ_LINES_BEFORE_HKL(src.unit, dir_cos);
  Tabrix_Data_Stores::Fill_Writes::HKL_file_state.dir_cos = dir_cos;
  copy_name = dir_cos ? "import_cos.hkl" : "import.hkl";
  Tabrix_Debug::trace_routine(dir_cos ? "READ (with dir. cos.) and CHECK HKL" : "READ (without dir. cos.) and CHECK HKL");
  std::string line, cos_line;
  while (src.next(line)) {
    int h = 0, k = 0, l = 0, code = 0;
    float F2 = 0.f, sig = 0.f;
    Cosines cos{};
    const vx::rt::IoStatus st = vx::rt::read_from(line, "(I4,2I5,2F9.2,I5)", h, k, l, F2, sig, code);
    if (!st.ok()) {
      // With cosines two lines make one reflection, and after a line that does not convert the
      // pairing is in doubt, so reading ends. Without them the one line is skipped.
      if (dir_cos) break;
      src.skip();
      continue;
    }
    if (h == 0 && k == 0 && l == 0) break;
    if (dir_cos) {
      // The cosines are read before anything is stored, so a reflection whose second line is
      // missing or unreadable enters neither the copy nor the store.
      if (!src.next(cos_line) || !vx::rt::read_from(cos_line, "(F8.5,5F9.5)", cos).ok()) break;
      copy.push_back(vx::rt::sformat("(3I4,2F8.2,I4,6F8.5)", h, k, l, F2, sig, code, cos));
    } else {
      copy.push_back(vx::rt::sformat("(3I4,2F8.2,I4)", h, k, l, F2, sig, code));
    }
    take(h, k, l, F2, sig, code, cos);
  }
  return true;
}

// The same column layout as READ_RAW_FILE, but each reflection goes through CHECK_HKL and gets its
// counts, d and theta. No index values end the list; it runs to the end of the file.
void read_RAW(Line_Source& src) {
  Tabrix_Debug::trace_routine("READ .RAW file (with dir. cos.) and CHECK HKL");
  std::string line;
  while (src.next(line)) {
    int h = 0, k = 0, l = 0, code = 0;
    float F2 = 0.f, sig = 0.f;
    Cosines cos{};
    std::string rest = line.size() > 12 ? line.substr(12) : std::string();
    std::replace(rest.begin(), rest.end(), ',', ' ');
    const std::string tail = line.size() > 28 ? line.substr(28) : std::string();
    // The three reads stop at the first that fails, and the line is then skipped as a whole.
    if (!src.usable(vx::rt::read_from(line, "(3I4)", h, k, l).ok() && vx::rt::read_list_from(rest, F2, sig).ok() &&
                        vx::rt::read_from(tail, "(I4,6F8.5)", code, cos).ok(),
                    F2, sig)) {
      continue;
    }
    take(h, k, l, F2, sig, code, cos);
  }
}

}  // namespace

// Divides by ten until the largest F2 fits an F8.2 field. A largest value of 12345678 goes to
// 1234567.8, 123456.78 and 12345.678, so the result is 3. F2 and sigma shrink together, which
// leaves their ratio as it was.
int rescale_store() {
  Tabrix_Data_Stores::HKL_Arrays& s = store();
  const int n = n_ref();
  int count = 0;
  // The largest finite float, about 3.4e38, needs 34 divisions. The limit of 40 therefore ends the
  // loop for an infinite value, which no division brings down.
  while (n > 0 && count < 40) {
    float top = s.F2(1);
    for (int i = 2; i <= n; ++i) top = std::max(top, s.F2(i));
    // Written as a negation so that a maximum that is not a number leaves the loop too.
    if (!(top > 99999.99f)) break;
    // I_ follows F2, so that a sort on intensities, which gives F2 back from I_, keeps the scale of sigma.
    for (int i = 1; i <= n; ++i) {
      s.F2(i) /= 10.f;
      s.sig_F2(i) /= 10.f;
      s.I_(i) /= 10.f;
    }
    ++count;
  }
  return count;
}

namespace {

void read_M91(Line_Source& src) {
  Tabrix_Debug::trace_routine("READ .M91 and CHECK HKL");
  std::string line;
  while (src.next(line)) {
    int h = 0, k = 0, l = 0;
    float F2 = 0.f, sig = 0.f;
    if (!src.usable(vx::rt::read_from(line, "(3I4,2F9.1)", h, k, l, F2, sig).ok(), F2, sig)) continue;
    // An h of 999 marks the end of the reflections and is not stored.
    if (h == 999) break;
    take(h, k, l, F2, sig, 0, {});
    // The format uses 12 + 18 = 30 characters, and the rest of the line is kept as text. n_ref is
    // already the index of the reflection just stored, so this must follow take.
    store().HKL_line(n_ref()) = line.size() > 30 ? line.substr(30) : std::string();
  }
}

// Each reflection takes two lines: the first is converted, the second is kept as text. A report
// block may stand ahead of them.
bool read_M95(Line_Source& src) {
  Tabrix_Data_Stores::HKL_File_State& st = Tabrix_Data_Stores::Fill_Writes::HKL_file_state;
  Tabrix_Debug::trace_routine("READ .M95 and CHECK HKL");
  // Cleared first, so the report of an earlier file does not stay in force.
  st.report_count = 0;
  std::string line, second;
  if (!src.next(line)) return false;
  if (line.substr(0, 19) == "import_report_begin") {
    for (std::string& r : st.report_lines) {
      // A file that ends inside its report makes the whole read fail.
      if (!src.next(r)) return false;
    }
    st.report_count = 9;
  } else {
    // Without a report the line just read is already the first of a reflection and must be read
    // again.
    src.rewind();
  }
  while (src.next(line)) {
    const long first_number = src.number;
    // The second line is read before the first is converted, so skipping a reflection passes over
    // both and the pairs stay in step. A last line without its partner ends the loop.
    if (!src.next(second)) break;
    int P = 0, h = 0, k = 0, l = 0, S = 0, T = 0;
    std::array<float, 4> Q{};
    float F2 = 0.f, sig = 0.f, R = 0.f;
    if (!vx::rt::read_from(line, "(I6,3I4,4F7.2,2E15.6,F10.3,2I2)", P, h, k, l, Q, F2, sig, R, S, T).ok() ||
        !std::isfinite(F2) || !std::isfinite(sig)) {
      const long second_number = src.number;
      src.number = first_number;
      src.skip();
      src.number = second_number;
      continue;
    }
    take(h, k, l, F2, sig, 0, {});
    Tabrix_Data_Stores::HKL_Arrays& s = store();
    const int n = n_ref();
    // store_capacity does not look at HKL_line or HKL_flag, so each is checked before it is
    // written.
    if (s.HKL_line.size() >= n) s.HKL_line(n) = second;
    // This has to follow take, which fills the six cosine entries with zeros. Q then takes entries
    // 1 to 4 and R the fifth; the sixth stays zero.
    for (int j = 1; j <= 4; ++j) s.cos_dir(n, j) = Q[static_cast<std::size_t>(j - 1)];
    s.cos_dir(n, 5) = R;
    if (s.HKL_flag.rows() >= n) {
      s.HKL_flag(n, 1) = P;
      s.HKL_flag(n, 2) = S;
      s.HKL_flag(n, 3) = T;
    }
  }
  return true;
}

// The file brings its own format in the second of three header lines, and it is tested before any
// reflection is read with it.
bool read_INT(Line_Source& src) {
  Tabrix_Debug::trace_routine("READ and CHECK HKL");
  std::string title, fmt, wave;
  if (!src.next(title) || !src.next(fmt) || !src.next(wave)) {
    framed(" > Problem reading the three header lines of the INT file !");
    return false;
  }
  fmt = vx::rt::trim(vx::rt::adjustl(fmt));
  if (!format_usable(fmt)) {
    bad_format(fmt);
    return false;
  }
  float lambda = 0.f;
  // A wavelength line that gives no finite number is passed over, and the current wavelength
  // stays.
  if (vx::rt::read_list_from(wave, lambda).ok() && std::isfinite(lambda)) {
    Tabrix_Crystal_Data::set_wavelength(lambda, Tabrix_Crystal_Data::crystal_data.wavelength_defined);
  }
  std::string line;
  while (src.next(line)) {
    int h = 0, k = 0, l = 0, code = 0;
    float F2 = 0.f, sig = 0.f;
    std::array<float, 4> more{};
    const vx::rt::IoStatus st = vx::rt::read_from(line, fmt, h, k, l, F2, sig, code, more);
    // A line that ends early counts as read, with zeros for what it lacks. The four values in more
    // are read and not stored.
    if (!src.usable(st.ok() || st.end_of_file(), F2, sig)) continue;
    take(h, k, l, F2, sig, code, {});
  }
  return true;
}

void read_COL(Line_Source& src) {
  Tabrix_Debug::trace_routine("READ .COL and CHECK HKL");
  std::string line;
  while (src.next(line)) {
    int number = 0, h = 0, k = 0, l = 0;
    float F2 = 0.f, sig = 0.f;
    std::array<float, 4> more{};
    // The leading number and the last four values have to convert for the line to count, but they
    // are not stored.
    if (!src.usable(vx::rt::read_from(line, "(I6,3I4,2F10.2,4F8.2)", number, h, k, l, F2, sig, more).ok(), F2, sig)) {
      continue;
    }
    take(h, k, l, F2, sig, 0, {});
  }
}

// The copy of a converting kind from the store, after the last reflection.
std::vector<std::string> copy_from_store(Kind kind) {
  const Tabrix_Data_Stores::HKL_Arrays& s = store();
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(n_ref()));
  for (int i = 1; i <= n_ref(); ++i) {
    if (kind == Kind::RAW) {
      Cosines c{};
      for (int j = 1; j <= 6; ++j) c[static_cast<std::size_t>(j - 1)] = s.cos_dir(i, j);
      lines.push_back(vx::rt::sformat("(3I4,2F8.2,I4,6F8.5)", s.h(i), s.k(i), s.l(i), s.F2(i), s.sig_F2(i), s.code(i), c));
    } else if (kind == Kind::M91 || kind == Kind::M95) {
      // The division by ten is made in the copy alone; the store keeps the values as they were
      // taken in. An F2 of 1234.5 is written as 123.45.
      lines.push_back(vx::rt::sformat("(3I4,2F8.2)", s.h(i), s.k(i), s.l(i), s.F2(i) / 10.f, s.sig_F2(i) / 10.f));
    } else {
      lines.push_back(vx::rt::sformat("(3I4,2F8.2)", s.h(i), s.k(i), s.l(i), s.F2(i), s.sig_F2(i)));
    }
  }
  return lines;
}

template <typename Get>
void range(Get get, int n, float& lo, float& hi) {
  // The first entry is the starting value, so n must be at least 1.
  lo = get(1);
  hi = lo;
  for (int i = 2; i <= n; ++i) {
    lo = std::min(lo, get(i));
    hi = std::max(hi, get(i));
  }
}

// Needs a store that is not empty: it reads entry 1 of several arrays and divides by n.
// READ_DATA_FILE returns before this call when the count is zero.
void summary() {
  const Tabrix_Data_Stores::HKL_Arrays& s = store();
  const Tabrix_Data_Stores::HKL_File_State& st = Tabrix_Data_Stores::Fill_Writes::HKL_file_state;
  const int n = n_ref();
  write_info(vx::rt::sformat("(A,I8)", "  >> Number of reflections with I > 2sig.: ", st.n_2sig));
  write_info(vx::rt::sformat("(A,I8)", "  >> Number of reflections with I > 3sig.: ", st.n_3sig));
  write_info(vx::rt::sformat("(A,I8)", "  >> Number of reflections with I < 0.   : ", st.n_neg));
  write_info("");
  const std::array<std::pair<const vx::rt::Vec<int>*, const char*>, 3> idx = {
      {{&s.h, "                           . h_min, h_max: "},
       {&s.k, "                           . k_min, k_max: "},
       {&s.l, "                           . l_min, l_max: "}}};
  for (const auto& [v, label] : idx) {
    int lo = (*v)(1), hi = lo;
    for (int i = 2; i <= n; ++i) {
      lo = std::min(lo, (*v)(i));
      hi = std::max(hi, (*v)(i));
    }
    write_info(vx::rt::sformat("(A,I4,2X,I4)", label, lo, hi));
  }
  write_info("");
  // The highest code found is given as the number of scans; with codes that are all zero the line
  // is left out.
  int code_max = s.code(1);
  for (int i = 2; i <= n; ++i) code_max = std::max(code_max, s.code(i));
  if (code_max != 0) {
    write_info(vx::rt::sformat("(A,I3)", "                           . number of scans: ", code_max));
    write_info("");
  }
  float lo = 0.f, hi = 0.f;
  range([&](int i) { return s.F2(i); }, n, lo, hi);
  float sum_F2 = 0.f, sum_sig = 0.f, sum_ratio = 0.f;
  for (int i = 1; i <= n; ++i) {
    sum_F2 += s.F2(i);
    sum_sig += s.sig_F2(i);
    // CHECK_HKL stores no sigma below 0.01, so the quotient has a divisor above zero.
    sum_ratio += s.F2(i) / s.sig_F2(i);
  }
  const float fn = static_cast<float>(n);
  write_info(vx::rt::sformat("(A,F15.2)", "                           . Max. of intensity: ", hi));
  write_info(vx::rt::sformat("(A,F15.2)", "                           . Min. of intensity: ", lo));
  write_info(vx::rt::sformat("(A,F15.2)", "                           . <F2>             : ", sum_F2 / fn));
  write_info(vx::rt::sformat("(A,F15.2)", "                           . <sig>            : ", sum_sig / fn));
  write_info(vx::rt::sformat("(A,F15.2)", "                           . <F2/sig>         : ", sum_ratio / fn));
  // n cancels out, so the sums are enough. This is not the mean ratio above: F2 of 10 and 100 with
  // sigmas of 1 and 20 give 7.5 there and 110 / 21 = 5.24 here.
  write_info(vx::rt::sformat("(A,F15.2)", "                           . <F2>/<sig>       : ", sum_F2 / sum_sig));
  write_info("");
  // CHECK_HKL fills these arrays when the cell is known, and theta when the wavelength is defined
  // too, so the same conditions guard their ranges.
  if (Tabrix_Cell::cell_known) {
    range([&](int i) { return s.sinTheta_lambda(i); }, n, lo, hi);
    write_info(vx::rt::sformat("(A,F6.3,2X,F6.3)", "                           . STL_min, STL_max (A-1)     :  ", lo, hi));
    range([&](int i) { return s.d_hkl(i); }, n, lo, hi);
    write_info(vx::rt::sformat("(A,F6.3,2X,F6.3)", "                           . d_min, d_max (A)           :  ", lo, hi));
    if (Tabrix_Crystal_Data::crystal_data.wavelength_defined) {
      range([&](int i) { return s.Theta_hkl(i); }, n, lo, hi);
      write_info(vx::rt::sformat("(A,F6.2,2X,F6.2)", "                           . theta_min, theta_max (deg.):  ", lo, hi));
      write_info("");
    }
  }
}

}  // namespace

Kind current_kind() {
  const auto& k = Tabrix_Request_Keywords::requests.hkl_file.kind;
  // The place of a flag in the request picks the entry at the same place here, so the two orders
  // must agree. When several flags are set the first one counts.
  static constexpr std::array<Kind, 7> kinds = {Kind::HKL, Kind::CIF, Kind::RAW, Kind::M91,
                                                Kind::M95, Kind::INT, Kind::COL};
  for (std::size_t i = 0; i < k.size(); ++i) {
    if (k[i]) return kinds[i];
  }
  return Kind::None;
}

std::string_view kind_word(Kind kind) {
  switch (kind) {
    case Kind::HKL: return "HKL";
    case Kind::CIF: return "CIF";
    case Kind::RAW: return "RAW";
    case Kind::M91: return "M91";
    case Kind::M95: return "M95";
    case Kind::INT: return "INT";
    case Kind::COL: return "COL";
    default: return "";
  }
}

// The import also calls this, so a skipped line is reported in the same words there.
void report_skipped_line(std::string_view file, long number) {
  write_info(std::string("  !! ").append(file).append(", line ").append(std::to_string(number))
                 .append(": cannot be read, line skipped"));
}

bool write_text_file(const std::string& name, const std::vector<std::string>& lines, bool append) {
  std::vector<std::string> trimmed;
  trimmed.reserve(lines.size());
  // Trimmed copies are written; the caller's lines stay as they are.
  for (const std::string& l : lines) trimmed.push_back(vx::rt::trim(l));
  return Tabrix_Screen::write_result_file(name, trimmed, append);
}

bool READ_DATA_FILE(std::string_view output_mode, int unit) {
  Tabrix_Debug::trace_routine("READ_DATA_FILE");
  write_info(" ");
  write_info("  ... Reading data ...");
  write_info(" ");
  Tabrix_Data_Stores::HKL_Arrays& s = store();
  Tabrix_Data_Stores::HKL_File_State& st = Tabrix_Data_Stores::Fill_Writes::HKL_file_state;
  const Tabrix_Request_Keywords::Hkl_File& f = Tabrix_Request_Keywords::requests.hkl_file;
  s.code.fill_zero();
  // The count, the statistics and the output name start afresh, so nothing from an earlier file is
  // added in.
  n_ref() = 0;
  st.n_2sig = st.n_3sig = st.n_neg = st.n_skipped = 0;
  st.out_name.clear();
  // The flag stays false until the reading has succeeded, so a return on failure leaves no file
  // marked as read.
  Tabrix_Request_Keywords::mark_reflection_file_read(false);
  const Kind kind = current_kind();
  Line_Source src{unit, f.name};
  std::vector<std::string> copy;
  std::string copy_name;
  bool finished = true;
  switch (kind) {
    case Kind::HKL: finished = read_HKL(src); break;
    case Kind::CIF: finished = read_CIF(src, copy, copy_name); break;
    case Kind::RAW: read_RAW(src); break;
    case Kind::M91: read_M91(src); break;
    case Kind::M95: finished = read_M95(src); break;
    case Kind::INT: finished = read_INT(src); break;
    case Kind::COL: read_COL(src); break;
    case Kind::None:
      framed("  >>>> Unknown data file format <<<<");
      vx::rt::close(unit);
      return false;
  }
  // Closed before the result is looked at, so a failed read gives the unit back too.
  vx::rt::close(unit);
  Tabrix_CIF_Blocks::set_reflection_count(n_ref());
  if (!finished) return false;
  int divisions = 0;
  // Scaling comes before the copy is made, so the copy's F8.2 fields can hold the intensities.
  if (kind == Kind::RAW) divisions = rescale_store();
  // The copy is made whole before it is written, and only once the reading has ended.
  if (kind != Kind::HKL) {
    if (kind != Kind::CIF) {
      static constexpr std::array<std::pair<Kind, std::string_view>, 5> endings = {
          {{Kind::RAW, "_raw.hkl"}, {Kind::M91, "_91.hkl"}, {Kind::M95, "_m95.hkl"}, {Kind::INT, "_int.hkl"},
           {Kind::COL, "_col.hkl"}}};
      for (const auto& [k, e] : endings) {
        // "abc.raw" gives "abc_raw.hkl". An empty name, returned when the result would be the
        // input itself, stops the copy from being written over it.
        if (k == kind) copy_name = Tabrix_Reflection_Links::name_before_first_point(f.name, e);
      }
      // An M91 name without a point takes "_m91.hkl" in place of "_91.hkl".
      if (kind == Kind::M91 && Tabrix_File_Names::file_part(f.name).find('.') == std::string::npos) {
        copy_name = Tabrix_Reflection_Links::name_before_first_point(f.name, "_m91.hkl");
      }
      copy = copy_from_store(kind);
    }
    // The output name is set after a successful write, and the message below appears only when it
    // is set.
    if (!copy_name.empty() && write_text_file(copy_name, copy)) st.out_name = copy_name;
  } else {
    st.out_name = f.name;
  }
  const bool out = output_mode.substr(0, 3) == "out";
  Tabrix_Request_Keywords::mark_reflection_file_read(true);
  if (out) {
    write_info("");
    write_info(vx::rt::sformat("(A,I8)", "  >> Total number of reflections:          ", n_ref()));
    if (st.n_skipped > 0) {
      write_info(vx::rt::sformat("(A,I8)", "  >> Number of unreadable lines skipped  : ", st.n_skipped));
    }
    // summary cannot work on an empty store, so the read mark is taken back and the call fails
    // before it.
    if (n_ref() == 0) {
      Tabrix_Request_Keywords::mark_reflection_file_read(false);
      return false;
    }
    summary();
  }
  if (kind != Kind::HKL && !st.out_name.empty()) {
    write_info(" ");
    write_info(vx::rt::sformat("(3A)", "   ==> ", vx::rt::trim(st.out_name), " FILE has been created (SHELX format)"));
    if (divisions > 0) write_info(vx::rt::sformat("(A,I2)", " >> F2 and sigmas have been divided by 10**", divisions));
    write_info(" ");
  }
  if (Tabrix_CIF_Blocks::CIF_block_values.archive_cif_argument) {
    // Written last, when the store is complete and, for RAW, scaled.
    Tabrix_CIF_Blocks::write_CIF_file("DATA_LIMITS");
    Tabrix_CIF_Blocks::write_CIF_file("HKL_DATA");
  }
  return true;
}

}  // namespace Tabrix_Reflection_Reader
