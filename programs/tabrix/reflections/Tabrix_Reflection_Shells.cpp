// Lists the store in order or by resolution shells, to see how the data fall off.
#include "reflections/Tabrix_Reflection_Shells.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "geometry/Tabrix_Cell.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_File_Names.hpp"
#include "model/Tabrix_Settings.hpp"
#include "reflections/Tabrix_Plot_Files.hpp"
#include "reflections/Tabrix_Reflection_Reader.hpp"
#include "reflections/Tabrix_Reflection_Sort.hpp"
#include "reflections/Tabrix_Reflection_Statistics.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"
#include "tables/Tabrix_Data_Stores.hpp"
#include "tables/Tabrix_Data_Stores_fill.hpp"

// This file's writes, bound here: no header gives a writable reference.
namespace Tabrix_Data_Stores::Fill_Writes {
// The sorts below work through these references on the shared store itself: a SORT request changes
// the order, and for intensity sorts also F2, for whatever reads the store afterwards.
static auto& HKL_arrays = Data_Stores_Access::values().HKL_arrays;
static auto& n_ref = Data_Stores_Access::values().n_ref;
static auto& theta_sorted = Data_Stores_Access::values().theta_sorted;
static auto& HKL_file_state = Data_Stores_Access::values().HKL_file_state;
static auto& PGF_data = Data_Stores_Access::values().PGF_data;
}  // namespace Tabrix_Data_Stores::Fill_Writes

