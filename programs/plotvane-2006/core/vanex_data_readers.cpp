/*
 * Turns observed-data files into entries of the profile store along two paths. Single patterns and
 * banks are read by ORVL_Diffraction_Patterns, tested by check_profile and stored by
 * complete_profile; raw two-axis files are parsed here line by line and give one stored profile
 * per detector. A failure comes back as message text, and a profile reaches the store only after
 * its checks. For a multi-bank file, Read_Banks runs first and Fill_Bank_Profile then takes its
 * banks one at a time. The format table ties dialog field, label and word to a 1-based index,
 * which Split_Selection can also derive from a file extension.
 */
#include "vanex_data_readers.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <limits>
#include <utility>
#include <vector>

#include "patterns/ORVL_Diffraction_Patterns.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"
#include "rt/system.hpp"
#include "vanex_profile_store.hpp"
#include "vanex_shared_state.hpp"

// Binds a mutable reference to the record's value, so that Set_Format_Index can write what
// Format_Index() elsewhere only reads.
struct vanex_data_readers::Format_Access {
  static constexpr Format_Choice& Values = Format_Record::Values;
};

namespace vanex_data_readers {

namespace P = vanex_profile_store;
namespace W = vanex_shared_state;
namespace DP = ORVL_Diffraction_Patterns;

namespace {

// The dialog field is stored because it does not follow from the index: entries 1 to 10 run from
// 1002 to 1011, but 11 to 14 have 1599, 1601, 1600 and 1602. The "Inst." number in a label is not
// the index either: PANALYTICAL is index 12 and labelled 13.
struct Format_Entry {
  std::string_view word;
  int field;
  std::string_view label;
};
// In the order of the format dialog's buttons, which is the order of the format indices.
constexpr std::array<Format_Entry, N_Formats> Formats{{
    {"FreeFormat", 1002, "Free Format (Inst. 0)"},
    {"P8T", 1003, "P8T, V35 (Inst. 3)"},
    {"NLS", 1004, "NLS (Inst. 4)"},
    {"P83", 1005, "P83, NewP8T, V35 (Inst. 5)"},
    {"K3M", 1006, "H6R, 7K5, W16 (Inst. 6)"},
    {"K3MOLD", 1007, "Old: K3M (Inst. 1)"},
    {"DMC", 1008, "DMC, HRPT PSI (Inst.8)"},
    {"SOCABIM", 1009, "SOCABIM (Inst. 9)"},
    {"XYSIGMA", 1010, "XYSIGMA (Inst. 10)"},
    {"GSAS", 1011, "GSAS (CW)"},
    {"GSASTOF", 1599, "GSAS (TOF)  (Inst. 12)"},
    {"PANALYTICAL", 1601, "PANALYTICAL (Inst. 13)"},
    {"TIMEVARIABLE", 1600, "Variable Time (Inst. 11)"},
    {"ISIS", 1602, "ISIS (Inst. 14)"},
}};

constexpr char CR = '\r';

// The checks of a new profile; the message for the first that fails, empty when all hold.
std::string check_profile(const P::Diffraction_Pattern& pat, const std::string& name, bool multi) {
  if (pat.xmin >= pat.xmax) return "ERROR Opening file: " + name + CR + "xmin value >= xmax value";
  if (pat.npts < 1 || pat.x.size() < 1)
    return (multi ? "ERROR in file: " : "ERROR Opening file: ") + name + CR + "npts<1";
  // npts and the length of x may differ here, since trimming comes later in complete_profile; the
  // smaller of the two keeps x(last) inside the array. A profile of one point has last = 1 and is
  // refused by the next test, as x(1) >= x(1).
  const int last = std::min(pat.npts, pat.x.size());
  if (pat.x(1) >= pat.x(last)) return "ERROR Opening file: " + name + CR + "x(1)>=x(npts)";
  return "";
}

// The profile's info, kind and display flag once its points are in; then it becomes entry k of the store.
void complete_profile(int k, P::Diffraction_Pattern&& pat, const std::string& name, const std::string& folder,
                      std::string_view word, bool single) {
  if (pat.npts != pat.x.size()) P::Trim_Pattern_Arrays(pat);
  P::Profile_Info info;
  info.file_name = name;
  info.folder = folder;
  bool rietveld = false;
  // An allocated ycalc alone does not make a Rietveld profile: points 2 to 10, or fewer in a short
  // pattern, must sum to more than 1.0e-4, so an all-zero curve stays "DATA". Slots above 20 and
  // banks, which come with single false, are not tested.
  if (single && k <= 20 && pat.ycalc_allocated) {
    float sum = 0.0f;
    const int last = std::min({10, pat.npts, pat.ycalc.size()});
    for (int i = 2; i <= last; ++i) sum += pat.ycalc(i);
    rietveld = sum > 1.0e-4f;
  }
  info.kind = rietveld ? "RIETV" : "DATA";
  W::Set_Show_Calculated(k, rietveld);
  info.format_word = word;
  info.refl_code.allocate(0);
  info.refl_phase.allocate(0);
  info.refl_pos.allocate(0);
  info.refl_label.allocate(0);
  // The pattern and its info are moved away here, so everything that reads or sets them has to
  // come before this call.
  P::Store_Profile(k, std::move(pat), std::move(info));
}

// Cuts s at its NULs and drops empty parts, so "a", NUL, NUL, "b" gives a and b. A trailing NUL
// leaves start equal to the size; find then returns npos and the loop ends on an empty part.
std::vector<std::string> split_at_nul(std::string_view s) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= s.size()) {
    const size_t end = s.find('\0', start);
    const std::string_view part = s.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!part.empty()) parts.emplace_back(part);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return parts;
}

}  // namespace

