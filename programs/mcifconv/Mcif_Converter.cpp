// The magnetic CIF converter: command line, list, one conversion per file, totals and the finish prompt.
#include "Mcif_Converter.hpp"

#include <algorithm>
#include <string>

#include "Finish_Prompt.hpp"
#include "Pcr_Template.hpp"
#include "cells/ORVL_Atoms.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "magnetic/ORVL_Magnetic_Symmetry.hpp"
#include "rt/io.hpp"
#include "rt/stop.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace Mcif_Converter {

namespace {

namespace MS = ORVL_Magnetic_Symmetry;

void screen(std::string_view line) { vx::rt::write(6, "(a)", line); }

using vx::rt::trim;

[[noreturn]] void finish(int status) { Finish_Prompt::press_enter_to_finish(status); }

struct Run_State {
  std::vector<std::string> bad_files;
  bool control_failed = false;
};

bool can_be_read(const std::string& name) {
  const int unit = vx::rt::free_unit();
  if (!vx::rt::open(unit, name, {.status = "old", .action = "read"}).ok()) return false;
  vx::rt::close(unit);
  return true;
}

// Reads one magnetic CIF and writes its template. A file that fails is said in one line, listed among the bad ones
// and gets no template: one made from what did not read is a control file the engine refuses.
void convert_mcif_file(const File_Names& names, Run_State& run) {
  // A name that is not there gets no template: there is nothing in it to edit.
  if (!can_be_read(trim(names.Mcif))) {
    screen(" => ERROR: The file " + trim(names.Mcif) + " cannot be opened: no control file written");
    run.bad_files.push_back(trim(names.Mcif));
    return;
  }
  MS::Reset_Magnetic_Symmetry_Error();
  screen(" => Reading Input mCIF file: " + trim(names.Mcif));
  // Reset before every read, so that a failed file never carries the group or atoms of the one before.
  ORVL_Cell_Metrics::Cell_Type cell;
  MS::Magnetic_Space_Group_Type group;
  ORVL_Atoms::Magnetic_Atom_List atoms;
  MS::Read_Magnetic_CIF(trim(names.Mcif), cell, group, atoms);
  std::string why;
  if (MS::Magnetic_Symmetry_Error)
    why = trim(vx::rt::adjustl(MS::Magnetic_Symmetry_Error_Text.view()));
  else if (atoms.Atom_Count == 0)
    // A structure whose site loop is missing, or not one the reader knows, is no structure to refine.
    why = "No atom sites in the mCIF file";
  if (!why.empty()) {
    if (why.find(trim(names.Mcif)) == std::string::npos) why.append(" ").append(trim(names.Mcif));
    screen(" => ERROR: " + why + ": no control file written");
    run.bad_files.push_back(trim(names.Mcif));
    return;
  }
  screen(" => Input mCIF file: " + trim(names.Mcif) + " treated correctly!");
  MS::Write_Magnetic_Group_Info(group, 6, true);
  const int unit = vx::rt::free_unit();
  if (!vx::rt::open(unit, names.Control, {.status = "replace", .action = "write"}).ok()) {
    screen(" => ERROR: The control file " + names.Control + " cannot be created");
    run.control_failed = true;
    return;
  }
  Pcr_Template::write_pcr_template(names.Stem, unit, cell, group, atoms);
  vx::rt::flush(unit);
  if (!vx::rt::close(unit).ok()) {
    screen(" => ERROR: The control file " + names.Control + " was not written whole");
    vx::rt::remove_file(names.Control);
    run.control_failed = true;
  }
}

}  // namespace

File_Names Names_Of(std::string_view current) {
  File_Names n;
  const std::string c = std::string(current.substr(0, std::min<std::size_t>(current.size(), Name_Length)));
  const std::string t = trim(c);
  // The extension of the file's own name: a dot within a folder's name, or one that opens the name, is none.
  const std::size_t base = t.find_last_of('/') == std::string::npos ? 0 : t.find_last_of('/') + 1;
  const std::size_t dot = t.rfind('.');
  if (const std::size_t at = c.find(".mcif"); at != std::string::npos) {
    n.Mcif = c;
    n.Stem = c.substr(0, at);
  } else if (dot != std::string::npos && dot > base) {
    // Any other extension (a magnetic CIF kept as .cif) is taken as given.
    n.Mcif = t;
    n.Stem = t.substr(0, dot);
  } else {
    n.Mcif = trim(c) + ".mcif";
    n.Stem = c;
  }
  n.Control = trim(n.Stem) + ".pcr";
  return n;
}

int Mcifconv_Main() {
  if (vx::rt::command_argument_count() < 1) {
    screen(" => The program should be invoked with the name of an mCIF file or a buffer file!");
    finish(1);
  }
  const std::string argument = vx::rt::get_command_argument(1);
  Run_State run;
  if (argument.find(".buf") != std::string::npos) {
    const int unit = vx::rt::free_unit();
    if (!vx::rt::open(unit, argument, {.status = "old", .action = "read"}).ok()) {
      screen(" => ERROR: The list of magnetic CIF files " + argument + " cannot be opened");
      finish(1);
    }
    std::vector<std::string> files;
    std::string line;
    while (static_cast<int>(files.size()) < Max_Files && vx::rt::read_line(unit, line).ok())
      files.push_back(line.substr(0, std::min<std::size_t>(line.size(), Name_Length)));
    vx::rt::close(unit);
    for (const std::string& f : files) {
      const File_Names names = Names_Of(f);
      screen(" => Treating file: " + trim(names.Mcif));
      convert_mcif_file(names, run);
    }
    vx::rt::write(6, "(a,i4)", " => The total number of treated files is: ", static_cast<int>(files.size()));
    if (!run.bad_files.empty()) {
      vx::rt::write(6, "(a,i4)", " => The number of bad files is: ", static_cast<int>(run.bad_files.size()));
      for (std::size_t j = 0; j < run.bad_files.size(); ++j)
        vx::rt::write(6, "(i4,a)", static_cast<int>(j + 1), "   " + run.bad_files[j]);
    }
  } else {
    convert_mcif_file(Names_Of(argument), run);
  }
  // A file that could not be opened or read is a failure of the run, also where its template was written.
  finish(run.control_failed || !run.bad_files.empty() ? 1 : 0);
}

}  // namespace Mcif_Converter
