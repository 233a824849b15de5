// Compressed runs: the archiver started with an argument list, and only what it extracted removed afterwards.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "Runpull.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"
#include "utilities/ORVL_Console_Messages.hpp"

namespace Runpull {

namespace {

std::vector<std::string> working_folder() {
  std::vector<std::string> names = vx::rt::list_folder(".", "*");
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

bool unpack_numor(std::string_view compressed_path, std::string_view run_name, std::vector<std::string>& created) {
  created.clear();
  std::istringstream words(vx::rt::trim(Unpack_Command.str()));
  std::string program;
  words >> program;
  std::vector<std::string> args;
  for (std::string w; words >> w;) args.push_back(w);
  // The path goes as one argument, so blanks, quotes and "&" in a folder name stay part of it.
  args.emplace_back(vx::rt::trim(compressed_path));

  const std::vector<std::string> before = working_folder();
  vx::rt::Start_Options o;
  o.hide = true;
  const int status = program.empty() ? -1 : vx::rt::start_program(program, args, o);
  const std::vector<std::string> after = working_folder();
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(created));

  if (status == 0 && vx::rt::file_exists(vx::rt::trim(run_name))) return true;
  ORVL_Console_Messages::Print_Error_Report(" => The Numor " + vx::rt::trim(compressed_path) +
                                            " could not be unpacked");
  remove_unpacked(created);
  created.clear();
  return false;
}

void remove_unpacked(const std::vector<std::string>& created) {
  for (const std::string& f : created) vx::rt::remove_file(f);
}

}  // namespace Runpull