// The table lookups use at(), so an index outside 1..14 throws std::out_of_range. That includes
// the 0 of Format_From_Extension, which must be replaced by a real choice before it gets here.
std::string_view Format_Word(int index) { return Formats.at(static_cast<size_t>(index - 1)).word; }
int Format_Field(int index) { return Formats.at(static_cast<size_t>(index - 1)).field; }
std::string_view Format_Label(int index) { return Formats.at(static_cast<size_t>(index - 1)).label; }

// Compares the whole extension in upper case, so ".xy" gives 0 while ".XY" gives 9. The numbers
// are positions in Formats: 12 is PANALYTICAL, 9 XYSIGMA, 8 SOCABIM and 1 FreeFormat; reordering
// the table means changing them too.
int Format_From_Extension(std::string_view extension) {
  const std::string e = vx::rt::trim(extension);
  if (e == ".CSV" || e == ".UDF" || e == ".JCP" || e == ".XRDML") return 12;
  if (e == ".XY" || e == ".XYS" || e == ".XYE") return 9;
  if (e == ".UXD") return 8;
  if (e == ".SIM") return 1;
  return 0;
}

void Set_Format_Index(int index) { Format_Access::Values.index = index; }

void Trim_Nul_And_Blanks(std::string& s) {
  while (!s.empty() && (s.back() == '\0' || s.back() == ' ')) s.pop_back();
}

Selection Split_Selection(std::string text, char separator) {
  Selection sel;
  // Trimming comes first because a NUL left at the end of a single path would make it look like
  // the folder-and-names form below.
  Trim_Nul_And_Blanks(text);
  if (text.empty()) return sel;
  const size_t nul = text.find('\0');
  if (nul != std::string::npos) {
    sel.folder = vx::rt::trim(text.substr(0, nul));
    sel.names = split_at_nul(std::string_view(text).substr(nul + 1));
    for (std::string& n : sel.names) n = vx::rt::trim(n);
  } else {
    // A single path is cut at its last separator: with '/', "/d/a.xye" gives folder "/d", name
    // "a.xye" and format 9. A bare name takes the current folder, stripped of trailing separators
    // so that it has the same form.
    const size_t sep = text.rfind(separator);
    if (sep != std::string::npos) {
      sel.folder = text.substr(0, sep);
      sel.names.push_back(vx::rt::trim(text.substr(sep + 1)));
    } else {
      sel.folder = vx::rt::current_folder();
      while (!sel.folder.empty() && sel.folder.back() == separator) sel.folder.pop_back();
      sel.names.push_back(vx::rt::trim(text));
    }
  }
  // The last dot of the whole text decides, so of several names the last one with an extension
  // sets the format: a.xye followed by b.uxd gives 8.
  const size_t dot = text.rfind('.');
  if (dot != std::string::npos) {
    std::string ext = text.substr(dot);
    // Ends the extension at a following NUL or after 10 characters. Without a NUL, find returns
    // npos, and the minimum is then 10.
    ext = ext.substr(0, std::min(ext.find('\0'), size_t{10}));
    sel.format = Format_From_Extension(vx::rt::upper(ext));
  }
  return sel;
}

std::string Read_Data_Profile(int k, const std::string& path, const std::string& file, const std::string& folder,
                              std::string_view word) {
  P::Diffraction_Pattern pat;
  DP::Read_Pattern(path, pat, word);
  std::string failure;
  // The reader reports through variables of its own namespace, so they are looked at right after
  // the call, before another reading can change them.
  if (DP::pattern_error) failure = "ERROR in file: " + file + CR + DP::pattern_error_text.trimmed();
  else failure = check_profile(pat, file, false);
  if (failure.empty()) complete_profile(k, std::move(pat), file, folder, word, true);
  return failure;
}

