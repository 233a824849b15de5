// The toolbar's commands by number: the suite's and outside programs on the current job's file, the refinement run with its data file and viewers, the web pages, and the dispatch of the others.
#pragma once

#include <string>

namespace Suitebar_Commands {

inline constexpr int Cmd_Refinement = 40104;

// The suite's pages that the web commands open in the browser: documents shipped in the suite folder (share/ of the
// source tree), below it with "/" standing for the separator, so that they open on any machine, connected or not.
inline constexpr const char* Download_Page = "Html/vardex_web.html";
inline constexpr const char* News_Page = "Html/vardex_news.html";
inline constexpr const char* Tabrix_Page = "Html/Tabrix/tabrix.html";
// The full path of one of them from the settings' suite folder.
std::string web_page(const char* page);

// Carries out a menu or toolbar command; numbers without a command (the popups) do nothing.
void toolbar_menu(int command);

// The refinement on the current job: the engine of the settings, its data file (found, or asked for), the wait, the
// viewers the run flags choose, the kinds listed again.
void refinement_run();

// Whether the control file says the job needs no data file of the code's name: "NPATT" within the first 20
// characters of one of its first five records, or a "!Job" record followed by an integer beyond 1 in size. False at
// the end of the file, at a record that cannot be read, or after a "!Job" record without an integer.
bool control_file_names_its_data(const std::string& control_file);

}  // namespace Suitebar_Commands
