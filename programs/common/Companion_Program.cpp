// The suite's programs found beside the one that starts them, so that an installed suite runs as one whatever
// PATH or the suite's data folder say.
#include "Companion_Program.hpp"

#include <unistd.h>

#include <string>

namespace Companion_Program {

namespace {

bool executable(const std::string& path) { return !path.empty() && ::access(path.c_str(), X_OK) == 0; }

std::string own_folder() {
  std::string exe(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size() - 1);
  if (n <= 0) return {};
  exe.resize(static_cast<size_t>(n));
  const size_t slash = exe.rfind('/');
  return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
}

}  // namespace

std::string find(std::string_view name, std::string_view folder) {
  const std::string bare(name);
  if (bare.empty()) return bare;
  const std::string here = own_folder();
  if (!here.empty() && executable(here + bare)) return here + bare;
  if (!folder.empty()) {
    std::string in(folder);
    if (in.back() != '/') in += '/';
    if (executable(in + bare)) return in + bare;
  }
  return bare;
}

}  // namespace Companion_Program
