// The small files of other diffraction programs: Jana .m50, .red, DENZO .x and DIRAX .rmat cells, the SADABS or
// TWINABS listing and the SAINT scan listings of a Bruker collection.
#include <string>
#include <vector>

#include "help/Tabrix_CIF_Blocks.hpp"
#include "help/Tabrix_CIF_Blocks_readers.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_Crystal_Data_readers.hpp"
#include "readers/Tabrix_Experiment_Files.hpp"
#include "readers/Tabrix_Experiment_Files_internal.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"
#include "services/Tabrix_Text_Utilities.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

// This file's writes, bound here: no header gives a writable reference.
namespace Tabrix_CIF_Blocks::Reader_Writes {
// Of the readers below, only READ_SADABS_FILE writes here: it copies the listing's ratio and
// transmission lines for the CIF.
static auto& CIF_block_values = CIF_Blocks_Access::values().CIF_block_values;
}  // namespace Tabrix_CIF_Blocks::Reader_Writes
namespace Tabrix_Crystal_Data::Reader_Writes {
// The cell readers write into this record as they meet each line, so a wavelength stays stored
// even when the file turns out to give no cell.
static auto& crystal_data = Reader_Access::crystal_data();
}  // namespace Tabrix_Crystal_Data::Reader_Writes

namespace Tabrix_Experiment_Files {

using Tabrix_Screen::write_info;
using namespace detail;

namespace {

// The module's own records: the P4P file name is read from here, and the absorption listing and
// scan table are filled here.
auto& V = Experiment_Files_Access::values();

// substr stops at the end of the text, so a text shorter than start compares unequal instead of
// throwing.
bool begins(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

// The first word of a cell file's line, left-adjusted, at most 16 characters.
std::string key_word(const std::string& line) { return first_item(vx::rt::adjustl(line)).substr(0, 16); }

// The six values go to a local array first, so a line that cannot be read leaves the earlier cell
// in place. read_success is only ever set to true here: a later bad line does not undo a good one,
// and a later good line replaces the cell. The column counts on the line as given; for a
// four-letter keyword at its start, column 5 is the first character after it.
void take_cell(const std::string& line, int col, bool& read_success) {
  std::array<float, 6> cell{};
  if (!read_reals(from_column(line, col), cell)) return;
  Tabrix_Crystal_Data::Reader_Writes::crystal_data.cell_parameters = cell;
  read_success = true;
}

// This does not touch read_success: a file that gives only a wavelength still counts as not read.
void take_wavelength(const std::string& line, int col) {
  float lambda = 0.f;
  if (!vx::rt::read_list_from(from_column(line, col), lambda).ok()) return;
  Tabrix_Crystal_Data::Reader_Writes::crystal_data.wavelength = lambda;
  Tabrix_Crystal_Data::Reader_Writes::crystal_data.wavelength_defined = true;
}

// The lines of a cell file, or none (the missing file said) when it does not exist.
bool cell_file_lines(std::string_view file_name, std::vector<std::string>& lines) {
  const std::string name = existing_name(vx::rt::trim(file_name));
  // The file is opened only after the existence test. One that exists but cannot be opened also
  // gives false, and read_lines says nothing about it.
  return Tabrix_Screen::test_file_exist(name, "out") && read_lines(name, lines);
}

}  // namespace

// Keywords are matched in lower case as they stand in the file, unlike READ_RED_INPUT_FILE, which
// accepts either case.
void READ_M50_FILE(std::string_view file_name, bool& read_success) {
  Tabrix_Debug::trace_routine("READ_M50_FILE");
  read_success = false;
  std::vector<std::string> lines;
  if (!cell_file_lines(file_name, lines)) return;
  Tabrix_Crystal_Data::Crystal_Data& d = Tabrix_Crystal_Data::Reader_Writes::crystal_data;
  for (const std::string& line : lines) {
    const std::string key = key_word(line);
    if (key == "cell") {
      take_cell(line, 5, read_success);
    } else if (key == "esdcell") {
      std::array<float, 6> esd{};
      // The deviations and their flag change together, and only when all six values were read.
      // Otherwise the flag keeps the state the caller gave it; cell_from_file clears it before the
      // call and restores it when no cell was read.
      if (read_reals(from_column(line, 8), esd)) {
        d.cell_parameters_esd = esd;
        d.cell_esd_defined = true;
      }
      // The first esdcell line ends the reading, whether or not its values could be read, so cell
      // and lambda lines count only when they come before it.
      break;
    } else if (key == "lambda") {
      take_wavelength(line, 7);
    }
  }
}

// The whole file is read, so of several CELL or WAVE lines the last readable one stays. The space
// group is optional and has no effect on read_success.
void READ_RED_INPUT_FILE(std::string_view file_name, bool& read_success) {
  Tabrix_Debug::trace_routine("READ_RED_INPUT_FILE");
  read_success = false;
  std::vector<std::string> lines;
  if (!cell_file_lines(file_name, lines)) return;
  Tabrix_Crystal_Data::Crystal_Data& d = Tabrix_Crystal_Data::Reader_Writes::crystal_data;
  for (const std::string& line : lines) {
    const std::string key = vx::rt::upper(key_word(line));
    if (key == "CELL") {
      take_cell(line, 5, read_success);
    } else if (key == "WAVE") {
      take_wavelength(line, 7);
    } else if (key == "SPGR") {
      // The symbol is the rest of the line after the keyword, its blanks and slashes its own ("P 21/c"), up to a
      // comment.
      std::string rest = from_column(vx::rt::adjustl(line), 5);
      // Without a "!" find gives npos and the whole rest is kept. "SPGR P 21/c ! note" leaves " P
      // 21/c ", which is trimmed to "P 21/c" on the next line.
      rest = rest.substr(0, rest.find('!'));
      const std::string symbol = vx::rt::trim(vx::rt::adjustl(rest)).substr(0, 40);
      if (symbol.empty()) continue;
      // Only a symbol the symmetry tables know becomes the current group.
      namespace CS = ORVL_Crystallographic_Symmetry;
      // This group serves only to test the symbol; what is kept below is the symbol's text, not
      // the group built from it.
      CS::Space_Group group;
      // The error flag is shared state: it is cleared first so that an earlier error is not taken
      // for a refusal of this symbol, and again after a refusal so that none is left for later
      // code.
      CS::Reset_Symmetry_Error();
      CS::Set_SpaceGroup(symbol, group);
      if (CS::Symmetry_Error) {
        CS::Reset_Symmetry_Error();
        continue;
      }
      d.current_space_group_symbol = symbol.substr(0, 20);
      d.space_group_defined = true;
    }
  }
}

// key_word gives only the first word, so a line beginning "unit" matches whatever its second word
// is, and its numbers are read from column 10, past a second word of four letters. "wavelength"
// has ten letters, so its number is read from column 11.
void READ_X_INPUT_FILE(std::string_view file_name, bool& read_success) {
  Tabrix_Debug::trace_routine("READ_X_INPUT_FILE");
  read_success = false;
  std::vector<std::string> lines;
  if (!cell_file_lines(file_name, lines)) return;
  for (const std::string& line : lines) {
    const std::string key = key_word(line);
    if (key == "unit") {
      take_cell(line, 10, read_success);
    } else if (key == "wavelength") {
      take_wavelength(line, 11);
    }
  }
}

// The keyword is matched in capitals only. Every CELL line is tried, and the last one that gives
// six numbers stays.
void READ_RMAT_INPUT_FILE(std::string_view file_name, bool& read_success) {
  if (Tabrix_Debug::switches.debug_level_2 && Tabrix_Debug::trace_unit > 0) {
    Tabrix_Debug::write_debug_line(" . routine : READ_RMAT_INPUT_FILE");
  }
  read_success = false;
  std::vector<std::string> lines;
  if (!cell_file_lines(file_name, lines)) return;
  for (const std::string& line : lines) {
    if (key_word(line) == "CELL") take_cell(line, 5, read_success);
  }
}

namespace {

// The tests of the full pass over a SADABS or TWINABS listing; true at the line that ends it.
bool take_abs_line(const std::string& line) {
  // Takes whatever one left-adjusted line offers. The mode decides the wordings looked for,
  // because the two programs phrase the same facts differently.
  Abs_Listing& a = V.abs_listing;
  const bool tw = a.TWINABS_mode;
  if (!tw && begins(line, "SADABS-")) {
    const std::size_t last = line.rfind('-');
    // The version lies between the dash at index 6 and the line's last dash, so last must be above
    // 7 to leave at least one character. "SADABS-X1 - text" has its last dash at 10, and substr(7,
    // 3) gives "X1 ", trimmed to "X1".
    if (last != std::string::npos && last > 7) a.version = vx::rt::trim(vx::rt::adjustl(line.substr(7, last - 7).substr(0, 16)));
  } else if (tw && begins(line, "TWINABS")) {
    const std::size_t last = line.rfind('-');
    if (last != std::string::npos) a.version = vx::rt::trim(vx::rt::adjustl(line.substr(last + 1).substr(0, 16)));
  }
  if (!tw) {
    constexpr std::string_view mu = "Linear absorption coefficient set to";
    if (begins(line, mu)) {
      const std::size_t e = line.find("mm-1");
      // Testing e against the key's length keeps the unsigned subtraction from wrapping. The value
      // stays text: a line ending "set to 0.523 mm-1" gives "0.523".
      if (e != std::string::npos && e >= mu.size()) a.mu_text = vx::rt::trim(vx::rt::adjustl(line.substr(mu.size(), e - mu.size())));
    }
    constexpr std::string_view pg = "Equivalent reflections defined by point group";
    if (begins(line, pg)) {
      const std::size_t e = line.find("for scaling");
      if (e != std::string::npos && e >= pg.size()) a.point_group = vx::rt::trim(vx::rt::adjustl(line.substr(pg.size(), e - pg.size())));
    }
  } else {
    constexpr std::string_view pg = "Equivalent reflections defined according to point group";
    // No closing words are looked for in this wording, so the whole rest of the line is the point
    // group.
    if (begins(line, pg)) a.point_group = vx::rt::trim(vx::rt::adjustl(line.substr(pg.size())));
  }
  const std::size_t c = line.find("Corrected reflections written to file");
  if (c != std::string::npos) {
    int n = 0;
    // The count stands before the phrase, so only the text up to it is read. A line whose number
    // cannot be read keeps the earlier count.
    if (vx::rt::read_list_from(line.substr(0, c), n).ok()) a.n_corrected = n;
  }
  if (begins(line, tw ? "Minimum and maximum apparent transmission:" : "Estimated minimum and maximum transmission:")) {
    a.transmission_line = vx::rt::trim(line);
    return true;
  }
  return false;
}

// Lines are left-adjusted here because the tests compare from the first character. A listing
// without a transmission line is read to its end.
void full_abs_pass(const std::vector<std::string>& lines) {
  for (const std::string& l : lines) {
    if (take_abs_line(vx::rt::adjustl(l))) break;
  }
}

}  // namespace

// Needs the P4P file name in the record unless a listing was named. For "foo_0m.p4p" the stem is
// "foo", and the names tried are "foom.abs", "foo.abs" and "foo_0m.abs", in that order.
void READ_SADABS_FILE() {
  Tabrix_Debug::trace_routine("READ_SADABS_FILE");
  // The texts go back to "?" before any early return, so a listing that is not found leaves no
  // values of an earlier one in them. The CIF block values change only at the end, once a listing
  // was read.
  Abs_Listing& a = V.abs_listing;
  // assign: GCC 12 at -O3 misreads the assignment of a short literal here
  for (std::string* t : {&a.ratio_line, &a.transmission_line, &a.mu_text, &a.point_group}) t->assign(1, '?');
  const std::string P4P = vx::rt::trim(V.P4P_record.P4P_file_name);
  const std::size_t m = vx::rt::upper(P4P).find("_0M.P4P");
  const std::string stem = m == std::string::npos ? std::string() : P4P.substr(0, m);
  // Decided before a derived name is stored below, since the two cases part when the file is
  // missing.
  const bool given = !vx::rt::trim(a.abs_file_name).empty();
  if (!given) {
    if (m == std::string::npos) return;
    a.abs_file_name = stem + "m.abs";
  }
  std::vector<std::string> lines;
  a.abs_file_name = existing_name(a.abs_file_name);
  if (Tabrix_Screen::test_file_exist(a.abs_file_name, "no_out")) {
    if (!read_lines(a.abs_file_name, lines)) return;
    constexpr std::string_view ratio = "Ratio of minimum to maximum apparent transmission:";
    // The ratio line has its own pass over all lines, because full_abs_pass stops at the
    // transmission line and would miss a ratio line that comes after it.
    for (const std::string& l : lines) {
      const std::string t = vx::rt::adjustl(l);
      if (begins(t, ratio)) {
        a.ratio_line = vx::rt::trim(t);
        break;
      }
    }
  } else {
    // A name given on the command line is the file wanted: its absence is said, no other is looked for.
    if (given) {
      Tabrix_Screen::test_file_exist(a.abs_file_name, "out");
      return;
    }
    std::string found;
    // The first fallback is tested quietly; the last one is tested with "out", so it is the name
    // reported when nothing was found.
    if (exists(stem + ".abs")) {
      found = existing_name(stem + ".abs");
    } else if (Tabrix_Screen::test_file_exist(existing_name(stem + "_0m.abs"), "out")) {
      found = existing_name(stem + "_0m.abs");
    } else {
      return;
    }
    a.abs_file_name = found;
    if (!read_lines(found, lines)) return;
  }
  full_abs_pass(lines);
  Tabrix_CIF_Blocks::CIF_Block_Values& v = Tabrix_CIF_Blocks::Reader_Writes::CIF_block_values;
  v.sadabs_ratio_line = a.ratio_line;
  v.sadabs_transmission_line = a.transmission_line;
  write_info("");
  write_info(std::string(a.TWINABS_mode ? "  . TWINABS output file: " : "  . SADABS output file: ")
                 .append(vx::rt::trim(a.abs_file_name)));
  write_info(vx::rt::sformat("(5X,2A)", ". Point group           : ", vx::rt::trim(a.point_group)));
  write_info(vx::rt::sformat("(5X,A,I8)", ". Number of reflections : ", a.n_corrected));
}

namespace {

// Reads the quoted counts of all scans: /NFRAMES="180,200" becomes "180 200" and fills n_frames[0]
// with 180 and n_frames[1] with 200. The caller keeps warned, so several such lines give one
// warning.
void take_frames_list(const std::string& line, bool& warned) {
  Scan_Table& s = V.scan_table;
  const std::size_t q1 = line.find('"'), q2 = line.rfind('"');
  // The positions are equal both for a single quote and for none, as both are then npos.
  if (q2 <= q1) return;
  const std::string list =
      Tabrix_Text_Utilities::replace_characters(line.substr(q1 + 1, q2 - q1 - 1), ",", " ");
  // One item more than the table holds is asked for: an item at index Max_Scans shows that the
  // list is too long, and the loop stops there before writing past n_frames.
  const std::vector<std::string> items = items_of(list, Max_Scans + 1);
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i == Max_Scans) {
      if (!warned) {
        write_info("");
        write_info(std::string("  ! Warning: only the frames of the first ").append(std::to_string(Max_Scans))
                       .append(" scans are kept"));
      }
      warned = true;
      break;
    }
    int n = 0;
    // The first item that is no integer ends the list; the counts before it are kept.
    if (!vx::rt::read_list_from(items[i], n).ok()) break;
    s.n_frames[i] = n;
  }
}

}  // namespace

