// libFuzzer target: the calculator's reflection-file reader over its seven kinds of file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_files.hpp"
#include "geometry/Tabrix_Cell.hpp"
#include "geometry/Tabrix_Reflection_Geometry.hpp"
#include "keywords/Tabrix_Request_Dispatch.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "model/Tabrix_Settings.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "reflections/Tabrix_Reflection_Reader.hpp"
#include "rt/stop.hpp"
#include "rt/units.hpp"
#include "app/shell/Tabrix_Shell.hpp"
#include "app/shell/Tabrix_Start_Values.hpp"
#include "tables/Tabrix_Data_Stores.hpp"

namespace DS = Tabrix_Data_Stores;

namespace {

void reset_reflection_state() {
  Tabrix_Start_Values::set_global_defaults();
  Tabrix_Request_Dispatch::reset_request_data();
  Tabrix_Crystal_Data::reset_crystal_data();
  Tabrix_Cell::reset_cell();
  DS::deallocate_HKL_arrays();
  DS::deallocate_PGF_data_arrays();
  DS::Test_Writes::n_ref = 0;
  DS::Test_Writes::theta_sorted = false;
  DS::Test_Writes::HKL_file_state = {};
  DS::Test_Writes::allocation_refused = nullptr;
  Tabrix_Reflection_Geometry::set_theta_computed(false);
  Tabrix_Shell::reset_shell();
}

}  // namespace

// The first byte picks the kind (byte modulo 7: SHELX, CIF, .RAW, .M91, .M95, .INT, .COL, the file named with its
// extension), a known cell and wavelength (byte / 7 odd), free format for the SHELX kind (byte / 14 odd) and the
// summary (byte / 28 odd); the rest is the file, read into a store of 2000 reflections as FILE makes it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > fuzz_files::Max_Input) return 0;
  static const char* const kinds[] = {"HKL", "CIF", "RAW", "M91", "M95", "INT", "COL"};
  const int kind = data[0] % 7;
  const bool cell = (data[0] / 7) % 2 == 1;
  const bool free_format = (data[0] / 14) % 2 == 1;
  const bool summary = (data[0] / 28) % 2 == 1;
  fuzz_files::Input_Folder folder("reflection_file");
  fuzz_files::quiet_console();
  const std::string name = std::string("data.").append(kinds[kind]);
  fuzz_files::Input_Folder::write(name, fuzz_files::text_of(data + 1, size - 1));
  reset_reflection_state();
  Tabrix_Test_Access::settings.Max_ref = 2000;
  DS::allocate_HKL_arrays();
  if (cell) {
    Tabrix_Cell::set_cell({3.9f, 4.7f, 6.1f, 90.f, 97.5f, 90.f});
    Tabrix_Cell::volume_calculation("no_out");
    Tabrix_Crystal_Data::Test_Writes::crystal_data.cell_defined = true;
    Tabrix_Crystal_Data::Test_Writes::crystal_data.wavelength = 0.71073f;
    Tabrix_Crystal_Data::Test_Writes::crystal_data.wavelength_defined = true;
  }
  auto& f = Tabrix_Request_Keywords::Test_Writes::requests.hkl_file;
  f.name = name;
  f.kind = {};
  f.kind[static_cast<std::size_t>(kind)] = true;
  f.free_format = free_format;
  const int unit = vx::rt::free_unit();
  if (vx::rt::open(unit, name, {.status = "old", .action = "read"}).ok()) {
    try {
      (void)Tabrix_Reflection_Reader::READ_DATA_FILE(summary ? "out" : "no_out", unit);
    } catch (const vx::rt::Stop_Request&) {
    }
  }
  fuzz_files::close_units();
  reset_reflection_state();
  return 0;
}
