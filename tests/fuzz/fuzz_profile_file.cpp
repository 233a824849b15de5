// libFuzzer target: the plotting program's profile-file reader in each of its layouts.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_files.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "rt/text.hpp"
#include "core/vanex_prf_reader.hpp"

// The store's slot rule shows its box through the kit, which this build leaves out; the reader never reaches it.
void ORVL_GUI_Messages::Show_Error_Message(std::string_view, std::optional<int>, std::optional<std::string_view>,
                                           std::optional<bool>) {}

// The first byte picks the file's extension (odd: ".pksv", which selects the peak-fitting layout by itself); the
// rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > fuzz_files::Max_Input) return 0;
  const std::string name = data[0] % 2 == 1 ? "profile.pksv" : "profile.prf";
  fuzz_files::Input_Folder folder("profile_file");
  fuzz_files::quiet_console();
  fuzz_files::Input_Folder::write(name, fuzz_files::text_of(data + 1, size - 1));
  vanex_profile_store::Diffraction_Pattern pat;
  vanex_profile_store::Profile_Info info;
  bool failed = false;
  vx::rt::Text<200> message;
  vanex_prf_reader::Read_Prf_File(name, pat, info, failed, message);
  if (failed && message.trimmed().empty()) __builtin_trap();  // every failure says why
  fuzz_files::close_units();
  return 0;
}
