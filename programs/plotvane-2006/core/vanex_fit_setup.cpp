/*
 * Keeps the peak-fitting job, the least-squares conditions and the parameter vector in one shared
 * record, and carries them to and from .pik files. Reading fills the job and conditions directly,
 * and hands background points and peaks to the shared state by way of edited copies. The writers
 * go the other way: they take the range from the job but the fitted values and codes from the
 * vector, whose slots run globals, background, then used peaks. A run first stores its conditions
 * and vector, then minimises on them in place while the model's callbacks count into the same
 * conditions.
 */
#include "core/vanex_fit_setup.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "Staged_Output.hpp"
#include "core/vanex_configuration.hpp"
#include "core/vanex_shared_state.hpp"
#include "core/vanex_text_lines.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"

// The key that opens the owned record for writing; it is defined here so that code including the
// header gets just the const view from State().
struct vanex_fit_setup::Fit_Setup_Access {
  static vanex_fit_setup::Fit_Setup_State& values() { return Fit_Setup_Record::Values; }
};

namespace vanex_fit_setup {

namespace {

// The writable name for the record, used by all the functions below; a change through it is a
// change to the job itself, not to a copy.
Fit_Setup_State& V = Fit_Setup_Access::values();

namespace W = vanex_shared_state;


// The background under x, linear between the background points and flat beyond the end points.
float background_at(float x) {
  // The points must ascend in x, because the scan takes the first interval whose right end reaches
  // x. With points (10, 100) and (20, 200), x = 15 gives 100 + 100 * 5 / 10 = 150; x = 5 gives 100
  // and x = 30 gives 200. No points give 0.
  const auto& b = W::State().Background_Points;
  if (b.n <= 0) return 0.0f;
  if (x <= b.x(1)) return b.y(1);
  for (int j = 1; j < b.n; ++j) {
    if (x <= b.x(j + 1)) {
      const float dx = b.x(j + 1) - b.x(j);
      if (dx <= 0.0f) return b.y(j + 1);
      return b.y(j) + (b.y(j + 1) - b.y(j)) * (x - b.x(j)) / dx;
    }
  }
  return b.y(b.n);
}

// The files are opened in binary mode, so the stream translates nothing and the line end has to be
// written out in full.
std::string line_end() { return vanex_configuration::State().OS_Tag == "WIND" ? "\r\n" : "\n"; }

// Halves round away from zero, so 2.5 becomes 3. Values beyond the int range are held at its ends,
// since casting them would be undefined; the negated test also catches NaN, which gives
// -2147483647.
int rounded_percent(float p) {
  const double r = std::round(static_cast<double>(p));
  if (!(r > -2147483647.0)) return -2147483647;
  if (r > 2147483647.0) return 2147483647;
  return static_cast<int>(r);
}

// The second bound keeps the index inside the peak array, because Set_Peak_Count stores its number
// without a limit.
int active_peaks() {
  int k = 0;
  for (int i = 1; i <= V.Job.n_peak && i <= Max_Fit_Peaks; ++i)
    if (V.Job.peaks(i).use != 0) ++k;
  return k;
}

// Slots of the fit vector count from 1. The writers rely on the vector matching the job's
// background count and used peaks.
float value(int i) { return V.Fit_Vector.value(i); }
int code(int i) { return V.Fit_Vector.refine_code(i); }

// The error code form does not throw; a name whose status cannot be told counts as absent.
bool exists(const std::string& name) {
  std::error_code ec;
  return std::filesystem::exists(name, ec);
}

}  // namespace

// The title, the background count, the wavelengths, the ratio, the background flags and the two
// "since the start" marks stay as they are; Clear_Wavelengths_And_Flags covers the wavelengths,
// the ratio and the background flags.
void Reset_Fit_Job() {
  V.Job.n_cycles = 30;
  V.Job.x_ini = V.Job.y_ini = V.Job.x_fin = V.Job.y_fin = 0.0f;
  V.Job.ini_set = V.Job.fin_set = false;
  V.Job.d2tof = 0.0f;
  V.Job.glb = {};
  V.Job.glb_flag = {};
  V.Job.asym = {};
  V.Job.asym_flag = {};
  V.Job.n_peak = 0;
  for (int i = 1; i <= Max_Fit_Peaks; ++i) V.Job.peaks(i) = Fit_Peak{};
}

// A blank line is not a comment: it ends the search and is handed back as data.
void Read_Pik_Data_Line(std::istream& in, vx::rt::Text<150>& line, bool& found) {
  found = false;
  std::string s;
  while (vanex_text_lines::Next_Line(in, s)) {
    line = s;
    const std::string left = vx::rt::adjustl(line.view());
    if (left.empty() || left[0] != '!') {
      line = left;
      found = true;
      return;
    }
  }
}

// Values go into the job as they are read, so a failure part way leaves the earlier ones in place.
// The order of the reads is the file's format and must match the two writers.
void Read_Pik_File(std::string_view file_name, bool& error, std::string& message) {
  message.clear();
  const std::string name = vx::rt::trim(file_name);
  std::ifstream in;
  std::error_code ec;
  // The check keeps out directories, which some systems let a stream open.
  if (std::filesystem::is_regular_file(name, ec)) in.open(name, std::ios::binary);
  if (!in.is_open()) {
    message = "ERROR opening the file: " + name;
    error = true;
    return;
  }
  auto fail = [&](const std::string& reason) {
    message = reason;
    error = true;
  };
  vx::rt::Text<150> line{};
  bool found = false;
  Read_Pik_Data_Line(in, line, found);
  if (!found) return fail("  => Error in pik input file at reading TITLE !");
  V.Job.title = line;

  // The line after the title is taken as it stands: it tells the two kinds apart.
  std::string header;
  const bool have_header = vanex_text_lines::Next_Line(in, header);
  // Write_CW_Pik_File puts "Ang_init" into this line; a header without it is read as time of
  // flight. The line is used up either way, so the numbers must come on a later line.
  const bool cw = header.find("Ang_init") != std::string::npos;

  const std::string numbers_message = " => Error at reading: tof/2theta_ini, tof/2theta_fin, n_ba, etc ! ";
  if (!have_header) return fail(numbers_message);
  Read_Pik_Data_Line(in, line, found);
  int n_cycles = 0, weight = 0, corr = 0, constr = 0;
  float percent = 0.0f;
  if (!found || !vx::rt::read_list_from(line.view(), V.Job.x_ini, V.Job.x_fin, V.Job.n_ba,
                                        V.Job.n_peak, n_cycles, V.Job.Inst, V.Job.Jobt,
                                        V.Job.Cont, weight, corr, constr, percent)
                     .ok())
    return fail(numbers_message);
  // Negative counts would empty the lists below zero.
  if (V.Job.n_ba < 0 || V.Job.n_peak < 0) return fail(numbers_message);
  V.Conditions.max_cycles = n_cycles;
  V.Conditions.weight_scheme = weight;
  // A threshold below 1 stands for "not given" and becomes 50.
  V.Conditions.corr_threshold = corr < 1 ? 50 : corr;
  if (constr != 0) V.Conditions.box_constraint = true;
  V.Conditions.max_change_percent = percent;

  Read_Pik_Data_Line(in, line, found);
  const bool kind_ok = found && (cw ? vx::rt::read_list_from(line.view(), V.Job.Lambda1, V.Job.Lambda2).ok()
                                    : vx::rt::read_list_from(line.view(), V.Job.d2tof).ok());
  if (!kind_ok) return fail(" => Error at reading: Lambda1,Lambda2 or d2tof ! ");
  // Both counts are checked before the loops below use them as indexes into fixed arrays.
  if (V.Job.n_ba > Max_Pik_Background) return fail(" => Error: too many background parameters ! ");
  if (V.Job.n_peak > Max_Fit_Peaks) return fail(" => Error: too many peak parameters ! ");

  // Reads one data line into the given items, so each call moves the file on by a line. After a
  // failure `line` still holds the text that could not be read, which the messages quote.
  auto data = [&](auto&... items) {
    Read_Pik_Data_Line(in, line, found);
    return found && vx::rt::read_list_from(line.view(), items...).ok();
  };
  if (cw) {
    if (!data(V.Job.ratio, V.Job.ratio_flag))
      return fail(" => Error at reading Ka2/Ka1 ratio: " + line.trimmed());
    for (int i = 1; i <= 2; ++i)
      if (!data(V.Job.asym(i), V.Job.asym_flag(i)))
        return fail(" => Error at reading asymmetry parameter: " + line.trimmed());
  }
  for (int i = 1; i <= 6; ++i)
    if (!data(V.Job.glb(i), V.Job.glb_flag(i)))
      return fail(" => Error at reading global parameter: " + line.trimmed());

  // A copy is edited and then handed over whole, since the points belong to the shared state and
  // not to this module.
  auto bkg = W::State().Background_Points;
  for (int j = 1; j <= V.Job.n_ba; ++j)
    if (!data(bkg.x(j), bkg.y(j), V.Job.bkg_flag(j))) {
      W::Take_Background_Points(bkg);
      return fail(" => Error at reading background parameter: " + line.trimmed());
    }
  bkg.n = V.Job.n_ba;
  W::Take_Background_Points(bkg);
  if (V.Job.n_ba >= 1) {
    // The range grows to take in the first and last background points and never shrinks: 20 to 80
    // with points from 15 to 90 becomes 15 to 90, while points from 30 to 70 leave it alone.
    V.Job.x_ini = std::min(V.Job.x_ini, bkg.x(1));
    V.Job.x_fin = std::max(V.Job.x_fin, bkg.x(V.Job.n_ba));
  }

  for (int j = 1; j <= V.Job.n_peak; ++j) {
    // The two kinds order their columns differently: constant wavelength has two shifts and four
    // flags, time of flight four shifts and six flags. Fields that a constant-wavelength line
    // lacks keep their former values.
    Fit_Peak& p = V.Job.peaks(j);
    const bool ok = cw ? data(p.pos, p.intensity, p.shift_sigma, p.shift_eta, p.flag(1), p.flag(2), p.flag(3), p.flag(4))
                       : data(p.pos, p.intensity, p.shift_sigma, p.shift_alpha, p.shift_beta, p.shift_eta, p.flag(1),
                              p.flag(2), p.flag(3), p.flag(4), p.flag(5), p.flag(6));
    if (!ok) return fail(" => Error at reading peak parameter: " + line.trimmed());
    // The writers leave out unused peaks, so a peak found in a file is one to fit.
    p.use = 1;
  }

  // The peak list takes the peaks read, so that a dialog rebuilding the background from it sees this file.
  auto list = W::State().Peak_List;
  list.n = V.Job.n_peak;
  for (int j = 1; j <= V.Job.n_peak; ++j) {
    list.pos(j) = V.Job.peaks(j).pos;
    list.intensity(j) = V.Job.peaks(j).intensity;
    // This reads the background from the shared state, so the new points must have been handed
    // over before this loop.
    list.background(j) = background_at(V.Job.peaks(j).pos);
  }
  W::Take_Peak_List(list);
  // Reached after a complete read; every failure returns earlier.
  V.Job.pik_read = true;
}

namespace {

// Writes a job file whole under a work name and renames it over `name`: a failed write leaves an old file as it was.
// Hands back the name written, or "" with the reason in `message`.
template <class Body>
std::string write_staged(const std::string& name, std::string& message, Body body) {
  const std::string work = Staged_Output::Work_Name(name);
  std::ofstream out(work, std::ios::binary | std::ios::trunc);
  if (!out.is_open()) {
    message = "Unable to create the file " + name;
    return "";
  }
  body(out);
  // Closing flushes the buffer, so a late write error, such as a full disk, shows in the test that
  // follows. Had the write failed, the copy is not tried and the old file stays.
  out.close();
  if (out.fail() || !Staged_Output::Copy(work, name).ok()) {
    std::error_code ec;
    std::filesystem::remove(work, ec);
    message = "Unable to create the file " + name;
    return "";
  }
  return name;
}

}  // namespace

// "scan.v2.dat" gives "scan.v2", and ".dat" stays ".dat".
std::string Pik_Stem(std::string_view data_file) {
  const std::string name = vx::rt::trim(data_file);
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return name;
  return name.substr(0, dot);
}

std::string Write_Tof_Pik_File(float chi2, std::string_view data_file, std::string_view title, std::string& message) {
  message.clear();
  using vx::rt::sformat;
  const std::string stem = Pik_Stem(data_file);
  // For "run.dat" the names tried are run.pik, run_01.pik, run_02.pik and so on, until one is
  // free.
  std::string name = stem + ".pik";
  // Past 99 the counter simply grows: no earlier file is ever replaced.
  for (int c = 1; exists(name); ++c) name = stem + "_" + (c <= 99 ? sformat("(I2.2)", c) : std::to_string(c)) + ".pik";
  return write_staged(name, message, [&](std::ofstream& out) {
    const std::string e = line_end();
    const int nb = V.Job.n_ba;
    out << vx::rt::trim(title) << e;
    out << "!    TOF_init       TOF_fin      Nbac Npeak  Ncyc  Inst  Jobt  Cont Weight Corr Constr Percent " << e;
    // The three zeros fill the places that Read_Pik_File takes as Inst, Jobt and Cont. The
    // percentage is written as a whole number, so 12.4 is read back as 12.
    out << sformat("(2F15.4,10I6)", V.Job.x_ini, V.Job.x_fin, nb, active_peaks(),
                   V.Conditions.max_cycles, 0, 0, 0, V.Conditions.weight_scheme,
                   V.Conditions.corr_threshold, V.Conditions.box_constraint ? 1 : 0,
                   rounded_percent(V.Conditions.max_change_percent))
        << e;
    out << sformat("(F14.6,A)", V.Job.d2tof, "  <=  d to T.O.F. coefficient") << e;
    out << "!  Global Profile Parameters:" << e;
    static const char* const global_text[6] = {
        " <= Global-Alpha &  Flag ", " <= Global-Beta  &       ", " <= Sig-2        &       ",
        " <= Sig-1        &       ", " <= Sig-0        &       ", " <= Eta          &       "};
    for (int i = 1; i <= 6; ++i) out << sformat("(F14.4,4X,I2,5X,A)", value(i), code(i), global_text[i - 1]) << e;
    out << "!  Background Parameters:" << e << "!       TOF        Background   Flag " << e;
    // The positions come from the shared state, the heights and codes from the vector after its
    // six globals.
    for (int j = 1; j <= nb; ++j)
      out << sformat("(2F14.4,I6)", W::State().Background_Points.x(j), value(6 + j), code(6 + j)) << e;
    out << "!  Reflection Parameters:" << e
        << "!    TOF-Bragg     Intensity   Shift-sigma   Shift-alpha    Shift-beta    Shift-eta   Flags" << e;
    const int na = active_peaks();
    for (int k = 1; k <= na; ++k) {
      // The slot just before peak k's six. With 10 background points, peak 2 has b = 6 + 10 + 6 =
      // 22 and fills slots 23 to 28. Here k counts used peaks, not records of the job.
      const int b = 6 + nb + 6 * (k - 1);
      out << sformat("(6F14.4,2X,6I2)", value(b + 1), value(b + 2), value(b + 3), value(b + 4), value(b + 5),
                     value(b + 6), code(b + 1), code(b + 2), code(b + 3), code(b + 4), code(b + 5), code(b + 6))
          << e;
    }
    // The leading "!" makes this a comment to the reader, so chi-square is kept for people and not
    // read back.
    out << sformat("(A,E14.6)", "!  Chi2 = ", chi2) << e;
  });
}

std::string Write_CW_Pik_File(float chi2, std::string_view data_file, std::string_view title, std::string& message) {
  message.clear();
  using vx::rt::sformat;
  const int nb = V.Job.n_ba;
  // Without background points the end of the range decides the scale.
  const float last_x = nb >= 1 ? W::State().Background_Points.x(nb) : V.Job.x_fin;
  // Ranges ending at 180 or below keep one decimal in the file name: 10.5 to 120 gives
  // "-0105-1200". Larger ones use whole units.
  const float scale = last_x > 180.0f ? 1.0f : 10.0f;
  // Cuts off the fraction and pads to four digits. The limits are tested before the cast, which
  // would be undefined for huge values; NaN fails them too and gives asterisks.
  auto four = [](float v) {
    const double t = std::trunc(static_cast<double>(v));
    if (!(t > -1.0e9 && t < 1.0e9)) return std::string("****");
    return vx::rt::sformat("(I4.4)", static_cast<int>(t));
  };
  // The name depends on the stem and range alone, so a second fit over the same range replaces the
  // earlier file, unlike the numbered time-of-flight names.
  const std::string name =
      Pik_Stem(data_file) + "-" + four(V.Job.x_ini * scale) + "-" + four(V.Job.x_fin * scale) + ".pik";
  return write_staged(name, message, [&](std::ofstream& out) {
    const std::string e = line_end();
    out << vx::rt::trim(title) << e;
    out << "! Ang_init   Ang_fin  Nbac Npeak  Ncyc   Inte  Inst  Jobt  Cont Weight Corr Constr   Percent" << e;
    out << sformat("(2F10.4,10I6)", V.Job.x_ini, V.Job.x_fin, nb, active_peaks(),
                   V.Conditions.max_cycles, 0, 0, 0, V.Conditions.weight_scheme,
                   V.Conditions.corr_threshold, V.Conditions.box_constraint ? 1 : 0,
                   rounded_percent(V.Conditions.max_change_percent))
        << e;
    out << sformat("(2F12.6,A)", V.Job.Lambda1, V.Job.Lambda2, "  <=  Lambda1 & Lambda2") << e;
    out << "!  Global Profile Parameters:" << e;
    static const char* const global_text[9] = {
        " <= Kalph2/Kalph1 ratio  &  Flag ", " <= Asymmetry-1(S_L)     &    '  ", " <= Asymmetry-2(D_L)     &    '  ",
        " <= Parameter  U         &    '  ", " <= Parameter  V         &    '  ", " <= Parameter  W         &    '  ",
        " <= Parameter  Z         &    '  ", " <= Parameter Eta0       &    '  ", " <= Parameter  X         &    '  "};
    // Slots 1 to 9 hold the ratio, two asymmetries and six globals, the order in which the reader
    // expects them.
    for (int i = 1; i <= 9; ++i) out << sformat("(F14.6,4X,I2,5X,A)", value(i), code(i), global_text[i - 1]) << e;
    out << "!  Background Parameters:" << e << "!     2Theta        Background   Flag " << e;
    for (int j = 1; j <= nb; ++j)
      out << sformat("(2F14.4,I6)", W::State().Background_Points.x(j), value(9 + j), code(9 + j)) << e;
    out << "!  Reflection Parameters:" << e
        << "!       2Theta     Intensity    Shift-FWHM     Shift-Eta    Flags " << e;
    const int na = active_peaks();
    for (int k = 1; k <= na; ++k) {
      // With 10 background points, peak 2 has b = 9 + 10 + 4 = 23 and fills slots 24 to 27.
      const int b = 9 + nb + 4 * (k - 1);
      out << sformat("(F14.6,F14.3,2F14.6,4I3)", value(b + 1), value(b + 2), value(b + 3), value(b + 4), code(b + 1),
                     code(b + 2), code(b + 3), code(b + 4))
          << e;
    }
    out << sformat("(A,F14.6)", "!  Chi2 = ", chi2) << e;
  });
}

void Set_Parameter_Names(std::span<const char* const> globals, int nb, std::span<const char* const> peak, int na) {
  auto& v = V.Fit_Vector;
  constexpr int max = ORVL_Least_Squares::Max_Free_Par;
  // Every slot is cleared first, so that no names from an earlier, longer vector remain behind the
  // new ones.
  for (int i = 1; i <= max; ++i) v.param_name(i) = "";
  const int ng = static_cast<int>(globals.size()), np = static_cast<int>(peak.size());
  for (int i = 1; i <= ng; ++i) v.param_name(i) = globals[static_cast<std::size_t>(i - 1)];
  for (int j = 1; j <= nb && ng + j <= max; ++j) v.param_name(ng + j) = "background_" + std::to_string(j);
  for (int k = 1; k <= na; ++k)
    for (int i = 1; i <= np; ++i) {
      // The same layout as the writers use: 9 globals, 10 background points and 4 names a peak put
      // the first name of peak 2 at 9 + 10 + 4 + 1 = 24.
      const int at = ng + nb + np * (k - 1) + i;
      if (at <= max) v.param_name(at) = peak[static_cast<std::size_t>(i - 1)] + std::to_string(k);
    }
  v.code_is_index = false;
}

void Set_CW_Parameter_Names(int nb, int na) {
  // The order is that of the vector's slots and of the lines in the .pik file; changing it here
  // alone would label the wrong values.
  static const char* const names[9] = {"Ka2/Ka1-ratio", "Asym-1(S_L)", "Asym-2(D_L)", "U-Caglioti", "V-Caglioti",
                                       "W-Caglioti",    "Z-parameter", "Eta0-PV",     "X-PV"};
  static const char* const peak[4] = {"Bragg_Pos_", "Intensity_", "Shf_Gamma_", "Shf_EtaPV_"};
  Set_Parameter_Names(names, nb, peak, na);
}

void Set_TOF_Parameter_Names(int nb, int na) {
  static const char* const names[6] = {"Global-alpha", "Global-beta",  "Global-Sig-2",
                                       "Global-Sig-1", "Global-Sig-0", "Global-eta"};
  static const char* const peak[6] = {"TOF___Pos_", "Intensity_", "Shf_Sigma_", "Shf_Alpha_", "Shf__Beta_", "Shf___Eta_"};
  Set_Parameter_Names(names, nb, peak, na);
}

// The whole record is replaced, marks such as pik_read included, so the copy handed in should
// start from the current job. The conditions and the vector are untouched.
void Take_Job(const Peak_Fit_Setup& job) { V.Job = job; }

void Take_Parameters(const Peak_Fit_Setup& job, const ORVL_Least_Squares::LSQ_State_Vector& vector) {
  V.Job = job;
  V.Fit_Vector = vector;
  V.Conditions.max_cycles = job.n_cycles;
}

void Set_Peak_Count(int n) { V.Job.n_peak = n; }

void Mark_Range_Start(float x, float y) {
  V.Job.ini_set = true;
  V.Job.x_ini = x;
  V.Job.y_ini = y;
}

void Mark_Range_End(float x, float y) {
  V.Job.x_fin = x;
  V.Job.y_fin = y;
  V.Job.fin_set = true;
}

// Just the mark goes; the end's coordinates stay stored.
void Withdraw_Range_End() { V.Job.fin_set = false; }

void Set_Fit_Range(float x_ini, float y_ini, float x_fin, float y_fin) {
  V.Job.x_ini = x_ini;
  V.Job.y_ini = y_ini;
  V.Job.x_fin = x_fin;
  V.Job.y_fin = y_fin;
  V.Job.ini_set = V.Job.fin_set = true;
}

void Add_Peak(const Fit_Peak& peak) {
  // The count is brought into 0 to 300 before use, so a stray -1 makes this peak 1. When the list
  // is full the new peak is dropped without a message.
  const int n = std::clamp(V.Job.n_peak, 0, Max_Fit_Peaks) + 1;
  if (n > Max_Fit_Peaks) return;
  V.Job.n_peak = n;
  V.Job.peaks(n) = peak;
}

void Remove_Peak(int i) {
  const int n = std::clamp(V.Job.n_peak, 0, Max_Fit_Peaks);
  if (i < 1 || i > n) return;
  // Removing peak 2 of 5 moves 3, 4 and 5 to places 2, 3 and 4; record 5 is then blanked and the
  // count becomes 4.
  for (int j = i; j < n; ++j) V.Job.peaks(j) = V.Job.peaks(j + 1);
  // The vacated record is cleared: the plot draws peaks up to the first absent one, and a kept copy of the former
  // last peak would be drawn and fitted twice.
  V.Job.peaks(n) = Fit_Peak{};
  V.Job.n_peak = n - 1;
}

void Set_Wavelengths(float lambda1, float lambda2, float ratio) {
  V.Job.Lambda1 = lambda1;
  V.Job.Lambda2 = lambda2;
  V.Job.ratio = ratio;
}

void Set_Asymmetry(float s_l, float d_l) {
  V.Job.asym(1) = s_l;
  V.Job.asym(2) = d_l;
}

// i runs from 1 to 6, the size of glb, and is not checked here; the refinement flag keeps its
// value.
void Set_Global(int i, float value) { V.Job.glb(i) = value; }

void Set_D2tof(float d2tof) { V.Job.d2tof = d2tof; }

void Clear_Wavelengths_And_Flags() {
  V.Job.Lambda1 = V.Job.Lambda2 = V.Job.lambda_ratio = V.Job.ratio = 0.0f;
  V.Job.ratio_flag = 0;
  V.Job.bkg_flag = {};
}

// The call counters are part of the conditions, so they restart from whatever the run's copy
// holds.
void Take_Run_Start(const ORVL_Least_Squares::LSQ_Conditions& conditions,
                    const ORVL_Least_Squares::LSQ_State_Vector& vector) {
  V.Conditions = conditions;
  V.Fit_Vector = vector;
}

// Take_Run_Start must come first, since this works on the stored conditions and vector. Calling it
// again goes on from the values the last call left.
void Minimise_Job(const ORVL_Least_Squares::LSQ_Model_Jacobian& model, int m, float& chi2, vx::rt::TextRef info) {
  ORVL_Least_Squares::LM_Der(model, m, V.Conditions, V.Fit_Vector, chi2, true, info);
}

// The returned count includes the present call, so the first call after a zeroed counter gives 1.
int Count_Function_Call() { return ++V.Conditions.n_function_calls; }

void Count_Jacobian_Call() { ++V.Conditions.n_jacobian_calls; }

void Mark_Fit_Done() { V.Job.fit_done = true; }

}  // namespace vanex_fit_setup
