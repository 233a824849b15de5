// libFuzzer target: the reciprocal-space viewer's angle file, read through its input file, and its spots made.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/recivue_edits.hpp"
#include "core/recivue_param.hpp"
#include "core/recivue_proc.hpp"
#include "core/recivue_settings.hpp"
#include "fuzz_files.hpp"

// The first byte picks the diffractometer geometry of the input file (byte modulo 7, less one: -1 to 5, unknown
// ones included); the rest is the angle file. A read that succeeds is turned into the 3-D spots.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > fuzz_files::Max_Input) return 0;
  fuzz_files::Input_Folder folder("recivue_angles");
  fuzz_files::quiet_console();
  const int geometry = data[0] % 7 - 1;
  fuzz_files::Input_Folder::write("job.qvl", "CELL 4.0 5.0 6.0 90 100 90\nSPGR P 1 21/c 1\nLAMBDA 1.5\nDIFGEOM " +
                                                 std::to_string(geometry) + "\nANGFIL job.ang\n");
  fuzz_files::Input_Folder::write("job.ang", fuzz_files::text_of(data + 1, size - 1));
  RCVU_INIT::Reset_Data();
  RCVU_PROC::Set_Input_File("job.qvl");
  RCVU_PROC::READ_INPUT_FILE();
  const bool said = !RCVU_PROC::Take_Unsaid_Failures().empty();
  if (RCVU_PARAM::Input_Error && !said) __builtin_trap();  // every refusal says why
  if (!RCVU_PARAM::Input_Error && RCVU_PARAM::Ang_Loaded) {
    RCVU_PROC::REFLEC_ANG_3D();
    (void)RCVU_PROC::Take_Unsaid_Failures();
  }
  fuzz_files::close_units();
  return 0;
}
