// Each stand-in keeps to what its finished routine promises its callers, so that the frame around it runs as it will.
#include "Densovue_Pending.hpp"

#include "Densovue_Files.hpp"
#include "Densovue_State.hpp"

namespace Densovue_Pending {

namespace DS = Densovue_State;

void plot_fourier_map() { Calls.emplace_back("plot_fourier_map"); }


void read_map_file() {
  Calls.emplace_back("read_map_file");
  if (DS::State.input_kind == 0) {
    Densovue_Files::run_fourier_program();
    if (DS::State.error_flag) return;
    DS::State.binary_file = Densovue_Files::after_last_dot(DS::State.input_file, "bin");
  }
}

void read_binary_map(int) { Calls.emplace_back("read_binary_map"); }
void allocate_density_map() { Calls.emplace_back("allocate_density_map"); }
void read_density_values(int) { Calls.emplace_back("read_density_values"); }
void read_peak_list(int) { Calls.emplace_back("read_peak_list"); }
void check_ascii_map_file(int) { Calls.emplace_back("check_ascii_map_file"); }
void read_ascii_map(int) { Calls.emplace_back("read_ascii_map"); }

}  // namespace Densovue_Pending
