// The Fourier program's frame: defaults, file names, the files of a run, banner, closing lines and the step order.
#include <new>
#include <string>

#include "Fourier_Run.hpp"
#include "Staged_Output.hpp"
#include "rt/clock.hpp"
#include "structfiles/ORVL_Model_Exports.hpp"
#include "rt/io.hpp"
#include "rt/system.hpp"
#include "rt/units.hpp"
#include "utilities/ORVL_Console_Messages.hpp"

namespace Fourier_Program {

namespace CM = ORVL_Console_Messages;

namespace {

const std::string Stars = std::string(" !").append(75, '*').append("!");

// "Date: dd/mm/yyyy" and, from its column 50, "Time: hh:mm:ss", 63 characters.
std::string date_time_text() {
  const vx::rt::Date_Time now = vx::rt::date_and_time();
  std::string text = vx::rt::sformat("(a,i2.2,a,i2.2,a,i4.4)", "Date: ", now.day, "/", now.month, "/", now.year);
  text.resize(49, ' ');
  text.append(vx::rt::sformat("(a,i2.2,a,i2.2,a,i2.2)", "Time: ", now.hour, ":", now.minute, ":", now.second));
  text.resize(63, ' ');
  return text;
}

void write_line(int unit, std::string_view line) { vx::rt::write_line(unit, line); }

}  // namespace

Fourier_Run& Run() {
  static Fourier_Run run;
  return run;
}

int first_name_dot(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  const size_t from = slash == std::string_view::npos ? 0 : slash + 1;
  const size_t dot = path.find('.', from);
  return dot == std::string_view::npos ? 0 : static_cast<int>(dot) + 1;
}

void set_fourier_defaults(Fourier_Run& run) {
  run = Fourier_Run{};
  run.out_file = "fourier.out";
  ORVL_Atoms::Allocate_Atom_List(Max_Atoms, run.atoms);
  run.atoms.Atom_Count = 0;
}

void report_fourier_failure(Fourier_Run& run, std::string_view message) {
  CM::Print_Error_Report(message, run.out_unit);
  // Units 0 and 6 are the screen already.
  if (run.out_unit > 0 && run.out_unit != 6) CM::Print_Error_Report(message);
  run.error_flag = true;
}

void derive_fourier_names(Fourier_Run& run, bool derive_listing) {
  int dot = first_name_dot(run.inp_file);
  if (dot > 0) {
    run.file_code = run.inp_file.substr(0, static_cast<size_t>(dot - 1));
  } else {
    run.file_code = run.inp_file;
    run.inp_file.append(".inp");
    dot = static_cast<int>(run.file_code.size()) + 1;
  }
  const std::string stem = run.inp_file.substr(0, static_cast<size_t>(dot));  // up to and with the "."
  if (derive_listing) {
    run.out_file = stem + "fout";
  } else if (first_name_dot(run.out_file) == 0) {
    run.out_file.append(".fout");
  }
  run.pks_file = stem + "pks";
  run.bin_file = stem + "bin";
  run.fou_file = stem + "fou";
}

void fourier_file_names(Fourier_Run& run) {
  run.error_flag = false;
  const int nargs = vx::rt::command_argument_count();
  bool derive_listing = true;
  if (nargs == 0) {
    write_fourier_banner(run, 6);
    std::string answer;
    vx::rt::write_partial(6, " Input Data File (.inp): ");
    vx::rt::flush(6);
    if (!vx::rt::read_line(5, answer).ok() || vx::rt::trim(vx::rt::adjustl(answer)).empty()) {
      run.error_flag = true;
      return;
    }
    run.inp_file = vx::rt::trim(vx::rt::adjustl(answer));
    vx::rt::write_partial(6, " Output Data File (.out): ");
    vx::rt::flush(6);
    if (!vx::rt::read_line(5, answer).ok() || vx::rt::trim(vx::rt::adjustl(answer)).empty()) {
      run.error_flag = true;
      return;
    }
    run.out_file = vx::rt::trim(vx::rt::adjustl(answer));
    derive_listing = false;
  } else if (nargs <= 2) {
    run.inp_file = vx::rt::trim(vx::rt::adjustl(vx::rt::get_command_argument(1)));
    // A blank instruction-file name ends the run, as a blank answer to the prompt does.
    if (run.inp_file.empty()) {
      run.error_flag = true;
      return;
    }
    if (nargs == 2) {
      const std::string out = vx::rt::trim(vx::rt::adjustl(vx::rt::get_command_argument(2)));
      if (!out.empty()) {
        run.out_file = out;
        derive_listing = false;
      }
    }
  } else {
    CM::Print_Error_Report("Wrong arguments in command line");
    run.error_flag = true;
    return;
  }
  derive_fourier_names(run, derive_listing);
}

void open_fourier_files(Fourier_Run& run) {
  run.error_flag = false;
  if (!vx::rt::file_exists(run.inp_file)) {
    CM::Print_Error_Report("Input Control File does not exist");
    run.error_flag = true;
    return;
  }
  run.inp_unit = vx::rt::free_unit();
  if (!vx::rt::open(run.inp_unit, run.inp_file, {"old", "read", "rewind", "formatted"}).ok()) {
    CM::Print_Error_Report("Opening the Input Control File: " + run.inp_file);
    run.inp_unit = 0;
    run.error_flag = true;
    return;
  }
  // The listing is written beside its name and put in place when the run closes it: a run that cannot write it
  // whole keeps the listing of an earlier run.
  run.out_unit = vx::rt::free_unit();
  if (!Staged_Output::Open(run.out_unit, run.out_file).ok()) {
    CM::Print_Error_Report("Opening the Output File");
    run.out_unit = 0;
    run.error_flag = true;
    return;
  }
  write_fourier_banner(run, run.out_unit);
}

void write_fourier_banner(const Fourier_Run& run, int unit) {
  write_line(unit, Stars);
  write_line(unit, std::string(" !****  FOURIER MAPS CALCULATION PROGRAM ").append(run.version_text.str()).append("****!"));
  std::string release(" !****");
  release.resize(57, ' ');
  write_line(unit, release.append("Release:  ").append(run.release_text.str()).append(" ****!"));
  write_line(unit, std::string(" !****  ").append(date_time_text()).append("  ****!"));
  write_line(unit, Stars);
  write_line(unit, " ");
}

void write_fourier_end(const Fourier_Run& run, int unit) {
  if (run.error_flag) write_fourier_banner(run, unit);
  write_line(unit, " ");
  write_line(unit, vx::rt::sformat_fitted("(a,f8.2,a)", "       Cpu Time: ", run.cpu_end - run.cpu_start, " secs"));
  write_line(unit, " ");
  write_line(unit, run.error_flag ? "       Fourier Program finished in Error" : "       Fourier Program finished OK");
  write_line(unit, " ");
  write_line(unit, Stars);
  write_line(unit, std::string(" !****  ").append(run.short_title.sub(1, 63)).append("  ****!"));
  write_line(unit, std::string(" !****  ").append(date_time_text()).append("  ****!"));
  write_line(unit, std::string(" !****").append(67, ' ').append("****!"));
  write_line(unit, Stars);
}

void close_fourier_files(Fourier_Run& run) {
  for (int* unit : {&run.inp_unit, &run.fou_unit, &run.atm_unit}) {
    if (*unit > 0 && vx::rt::is_open(*unit)) vx::rt::close(*unit);
    *unit = 0;
  }
  if (run.out_unit > 0 && vx::rt::is_open(run.out_unit)) {
    // A listing that lost lines is no successful run.
    if (!Staged_Output::Commit(run.out_unit, run.out_file).ok()) {
      CM::Print_Error_Report("Writing the Output File: " + run.out_file);
      run.error_flag = true;
    }
  }
  run.out_unit = 0;
}

// The structure goes first: its file refuses a value that its columns cannot hold before it writes anything, so
// that such a run makes no export at all. The first export that fails ends the run in its message, and the exports
// after it are not written.
void write_fourier_exports(Fourier_Run& run) {
  namespace ME = ORVL_Model_Exports;
  const vx::rt::FMat<float, 3, 2>& m = run.map_limits;
  ME::Write_PDB_File(run.cell, run.spg, run.atoms, run.file_code);
  if (!ME::Export_Error)
    ME::Write_VTK_Grid(run.RHO, run.cell, m(1, 1), m(1, 2), m(2, 1), m(2, 2), m(3, 1), m(3, 2), run.file_code);
  if (!ME::Export_Error) ME::Write_Grid_File(run.RHO, run.cell, run.title.trimmed(), run.file_code, "P");
  if (ME::Export_Error) report_fourier_failure(run, ME::Export_Error_Message.trimmed());
}

void release_fourier_arrays(Fourier_Run& run) {
  run.RHO.deallocate();
  run.PEAKS.deallocate();
}

int fourier_main() {
  Fourier_Run& run = Run();
  set_fourier_defaults(run);
  fourier_file_names(run);
  vx::rt::cpu_time(run.cpu_start);
  // The steps report the memory they cannot have in their own words; whatever else runs short still ends the
  // run in one line of the listing and its closing lines, and no export follows.
  try {
    if (!run.error_flag) {
      open_fourier_files(run);
      if (!run.error_flag) read_fourier_instructions(run);
      if (!run.error_flag) read_fourier_reflections(run);
      if (!run.error_flag) {
        if (run.mem) read_mem_density(run);
        else compute_fourier_density(run);
      }
      if (!run.error_flag) refuse_non_finite_map(run);
      if (!run.error_flag && run.scan_given == 1) write_peaks_file(run);
      if (!run.error_flag) write_fourier_report(run, run.out_unit);
      if (!run.error_flag && run.bin_given == 1) write_binary_map(run);
    }
    // The exports follow a computed map only, so a failed run never replaces a good run's exports.
    // A step that failed after the map (its peaks, its binary file) ends the run without them either.
    if (!run.error_flag && run.map_computed && !run.file_code.empty()) write_fourier_exports(run);
  } catch (const std::bad_alloc&) {
    if (run.out_unit > 0) {
      report_fourier_failure(run, "Allocating memory for the run");
    } else {
      CM::Print_Error_Report("Allocating memory for the run");
      run.error_flag = true;
    }
  }
  release_fourier_arrays(run);
  vx::rt::cpu_time(run.cpu_end);
  write_fourier_end(run, run.out_unit > 0 ? run.out_unit : 6);
  close_fourier_files(run);
  return run.error_flag ? 1 : 0;
}

}  // namespace Fourier_Program
