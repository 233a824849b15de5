// libFuzzer target: the absences program's job file and its reflection files (SHELX, free format, CIF, powder).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/Absenta_Input.hpp"
#include "fuzz_files.hpp"

namespace AI = Absenta_Input;

namespace {

// The messages go nowhere; a failure that says nothing is a fault of its own.
struct Quiet_Reporter final : AI::Reporter {
  int errors = 0;
  void error(std::string_view) override { ++errors; }
  void warning(std::string_view) override {}
  void stop(std::string_view) override { ++errors; }
  void info_line(std::string_view, int) override {}
};

}  // namespace

// The first byte picks the file (byte modulo 5: the job file, then the reflection file as SHELX, free format, CIF
// and powder data); the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > fuzz_files::Max_Input) return 0;
  const int kind = data[0] % 5;
  const std::string_view text = fuzz_files::text_of(data + 1, size - 1);
  // The job file names the reflection file, which the reader then opens: no device or process file.
  if (kind == 0 && fuzz_files::names_device(text)) return 0;
  fuzz_files::Input_Folder folder("absenta_files");
  fuzz_files::quiet_console();
  Quiet_Reporter report;
  AI::Absence_Settings s;
  AI::set_defaults(s);
  s.Separator = '/';
  s.Code = "job";
  if (kind == 0) {
    fuzz_files::Input_Folder::write("job.qvl", text);
    s.Job_File = "job.qvl";
    AI::read_absenta_qvl(s, report);
    if (s.Error != 0 && report.errors == 0) __builtin_trap();
  } else {
    const char* const names[] = {"data.hkl", "data.hkl", "data.cif", "data.hkl"};
    const std::string name = names[kind - 1];
    fuzz_files::Input_Folder::write(name, text);
    s.Reflection_File = name;
    s.Form = kind - 1 < 3 ? kind - 1 : 0;
    s.CIF = kind == 3;
    s.Powder = kind == 4;
    AI::Observed_Reflection_List list;
    int listing_unit = 0;
    const bool read = AI::read_reflections(s, list, listing_unit, report);
    if (!read && report.errors == 0) __builtin_trap();
    if (list.N > list.Capacity) __builtin_trap();
    if (kind == 3) {
      vx::rt::Text<64> value;
      const int unit = vx::rt::free_unit();
      if (vx::rt::open(unit, name, {.status = "old", .action = "read"}).ok()) {
        AI::read_cif_item(unit, "wave", value);
        AI::read_cif_item(unit, "symmetry", value);
      }
    }
  }
  fuzz_files::close_units();
  return 0;
}
