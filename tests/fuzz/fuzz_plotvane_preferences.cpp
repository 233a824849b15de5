// libFuzzer target: the plotting program's preferences file, read into the preferences record.
#include <cstddef>
#include <cstdint>

#include "core/vanex_preferences.hpp"
#include "fuzz_files.hpp"
#include "rt/text.hpp"

// The whole input is the file; every colour and index the reader keeps must stay in its range.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > fuzz_files::Max_Input) return 0;
  fuzz_files::Input_Folder folder("plotvane_preferences");
  fuzz_files::Input_Folder::write("plotvane.prefs", fuzz_files::text_of(data, size));
  vanex_preferences::Set_Default_Preferences();
  bool err = false;
  vx::rt::Text<200> message;
  vanex_preferences::Read_Preferences("plotvane.prefs", err, message);
  if (err && message.trimmed().empty()) __builtin_trap();  // every failure says why
  // What was read is written back as the layout writes it: every kept value must be printable.
  (void)vanex_preferences::Preferences_Text();
  return 0;
}
