// The job's newest results opened in their viewers: the Fourier runs, the two plotting programs, the 3-D viewer, VESTA and the Fourier-map viewer.
#include "Suitebar_Viewers.hpp"

#include <initializer_list>
#include <optional>
#include <vector>

#include "Suitebar_Launcher.hpp"
#include "Suitebar_Session.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"

namespace K = vx::kit;
namespace SS = Suitebar_Settings;
namespace SL = Suitebar_Launcher;

namespace Suitebar_Viewers {

namespace {

std::string code() { return SS::job.code.trimmed(); }

// The first of the names that exists in the current folder.
std::optional<std::string> first_existing(const std::string& base, std::initializer_list<const char*> suffixes) {
  // The order of the list is the priority: the first name found wins, whatever the files' dates.
  // Suffixes are joined directly, so "1.prf" on "abc" means "abc1.prf".
  for (const char* s : suffixes) {
    const std::string name = base + s;
    if (vx::rt::file_exists(name)) return name;
  }
  return std::nullopt;
}

void start_on(std::string_view program, const std::optional<std::string>& file) {
  if (file) SL::launch_program(program, 0, std::vector<std::string>{*file}, false);
  else SL::launch_program(program, 0);
}

// The code before "_new" when it holds one.
std::optional<std::string> new_base(const std::string& c) {
  // The cut is at the first "_new": "abc_new2" gives "abc", while a code without it gives nothing,
  // which callers use to choose their other branch.
  const size_t at = c.find("_new");
  if (at == std::string::npos) return std::nullopt;
  return c.substr(0, at);
}

}  // namespace

void run_fourier_on_job() {
  const std::string c = code();
  // The inputs are collected before the first launch, so files written by a run cannot change the
  // list. With abc_1, abc_2 and abc_4 present and no abc.inp, the gap at 3 ends the search and two
  // runs follow.
  std::vector<std::string> inputs;
  if (vx::rt::file_exists(c + ".inp")) {
    inputs.push_back(c + ".inp");
  } else {
    for (int n = 1; n <= 9; ++n) {
      const std::string name = c + "_" + std::to_string(n) + ".inp";
      if (!vx::rt::file_exists(name)) break;
      inputs.push_back(name);
    }
  }
  for (const std::string& input : inputs)
    SL::launch_program("fourier", K::ProcHidden | K::ProcBlocked, std::vector<std::string>{input}, false);
}

void open_results_in_plotvane_2006(bool interactive) {
  const std::string c = code();
  std::optional<std::string> file = first_existing(c, {".prf", "_1.prf", ".dat", ".xys", ".xy", "1.prf"});
  if (!file) {
    // This second search runs when none of the six direct names exists. For "abc_new" it tries
    // abc.prf and then abc_NP01.prf; for plain "abc" it tries abc_NP01.prf alone.
    if (const std::optional<std::string> base = new_base(c)) file = first_existing(*base, {".prf", "_NP01.prf"});
    else file = first_existing(c, {"_NP01.prf"});
  }
  if (file) {
    start_on("plotvane-2006", file);
  } else if (interactive) {
    ORVL_GUI_Messages::Show_Error_Message("Sorry, good file for Plotvane-2006 not found!");
    start_on("plotvane-2006", std::nullopt);
  }
}

void open_results_in_plotvane(bool interactive) {
  // A shorter list than the 2006 program gets: the .xys and .xy files are not offered, and neither
  // "_new" nor "_NP01" names are tried.
  const std::optional<std::string> file = first_existing(code(), {".prf", "_1.prf", ".dat"});
  if (file) {
    start_on("plotvane", file);
  } else if (interactive) {
    ORVL_GUI_Messages::Show_Error_Message("Sorry, good file for Plotvane not found!");
    start_on("plotvane", std::nullopt);
  }
}

void open_results_in_strucvue(bool interactive) {
  const std::optional<std::string> file = first_existing(code(), {".svz", "1.svz", ".qvl"});
  // No error box here: a command without a file simply starts the viewer empty, and a call after a
  // run does nothing.
  if (file || interactive) start_on("strucvue", file);
}

void open_results_in_vesta(bool interactive) {
  const std::string c = code();
  const std::string vesta = SS::settings.vesta.trimmed();
  const std::optional<std::string> base = new_base(c);
  std::optional<std::string> file;
  if (vx::rt::file_exists((base ? *base : c) + ".vesta")) {
    const bool base_structure = base && vx::rt::file_exists(*base + ".cif");
    file = (base_structure ? *base : c) + ".vesta";
  } else {
    // Without a .vesta file the full code is used again, "_new" included, and a plain .cif goes
    // before the density grid and the numbered magnetic ones.
    file = first_existing(c, {".cif", ".pgrid", "1.mcif", "2.mcif", "3.mcif"});
  }
  if (file || interactive) start_on(vesta, file);
}

void open_map_in_densovue(bool interactive) {
  const std::optional<std::string> file = first_existing(code(), {".inp", ".bin"});
  if (file || interactive) start_on("densovue", file);
}

void run_viewers_after_refinement() {
  // With a blank code the names tested would be bare suffixes such as ".prf", so nothing is looked
  // for.
  if (SS::job.code.blank()) return;
  const SS::Viduv_Settings& s = SS::settings;
  // Fourier goes first because its launches block: the viewers below start once its runs have
  // ended. The other flags are independent, so several viewers may open after one refinement.
  if (s.r_fourier) run_fourier_on_job();
  if (s.r_p2006) open_results_in_plotvane_2006(false);
  if (s.r_pvan) open_results_in_plotvane(false);
  if (s.r_svz) open_results_in_strucvue(false);
  if (s.r_vesta) open_results_in_vesta(false);
}

}  // namespace Suitebar_Viewers
