// libFuzzer target: the instrument run (numor) files of the powder and single-crystal instruments and the
// instrument geometry file, as the plotting program and its detector viewer read them.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_files.hpp"
#include "patterns/ORVL_Instrument_Runs.hpp"

namespace IR = ORVL_Instrument_Runs;

// The first byte picks the reader (byte modulo 9: the five powder instruments, then T4, M84, F62 single-crystal
// runs and the geometry file) and the header-only read (byte / 9 odd); the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > fuzz_files::Max_Input) return 0;
  constexpr std::string_view powder[] = {"K3M", "P8T", "H6R", "N7", "V35"};
  constexpr std::string_view sxtal[] = {"T4", "M84", "F62"};
  const int road = data[0] % 9;
  const bool header = (data[0] / 9) % 2 == 1;
  fuzz_files::Input_Folder folder("instrument_runs");
  fuzz_files::quiet_console();
  fuzz_files::Input_Folder::write("run.dat", fuzz_files::text_of(data + 1, size - 1));
  IR::Reset_Instrm_Error();
  if (road < 5) {
    IR::Powder_Numor num;
    IR::Read_Powder_Numor("run.dat", powder[road], num, header);
  } else if (road < 8) {
    IR::SXtal_Numor num;
    IR::Read_SXtal_Numor("run.dat", sxtal[road - 5], num, header);
  } else {
    IR::Reset_Current_Instrm();
    IR::Read_Current_Instrm("run.dat");
  }
  if (IR::Instrm_Error && IR::Instrm_Error_Message.trimmed().empty()) __builtin_trap();  // every failure says why
  fuzz_files::close_units();
  return 0;
}
