/*
 * Keeps the current job and what the window shows of it in step. The file dialogs share one
 * routine, which sets the working folder, lets take_file_name() split the name into code and type,
 * and then refreshes the status bar. Menu states are computed separately, from the tools in the
 * settings and from the files in the current folder, and are renewed only when those functions are
 * called. Changes to the job go through session(), while reads use the shared settings and job
 * directly. The window and its menu must exist before the status and menu functions run.
 */
#include "Suitebar_Window_Bars.hpp"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Suitebar_Session.hpp"
#include "kit/kit.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"

namespace K = vx::kit;
namespace SS = Suitebar_Settings;

namespace Suitebar_Window {

namespace {

bool choose_file(std::string_view filter, bool last_dot) {
  vx::rt::Text<1024> path;
  K::WSelectFile(filter, K::DirChange, path, "Select Vardex Viduv Files");
  // On cancel the job is left untouched, as it is for a path without a separator below: both tests
  // come before the first change.
  if (K::WInfoDialog(K::ExitButtonCommon) != 1) return false;
  const std::string p = path.trimmed();
  const size_t sep = p.rfind(SS::settings.separator);
  if (sep == std::string::npos) return false;
  // The cut keeps the separator, since the working folder has to end with it.
  SS::session().job.working_folder = p.substr(0, sep + 1);
  take_file_name(p.substr(sep + 1), last_dot, true);
  show_job_status();
  return true;
}

}  // namespace

void take_file_name(std::string_view name, bool last_dot, bool capitals) {
  const std::string n = vx::rt::trim(name);
  SS::session().job.file_name = n;
  // The choice of dot matters for names with several: "a.b.pcr" gives code "a" and type "b.pcr" at
  // the first dot, but code "a.b" and type "pcr" at the last.
  const size_t dot = last_dot ? n.rfind('.') : n.find('.');
  if (dot == std::string::npos) {
    SS::session().job.code = n;
    // Without a dot the whole name is the code, and the type of the previous file must be cleared.
    SS::session().job.type = "";
    return;
  }
  SS::session().job.code = n.substr(0, dot);
  // A name ending in a dot is fine: the start then equals the length and substr returns an empty
  // type. Longer extensions are cut to five characters.
  const std::string type = n.substr(dot + 1, 5);
  SS::session().job.type = capitals ? vx::rt::upper(type) : type;
}

void show_job_status() {
  // Selects the main window first, as the editor's window may be the current one and the status
  // bar belongs to window 0.
  K::WindowSelect(0);
  K::WindowOutStatusBar(2, SS::shortened_folder(SS::job.working_folder.view()));
  K::WindowOutStatusBar(4, SS::job.code.trimmed());
  K::WindowOutStatusBar(6, SS::job.type.trimmed());
}

void set_external_programs_menu() {
  const int commands[3] = {Cmd_Tool_1, Cmd_Tool_2, Cmd_Tool_3};
  for (int i = 0; i < 3; ++i) {
    // With two tools, items 1 and 2 get their labels and are enabled, while item 3 is disabled and
    // shows the placeholder again, which clears the label of a removed tool.
    const bool defined = i < SS::settings.tool_count;
    K::WMenuSetState(commands[i], K::ItemEnabled, defined ? 1 : 0);
    K::WMenuSetString(commands[i], defined ? SS::settings.tools[static_cast<size_t>(i)].label.trimmed() : Not_Defined);
  }
  K::WMenuSetState(Cmd_External_Programs, K::ItemEnabled, SS::settings.tool_count > 0 ? 1 : 0);
}

void file_type_list() {
  static const std::vector<std::pair<const char*, int>> kinds = {
      {"*.atm", 40029}, {"*.bac", 40017}, {"*.bsr", 40032}, {"*.bvs", 40036}, {"*.qvl", 40035},
      {"*.cif", 40034}, {"*.mcif", 40135}, {"*.col", 40039}, {"*.cor", 40022}, {"*.dat", 40019},
      {"*.dic", 40126}, {"*.xys", 40059}, {"*.flts", 40048}, {"*.fou", 40042}, {"*.fsq", 40041},
      {"*.svz", 40051}, {"*.hkl", 40038}, {"*.inp", 40031}, {"*.int", 40027}, {"*.irf", 40020},
      {"*.mic", 40023}, {"*.mrg", 40057}, {"*.out", 40024}, {"*.pcr", 40018}, {"*.dis", 40030},
      {"*.pks", 40056}, {"*.prf", 40052}, {"*.red", 40037}, {"*.rej", 40040}, {"*.sat", 40065},
      {"*.shp", 40021}, {"*.smb", 40033}, {"*.sub", 40026}, {"*.sum", 40025}, {"*.sup", 40066},
      {"*.sym", 40028}, {"*.tpcr", 40131}};
  // Each count reads the whole folder: the folder is read once and each name taken by its extension, which is what
  // "*.ext" matches (the patterns hold no other wildcard and their extensions no dot).
  std::vector<std::string> names;
  K::IOsDirEntries("", "*", names);
  std::map<std::string, bool> present;
  // Skips the "*." of each pattern, so the map is keyed by bare extension. Every kind starts as
  // absent.
  for (const auto& kind : kinds) present[std::string(kind.first + 2)] = false;
  for (const std::string& n : names) {
    // Only the text after the last dot counts: "a.b.cif" enables the .cif item. The comparison is
    // case-sensitive, so "A.CIF" does not, and names without a dot are passed over.
    const size_t dot = n.rfind('.');
    if (dot == std::string::npos) continue;
    const auto it = present.find(n.substr(dot + 1));
    if (it != present.end()) it->second = true;
  }
  for (const auto& [pattern, command] : kinds)
    K::WMenuSetState(command, K::ItemEnabled, present[std::string(pattern + 2)] ? 1 : 0);
}

bool select_viduv_file() {
  return choose_file(
      "Input Control Files (*.pcr)|*.pcr|Faults Input Files (*.flts)|*.flts|General Input Files (*.qvl)|*.qvl|"
      "Cristallographic Information Files (*.cif)|*.cif|Input Modefind Files (*.smb)|*.smb|"
      "Fourier Input Files (*.inp)|*.inp|General Output Information (*.out)|*.out|",
      true);
}

bool select_file_of_kind(std::string_view filter) { return choose_file(filter, false); }

void clear_current_file() {
  // The working folder stays as it is. A blank code is what run_viewers_after_refinement() takes
  // as "no current file".
  SS::session().job.code = "";
  SS::session().job.type = "";
  K::WindowSelect(0);
  K::WindowOutStatusBar(4, "");
  K::WindowOutStatusBar(6, "");
}

void toolbar_about() {
  K::WDialogLoad(About_Dialog);
  K::WDialogPutString(1021, "Toolbar Vardex Viduv Program (3.00)");
  K::WDialogPutString(1023, "June-2015");
  K::WDialogPutString(1022, "The Vardex Viduv developers");
  // Shown modally, so the unload below comes after the user has closed it. The texts must be put
  // in between the load and this call.
  K::WDialogShow(-1, -1, K::IDOK, K::DialogModal);
  K::WDialogUnload(About_Dialog);
}

}  // namespace Suitebar_Window
