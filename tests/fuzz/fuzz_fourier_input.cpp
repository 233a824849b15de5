// libFuzzer target: the Fourier program's instruction and reflection files, and the map and peaks of a small grid.
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "Fourier_Run.hpp"
#include "fuzz_files.hpp"
#include "rt/stop.hpp"
#include "rt/units.hpp"

namespace FP = Fourier_Program;

namespace {
// The line that parts the two files of an input.
constexpr std::string_view Separator = "\n%%fou\n";
// Grids up to 64 x 64 x 64 points are synthesised: a larger one costs time, not another road through the code.
constexpr long long Largest_Map = 64LL * 64 * 64;
}  // namespace

// The input is the instruction file job.inp, then, after a line "%%fou", the reflection file job.fou that its "file
// fou" names (without the line, no reflection file). Instructions that name a device are passed over, and so is a
// maximum-entropy density, whose file holds its own grid.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > fuzz_files::Max_Input) return 0;
  const std::string_view text = fuzz_files::text_of(data, size);
  const std::size_t cut = text.find(Separator);
  const std::string_view instructions = text.substr(0, cut);
  if (fuzz_files::names_device(instructions)) return 0;
  fuzz_files::Input_Folder folder("fourier_input");
  fuzz_files::quiet_console();
  fuzz_files::Input_Folder::write("job.inp", instructions);
  if (cut != std::string_view::npos) fuzz_files::Input_Folder::write("job.fou", text.substr(cut + Separator.size()));
  FP::Fourier_Run& run = FP::Run();
  FP::set_fourier_defaults(run);
  run.inp_file = "job.inp";
  FP::derive_fourier_names(run, true);
  try {
    FP::open_fourier_files(run);
    if (!run.error_flag) FP::read_fourier_instructions(run);
    if (!run.error_flag) FP::read_fourier_reflections(run);
    const long long points = static_cast<long long>(run.grid(1)) * run.grid(2) * run.grid(3);
    if (!run.error_flag && !run.mem && points > 0 && points <= Largest_Map) {
      FP::compute_fourier_density(run);
      if (!run.error_flag) FP::refuse_non_finite_map(run);
      if (!run.error_flag && run.scan_given == 1) FP::write_peaks_file(run);
      if (!run.error_flag) FP::write_fourier_report(run, run.out_unit);
    }
  } catch (const std::bad_alloc&) {
  } catch (const vx::rt::Stop_Request&) {
  }
  FP::release_fourier_arrays(run);
  FP::close_fourier_files(run);
  fuzz_files::close_units();
  run = FP::Fourier_Run{};
  return 0;
}
