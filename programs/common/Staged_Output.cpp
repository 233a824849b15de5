#include "Staged_Output.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "rt/system.hpp"
#include "rt/units.hpp"

namespace Staged_Output {

namespace {

namespace fs = std::filesystem;

// The file that stands under the target's name: the one a symbolic link leads to, else the target.
fs::path real_target(std::string_view target) {
  const fs::path p(vx::rt::native(target));
  std::error_code ec;
  if (!fs::is_symlink(fs::symlink_status(p, ec))) return p;
  const fs::path to = fs::weakly_canonical(p, ec);
  return ec ? p : to;
}

// Whether the target is something that is written in place: it exists and is no regular file.
bool written_in_place(const fs::path& real) {
  std::error_code ec;
  const fs::file_status st = fs::status(real, ec);
  return !ec && fs::exists(st) && !fs::is_regular_file(st);
}

vx::rt::IoStatus failure(const std::string& message) { return vx::rt::IoStatus{vx::rt::IOERR_OS, message}; }

}  // namespace

std::string Work_Name(std::string_view target) {
  const fs::path real = real_target(target);
  if (written_in_place(real)) return real.string();
  return real.string() + ".part";
}

vx::rt::IoStatus Open(int unit, std::string_view target, bool append) {
  const fs::path real = real_target(target);
  const std::string work = Work_Name(target);
  if (written_in_place(real)) {
    return vx::rt::open(unit, work, {.status = "old", .action = "write", .position = append ? "append" : "asis"});
  }
  std::error_code ec;
  if (append && fs::exists(real, ec)) {
    // The lines already there come first: the target is replaced by the whole file only.
    fs::copy_file(real, work, fs::copy_options::overwrite_existing, ec);
    if (ec) {
      vx::rt::remove_file(work);
      return failure("Cannot copy file '" + real.string() + "': " + ec.message());
    }
    vx::rt::IoStatus st = vx::rt::open(unit, work, {.status = "old", .action = "write", .position = "append"});
    if (!st.ok()) vx::rt::remove_file(work);
    return st;
  }
  return vx::rt::open(unit, work, {.status = "replace", .action = "write"});
}

vx::rt::IoStatus Commit(int unit, std::string_view target) {
  const fs::path real = real_target(target);
  const std::string work = vx::rt::unit_file(unit).empty() ? Work_Name(target) : vx::rt::unit_file(unit);
  vx::rt::IoStatus st = vx::rt::close(unit);
  if (work == real.string()) return st;
  if (st.ok()) {
    std::error_code ec;
    fs::rename(work, real, ec);
    if (!ec) return st;
    st = failure("Cannot rename file '" + work + "' to '" + real.string() + "': " + ec.message());
  }
  vx::rt::remove_file(work);
  return st;
}

void Discard(int unit, std::string_view target) {
  const std::string work = vx::rt::unit_file(unit).empty() ? Work_Name(target) : vx::rt::unit_file(unit);
  vx::rt::close(unit);
  if (work != real_target(target).string()) vx::rt::remove_file(work);
}

vx::rt::IoStatus Write_Lines(std::string_view target, const std::vector<std::string>& lines, bool append) {
  const int unit = vx::rt::free_unit();
  if (unit < 0) return failure("Cannot open file '" + std::string(target) + "': no free unit");
  vx::rt::IoStatus st = Open(unit, target, append);
  if (!st.ok()) return st;
  for (const std::string& l : lines) {
    if (!vx::rt::write_line(unit, l).ok()) break;  // the unit keeps its failure for the close
  }
  return Commit(unit, target);
}

vx::rt::IoStatus Copy(std::string_view from, std::string_view target) {
  const fs::path real = real_target(target);
  const std::string work = Work_Name(target);
  std::error_code ec;
  if (work == real.string()) {
    // A device under the name takes the bytes in place.
    std::ifstream in(vx::rt::native(from), std::ios::binary);
    if (!in) return failure("Cannot open file '" + std::string(from) + "': " + std::strerror(errno));
    errno = 0;
    std::ofstream out(work, std::ios::binary);
    // An empty file inserts nothing, which the stream would take for a failure.
    if (out && in.peek() != std::ifstream::traits_type::eof()) out << in.rdbuf();
    out.flush();
    if (!out) return failure("Cannot write file '" + work + "': " + std::strerror(errno != 0 ? errno : EIO));
    return vx::rt::IoStatus{};
  }
  if (fs::equivalent(vx::rt::native(from), work, ec)) {
    // The file is the target's work file already: it only takes the name.
    fs::rename(work, real, ec);
    if (!ec) return vx::rt::IoStatus{};
    return failure("Cannot rename file '" + work + "' to '" + real.string() + "': " + ec.message());
  }
  ec.clear();
  fs::copy_file(vx::rt::native(from), work, fs::copy_options::overwrite_existing, ec);
  if (!ec) fs::rename(work, real, ec);
  if (!ec) return vx::rt::IoStatus{};
  vx::rt::remove_file(work);
  return failure("Cannot copy file '" + std::string(from) + "' to '" + real.string() + "': " + ec.message());
}

std::string Cause(const vx::rt::IoStatus& status) {
  const std::size_t colon = status.message.rfind(": ");
  return colon == std::string::npos ? status.message : status.message.substr(colon + 2);
}

}  // namespace Staged_Output
