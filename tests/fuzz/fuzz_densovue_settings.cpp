// libFuzzer target: the Fourier-map viewer's settings file, read into its settings and written back as lines.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "core/Densovue_Settings_File.hpp"
#include "fuzz_files.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > fuzz_files::Max_Input) return 0;
  for (bool unix : {true, false}) {
    std::istringstream in{std::string(fuzz_files::text_of(data, size))};
    Densovue_State::Viewer_Settings settings;
    Densovue_Settings::parse_settings(in, settings, unix);
    (void)Densovue_Settings::settings_lines(settings, unix);
  }
  return 0;
}
