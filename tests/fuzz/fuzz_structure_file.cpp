// libFuzzer target: the structure-file readers on a text held in memory.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "structfiles/ORVL_Structure_Files.hpp"

namespace SF = ORVL_Structure_Files;

// The first byte picks the reader (byte modulo 4: CIF, control file, SHELX, .qvl) and the phase (byte / 4
// modulo 3, 0 meaning none given); the rest is the file, one line per line feed. The lines are handed over
// as a file's lines would be, so no file is opened.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static const char* const kinds[] = {"cif", "pcr", "shx", "qvl"};
  const char* kind = kinds[data[0] % 4];
  const int phase = (data[0] / 4) % 3;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  SF::File_Lines lines;
  std::size_t start = 0;
  int count = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    ++count;
    lines.Lines.resize(count);
    lines.Lines(count) = std::string(text.substr(start, end - start));
    start = end + 1;
  }
  lines.Count = count;
  if (count == 0) return 0;
  SF::Cell_Type cell;
  SF::Space_Group group;
  SF::Atom_List atoms;
  SF::Job_Record job;
  SF::Read_Structure_File("fuzz_input", cell, group, atoms, kind,
                          phase == 0 ? std::nullopt : std::optional<int>(phase), &job, &lines);
  return 0;
}