std::string Read_Banks(const std::string& path, const std::string& file, vx::rt::Vec<DP::Diffraction_Pattern>& banks,
                       int& n) {
  banks.allocate(Max_Banks);
  // n goes in as the room in banks and comes back as the number of banks read; the later cut to
  // Max_Banks keeps callers inside the array if a larger number is reported.
  n = Max_Banks;
  DP::Read_Multi_Patterns(path, banks, n, "ISIS");
  if (DP::pattern_error) return "ERROR in file: " + file + CR + DP::pattern_error_text.trimmed();
  // A file without a bank is told like a bank without points, not passed over in silence.
  if (n < 1) return "ERROR in file: " + file + CR + "npts<1";
  n = std::min(n, Max_Banks);
  return "";
}

std::string Fill_Bank_Profile(int k, const DP::Diffraction_Pattern& bank, const std::string& file,
                              const std::string& folder) {
  // Works on a copy, so the caller's bank keeps its own points and file name whether or not the
  // checks pass.
  P::Diffraction_Pattern pat = bank;
  pat.file_name = file;
  std::string failure = check_profile(pat, file, true);
  if (failure.empty()) complete_profile(k, std::move(pat), file, folder, Format_Word(Multi_Pattern_Format), false);
  return failure;
}

// Looks for the mark anywhere in the name and minds its case: "run.h07.txt" gives 70, "RUN.H07"
// gives 50.
int Raw_Detector_Count(std::string_view name) {
  if (name.find(".h07") != std::string_view::npos) return 70;
  if (name.find(".7k5o") != std::string_view::npos) return 20;
  return 50;
}

