// libFuzzer target: the library's pattern-file reader under every format word.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

#include "fuzz_files.hpp"
#include "patterns/ORVL_Diffraction_Patterns.hpp"
#include "rt/text.hpp"

namespace DP = ORVL_Diffraction_Patterns;

// The first byte picks the format word (byte modulo 22), the file's extension (byte / 22 modulo 6: the .gr and the
// PANalytical layouts go by it) and, from 132 on, standard deviations in place of variances; the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > fuzz_files::Max_Input) return 0;
  static const char* const words[] = {"DEFAULT", "P8T",    "V35",     "NLS",     "P83",     "K3M",
                                      "H6R",     "7K5",    "W16",     "K3MOLD",  "OLDH6R",  "DMC",
                                      "HRPT",    "SOCABIM", "XYSIGMA", "GSAS",    "GSASTOF", "GSASTOF2",
                                      "PANALYTICAL", "TIMEVARIABLE", "FREE", "gsastof1"};
  static_assert(std::size(words) == 22);
  static const char* const extensions[] = {".dat", ".gr", ".csv", ".udf", ".jcp", ".xrdml"};
  const char* word = words[data[0] % 22];
  const std::string name = std::string("pattern").append(extensions[(data[0] / 22) % 6]);
  const bool std_dev = data[0] >= 132;
  fuzz_files::Input_Folder folder("pattern_file");
  fuzz_files::quiet_console();
  fuzz_files::Input_Folder::write(name, fuzz_files::text_of(data + 1, size - 1));
  DP::Diffraction_Pattern pat;
  vx::rt::Text<512> header;
  DP::Read_Pattern(name, pat, word, vx::rt::TextRef(header), std_dev ? std::optional<bool>(true) : std::nullopt);
  fuzz_files::close_units();
  DP::reset_err_pattern();
  return 0;
}
