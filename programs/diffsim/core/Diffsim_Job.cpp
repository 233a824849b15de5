// The simulator's job file: reading a .qvl or CIF job, the lines of a saved job and of the template job.
#include "core/Diffsim_Job.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <string_view>

#include "core/Diffsim_Calculation.hpp"
#include "Staged_Output.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"
#include "rt/system.hpp"
#include "structfiles/ORVL_Structure_Files.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace Diffsim_Job {

namespace {

namespace AT = ORVL_Atoms;
namespace CM = ORVL_Cell_Metrics;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace DC = Diffsim_Calculation;
namespace SFL = ORVL_Structure_Files;

using vx::rt::trim;

void fail(DC::Simulation& sim, std::string_view message) {
  sim.error_message = trim(message);
  sim.program_state = 1;
}

// The error_code form does not throw: a path that cannot be examined simply counts as no file.
bool is_regular_file(const std::string& name) {
  std::error_code ec;
  return std::filesystem::is_regular_file(name, ec);
}

// Removes blanks but not tabs; a line of blanks only becomes empty.
std::string left_adjusted(std::string_view s) {
  const size_t p = s.find_first_not_of(' ');
  return p == std::string_view::npos ? std::string() : std::string(s.substr(p));
}

// Columns from (1-based) to 80 of a line, blank when the line is shorter.
std::string columns(const std::string& line, size_t from, size_t to = 80) {
  // The early return keeps substr from being called past the end of the line. Callers pass the
  // line's own length as `to` where a title or file name may run beyond column 80.
  if (line.size() < from) return {};
  return line.substr(from - 1, to + 1 - from);
}

// A saved job reopens with the values it was saved with: each number keeps as many decimals as it needs.
std::string reals(std::initializer_list<float> values, int width, int decimals) {
  std::string out;
  // spaced_real puts at least one blank before each number, so values of any length stay apart
  // when joined.
  for (float x : values) out += DC::spaced_real(x, width, decimals, true);
  return out;
}

// The numbers 5 to 9 are the places of these lines in a job file. Saved jobs and the template
// share them, and their keywords and value order must match what scan_keywords reads.
std::string instrument_line(const DC::Simulation& sim, int which) {
  const DC::Pattern_Job& j = sim.job;
  switch (which) {
    case 5: return "Lambda " + reals({j.lambda}, 12, 5);
    case 6: {
      // The keyword is read from the first 7 columns: a long first value must not reach into them.
      const std::string v = reals({j.U, j.V, j.W, j.X}, 15, 5);
      // "UVWX " fills 5 columns, so two blanks must follow to complete the 7. A first value of 14
      // characters leaves a single blank in its field of 15, and one more is added here.
      return "UVWX " + std::string(v.find_first_not_of(' ') < 2 ? 2 - v.find_first_not_of(' ') : 0, ' ') + v;
    }
    case 7: return "Pattern " + reals({j.Thmin, j.step, j.Thmax}, 12, 2);
    case 8: return "Backgd " + reals({j.bkg}, 12, 3);
    default: return "Size_LG " + reals({j.Ls, j.Gs}, 10, 2);
  }
}

bool usable(float x) { return std::isfinite(x); }

// The simulator's own keywords of a .qvl job, up to its first atom line.
void scan_keywords(DC::Simulation& sim, const SFL::File_Lines& lines) {
  DC::Pattern_Job& j = sim.job;
  for (int i = 1; i <= lines.Count; ++i) {
    // Kept beside the upper-case copy because titles and file names must retain their case.
    const std::string as_read = left_adjusted(lines.Lines(i));
    const std::string line = ORVL_Text_Tools::Upper_Case_Copy(as_read);
    // All 7 columns must match, so a shorter keyword needs blanks up to column 7: "UVWX   0.02" is
    // recognised, while "UVWX 0.02" yields the key "UVWX 0." and is passed over.
    const std::string key = trim(vx::rt::fit(line, 7));
    // Keywords after the first atom line are not seen, which is why job_file_lines writes its
    // atoms last.
    if (key.rfind("ATOM", 0) == 0) break;
    if (key == "TITLE") {
      j.title = left_adjusted(columns(as_read, 6, as_read.size()));
    } else if (key == "JOBTYPE") {
      const std::string v = left_adjusted(columns(as_read, 8, as_read.size()));
      // The first letter alone decides: N or n means neutrons, and anything else, even an empty
      // value, means X-rays.
      j.radiation = (!v.empty() && (v[0] == 'N' || v[0] == 'n')) ? 1 : 0;
    } else if (key == "POWFILE") {
      const std::string v = trim(left_adjusted(columns(as_read, 8, as_read.size())));
      // A keyword without a name falls back to the job's name: "test" gives "test_dfsm.dat".
      sim.names.output_data_file = v.empty() ? sim.names.job_name.trimmed() + "_dfsm.dat" : v;
    } else if (key == "REFLIST") {
      sim.save_reflection_list = true;
    } else if (key == "SUPCEL") {
      int n1 = 0, n2 = 0, n3 = 0;
      vx::rt::Text<1> yes;
      // All four values must read, the flag included. The line is the upper-case copy, so "y"
      // works as well as "Y".
      const bool ok = vx::rt::read_list_from(columns(line, 7), n1, n2, n3, yes).ok();
      // A supercell the calculation cannot build changes nothing, as one that does not read.
      if (ok && n1 >= 1 && n1 <= 99 && n2 >= 1 && n2 <= 99 && n3 >= 1 && n3 <= 99) {
        sim.supercell.N1 = n1;
        sim.supercell.N2 = n2;
        sim.supercell.N3 = n3;
        sim.supercell.active = true;
        sim.supercell.save_atoms = yes(1) == 'Y';
      }
    } else if (key == "UVWX") {
      // Read into locals first, so a line that fails halfway leaves no mixture: one bad value puts
      // all four defaults back. The keywords below follow the same pattern, unlike SUPCEL, which
      // keeps the earlier settings.
      float u = 0, v = 0, w = 0, x = 0;
      const bool ok = vx::rt::read_list_from(columns(line, 7), u, v, w, x).ok() && usable(u) && usable(v) &&
                      usable(w) && usable(x);
      if (ok) { j.U = u; j.V = v; j.W = w; j.X = x; }
      else { j.U = 0.02f; j.V = -0.02f; j.W = 0.12f; j.X = 0.0015f; }
    } else if (key == "RANDOMB") {
      float d = 0;
      // Zero is allowed and means no displacement; a negative or unreadable box side becomes 0.5.
      const bool ok = vx::rt::read_list_from(columns(line, 8), d).ok() && usable(d) && d >= 0.0f;
      sim.supercell.D = ok ? d : 0.5f;
    } else if (key == "LAMBDA") {
      float l = 0;
      const bool ok = vx::rt::read_list_from(columns(line, 7), l).ok() && usable(l) && l > 0.0f;
      j.lambda = ok ? l : 1.56f;
    } else if (key == "BACKGD") {
      float b = 0;
      const bool ok = vx::rt::read_list_from(columns(line, 7), b).ok() && usable(b);
      j.bkg = ok ? b : 20.0f;
    } else if (key == "PATTERN") {
      // The order is start, step, end, as instrument_line writes it. The three are accepted or
      // replaced together, because a start is valid only in relation to its end.
      float t1 = 0, st = 0, t2 = 0;
      const bool ok = vx::rt::read_list_from(columns(line, 8), t1, st, t2).ok() && usable(t1) && usable(t2) &&
                      usable(st) && st > 0.0f && t2 > t1;
      if (ok) { j.Thmin = t1; j.step = st; j.Thmax = t2; }
      else { j.Thmin = 1.0f; j.step = 0.05f; j.Thmax = 140.0f; }
    } else if (key == "SIZE_LG") {
      float ls = 0, gs = 0;
      const bool ok = vx::rt::read_list_from(columns(line, 8), ls, gs).ok() && usable(ls) && usable(gs) &&
                      ls > 0.0f && gs > 0.0f;
      j.Ls = ok ? ls : 4900.0f;
      j.Gs = ok ? gs : 4900.0f;
    }
  }
}

}  // namespace