// Works in two stages: the whole file is read and checked into local vectors, and only then are
// profiles stored. The file has 12 header lines, then one line per point with the angle and n
// counts. err is true from the start and cleared by the last statement, so every early return
// reports a failure and needs only its message.
void Read_Two_Axis_Raw_Data(std::string_view file_name, int n_detectors, int& nperfiles, bool& err,
                            vx::rt::TextRef message) {
  err = true;
  message = "";
  const std::string path = vx::rt::trim(file_name);
  if (!vx::rt::file_exists(path)) {
    message = "ERROR 00: File not found";
    return;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) {
    message = "Error open file";
    return;
  }
  const int n = std::max(n_detectors, 0);
  // Compares with the free places before anything is read, so slots nperfiles + 1 to nperfiles + n
  // all exist when the profiles are stored. A negative detector number has already become 0.
  if (n > P::Max_Profiles - nperfiles) {
    message = P::Max_Profiles_Message;
    return;
  }
  std::string folder, name = path;
  const size_t sep = path.rfind(W::State().PathSep);
  if (sep != std::string::npos && sep > 0) {
    folder = path.substr(0, sep);
    name = path.substr(sep + 1);
  }
  // Gives the next line without the carriage return of a CR LF file and cut to 575 characters;
  // values beyond that column are not seen.
  auto next_line = [&in](std::string& s) {
    if (!std::getline(in, s)) return false;
    if (!s.empty() && s.back() == '\r') s.pop_back();
    if (s.size() > 575) s.resize(575);
    return true;
  };
  static constexpr std::array<const char*, 12> header_messages{
      "ERROR: Reading line #1", "ERROR: Reading line #2: wavelength", nullptr, "ERROR: Reading line #4:",
      "ERROR: Reading line #5: detectors shift", "ERROR: Reading line #6: alpha1 divergency",
      "ERROR: Reading line #7: monitor value", "ERROR: Reading line #8: omega",
      "ERROR: Reading line #9: sample temperature", "ERROR: Reading line #10: sample owner", nullptr,
      "ERROR: Reading line #12: descriptors"};
  // A wavelength that the file does not give is 0: a later conversion asks for it.
  float lambda = 0.0f;
  std::vector<float> efficiency(static_cast<size_t>(n), 1.0f), shift(static_cast<size_t>(n), 0.0f);
  std::string s;
  for (int l = 1; l <= 12; ++l) {
    if (!next_line(s)) {
      if (header_messages[static_cast<size_t>(l - 1)] == nullptr) continue;
      message = header_messages[static_cast<size_t>(l - 1)];
      return;
    }
    if (l == 2 && s.find("lambda :") != std::string::npos) {
      float w = 0.0f;
      if (vx::rt::read_list_from(s.substr(s.find(':') + 1), w).ok()) lambda = w;
    } else if (l == 4) {
      std::vector<float> e(static_cast<size_t>(n), 1.0f);
      if (vx::rt::read_list_from(s, e).ok() && W::State().Efficiency_Correction) {
        for (size_t d = 0; d < e.size(); ++d) efficiency[d] = e[d] <= 0.0f ? 1.0f : e[d];
      }
    } else if (l == 5) {
      // Shifts the line does not give stay 0.
      (void)vx::rt::read_list_from(s, shift);
    }
  }
  std::vector<float> bank;
  std::vector<float> counts;  // point by point, detector fastest
  std::vector<float> c(static_cast<size_t>(n));
  while (next_line(s)) {
    if (vx::rt::len_trim(s) == 0) continue;
    float angle = 0.0f;
    // The angle is read alone first, as it is the one value a data line must have; the full read
    // below may then come up short without refusing the line. The number in the message counts
    // data lines, without header and blank lines.
    if (!vx::rt::read_list_from(s, angle).ok()) {
      message = vx::rt::sformat("(a,i6)", "ERROR: Reading data line #", static_cast<int>(bank.size()) + 1);
      return;
    }
    if (bank.size() >= static_cast<size_t>(Max_Raw_Points)) {
      message = "ERROR in file: " + name + CR + "more than " + std::to_string(Max_Raw_Points) + " data lines";
      return;
    }
    // Counts the line does not give are 0; the line keeps its point.
    std::fill(c.begin(), c.end(), 0.0f);
    float extra = 0.0f;
    (void)vx::rt::read_list_from(s, angle, c, extra);
    bank.push_back(angle);
    counts.insert(counts.end(), c.begin(), c.end());
  }
  const int npts = static_cast<int>(bank.size());
  // An angle, shift or count that is not a finite number (NaN, infinity, or a count over a vanishing efficiency) has
  // no place on a plot's axis: the file is refused before any detector is filled.
  for (int p = 1; p <= npts; ++p) {
    for (int d = 1; d <= n; ++d) {
      const size_t i = static_cast<size_t>(d - 1);
      // These are the same expressions as in the storing loop below. The two must change together,
      // or a value could be stored that was not tested here.
      const float x = bank[static_cast<size_t>(p - 1)] - shift[i];
      // Counts lie row by row: with 50 detectors, point 3 of detector 2 is element 2 * 50 + 1 =
      // 101.
      const float y = counts[static_cast<size_t>(p - 1) * static_cast<size_t>(n) + i] / efficiency[i];
      if (!std::isfinite(x) || !std::isfinite(y)) {
        message = "ERROR in file: " + name + CR + vx::rt::sformat("(a,i6,a,i3)", "data line #", p, ", detector ", d) +
                  ": a value that is not a finite number";
        return;
      }
    }
  }
  for (int d = 1; d <= n; ++d) {
    const int k = nperfiles + d;
    P::Diffraction_Pattern pat;
    P::Profile_Info info;
    pat.title = vx::rt::sformat("(a,i6,a,a)", "Detector No. ", d, " of ", name);
    pat.scat_var = "2theta";
    pat.x_conversion(1) = lambda;
    pat.x_conversion(2) = lambda;
    pat.npts = npts;
    pat.x.allocate(npts);
    pat.y.allocate(npts);
    // Allocating the vectors does not touch the pattern's own flags, so they are set by hand.
    pat.x_allocated = pat.y_allocated = true;
    // The limits start reversed, so the first point replaces both the minimum and the maximum.
    float xmin = std::numeric_limits<float>::max(), xmax = -std::numeric_limits<float>::max();
    float ymin = xmin, ymax = xmax;
    const float eff = efficiency[static_cast<size_t>(d - 1)];
    const float sh = shift[static_cast<size_t>(d - 1)];
    for (int p = 1; p <= npts; ++p) {
      const float x = bank[static_cast<size_t>(p - 1)] - sh;
      const float y = counts[static_cast<size_t>(p - 1) * static_cast<size_t>(n) + static_cast<size_t>(d - 1)] / eff;
      pat.x(p) = x;
      pat.y(p) = y;
      xmin = std::min(xmin, x);
      xmax = std::max(xmax, x);
      ymin = std::min(ymin, y);
      ymax = std::max(ymax, y);
    }
    pat.xmin = xmin;
    pat.xmax = xmax;
    pat.ymin = ymin;
    pat.ymax = ymax;
    info.file_name = name;
    info.folder = folder;
    info.kind = "RAW";
    P::Store_Profile(k, std::move(pat), std::move(info));
  }
  // Raised only after all n profiles are stored, so a refused file leaves the caller's number as
  // it was.
  nperfiles += n;
  err = false;
}

}  // namespace vanex_data_readers
