/*
 * Turns a buffer file into a list of data files and loads such files into the profile store one at
 * a time. Read_Buffer_List only resolves names and paths and passes the title to the preferences;
 * the data files themselves are first opened by Read_Buffer_Profile, which takes one entry and a
 * slot number. Kind_Of_Recent stands apart and judges a name by its extension without touching the
 * disk. Failures come back as message text, so nothing is shown to the user from here.
 */
#include "vanex_buffer_list.hpp"

#include <filesystem>
#include <fstream>
#include <utility>

#include "patterns/ORVL_Diffraction_Patterns.hpp"
#include "rt/system.hpp"
#include "vanex_preferences.hpp"
#include "vanex_profile_store.hpp"
#include "vanex_shared_state.hpp"
#include "vanex_text_lines.hpp"

namespace vanex_buffer_list {

namespace P = vanex_profile_store;
namespace W = vanex_shared_state;
namespace DP = ORVL_Diffraction_Patterns;

namespace {
constexpr char CR = '\r';

// A text shorter than head compares unequal, since substr stops at its end.
bool starts_with(std::string_view s, std::string_view head) { return s.substr(0, head.size()) == head; }
}  // namespace

bool Read_Buffer_List(const std::string& buffer, char separator, std::vector<Buffer_Entry>& entries,
                      std::string& message) {
  entries.clear();
  message.clear();
  const size_t sep = buffer.rfind(separator);
  const std::string buffer_folder = sep == std::string::npos ? "" : buffer.substr(0, sep);
  std::error_code ec;
  std::ifstream in;
  // The check keeps folders out, which a stream may open without complaint on some systems; with
  // ec given, a missing path yields false instead of an exception.
  if (std::filesystem::is_regular_file(buffer, ec)) in.open(buffer, std::ios::binary);
  if (!in.is_open()) {
    message = "Unable to read buffer file ";
    return false;
  }

  // The header: comments and titles, up to the first other line; that line starts the list.
  std::string s;
  bool have = vanex_text_lines::Next_Line(in, s);
  while (have) {
    const std::string h = vx::rt::adjustl(s);
    // A blank line here also fails the test of the list loop below, so a buffer with a blank line
    // before its first file name gives an empty list and still returns true.
    if (vx::rt::len_trim(h) == 0) break;
    if (h[0] == '!' || h[0] == '#') {
      have = vanex_text_lines::Next_Line(in, s);
      continue;
    }
    // The match is case-sensitive. The keyword and the one character after it are dropped:
    // "COMMENT My scan" passes on "My scan", and a bare "COMMENT" passes on an empty title.
    if (starts_with(h, "COMMENT")) {
      vanex_preferences::Set_Multi_Plot_Title(h.size() > 8 ? h.substr(8) : "");
    } else if (starts_with(h, "TITLE")) {
      vanex_preferences::Set_Multi_Plot_Title(h.size() > 6 ? h.substr(6) : "");
    } else {
      // The line stays in s, and the list loop takes it as its first entry.
      break;
    }
    have = vanex_text_lines::Next_Line(in, s);
  }

  // The list, to the first blank line. Each line is read whole, so a long path reads back as it was written.
  for (; have && vx::rt::len_trim(s) > 0 && entries.size() <= static_cast<size_t>(P::Max_Profiles);
       have = vanex_text_lines::Next_Line(in, s)) {
    // Comment lines are skipped in the header only; from here on a line starting with "!" or "#"
    // is an entry like any other.
    Buffer_Entry e;
    const std::string entry = vx::rt::trim(s);
    const size_t line_sep = entry.rfind(separator);
    if (line_sep != std::string::npos) {
      // A path with a separator is kept as written, so a relative one such as "sub/a.dat" is
      // resolved against the current folder, not the buffer's.
      e.path = entry;
      e.folder = entry.substr(0, line_sep);
      e.file = vx::rt::trim(vx::rt::adjustl(entry.substr(line_sep + 1)));
    } else {
      e.file = vx::rt::trim(vx::rt::adjustl(entry));
      // A buffer named without its folder lists files of the current folder, not of the root.
      e.path = buffer_folder.empty() ? e.file : buffer_folder + separator + e.file;
    }
    entries.push_back(std::move(e));
  }
  return true;
}

std::string Read_Buffer_Profile(int k, const Buffer_Entry& entry, std::string_view word) {
  P::Diffraction_Pattern pat;
  DP::Read_Pattern(entry.path, pat, word);
  // Returning before Store_Profile leaves slot k as it was.
  if (DP::pattern_error) return "ERROR Opening file: " + entry.file + CR + DP::pattern_error_text.trimmed();
  const int comm = vx::rt::index(pat.title.view(), "COMM");
  // comm counts from 1, so comm + 3 is the zero-based place just after "COMM". In "X COMM Sample"
  // comm is 3, the cut starts at 6 and the title becomes "Sample".
  if (comm > 0) pat.title = vx::rt::adjustl(pat.title.view().substr(static_cast<size_t>(comm + 3)));
  DP::Purge_Pattern(pat, "DATA");
  // The arrays can be longer than the number of points in use; they are cut to match before the
  // pattern is stored.
  if (pat.npts != pat.x.size()) P::Trim_Pattern_Arrays(pat);
  P::Profile_Info info;
  info.file_name = entry.file;
  info.folder = entry.folder;
  info.kind = "DATA";
  info.refl_code.allocate(0);
  info.refl_phase.allocate(0);
  info.refl_pos.allocate(0);
  info.refl_label.allocate(0);
  // pat and info are moved into the store and must not be used after this call.
  P::Store_Profile(k, std::move(pat), std::move(info));
  W::Set_Show_Calculated(k, false);
  return "";
}

Recent_Kind Kind_Of_Recent(std::string_view name, std::string& message) {
  message.clear();
  const std::string n = vx::rt::trim(name);
  if (n.empty()) {
    message = "Bad name: len_trim=0";
    return Recent_Kind::Unknown;
  }
  const size_t dot = n.rfind('.');
  if (dot == std::string::npos) {
    message = "Bad name: without extension";
    return Recent_Kind::Unknown;
  }
  // Only wholly lower or wholly upper case extensions are known: "run.1.dat" is Data, "run.Dat" is
  // Unknown.
  const std::string ext = n.substr(dot);
  if (ext == ".buf" || ext == ".BUF") return Recent_Kind::Buffer;
  if (ext == ".dat" || ext == ".DAT" || ext == ".xy" || ext == ".XY" || ext == ".xys" || ext == ".XYS" ||
      ext == ".bac" || ext == ".BAC" || ext == ".gss" || ext == ".GSS")
    return Recent_Kind::Data;
  if (ext == ".prf" || ext == ".PRF") return Recent_Kind::Profile;
  message = "Unknown file extension ";
  return Recent_Kind::Unknown;
}

}  // namespace vanex_buffer_list
