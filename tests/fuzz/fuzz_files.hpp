// Shared by the fuzz targets of the file readers: a folder of the process's own, entered and emptied for each input.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include "rt/units.hpp"

namespace fuzz_files {

// Longer inputs are passed over: a reader's time grows with its file, and the runs pass -max_len=1048576 too.
inline constexpr std::size_t Max_Input = 1 << 20;

inline std::string_view text_of(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Whether the text names a device or a process file (a path through dev/, proc/ or sys/): a reader that opens
// a file its input names would read /dev/zero or the terminal without end. Inputs that do are passed over.
inline bool names_device(std::string_view text) {
  for (std::string_view folder : {"dev/", "proc/", "sys/"})
    if (text.find(folder) != std::string_view::npos) return true;
  return false;
}

// The screen goes to /dev/null and the keyboard reads an empty file: a reader that asks is answered at once.
inline void quiet_console() {
  vx::rt::open(6, "/dev/null", {.status = "old", .action = "write"});
  vx::rt::open(5, "/dev/null", {.status = "old", .action = "read"});
}

// Every unit an input opened, closed before the next one.
inline void close_units() { (void)vx::rt::close_all_units(); }

// The readers open their files, and write their copies, in the working folder: each input runs in an empty folder
// under the temporary folder, and the working folder is given back at the end, before libFuzzer writes anything
// (the run's corpus and artifact paths may be relative).
class Input_Folder {
 public:
  explicit Input_Folder(std::string_view target) {
    static const Folder folder(target);
    const std::filesystem::path& base = folder.path;
    std::error_code ec;
    old_ = std::filesystem::current_path(ec);
    std::filesystem::remove_all(base, ec);
    std::filesystem::create_directories(base, ec);
    std::filesystem::current_path(base, ec);
  }
  ~Input_Folder() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
  }
  Input_Folder(const Input_Folder&) = delete;
  Input_Folder& operator=(const Input_Folder&) = delete;

  static void write(const std::string& name, std::string_view content) {
    std::ofstream out(name, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
  }

 private:
  // The folder itself, removed when the run ends.
  struct Folder {
    explicit Folder(std::string_view target) {
      const char* tmp = std::getenv("TMPDIR");
      path = std::filesystem::path(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") /
             std::string("vx_fuzz_").append(target).append("_").append(std::to_string(::getpid()));
    }
    ~Folder() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
  };
  std::filesystem::path old_;
};

}  // namespace fuzz_files
