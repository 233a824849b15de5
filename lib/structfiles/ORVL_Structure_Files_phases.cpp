// Structure files: the phases of a multi-phase file, one per data block of a CIF or per phase of a control file,
// with a name and the range of lines of each.
#include <string>
#include <string_view>
#include <vector>

#include "rt/text.hpp"
#include "structfiles/ORVL_Structure_Files.hpp"
#include "structfiles/ORVL_Structure_Files_pcr_internal.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace ORVL_Structure_Files::detail {

namespace {

// Longest names kept: the rest of a data_ line and a control file's phase name line.
constexpr int CIF_Name_Length = 145;
constexpr int PCR_Name_Length = 80;

struct Phase_Lines {
  int First = 0;
  int Last = 0;
  std::string Name;
};

void keep(Located_Phases& found, const std::vector<Phase_Lines>& phases) {
  found.Located = static_cast<int>(phases.size());
  found.Names.allocate(found.Located);
  found.Ranges.allocate(2, found.Located);
  for (int k = 1; k <= found.Located; ++k) {
    const Phase_Lines& p = phases[static_cast<std::size_t>(k - 1)];
    found.Names(k) = p.Name;
    found.Ranges(1, k) = p.First;
    found.Ranges(2, k) = p.Last;
  }
}

std::string too_many(std::string_view what, int room, int line) {
  return "Too many " + std::string(what) + " for the arrays given: room for " + std::to_string(room) + " (line " +
         std::to_string(line) + ")";
}

// The data blocks of a CIF: a block runs from its data_ line to the line before the next data_ line. A block
// named global belongs to no phase, wherever it stands, and a data_ line inside a text field starts nothing.
void locate_cif(const File_Lines& text, int room, Located_Phases& found) {
  std::vector<Phase_Lines> blocks;
  bool in_text_field = false;
  for (int i = 1; i <= text.Count; ++i) {
    const std::string& line = text.Lines(i);
    if (!line.empty() && line.front() == ';') in_text_field = !in_text_field;
    if (in_text_field) continue;
    const std::string work = vx::rt::trim(vx::rt::adjustl(line));
    if (vx::rt::lower(work.substr(0, 5)) != "data_") continue;
    if (!blocks.empty() && blocks.back().Last == 0) blocks.back().Last = i - 1;
    const std::string name = work.substr(5);
    if (vx::rt::lower(name.substr(0, name.find_first_of(" \t"))) == "global") continue;
    if (static_cast<int>(blocks.size()) == room) {
      keep(found, blocks);
      found.Count = room;
      Set_Format_Error(too_many("data blocks", room, i));
      return;
    }
    blocks.push_back(Phase_Lines{i, 0, name.substr(0, CIF_Name_Length)});
  }
  if (!blocks.empty() && blocks.back().Last == 0) blocks.back().Last = text.Count;
  keep(found, blocks);
  found.Count = static_cast<int>(blocks.size());
}

// The phases of a control file, found as its phase reader finds them: a range runs from the phase's name line
// to the line before the next phase's name line.
void locate_pcr(const File_Lines& lines, int room, Located_Phases& found) {
  const Pcr_Text text(lines.Lines, lines.Count);
  const int n = text.count();
  found.Preset_Last = n;
  const Pcr_Phase_Count declared = Count_PCR_Phases(text);
  if (declared.Count < 1) {
    Set_Format_Error(No_Phase_Message);
    return;
  }
  const int wanted = declared.Count < room ? declared.Count : room;
  const std::vector<int> starts = Locate_PCR_Phase_Starts(text, wanted);
  std::vector<Phase_Lines> phases;
  for (int first : starts) phases.push_back(Phase_Lines{first, n, text.work(first).substr(0, PCR_Name_Length)});
  keep(found, phases);
  if (static_cast<int>(starts.size()) < wanted) {
    found.Count = declared.Count;
    Set_Format_Error(Locating_Failed_Message);
    return;
  }
  if (declared.Count > room) {
    found.Count = found.Located;
    Set_Format_Error(too_many("phases", room, declared.Line));
    return;
  }
  found.Count = declared.Count;
  for (int k = 1; k < found.Located; ++k) found.Ranges(2, k) = found.Ranges(1, k + 1) - 1;
}

}  // namespace

void Locate_Phases(std::string_view file_name, Phase_File_Kind kind, int room, Located_Phases& found) {
  Init_Format_Error();
  found = Located_Phases{};
  if (kind == Phase_File_Kind::By_Extension) {
    const int dot = vx::rt::index(file_name, ".", true);
    if (dot == 0) {
      Set_Format_Error("No extension was found in the name of the file!");
      return;
    }
    const std::string extension = vx::rt::upper(file_name.substr(static_cast<std::size_t>(dot), 3));
    if (extension == "CIF") {
      kind = Phase_File_Kind::CIF;
    } else if (extension == "PCR") {
      kind = Phase_File_Kind::PCR;
    } else {
      Set_Format_Error("Extension for this file not valid!");
      return;
    }
  }

  const std::string name = vx::rt::trim(file_name);
  int count = 0;
  ORVL_Text_Tools::Count_File_Lines(name, count);
  if (count < 1) {
    Set_Format_Error("No lines were readen for " + name + " !!");
    return;
  }
  File_Lines text;
  Load_Text_File(name, text);
  if (Format_Error) return;
  if (kind == Phase_File_Kind::CIF)
    locate_cif(text, room, found);
  else
    locate_pcr(text, room, found);
  // The locator is handed a name, not lines: its message says which file it read.
  if (Format_Error) Name_File_In_Message(name);
}

}  // namespace ORVL_Structure_Files::detail