// A failure is recorded in sim for the window to show and also returned, so the caller can stop
// without looking at the state.
bool write_job_lines(DC::Simulation& sim, const std::string& name, const std::vector<std::string>& lines) {
  if (!Staged_Output::Write_Lines(name, lines).ok()) {
    fail(sim, "Error writing the file " + name);
    return false;
  }
  return true;
}

// A path without a separator comes back whole; one that ends in a separator gives an empty name.
std::string file_name_part(const std::string& path) {
  const size_t p = path.find_last_of(vx::rt::path_separator());
  return p == std::string::npos ? path : path.substr(p + 1);
}

// Settles the file's kind, reads the structure, then takes in the keywords and derives the
// reflection limit. An empty file name is no error: it asks the program to end, with state -1.
void read_pattern_job(DC::Simulation& sim) {
  sim.program_state = 0;
  sim.error_message.clear();
  std::string name = sim.names.job_file.trimmed();
  if (name.empty()) {
    sim.program_state = -1;
    return;
  }
  std::string kind;
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) {
    // Only the three characters after the last dot count, in either case. A name without a dot is
    // tried with .cif first and then .qvl, so the CIF wins when both exist.
    const std::string ext = vx::rt::lower(name.substr(dot + 1, 3));
    if (ext == "cif") kind = "CIF";
    else if (ext == "qvl") kind = "QVL";
  } else if (is_regular_file(name + ".cif")) {
    name += ".cif";
    kind = "CIF";
  } else if (is_regular_file(name + ".qvl")) {
    name += ".qvl";
    kind = "QVL";
  }
  if (kind.empty()) return fail(sim, "Extention file unknown!");
  // Stored with the extension that was found, so later uses of the name reach the same file.
  sim.names.job_file = name;

  // The structure goes into the job only once the whole file has read.
  CM::Cell_Type cell;
  CS::Space_Group group;
  AT::Atom_List atoms;
  SFL::File_Lines lines;
  // The raw lines are requested only for a .qvl job, the one kind whose keywords are scanned;
  // after a CIF the instrument values stay as they were.
  SFL::Read_Structure_File(name, cell, group, atoms, kind, std::nullopt, nullptr, kind == "QVL" ? &lines : nullptr);
  if (SFL::Format_Error) return fail(sim, SFL::Format_Error_Message.trimmed());
  sim.job_cell = cell;
  sim.job_group = group;
  sim.job_atoms = std::move(atoms);
  if (kind == "QVL") scan_keywords(sim, lines);
  // Has to come last, because the keywords may have changed both the wavelength and the end of the
  // range it depends on.
  sim.job.sinthlmax = DC::derived_sinthlmax(sim.job);
}

