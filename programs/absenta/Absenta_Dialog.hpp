// The absences program's shell: start-up, command line, dialog 102 and its loop, Browse, Run, help and Exit.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/Absenta_Input.hpp"
#include "core/Absenta_Search.hpp"

namespace Absenta_Dialog {

inline constexpr int Main_Dialog = 102;
inline constexpr int System_List = 1005;
inline constexpr int Format_List = 1024;

// The core's messages as the window shows them: error, warning and stop boxes, lines of the "Info Window".
class Box_Reporter final : public Absenta_Input::Reporter {
 public:
  void error(std::string_view message) override;
  void warning(std::string_view message) override;
  void stop(std::string_view message) override;
  void info_line(std::string_view text, int variant) override;
};

// The program's session, owned by absenta_main and passed to the routines that read or change it: the settings and
// the candidates of the last search.
struct Session {
  Absenta_Input::Absence_Settings settings;
  std::vector<Absenta_Search::Candidate> candidates;
};

// What a message of the loop asks of the loop: go on, or leave it.
enum class Turn { Go_On, Leave };

// Registers dialog 102 with the kit (absenta_init does it; the tests call it themselves).
void register_dialogs();
// The system code, separator, suite folder, defaults and the setting table.
void absenta_init(Session& session);
// The job-file name and code from the command-line arguments (args[0] the first argument, if any).
void absenta_command_line(Session& session, const std::vector<std::string>& args);
// The main window "Absenta Program" with dialog 102 as its content, filled from the settings.
void open_main_window(Session& session);
// Fills dialog 102 from the settings.
void put_absenta_dialog(Session& session);
// Reads dialog 102 into the settings with its checks; the settings' error flag (0: the search may run).
int get_absenta_dialog(Session& session);
// The field states of the data kind: entries 1 to 3 of list 1024 (single crystal) or 4 (powder).
void set_field_states(int format_entry);
// One message of the loop: push buttons 9, 1003, 1028, 1029 and the changes of list 1024.
Turn handle_message(Session& session, int kind, int field, int value2);
// The job file when one is named (one it cannot use is said in its box), then the dialog and its loop until the user
// leaves. True: no error ends the program.
bool run_absence_test(Session& session);
// The whole program: init, command line, dialog, release; exit status 1 after a failure.
void absenta_main();

}  // namespace Absenta_Dialog
