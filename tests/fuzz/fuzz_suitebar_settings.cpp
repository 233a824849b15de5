// libFuzzer target: the launcher's settings file tvx.set, read over the Linux defaults and written back.
#include <cstddef>
#include <cstdint>

#include "core/Suitebar_Settings.hpp"
#include "fuzz_files.hpp"

// The input is the whole file; a folder its last-directory line names is entered, and the working folder is given
// back after. What was read is turned into the file's lines again, as the launcher saves it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > fuzz_files::Max_Input) return 0;
  fuzz_files::Input_Folder folder("suitebar_settings");
  fuzz_files::quiet_console();
  fuzz_files::Input_Folder::write("tvx.set", fuzz_files::text_of(data, size));
  Suitebar_Settings::Viduv_Settings s = Suitebar_Settings::default_settings({"LINU", '/', "/opt/vardex", "/home/u"});
  Suitebar_Settings::Current_Job job;
  Suitebar_Settings::read_settings_file("tvx.set", s, job);
  Suitebar_Settings::derive_folders(s);
  if (s.tool_count < 0 || s.tool_count > 3) __builtin_trap();  // the tools' table holds three
  (void)Suitebar_Settings::settings_lines(s);
  fuzz_files::close_units();
  return 0;
}
