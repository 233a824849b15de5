// libFuzzer target: runpull's instruction file, its lines joined and each read by the option language.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Runpull.hpp"
#include "fuzz_files.hpp"
#include "rt/stop.hpp"
#include "rt/units.hpp"

namespace RP = Runpull;

// Each complete line goes through the option parser; a line it takes has its run selection walked (counted, and its
// first hundred runs visited) and its first output name made. Nothing is extracted: no run file is read or unpacked.
// Inputs that name a device are passed over (the UB-matrix file is read when a line names one).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > fuzz_files::Max_Input) return 0;
  const std::string_view text = fuzz_files::text_of(data, size);
  if (fuzz_files::names_device(text)) return 0;
  fuzz_files::Input_Folder folder("runpull_options");
  fuzz_files::quiet_console();
  fuzz_files::Input_Folder::write("job.txt", text);
  RP::reset_runpull();
  const int unit = vx::rt::free_unit();
  if (vx::rt::open(unit, "job.txt", {.status = "old", .action = "read"}).ok()) {
    try {
      (void)RP::read_instruction_lines(unit, "job.txt", [](const std::string& line) {
        if (RP::parse_runpull_arguments(line, static_cast<int>(line.size())) != 0) return true;
        (void)RP::visited_run_count(RP::Settings);
        int run = 0;
        for (int i = 0; i < 100; ++i) {
          run = RP::next_selected_run(RP::Settings, run);
          if (run == 0) break;
          (void)RP::run_selected(RP::Settings, run);
        }
        std::string previous;
        (void)RP::output_file_name(RP::Settings, 1, RP::Settings.block_first(1), 300.0f, previous);
        return true;
      });
    } catch (const vx::rt::Stop_Request&) {
    }
  }
  fuzz_files::close_units();
  RP::reset_runpull();
  return 0;
}
