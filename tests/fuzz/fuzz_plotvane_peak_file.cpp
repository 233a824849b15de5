// libFuzzer target: the plotting program's peak-fitting job file (.pik) of either kind.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_files.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "vanex_fit_setup.hpp"

namespace {
bool shown = false;
}

// The reader shows its failures in a box of the kit, which this build leaves out: the box only notes that one was
// shown.
void ORVL_GUI_Messages::Show_Error_Message(std::string_view message, std::optional<int>, std::optional<std::string_view>,
                                           std::optional<bool>) {
  if (!message.empty()) shown = true;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > fuzz_files::Max_Input) return 0;
  fuzz_files::Input_Folder folder("plotvane_peak_file");
  fuzz_files::Input_Folder::write("job.pik", fuzz_files::text_of(data, size));
  vanex_fit_setup::Reset_Fit_Job();
  shown = false;
  bool error = false;
  vanex_fit_setup::Read_Pik_File("job.pik", error);
  if (error && !shown) __builtin_trap();  // every failure says why
  return 0;
}
