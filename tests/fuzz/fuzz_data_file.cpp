// libFuzzer target: the engine's data-file reader under every data-format code.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine/run_data_test_access.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "fuzz_files.hpp"
#include "pattern_data/Vardex_Pattern_Data.hpp"
#include "rt/stop.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "test_access.hpp"

namespace D = Vardex_Dimensions::Test_Writes;
namespace FE = Vardex_Front_End;
namespace PD = Vardex_Pattern_Data;
namespace RD = Vardex_Run_Data::Test_Writes;

// The first byte picks the data-format code (byte modulo 18), the file's extension (byte / 18 modulo 4: the
// PANalytical layouts go by it) and whether a second pattern names the same file (byte / 72 odd), which reads
// on where the first one stopped; the rest is the data file. A stop of the reader (its error line) ends the input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > fuzz_files::Max_Input) return 0;
  static const int codes[] = {0, 1, 2, 3, 4, -4, 5, 6, 7, 8, 9, 10, 11, -11, 12, 13, 14, -14};
  static_assert(std::size(codes) == 18);
  static const char* const extensions[] = {".dat", ".csv", ".udf", ".jcp"};
  const int ins = codes[data[0] % 18];
  const char* ext = extensions[(data[0] / 18) % 4];
  const int npatt = (data[0] / 72) % 2 == 1 ? 2 : 1;
  fuzz_files::Input_Folder folder("data_file");
  fuzz_files::quiet_console();
  // Room for a few thousand points: the arrays are as a small job's dimensions file makes them.
  fuzz_files::Input_Folder::write("vardex.dim", "MaxPOINT=7000!\nMaxREFLX=50!\nMaxPARAM=20!\nMaxOVERL=20!\n");
  fuzz_files::Input_Folder::write(std::string("pattern").append(ext), fuzz_files::text_of(data + 1, size - 1));
  D::Deallocate_Arrays();
  Vardex_Test_Access::values<D::Dimensions_Store>().N_PATT = npatt;
  D::Read_Dim_File();
  D::Allocate_Arrays();
  RD::Set_Control_Defaults();
  RD::Run.NPATT = npatt;
  for (int n = 1; n <= FE::NPATT_FILES; ++n) FE::Set_Data_File(n, "", "");
  FE::Init_Engine_Error();
  PD::Reset_Pattern_Data_Variables();
  vx::rt::open(7, "/dev/null", {.status = "old", .action = "write"});
  for (int n = 1; n <= npatt; ++n) {
    FE::Set_Data_File(n, "pattern", ext);
    RD::Pattern(n).Ins = ins;
  }
  try {
    for (int n = 1; n <= npatt; ++n) PD::Read_Profile_Data(n);
  } catch (const vx::rt::Stop_Request&) {
  }
  fuzz_files::close_units();
  PD::Reset_Pattern_Data_Variables();
  D::Deallocate_Arrays();
  return 0;
}