// Writes what read_pattern_job takes back in, with the numbers in their exact form.
std::vector<std::string> job_file_lines(const DC::Simulation& sim) {
  const DC::Pattern_Job& j = sim.job;
  std::vector<std::string> out;
  out.push_back("Title  " + j.title.trimmed());
  const CM::Cell_Type& c = sim.job_cell;
  out.push_back("Cell " + reals({c.Lengths(1), c.Lengths(2), c.Lengths(3)}, 10, 4) +
                reals({c.Angles(1), c.Angles(2), c.Angles(3)}, 10, 2));
  out.push_back("Spgr " + sim.job_group.HM_Symbol.trimmed());
  out.push_back(j.radiation == 1 ? "Jobtype   Neutrons" : "Jobtype   X-rays");
  for (int k = 5; k <= 9; ++k) out.push_back(instrument_line(sim, k));
  // An empty name leaves the line out: the keyword alone would make the reader put in the default
  // name.
  if (!sim.names.output_data_file.trimmed().empty()) out.push_back("POWfile " + sim.names.output_data_file.trimmed());
  if (sim.save_reflection_list) out.push_back("Reflist");
  if (sim.supercell.active) {
    const DC::Supercell_Settings& s = sim.supercell;
    out.push_back("SupCel " + vx::rt::sformat("(3i4,a5)", s.N1, s.N2, s.N3, s.save_atoms ? "    Y" : "    N"));
    out.push_back("RandomB " + reals({s.D}, 12, 3));
  }
  const int na = std::min(std::max(sim.job_atoms.Atom_Count, 0), sim.job_atoms.Atoms.size());
  for (int i = 1; i <= na; ++i) {
    const AT::Atom_Record& a = sim.job_atoms.Atoms(i);
    // The label is padded or cut to 8 characters and the symbol to 4, so neither runs into its
    // neighbour. The thermal parameter precedes the occupancy.
    out.push_back("Atom " + vx::rt::fit(a.Label.view(), 8) + vx::rt::adjustr(vx::rt::fit(a.Chemical_Symbol.view(), 4)) +
                  reals({a.Position(1), a.Position(2), a.Position(3)}, 14, 4) + reals({a.B_Iso, a.Occupancy}, 12, 4));
  }
  return out;
}

// The structure is fixed, but the instrument lines show the session's present values. The
// occupancies 1, 1 and 3 follow the site multiplicities, so the supercell's M / m scaling gives
// all three atoms the same occupancy: 1 * 48 / 1 and 3 * 48 / 3 are both 48.
std::vector<std::string> job_template_lines(const DC::Simulation& sim) {
  return {"Title  Powder diffraction pattern calculation for SrTiO3",
          "Cell     3.900   3.900  3.900   90.0  90.0  90.0",
          "Spgr  P m -3 m",
          "Jobtype   neutrons",
          instrument_line(sim, 5),
          instrument_line(sim, 6),
          instrument_line(sim, 7),
          instrument_line(sim, 8),
          instrument_line(sim, 9),
          "POWfile " + sim.names.job_name.trimmed() + "_dfsm.dat",
          "Atom   Sr   Sr   0.5000  0.5000  0.5000  0.4400   1.000",
          "Atom   Ti   Ti   0.0000  0.0000  0.0000  0.3400   1.000",
          "Atom   O    O    0.5000  0.0000  0.0000  0.5300   3.000"};
}

}  // namespace Diffsim_Job
