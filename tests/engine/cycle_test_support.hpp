// Helpers of the tests that read, set up and run the cycles of a job in the test's own process.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "engine_test_support.hpp"
#include "profile/Vardex_Profile_Calculation.hpp"
#include "reader_test_support.hpp"
#include "rt/stop.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "setup/Vardex_Setup.hpp"
#include "update/Vardex_Refinement_Cycles.hpp"

namespace engine_test {

// Reads the control file code.pcr of the working folder and, when the reader takes it, sets the job up with
// its listing and summary open on units 7 and 8; returns the reader's code (0 when the job was set up).
inline int read_and_set_up_job(const std::string& code) {
  const int err = read_job_control_file(code, "reader.txt");
  if (err != 0) return err;
  vx::rt::OpenOptions out;
  out.status = "replace";
  out.action = "write";
  vx::rt::open(7, code + ".out", out);
  vx::rt::open(8, code + ".sum", out);
  Screen_Capture screen("setup.txt");
  Vardex_Setup::Treat_Control_Content();
  return 0;
}

// Puts the control text in the working folder as the job's own control file, with the data file under the
// job's name and under the name nacl_n.dat, which the NaCl control files read.
inline void write_job_files(const std::string& control, const std::string& code,
                            const std::string& data = "nacl_n.dat") {
  write_file(code + ".pcr", control);
  write_file(code + ".dat", read_text(Data_Dir + data));
  write_file("nacl_n.dat", read_text(Data_Dir + data));
}

// Reads and sets up the job of the given control file, copied under the job's own name with the data file.
inline void set_up_job_text(const std::string& control, const std::string& code,
                            const std::string& data = "nacl_n.dat") {
  write_job_files(control, code, data);
  ASSERT_EQ(read_and_set_up_job(code), 0);
}

inline void set_up_job(const std::string& pcr, const std::string& code, const std::string& data = "nacl_n.dat") {
  set_up_job_text(read_text(Data_Dir + pcr), code, data);
}

inline void close_job() {
  vx::rt::close(7);
  vx::rt::close(8);
}

// Screen lines of a call of the cycles, its exit status (-1 when it returned) and its interrupted flag.
struct Cycle_Run {
  std::vector<std::string> lines;
  int status = -1;
  int interrupted = 0;
};
inline Cycle_Run run_cycles() {
  Screen_Capture screen("cycles.txt");
  Cycle_Run r;
  try {
    Vardex_Refinement_Cycles::Refine_Cycles(r.interrupted, Vardex_Run_Data::Run.N_Refined);
  } catch (const vx::rt::Stop_Request& s) {
    r.status = s.code();
  }
  r.lines = screen.lines();
  return r;
}

inline bool has_line(const std::vector<std::string>& lines, const std::string& l) {
  return std::find(lines.begin(), lines.end(), l) != lines.end();
}

// The cycle at which the screen reports convergence, 0 when it does not.
inline int convergence_cycle(const std::vector<std::string>& lines) {
  const std::string tag = "Convergence reached at this CYCLE !!!!: CYCLE No.";
  for (const std::string& l : lines) {
    const size_t at = l.find(tag);
    if (at != std::string::npos) return std::stoi(l.substr(at + tag.size()));
  }
  return 0;
}

// Text edits of a control file, each replacing the first place of its text.
using Edits = std::vector<std::pair<std::string, std::string>>;
inline std::string edited(std::string text, const Edits& edits) {
  for (const auto& [from, to] : edits) text = replaced(text, from, to);
  return text;
}

// Calculates the job given as a calculation and writes its counts, background included, as the data file it reads,
// in the form of the fixture it stands for: its header, then the counts alone or, as XYDATA, each with its abscissa
// and the square root of the counts.
inline void write_calculated_pattern(const std::string& control, const std::string& data_file) {
  const std::string fixture = read_text(Data_Dir + data_file);
  write_file(data_file, fixture);
  write_file("calc.pcr", control);
  ASSERT_EQ(read_and_set_up_job("calc"), 0);
  const Cycle_Run r = run_cycles();
  close_job();
  ASSERT_EQ(r.status, -1);
  const bool xy = fixture.rfind("XYDATA", 0) == 0;
  size_t header = 0;
  for (int lines = xy ? 6 : 1; lines > 0; --lines) header = fixture.find('\n', header) + 1;
  std::string text = fixture.substr(0, header);
  const int npts = Vardex_Run_Data::Pattern(1).NPTS;
  for (int i = 1; i <= npts; ++i) {
    const double y = dbl(Vardex_Dimensions::YC(i, 1)) + dbl(Vardex_Profile_Calculation::Background_Value(i, 1));
    char field[64];
    if (xy) {
      std::snprintf(field, sizeof field, "%14.8f%16.7f%14.7f\n", dbl(Vardex_Dimensions::TXV(i, 1)), y, std::sqrt(y));
    } else {
      std::snprintf(field, sizeof field, "%16.7f%s", y, i % 8 == 0 || i == npts ? "\n" : "");
    }
    text += field;
  }
  write_file(data_file, text);
}

// The counts of the job calculated last, background included, over its first npts points, as the free-format data
// file at path, each count with the given decimals.
inline void write_calculated_counts(const std::string& path, int npts, int decimals) {
  const Vardex_Run_Data::Pattern_Record& p = Vardex_Run_Data::Pattern(1);
  std::string text;
  char line[96];
  std::snprintf(line, sizeof line, "%.4f %.6f %.4f  calculated\n", dbl(p.Thmin), dbl(p.Step),
                dbl(Vardex_Dimensions::TXV(npts, 1)));
  text += line;
  for (int i = 1; i <= npts; ++i) {
    std::snprintf(line, sizeof line, " %.*f", decimals, dbl(Vardex_Dimensions::YC(i, 1) + Vardex_Dimensions::BK(i, 1)));
    text += line;
    if (i % 8 == 0 || i == npts) text += '\n';
  }
  write_file(path, text);
}

// A free-format data file of flat counts over the range, for the runs that only calculate.
inline void write_flat_pattern(const std::string& path, double thmin, double step, double thmax) {
  char line[96];
  std::snprintf(line, sizeof line, "%.4f %.6f %.4f  flat\n", thmin, step, thmax);
  std::string text = line;
  const int npts = static_cast<int>(std::lround((thmax - thmin) / step)) + 1;
  for (int i = 1; i <= npts; ++i) text += i % 8 == 0 || i == npts ? " 100.0\n" : " 100.0";
  write_file(path, text);
}

}  // namespace engine_test
