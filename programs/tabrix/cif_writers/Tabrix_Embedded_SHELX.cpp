// Embeds the refinement's own files, so that the archive CIF alone reproduces the refinement.
#include "cif_writers/Tabrix_Embedded_SHELX.hpp"

#include <fstream>

#include "help/Tabrix_CIF_Output.hpp"
#include "model/Tabrix_CIF_Archive_Fields.hpp"
#include "model/Tabrix_File_Names.hpp"
#include "model/Tabrix_Settings.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"

namespace Tabrix_Embedded_SHELX {

namespace {

using Tabrix_Screen::write_info;

// The file as typed or in another letter case; "" when it is missing, which is then said.
std::string existing(const std::string& name) {
  const std::string found = Tabrix_File_Names::resolve_file_name(name);
  if (found.empty()) Tabrix_Screen::test_file_exist(name, "out");
  return found;
}

// Every line whole, without its trailing blanks (and without the carriage return of a DOS file), so that the
// field holds the file as it was written.
void copy_lines(const std::string& path, std::vector<std::string>& out) {
  std::ifstream in(vx::rt::native(path), std::ios::binary);
  for (std::string l; std::getline(in, l);) {
    // Binary mode may leave the carriage return on the line. It is removed before trimming, since
    // blanks in front of it would otherwise not be trailing ones.
    if (!l.empty() && l.back() == '\r') l.pop_back();
    out.push_back(vx::rt::trim(l));
  }
}

// Values start in column 34: _shelx_res_checksum has 19 characters and gets 14 blanks. An item
// longer than 33 would make the unsigned subtraction wrap.
std::string checksum_item(std::string_view item, const std::string& value) {
  std::string l(item);
  l.append(33 - l.size(), ' ');
  return l.append(vx::rt::trim(value));
}

void include_report(const std::string& name) {
  write_info("");
  write_info(std::string("   ... Include ").append(name).append(" SHELXL file."));
  write_info("");
}

}  // namespace

// The name is cut at the first dot of its file part, so run/job.final.cif gives run/job.res. Dots
// in folder names do not count, and the extension is passed without a dot because the one found is
// kept.
std::string SHELX_file_name(std::string_view structure_CIF, std::string_view extension) {
  const std::string cif = vx::rt::trim(structure_CIF);
  const std::size_t slash = cif.find_last_of("/\\");
  const std::string part = slash == std::string::npos ? cif : cif.substr(slash + 1);
  if (part.find('.') == std::string::npos) return {};
  return cif.substr(0, cif.size() - part.size()).append(part.substr(0, part.find('.') + 1)).append(extension);
}

void embed_SHELX_files(std::string_view structure_CIF, std::vector<std::string>& archive) {
  Tabrix_Debug::trace_routine("embed_SHELX_files");
  const std::string res_name = SHELX_file_name(structure_CIF, "res");
  if (res_name.empty()) return;
  const std::string hkl_name = SHELX_file_name(structure_CIF, "hkl");
  const std::string res = existing(res_name);
  // Without a .res file nothing is appended at all, not even a note on the .hkl file.
  if (res.empty()) return;
  const bool with_hkl = Tabrix_Settings::switches.include_HKL_file;
  const Tabrix_CIF_Archive_Fields::CIF_Archive_Fields& f = Tabrix_CIF_Archive_Fields::CIF_archive_fields;
  const std::string dots = std::string("#").append(79, '.');
  std::vector<std::string>& out = archive;

  include_report(res_name);
  // With reflections included, both file names stand in comment lines ahead of the field.
  // Otherwise the .res name is written inside the text field, after the ";" that opens it.
  if (with_hkl) {
    out.push_back(dots);
    out.push_back(std::string("# .RES SHELXL file: ").append(res_name));
    out.push_back(std::string("# .HKL SHELXL file: ").append(hkl_name));
    out.push_back(dots);
    out.emplace_back();
    out.emplace_back("_shelx_res_file");
    out.emplace_back(";");
  } else {
    out.emplace_back("_shelx_res_file");
    out.emplace_back(";");
    out.push_back(std::string(" .res SHELXL file: ").append(res_name));
    out.push_back(std::string("#").append(68, '-'));
  }
  copy_lines(res, out);
  // A ";" at the start of a line closes a CIF text field, so it must stand alone here, before the
  // checksum item.
  out.emplace_back(";");
  if (vx::rt::trim(f.res_checksum) != "?") {
    out.emplace_back();
    out.push_back(checksum_item("_shelx_res_checksum", f.res_checksum));
    out.emplace_back();
  }
  out.push_back(std::string("# ............... End of .RES file ").append(45, '.'));

  const std::string hkl = existing(hkl_name);
  // The .hkl file is looked up even when it will not be copied, so a missing one is reported
  // either way. The .res part already appended stays.
  if (hkl.empty()) return;
  if (!with_hkl) {
    out.emplace_back();
    out.emplace_back("#");
    out.push_back(std::string("# .HKL SHELXL file: ").append(hkl_name));
    out.emplace_back("#");
    return;
  }
  include_report(hkl_name);
  out.emplace_back();
  out.emplace_back("_shelx_hkl_file");
  out.emplace_back(";");
  copy_lines(hkl, out);
  out.emplace_back(";");
  if (vx::rt::trim(f.hkl_checksum) != "?") {
    out.emplace_back();
    out.push_back(checksum_item("_shelx_hkl_checksum", f.hkl_checksum));
    out.emplace_back();
  }
  out.push_back(std::string("# ............... End of .HKL file ").append(45, '.'));
}

// The lines are gathered completely before the channel is tested, so the screen reports appear
// even when no archive is open and nothing is written.
void embed_SHELX_files(std::string_view structure_CIF) {
  std::vector<std::string> lines;
  embed_SHELX_files(structure_CIF, lines);
  const int unit = Tabrix_CIF_Output::CIF_channel;
  if (unit <= 0) return;
  for (const std::string& l : lines) vx::rt::write_line(unit, l);
}

}  // namespace Tabrix_Embedded_SHELX
