// libFuzzer target: the data-reduction editor's job-file reader, and the writer on what it read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Red_File.hpp"
#include "fuzz_files.hpp"

namespace RF = Red_File;

// The whole input is the job file. A job that reads is written back (or refused with a message) and read again:
// what was written must read, and read to the same lines (the editor's Save and Open of the same job).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > fuzz_files::Max_Input) return 0;
  fuzz_files::Input_Folder folder("red_file");
  fuzz_files::Input_Folder::write("job.red", fuzz_files::text_of(data, size));
  RF::Red_Job job;
  job.file_name = "job.red";
  job.code = "job";
  RF::read_red_file(job);
  if (job.status == -1 && job.messages.empty()) __builtin_trap();  // every failure says why
  if (job.status == 0) {
    job.file_name = "back.red";
    RF::write_red_file(job);
    if (job.status == -1 && job.messages.empty()) __builtin_trap();
    if (job.status != 0) {
      fuzz_files::close_units();
      return 0;
    }
    RF::Red_Job back;
    back.file_name = "back.red";
    back.code = "job";
    RF::read_red_file(back);
    if (back.status != 0 || RF::red_file_lines(back) != RF::red_file_lines(job)) __builtin_trap();
  }
  fuzz_files::close_units();
  return 0;
}