// Finds the numbered scan listings from the name of the P4P file read last, so that file must be
// read first. The scan with number n fills index n - 1 of the table.
void READ_LS_FILES() {
  Tabrix_Debug::trace_routine("READ_LS_FILES");
  Scan_Table& s = V.scan_table;
  // The table is emptied before the name is tested, so an unsuitable P4P name leaves no scans of
  // an earlier collection.
  s.n_scans = 0;
  s.time_per_frame.fill(0.f);
  s.frame_width.fill(0.f);
  s.n_frames.fill(0);
  s.shutterless = false;
  const std::string P4P = vx::rt::trim(V.P4P_record.P4P_file_name);
  const std::string U = vx::rt::upper(P4P);
  // The longer ending is tried first because ".P4P" is part of it: "foo_0m.p4p" must give the base
  // "foo", not "foo_0m".
  std::size_t cut = U.find("_0M.P4P");
  if (cut == std::string::npos) cut = U.find(".P4P");
  if (cut == std::string::npos) return;
  const std::string base = P4P.substr(0, cut);
  bool warned = false;
  for (int n = 1;; ++n) {
    // Numbers have two digits: base "foo" gives "foo_03._ls" for 3 and "foo_12._ls" for 12.
    s.ls_file_name = n < 10 ? vx::rt::sformat("(A,A,I1,A)", base, "_0", n, "._ls")
                            : vx::rt::sformat("(A,A,I2,A)", base, "_", n, "._ls");
    // The first missing number ends the series; listings after a gap are not read.
    if (!exists(s.ls_file_name)) break;
    s.ls_file_name = existing_name(s.ls_file_name);
    // Tested after the existence check, so the warning comes only when there really is one listing
    // too many, and before k could index past the arrays.
    if (n > static_cast<int>(Max_Scans)) {
      write_info("");
      write_info(std::string("  ! Warning: only the first ").append(std::to_string(Max_Scans))
                     .append(" scan files are read"));
      break;
    }
    std::vector<std::string> lines;
    if (!read_lines(s.ls_file_name, lines)) break;
    const std::size_t k = static_cast<std::size_t>(n - 1);
    for (const std::string& l : lines) {
      const std::string line = vx::rt::adjustl(l);
      const std::size_t nf = line.find("/NFRAMES");
      // Frame counts come from the first listing only. A quoted list covers the scans in order;
      // the plain form below gives the count of scan 1 alone.
      if (n == 1 && line.find("/NFRAMES=\"") != std::string::npos) {
        take_frames_list(line, warned);
      } else if (n == 1 && nf != std::string::npos) {
        const std::size_t eq = line.find('=', nf);
        if (eq != std::string::npos) {
          const std::size_t slash = line.find('/', eq);
          int frames = 0;
          // The text ends at the next slash so that a following option is not read: "/NFRAMES=360
          // /NEXT" gives "360 ".
          const std::string text = line.substr(eq + 1, slash == std::string::npos ? std::string::npos : slash - eq - 1);
          if (vx::rt::read_list_from(text, frames).ok()) s.n_frames[0] = frames;
        }
      }
      if (begins(line, "Shutterless data:")) s.shutterless = true;
      float x = 0.f;
      constexpr std::string_view time = "Nominal time per frame (s):", width = "Nominal frame width in degrees:";
      if (begins(line, time) && vx::rt::read_list_from(line.substr(time.size()), x).ok()) s.time_per_frame[k] = x;
      if (begins(line, width)) {
        if (vx::rt::read_list_from(line.substr(width.size()), x).ok()) s.frame_width[k] = x;
        // The width line ends the listing even when its number cannot be read, so the time and the
        // shutterless mark count only when they come before it.
        break;
      }
    }
    // Set only after the listing was read, so n_scans is the length of the unbroken run from 1.
    s.n_scans = n;
  }
  write_info("");
  if (s.n_scans == 0) return;
  if (s.shutterless) {
    write_info(vx::rt::sformat("(A,I2,A)", "  . Number of scans: ", s.n_scans, " (Shutterless data)"));
  } else {
    write_info(vx::rt::sformat("(A,I2)", "  . Number of scans: ", s.n_scans));
  }
  write_info("        Scan         Time(s)   Width(deg)    Frames");
  for (int i = 1; i <= s.n_scans; ++i) {
    const std::size_t k = static_cast<std::size_t>(i - 1);
    write_info(vx::rt::sformat("(10X,I2,10X,F6.1,7X,F6.3,6X,I4)", i, s.time_per_frame[k], s.frame_width[k],
                               s.n_frames[k]));
  }
  write_info("");
}

}  // namespace Tabrix_Experiment_Files
