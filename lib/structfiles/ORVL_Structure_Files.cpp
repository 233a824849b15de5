// Structure files: the text of a file loaded into memory and the entry that reads a structure by file kind.
#include "structfiles/ORVL_Structure_Files.hpp"
#include "structfiles/ORVL_Structure_Files_internal.hpp"

#include <filesystem>
#include <string>
#include <system_error>

#include "rt/intrinsics.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace ORVL_Structure_Files {

namespace {

std::string nothing_message(std::string_view file_name) {
  return "The file " + vx::rt::trim(file_name) + " contains nothing";
}

// Reads the whole file into lines. False with the error state set when it holds nothing or a line is too long.
bool read_whole_file(std::string_view file_name, Text_Lines& lines, int& count) {
  count = 0;
  int n = 0;
  ORVL_Text_Tools::Count_File_Lines(vx::rt::trim(file_name), n);
  if (n <= 0) {
    Set_Format_Error(nothing_message(file_name));
    return false;
  }
  Text_Lines read(n);
  ORVL_Text_Tools::Read_File_Lines(vx::rt::trim(file_name), n, read);
  for (int i = 1; i <= n; ++i) {
    std::string& line = read(i);
    // Files written on Windows keep their CR before the LF; no reader wants it.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (static_cast<int>(line.size()) > Longest_Line) {
      Set_Format_Error("The line " + std::to_string(i) + " of the file " + vx::rt::trim(file_name) +
                       " is longer than " + std::to_string(Longest_Line) + " characters");
      return false;
    }
  }
  lines = std::move(read);
  count = n;
  return true;
}

}  // namespace

std::string detail::Chemical_Symbol_Of(std::string_view word) {
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  std::string s;
  if (word.empty()) return s;
  s += vx::rt::upper(word.substr(0, 1));
  if (word.size() >= 2 && letter(word[1])) s += vx::rt::lower(word.substr(1, 1));
  return s;
}

namespace {

// The unit the program has the file open on, 0 when none. The run time keeps its own file names, so the file is
// recognised by what it is on disk when it exists, else by its name.
int unit_of_file(const std::string& name) {
  std::error_code ec;
  const bool exists = std::filesystem::exists(name, ec);
  for (int u = 1; u <= 999; ++u) {
    if (!vx::rt::is_open(u)) continue;
    const std::string open_name = vx::rt::unit_file(u);
    if (open_name.empty()) continue;
    if (open_name == name) return u;
    if (exists && std::filesystem::equivalent(open_name, name, ec)) return u;
  }
  return 0;
}

}  // namespace

bool detail::Write_Lines_To_File(std::string_view file_name, const std::vector<std::string>& lines) {
  const std::string name = vx::rt::trim(file_name);
  int unit = unit_of_file(name);
  if (unit != 0) {
    (void)vx::rt::close(unit);
  } else {
    unit = Writer_Unit;
    if (vx::rt::is_open(unit)) unit = vx::rt::free_unit();
  }
  if (unit <= 0 || !vx::rt::open(unit, name, {.status = "replace", .action = "write"}).ok()) {
    Set_Format_Error("Error opening the file: " + name);
    return false;
  }
  bool written = true;
  for (const std::string& line : lines)
    if (!vx::rt::write_line(unit, line).ok()) {
      written = false;
      break;
    }
  if (!vx::rt::close(unit).ok()) written = false;
  if (!written) {
    std::error_code ec;
    std::filesystem::remove(name, ec);
    Set_Format_Error("Error writing the file: " + name);
  }
  return written;
}

void Name_File_In_Message(std::string_view file_name) {
  const std::string name = vx::rt::trim(file_name);
  const std::string message = Format_Error_Message.trimmed();
  if (name.empty() || message.find(name) != std::string::npos) return;
  Format_Error_Message = message + " in " + name;
}

void Load_Text_File(std::string_view file_name, File_Lines& text) {
  text.Lines.deallocate();
  text.Count = 0;
  Text_Lines lines;
  int n = 0;
  if (!read_whole_file(file_name, lines, n)) return;
  text.Lines = std::move(lines);
  text.Count = n;
}

Text_Lines Cut_Lines(const Text_Lines& lines, int count, int width) {
  Text_Lines cut(count);
  for (int i = 1; i <= count; ++i) {
    std::string_view s = lines(i);
    if (static_cast<int>(s.size()) > width) s = s.substr(0, static_cast<std::size_t>(width));
    cut(i) = vx::rt::trim(s);
  }
  return cut;
}

void Read_Structure_File(std::string_view file_name, Cell_Type& cell, Space_Group& group, Atom_List& atoms,
                         std::optional<std::string_view> file_kind, std::optional<int> phase, Job_Record* job,
                         File_Lines* lines, std::optional<std::string_view> frame) {
  if (job != nullptr) *job = Job_Record{};
  ORVL_Atoms::Release_Atom_List(atoms);
  ORVL_Crystallographic_Symmetry::Reset_Space_Group(group);
  Init_Format_Error();

  // The whole lines: those given, or those of the file (kept in lines when the caller asked for them).
  Text_Lines read;
  const Text_Lines* whole = nullptr;
  int count = 0;
  if (lines != nullptr && lines->Count != 0) {
    whole = &lines->Lines;
    count = lines->Count;
  } else {
    if (!read_whole_file(file_name, read, count)) return;
    if (lines != nullptr) {
      lines->Lines = read;
      lines->Count = count;
    }
    whole = &read;
  }

  std::string kind = file_kind ? vx::rt::lower(vx::rt::fit(*file_kind, 3)) : std::string("   ");
  if (kind == "cif") {
    Read_CIF_Structure(*whole, count, cell, group, atoms, frame, phase);
  } else {
    const Text_Lines text = Cut_Lines(*whole, count, Reader_Line_Width);
    if (kind == "pcr")
      Read_PCR_Structure(text, count, cell, group, atoms, frame, phase);
    else if (kind == "shx")
      Read_SHELX_Structure(text, count, cell, group, atoms, frame);
    else
      Read_QVL_Structure(text, count, cell, group, atoms, frame, phase, job);
  }
  // The readers see lines only; the user is told which file their line belongs to.
  if (Format_Error) Name_File_In_Message(file_name);
}

}  // namespace ORVL_Structure_Files