namespace Tabrix_Reflection_Shells {

namespace {

using Tabrix_Screen::write_info;
using Kind = Tabrix_Reflection_Reader::Kind;

// The numbers are used as indices into Words, Texts, lo, hi, the messages and the headers, so
// order and values must stay in step with those tables. Values up to Theta are the quantities that
// need a cell and can be plotted. None lies outside the five-element tables and has to be ruled
// out before indexing.
enum Quantity { Stl = 0, D = 1, Theta = 2, Int = 3, Isig = 4, None = 5 };

// Looks at the ending alone, so "sort_theta" and "shell_theta" both give Theta. "no_sort" fits no
// ending and gives None.
Quantity quantity_of(std::string_view t) {
  const std::string s = vx::rt::trim(t);
  auto ends = [&](std::string_view e) { return s.size() >= e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0; };
  if (ends("stl")) return Stl;
  if (ends("theta")) return Theta;
  if (ends("isig")) return Isig;
  if (ends("int")) return Int;
  if (ends("d")) return D;
  return None;
}

constexpr std::array<std::string_view, 5> Words = {"stl", "d", "theta", "int", "isig"};

Tabrix_Data_Stores::HKL_Arrays& store() { return Tabrix_Data_Stores::Fill_Writes::HKL_arrays; }
int n_ref() { return Tabrix_Data_Stores::Fill_Writes::n_ref; }

// These two kinds get intensity columns of F9.1 in the reports where the others get F8.2.
bool jana_kind() {
  const Kind k = Tabrix_Reflection_Reader::current_kind();
  return k == Kind::M91 || k == Kind::M95;
}

// The value a reflection is selected by. The last case divides by sigma without a test: a zero
// sigma yields infinity or not a number, and the range comparison in CLASSEMENT then decides.
float value_of(Quantity q, int i) {
  const auto& s = store();
  switch (q) {
    case Stl: return s.sinTheta_lambda(i);
    case D: return s.d_hkl(i);
    case Theta: return s.Theta_hkl(i);
    case Int: return s.F2(i);
    default: return s.F2(i) / s.sig_F2(i);
  }
}

// The column a sort is keyed on, which differs from value_of for the intensities: I_ instead of
// F2, and the stored I_sigma instead of a fresh quotient.
vx::rt::Vec<float>& key_of(Quantity q) {
  auto& s = store();
  switch (q) {
    case Stl: return s.sinTheta_lambda;
    case D: return s.d_hkl;
    case Theta: return s.Theta_hkl;
    case Int: return s.I_;
    default: return s.I_sigma;
  }
}

// The two limits typed at the keyboard; a line that does not hold two numbers is said and asked again.
void ask_limits(std::string_view prompt, float& lo, float& hi) {
  for (;;) {
    write_info(prompt);
    const std::string line = Tabrix_Screen::read_keyboard_line();
    float a = 0.f, b = 0.f;
    std::string t = line;
    // Commas become blanks, so "0.1,0.5" and "0.1 0.5" read alike.
    std::replace(t.begin(), t.end(), ',', ' ');
    // Both numbers must convert and be finite before lo and hi are touched; a typed infinity would
    // otherwise pass as a limit.
    if (vx::rt::read_list_from(t, a, b).ok() && std::isfinite(a) && std::isfinite(b)) {
      lo = a;
      hi = b;
      return;
    }
    Tabrix_Screen::write_read_error(line);
  }
}

// The texts for one quantity: the line of its experimental range with two formats, the keyboard
// prompt, and the line that repeats limits given by keyword.
struct Quantity_Text {
  const char* label;
  const char* format;
  const char* jana_format;
  const char* prompt;
  const char* expected;
};
// One entry per Quantity, in the order of the enumeration. The Jana format differs in the two
// intensity entries only.
constexpr std::array<Quantity_Text, 5> Texts = {{
    {"  Experimental (sinTheta/lambda) shell: ", "(A,2(2X,F8.5))", "(A,2(2X,F8.5))",
     " > Enter expected (sinTheta/lambda) min. and max. values [0. 0.: exp. values]: ",
     "  >> Expected (sinTheta/lambda) min. and max. values: "},
    {"  Experimental d_hkl(A) shell:          ", "(A,2(2X,F8.5))", "(A,2(2X,F8.5))",
     "  > Enter expected d_hkl min. and max. values [0. 0.: exp. values]: ", "  >> Expected d_hkl min. and max. values: "},
    {"  Experimental theta(deg) shell:        ", "(A,2(2X,F8.3))", "(A,2(2X,F8.3))",
     " > Enter expected theta min. and max. values [0. 0.: exp. values]: ", "  >>  Expected theta min. and max. values: "},
    {"  Experimental Intensities shell:        ", "(A,2F8.2)", "(A,2F9.1)",
     " > Enter expected Intensity cut-off min. and max. values [0. 0.: exp. values]: ",
     "  >>  Expected Intensity cut-off min. and max. values: "},
    {"  Experimental (I/sig) shell:           ", "(A,2F8.2)", "(A,2F9.1)",
     " > Enter expected I/sig cut-off min. and max. values [0. 0.: exp. values]: ",
     "  >> Expected I/sig cut-off min. and max. values: "},
}};

void plot_and_start(std::string_view file, const std::vector<float>& x, const std::vector<float>& y,
                    const std::vector<std::string>& labels, int n, std::string_view kind) {
  // The viewer is started only when the plot file was made.
  if (Tabrix_Plot_Files::create_PGF_file(file, x, y, labels, n, kind)) Tabrix_Plot_Files::start_plotvane(file);
}

}  // namespace

// Appends one reflection in the layout of its file kind. An M95 reflection takes two lines and the
// others one, so the length of out is no count of reflections; CLASSEMENT keeps its own.
void write_HKL_record(int i, std::vector<std::string>& out) {
  const auto& s = store();
  const Kind kind = Tabrix_Reflection_Reader::current_kind();
  // Direction cosines go before the file kind: when they are present this layout is used even for
  // a kind that has its own below.
  if (Tabrix_Data_Stores::Fill_Writes::HKL_file_state.dir_cos) {
    std::array<float, 6> c{};
    for (int j = 1; j <= 6; ++j) c[static_cast<std::size_t>(j - 1)] = s.cos_dir(i, j);
    out.push_back(vx::rt::sformat("(3I4,2F8.2,I4,6F8.5)", s.h(i), s.k(i), s.l(i), s.F2(i), s.sig_F2(i), s.code(i), c));
  } else if (kind == Kind::M91) {
    // The rest of the original line follows the intensities. HKL_line may be shorter than the
    // store, and then the tail is empty.
    out.push_back(vx::rt::sformat("(3I4,2F9.1,A)", s.h(i), s.k(i), s.l(i), s.F2(i), s.sig_F2(i),
                                  vx::rt::trim(s.HKL_line.size() >= i ? s.HKL_line(i) : std::string())));
  } else if (kind == Kind::M95) {
    // The flag table may have fewer rows than there are reflections; the three flags are then
    // written as 0.
    const bool flags = s.HKL_flag.rows() >= i;
    out.push_back(vx::rt::sformat("(I6,3I4,4F7.2,2E15.6,F10.3,2I2)", flags ? s.HKL_flag(i, 1) : 0, s.h(i), s.k(i),
                                  s.l(i), s.cos_dir(i, 1), s.cos_dir(i, 2), s.cos_dir(i, 3), s.cos_dir(i, 4), s.F2(i),
                                  s.sig_F2(i), s.cos_dir(i, 5), flags ? s.HKL_flag(i, 2) : 0,
                                  flags ? s.HKL_flag(i, 3) : 0));
    out.push_back(vx::rt::trim(s.HKL_line.size() >= i ? s.HKL_line(i) : std::string()));
  } else {
    out.push_back(vx::rt::sformat("(3I4,2F8.2,I4)", s.h(i), s.k(i), s.l(i), s.F2(i), s.sig_F2(i), s.code(i)));
  }
}

// Handles one request: statistics, sort, ranges, limits, selection, output file, plot. r is the
// request's position in the SORT or SHELL list counted from 1, or 0 with "no_sort", which stops
// after the ranges. The record lines are appended to file_lines, so the caller passes an empty
// vector for a new file.
void CLASSEMENT(int r, std::string_view request, std::vector<std::string>& file_lines, std::string_view file_name) {
  const std::string t = vx::rt::trim(request);
  if (Tabrix_Debug::switches.debug_level_2) {
    Tabrix_Debug::write_debug_routine_name(2, std::string("CLASSEMENT (").append(t).append(")"));
  }
  const Tabrix_Request_Keywords::Request_Data& rq = Tabrix_Request_Keywords::requests;
  const bool is_sort = t.rfind("sort_", 0) == 0, is_shell = t.rfind("shell_", 0) == 0;
  const Quantity q = t == "no_sort" ? None : quantity_of(t);
  const bool cell = Tabrix_Cell::cell_known, wave = Tabrix_Crystal_Data::crystal_data.wavelength_defined;
  const bool statistics = Tabrix_Settings::settings.hkl_statistics;
  auto& s = store();
  const int n = n_ref();
  const bool jana = jana_kind();
  // 2. statistics in reading order
  if (t == "no_sort" || (is_sort && r == 1)) {
    if (statistics) Tabrix_Reflection_Statistics::test_ratio_I_sig();
    // The sinTheta/lambda statistics and the plot need a cell; the theta statistics need the
    // wavelength as well.
    if (cell) {
      if (statistics) Tabrix_Reflection_Statistics::stat_repartition_sintheta_lambda();
      if (wave && statistics) Tabrix_Reflection_Statistics::stat_repartition_theta();
      if (rq.hkl_file.plot) {
        std::vector<float> x(static_cast<std::size_t>(n)), y(static_cast<std::size_t>(n));
        std::vector<std::string> labels(static_cast<std::size_t>(n));
        for (int i = 1; i <= n; ++i) {
          x[static_cast<std::size_t>(i - 1)] = s.sinTheta_lambda(i);
          y[static_cast<std::size_t>(i - 1)] = s.F2(i);
          labels[static_cast<std::size_t>(i - 1)] = vx::rt::fit(s.HKL_string(i), 42);
        }
        plot_and_start("F2_versus_sintheta_lambda.pgf", x, y, labels, n, "sinTheta");
      }
    }
  }
  // 3. ordering
  if (is_sort && q != None) {
    static constexpr std::array<const char*, 5> messages = {
        "  ... Sorting hkl in increasing SinTheta...", " ... Sorting hkl in increasing d_hkl...",
        " ... Sorting hkl in increasing theta...", "  ... Sorting hkl in decreasing intensities ...",
        "  ... Sorting hkl in decreasing intensities/sigma ..."};
    write_info("");
    write_info(messages[q]);
    if (q != Theta) write_info("");
    vx::rt::Vec<float>& key = key_of(q);
    // The order is worked out from the key first and then applied to the store together with that
    // key. Intensities and I/sigma run downwards ("-"), the other three upwards.
    const vx::rt::Vec<int> order = Tabrix_Reflection_Sort::order_of(key);
    Tabrix_Reflection_Sort::SORT_ARRAYS(t, q == Int || q == Isig ? "-" : "+", order, key, "out");
    // The order of theta is known only after a sort by theta.
    Tabrix_Data_Stores::Fill_Writes::theta_sorted = q == Theta;
    if (q == D) Tabrix_Reflection_Statistics::stat_repartition_d_hkl();
    if (q == Int || q == Isig) {
      // After an intensity sort F2 takes the values of I_, so the selection, the listing and the
      // records below work with those numbers.
      for (int i = 1; i <= n; ++i) s.F2(i) = s.I_(i);
    }
  }
  // 4. experimental ranges
  std::array<float, 5> lo{}, hi{};
  // Starting values that the first ordinary number replaces. With an empty store they remain, and
  // the minimum stays above the maximum.
  const float big = std::numeric_limits<float>::max();
  for (int j = 0; j < 5; ++j) {
    // Without a cell the three geometric ranges are not worked out and stay at 0.
    if (j <= Theta && !cell) continue;
    lo[static_cast<std::size_t>(j)] = big;
    hi[static_cast<std::size_t>(j)] = -big;
    for (int i = 1; i <= n; ++i) {
      const float v = j == Isig ? s.I_sigma(i) : value_of(static_cast<Quantity>(j), i);
      // The new value stands second in min and max on purpose: a comparison with not-a-number is
      // false, so such a value leaves the limit as it was.
      lo[static_cast<std::size_t>(j)] = std::min(lo[static_cast<std::size_t>(j)], v);
      hi[static_cast<std::size_t>(j)] = std::max(hi[static_cast<std::size_t>(j)], v);
    }
  }
  // 5. range report and limits
  float x_min = -big, x_max = big;
  bool keep_none = false;
  if (q != None) {
    // The default selection is the full experimental range. It holds when no cell is known, since
    // the block below, with its limits and its prompt, is then skipped.
    x_min = lo[static_cast<std::size_t>(q)];
    x_max = hi[static_cast<std::size_t>(q)];
  }
  if (cell && q != None) {
    for (int j = 0; j < 5; ++j) {
      // A SHELL request reports its own quantity; a SORT request reports all five ranges and takes
      // limits for its own.
      if (is_shell && j != q) continue;
      const Quantity_Text& tx = Texts[static_cast<std::size_t>(j)];
      if (j == Stl || j == Isig) write_info("");
      write_info(vx::rt::sformat(jana ? tx.jana_format : tx.format, tx.label, lo[static_cast<std::size_t>(j)],
                                 hi[static_cast<std::size_t>(j)]));
      write_info("");
      if (j != q) continue;
      const bool given = rq.shell_list.range_given && rq.shell_list.count > 0;
      // Example: after two SHELL requests, the first of them uses entry 1, while a SORT request
      // uses entry 2.
      if (given) {
        // A SHELL request keeps its own limits; a SORT request takes those of the latest SHELL request.
        const int e = is_shell && r >= 1 && r <= rq.shell_list.count ? r : rq.shell_list.count;
        x_min = rq.shell_list.entry[static_cast<std::size_t>(e - 1)].minimum;
        x_max = rq.shell_list.entry[static_cast<std::size_t>(e - 1)].maximum;
        write_info(vx::rt::sformat("(A,2F10.5)", tx.expected, x_min, x_max));
        continue;
      }
      float a = 0.f, b = 0.f;
      ask_limits(tx.prompt, a, b);
      // "0 0" asks for the experimental range, as the prompt says. Both numbers must be below
      // 1.0e-6 for this, so two negative ones count as well, while "0 25" is taken as typed.
      if (a < 1.0e-6f && b < 1.0e-6f) {
        x_min = lo[static_cast<std::size_t>(j)];
        x_max = hi[static_cast<std::size_t>(j)];
      } else {
        x_min = a;
        x_max = b;
        if (x_max < x_min) {
          write_info("");
          write_info(j == Isig ? "!!! Min_value > Max_value !!!" : " !!! Min_value > Max_value !!!");
          // Reversed limits end the program for the geometric quantities. For intensities and
          // I/sigma the run goes on with keep_none, and every reflection is counted as excluded.
          if (j <= Theta) Tabrix_Screen::end_program(1);
          keep_none = true;
        }
      }
    }
  }
  write_info("");
  // A plain "no_sort" has shown its statistics and ranges by now; nothing is selected and no file
  // is written.
  if (!is_sort && !is_shell) return;
  // 6. the report lines of a Jana M95 file
  const Tabrix_Data_Stores::HKL_File_State& st = Tabrix_Data_Stores::Fill_Writes::HKL_file_state;
  // These lines must stand ahead of the reflections, so they are added before the selection loop.
  if (st.report_count != 0) {
    file_lines.emplace_back("import_report_begin");
    for (const std::string& l : st.report_lines) file_lines.push_back(vx::rt::trim(l));
  }
  // 7, 8. selection
  Tabrix_Data_Stores::allocate_PGF_data_arrays(n);
  Tabrix_Data_Stores::PGF_Data& pgf = Tabrix_Data_Stores::Fill_Writes::PGF_data;
  const bool sort_out = r >= 1 && r <= rq.sort_list.count && rq.sort_list.entry[static_cast<std::size_t>(r - 1)].out;
  const int sort_out_count = sort_out ? rq.sort_list.entry[static_cast<std::size_t>(r - 1)].out_step : 0;
  const bool shell_out = rq.shell_list.out;
  // The last two headers are empty because the listing of kept reflections is reached for the
  // three geometric quantities only.
  static constexpr std::array<const char*, 5> kept_header = {"    h   k   l      F2     sig      stl (A-1)",
                                                             "    h   k   l      F2     sig          d (A)",
                                                             "    h   k   l      F2     sig    theta (deg)", "", ""};
  static constexpr std::array<const char*, 5> excluded_header = {
      "    h   k   l      F2  sig_F2        stl_hkl", "    h   k   l      F2  sig_F2          d_hkl",
      "    h   k   l      F2  sig_F2      theta_hkl", "    h   k   l      F2  sig_F2",
      "    h   k   l      F2  sig_F2  F2/sig"};
  // One screen line for a reflection. Intensities have no further column, since x would repeat F2;
  // the other quantities add x at the end.
  auto listing = [&](int i, float x) {
    switch (q) {
      case Int: return vx::rt::sformat(jana ? "(1X,3I4,2F9.1)" : "(1X,3I4,2F8.2)", s.h(i), s.k(i), s.l(i), s.F2(i), s.sig_F2(i));
      case Isig:
        return vx::rt::sformat(jana ? "(1X,3I4,3F9.1)" : "(1X,3I4,3F8.2)", s.h(i), s.k(i), s.l(i), s.F2(i), s.sig_F2(i), x);
      default:
        return vx::rt::sformat(jana ? "(1X,3I4,2F9.1,F15.5)" : "(1X,3I4,2F8.2,F15.5)", s.h(i), s.k(i), s.l(i), s.F2(i),
                               s.sig_F2(i), x);
    }
  };
  if (q == Int && Tabrix_Debug::switches.debug_level_2) Tabrix_Debug::write_debug_routine_name(2, "WRITE_SORTED_FILE");
  int kept = 0, excluded = 0;
  for (int i = 1; i <= n; ++i) {
    const float x = value_of(q, i);
    // Both limits belong to the range: 0.1 to 0.5 keeps 0.1 and 0.5. A value that is not a number
    // fails the comparison and goes to the excluded ones.
    if (!keep_none && x_min <= x && x <= x_max) {
      write_HKL_record(i, file_lines);
      ++kept;
      // The plot arrays are filled without gaps from 1 to kept, whatever the position i in the
      // store, so the plot below can take the first kept places.
      if (q <= Theta) {
        pgf.PGF_data_X(kept) = x;
        pgf.PGF_data_Y(kept) = s.F2(i);
        pgf.PGF_data_h(kept) = s.h(i);
        pgf.PGF_data_k(kept) = s.k(i);
        pgf.PGF_data_l(kept) = s.l(i);
        pgf.PGF_data_string(kept) = vx::rt::fit(vx::rt::sformat("(A,3I4,A)", "(", s.h(i), s.k(i), s.l(i), ")"), 64);
        // Lists the first out_step kept reflections and then falls silent; the file still receives
        // the rest.
        if (sort_out && kept <= sort_out_count) {
          if (kept == 1) {
            write_info(kept_header[static_cast<std::size_t>(q)]);
            write_info("");
          }
          write_info(listing(i, x));
        }
      }
    } else {
      ++excluded;
      if (shell_out) {
        if (excluded == 1) {
          write_info("  List of excluded reflections:");
          write_info(excluded_header[static_cast<std::size_t>(q)]);
          write_info("");
        }
        write_info(listing(i, x));
      }
    }
  }
  // 9. summary
  const std::vector<std::string> names = output_names(is_sort ? "sort" : "shell");
  // The names come in the order d, stl, theta, i, isig, while the enumeration begins with stl and
  // d, so the first two change places. The announced name must be the one the caller chose through
  // its own index.
  const std::string& name = names[static_cast<std::size_t>(q == Stl ? 1 : q == D ? 0 : q)];
  if (sort_out || shell_out) write_info("");
  // A failed write suppresses the line that announces the file; the counts below are still shown.
  const bool written =
      file_name.empty() || Tabrix_Reflection_Reader::write_text_file(std::string(file_name), file_lines);
  if (written) write_info(std::string("  >>> ").append(vx::rt::trim(name)).append(" file has been created."));
  write_info(vx::rt::sformat("(A,I8)", "     . number of reflections          : ", kept));
  // With 200 reflections and 150 kept the share is 100 * 50 / 200 = 25 percent. An empty store
  // gives 0 instead of a division by zero.
  const float share = n > 0 ? 100.f * static_cast<float>(n - kept) / static_cast<float>(n) : 0.f;
  write_info(vx::rt::sformat("(A,I8,A,F7.3,A)", "     . number of excluded reflections : ", n - kept, " (", share, "%)"));
  write_info("");
  // 10. plot
  if (q <= Theta) {
    const bool sort_plot = r >= 1 && r <= rq.sort_list.count && rq.sort_list.entry[static_cast<std::size_t>(r - 1)].plot;
    const bool shell_plot =
        r >= 1 && r <= rq.shell_list.count && rq.shell_list.entry[static_cast<std::size_t>(r - 1)].plot;
    // The plot flag is taken from the list the request belongs to, since r may be a valid position
    // in both lists.
    if ((is_sort && sort_plot) || (is_shell && shell_plot)) {
      static constexpr std::array<const char*, 3> files = {"F2_versus_sintheta_lambda.pgf", "F2_versus_d_hkl.pgf",
                                                           "F2_versus_Theta.pgf"};
      static constexpr std::array<const char*, 3> kinds = {"sinTheta", "d_hkl", "theta"};
      std::vector<float> x(static_cast<std::size_t>(kept)), y(static_cast<std::size_t>(kept));
      std::vector<std::string> labels(static_cast<std::size_t>(kept));
      for (int i = 1; i <= kept; ++i) {
        x[static_cast<std::size_t>(i - 1)] = pgf.PGF_data_X(i);
        y[static_cast<std::size_t>(i - 1)] = pgf.PGF_data_Y(i);
        labels[static_cast<std::size_t>(i - 1)] = pgf.PGF_data_string(i);
      }
      plot_and_start(files[static_cast<std::size_t>(q)], x, y, labels, kept, kinds[static_cast<std::size_t>(q)]);
    }
  }
}

// Returns five names in the fixed order d, stl, theta, i, isig, which CLASSEMENT and
// READ_AND_SORT_HKL both index by. Kinds without an extension of their own here, CIF and RAW among
// them, get ".hkl", in line with the record layout they are written in.
std::vector<std::string> output_names(std::string_view mode) {
  const Kind kind = Tabrix_Reflection_Reader::current_kind();
  const std::string ext = kind == Kind::INT ? ".int" : kind == Kind::COL ? ".col" : kind == Kind::M91 ? ".m91"
                          : kind == Kind::M95 ? ".m95" : ".hkl";
  const bool sort = vx::rt::trim(mode) == "sort";
  static constexpr std::array<std::string_view, 5> sort_suffix = {"_sort_d", "_sort_stl", "_sort_theta", "_sort_i",
                                                                  "_sort_isig"};
  static constexpr std::array<std::string_view, 5> shell_suffix = {"_shell_d", "_shell_stl", "_shell_theta",
                                                                   "_shell_i", "_shell_isig"};
  std::vector<std::string> names;
  const std::string& name = Tabrix_Request_Keywords::requests.hkl_file.name;
  for (std::size_t i = 0; i < 5; ++i) {
    names.push_back(Tabrix_File_Names::derived_name(name, Tabrix_File_Names::Point::First,
                                                    std::string(sort ? sort_suffix[i] : shell_suffix[i]).append(ext)));
  }
  return names;
}

// Carries out the pending requests in list order, after reading the file if that has not been
// done. SHELL requests go first: while there are any, the SORT list is not worked through. A
// request that lacks its cell or wavelength is refused with a message and the next one is tried.
void READ_AND_SORT_HKL(std::string_view mode, std::string_view output_mode) {
  if (Tabrix_Debug::switches.debug_level_2) {
    Tabrix_Debug::write_debug_routine_name(2, std::string("READ_AND_SORT_HKL (").append(vx::rt::trim(mode)).append(")"));
  }
  const Tabrix_Request_Keywords::Request_Data& rq = Tabrix_Request_Keywords::requests;
  const Tabrix_Request_Keywords::Hkl_File& f = rq.hkl_file;
  if (vx::rt::trim(f.name).empty()) {
    write_info("");
    write_info("  >>> FILE is a mandatory keyword !");
    write_info("");
    return;
  }
  if (!Tabrix_Screen::test_file_exist(f.name, "out")) {
    Tabrix_Request_Keywords::forget_reflection_file();
    return;
  }
  write_info(" ");
  write_info(std::string("  >> HKL file name: ").append(vx::rt::trim(f.name)));
  write_info(" ");
  const std::string m = vx::rt::trim(mode);
  const std::vector<std::string> names = output_names(m);
  // Reads the file just once: when the flag is already set, nothing is opened. READ_DATA_FILE
  // closes the unit itself. The answer comes from the flag, which f sees change because it is a
  // reference into the requests, not from the reader's return value.
  auto ensure_store = [&]() {
    if (!f.reflection_file_read) {
      const int unit = vx::rt::free_unit();
      if (unit < 0 || !vx::rt::open(unit, f.name, {.status = "old", .action = "read"}).ok()) {
        write_info("");
        write_info(std::string(" >>> ").append(vx::rt::trim(f.name)).append(" does not exist !"));
        write_info("");
        return false;
      }
      Tabrix_Reflection_Reader::READ_DATA_FILE(output_mode, unit);
    }
    return f.reflection_file_read;
  };
  const bool shells = rq.shell_list.count > 0;
  const int count = shells ? rq.shell_list.count : rq.sort_list.count;
  // With no request at all the data are still read and described; the empty vector is needed for
  // the call but stays unused.
  if (count == 0) {
    if (!ensure_store()) return;
    std::vector<std::string> none;
    CLASSEMENT(0, "no_sort", none);
    return;
  }
  if (!ensure_store()) return;
  const bool cell = Tabrix_Cell::cell_known, wave = Tabrix_Crystal_Data::crystal_data.wavelength_defined;
  for (int i = 1; i <= count; ++i) {
    const std::string w = shells ? rq.shell_list.entry[static_cast<std::size_t>(i - 1)].kind
                                 : rq.sort_list.entry[static_cast<std::size_t>(i - 1)].kind;
    const auto it = std::find(Words.begin(), Words.end(), w);
    // A word outside the five is passed over without a message; the index chosen below would
    // otherwise treat it as isig.
    if (it == Words.end()) continue;
    const bool angle = w == "stl" || w == "theta";
    const std::string what = w == "stl" ? "SinTheta/lambda" : w == "theta" ? "Theta angles" : "d_hkl";
    // d without a cell would cut on values of no cell: refused as stl and theta are.
    if ((angle || w == "d") && !cell) {
      write_info(" ");
      write_info(std::string("  >>> cell parameters are mandatory to calculate ").append(what).append(" <<<"));
      write_info(" ");
      continue;
    }
    // With a cell but no wavelength, d, int and isig still run, while stl and theta are refused.
    if (angle && !wave) {
      write_info(" ");
      write_info(std::string("  >>> wavelength is a mandatory parameter to calculate ").append(what).append(" <<<"));
      write_info(" ");
      continue;
    }
    // Position in names and in verbs, which both begin with d; this is not the Quantity number,
    // where stl comes first.
    const std::size_t index = w == "d" ? 0 : w == "stl" ? 1 : w == "theta" ? 2 : w == "int" ? 3 : 4;
    const std::string name = vx::rt::trim(names[index]);
    write_info(" ");
    if (shells) {
      write_info(std::string(w == "isig" ? "  >>>Create " : "  >>> Create ").append(name).append(" file ..."));
    } else {
      static constexpr std::array<std::string_view, 5> verbs = {
          "  >>> SORT HKL file in increasing d(A) and create ", "  >>> SORT HKL file in increasing SinTheta/lambda and create ",
          "  >>> SORT HKL file in increasing Theta and create ", "  >>> SORT HKL file in decreasing intensities and create ",
          "  >>> SORT HKL file in decreasing I/sig and create "};
      write_info(std::string(verbs[index]).append(name).append(" file ..."));
    }
    if (index <= 2) write_info(" ");
    // Costs nothing while the store is loaded; it reads the file again if the flag has been
    // cleared since the last request.
    if (!ensure_store()) return;
    if (name.empty()) continue;
    // A fresh vector for each request keeps the records of one output file out of the next.
    std::vector<std::string> lines;
    // Prefix and word form the request that CLASSEMENT takes apart again: "shell_" and "d" give
    // "shell_d". The position i lets it find the request's own limits and options.
    CLASSEMENT(i, std::string(shells ? "shell_" : "sort_").append(w), lines, name);
  }
}

}  // namespace Tabrix_Reflection_Shells
