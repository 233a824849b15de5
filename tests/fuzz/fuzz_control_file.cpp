// libFuzzer target: the engine's control-file reader on a whole control file.
#include <cstddef>
#include <cstdint>

#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine/run_data_test_access.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "fuzz_files.hpp"
#include "reader/Vardex_Control_Reader.hpp"
#include "rt/stop.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "test_access.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace D = Vardex_Dimensions::Test_Writes;
namespace FE = Vardex_Front_End;
namespace RD = Vardex_Run_Data::Test_Writes;

// The input is the job's control file, read as the job driver reads it (no sequential mode, the data file of a
// single-pattern layout named job.dat); a stop of the reader (its error line) ends the input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > fuzz_files::Max_Input) return 0;
  fuzz_files::Input_Folder folder("control_file");
  fuzz_files::quiet_console();
  // The reader makes the run arrays from the dimensions file of the working folder: a small job's.
  fuzz_files::Input_Folder::write("vardex.dim", "MaxPOINT=7000!\nMaxREFLX=200!\nMaxPARAM=100!\nMaxOVERL=50!\n");
  fuzz_files::Input_Folder::write("job.pcr", fuzz_files::text_of(data, size));
  FE::Init_Engine_Error();
  FE::Set_Job_Code("job");
  for (int n = 1; n <= FE::NPATT_FILES; ++n) FE::Set_Data_File(n, "", "");
  FE::Set_Data_File(1, "job", ".dat");
  Vardex_Control_Reader::Reset_Control_Reader_Variables();
  RD::Run.Sequential_Flag = 0;
  for (int unit : {7, 8}) vx::rt::open(unit, "/dev/null", {.status = "old", .action = "write"});
  if (vx::rt::open(Vardex_Control_Reader::PCR_Unit, "job.pcr", {.status = "old", .action = "read"}).ok()) {
    try {
      Vardex_Control_Reader::Read_Control_File();
    } catch (const vx::rt::Stop_Request&) {
    }
  }
  fuzz_files::close_units();
  ORVL_Text_Tools::Input_Error_Code = 0;
  D::Deallocate_Arrays();
  return 0;
}
