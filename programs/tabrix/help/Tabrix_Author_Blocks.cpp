// The author and publication texts kept in one place, as every CIF the calculator completes repeats them.
#include "help/Tabrix_Author_Blocks.hpp"

#include "help/Tabrix_CIF_Blocks.hpp"
#include "help/Tabrix_CIF_Output.hpp"
#include "help/Tabrix_Moiety_Text.hpp"
#include "model/Tabrix_CIF_Archive_Fields.hpp"
#include "model/Tabrix_Settings.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "services/Tabrix_Debug.hpp"

namespace Tabrix_Author_Blocks {

namespace {

using Lines = std::vector<std::string>;

// Builds the author block and the publication texts of a CIF as lists of lines, then writes them
// on a unit. Each write function traces its name, has its CIF_..._lines counterpart build the
// whole block, and passes it to write_lines, which picks the CIF channel's writer or a plain unit.
// The builders write nothing themselves; they read the user settings, the archive fields and the
// SQUEEZE lines at the moment of the call, so these must be filled before.
const std::string Separator = std::string("#").append(76, '-').append("#");

// "#", a blank, the text centred in the frame, "#" in column 78: the frame of the import CIF's centred lines.
std::string framed_centred(std::string_view title) {
  // For "TEXT", 4 characters, k is (78 - 4) / 2 = 37; the line then holds 2 + 37 + 4 = 43 columns,
  // is padded to 77, and "#" falls in column 78, level with Separator. This holds for titles of up
  // to 73 characters; a longer one is not cut and pushes the "#" to the right.
  const std::string t = vx::rt::trim(title);
  const std::size_t k = t.size() < 78 ? (78 - t.size()) / 2 : 0;
  std::string line = std::string("# ").append(k, ' ').append(t);
  if (line.size() < 77) line.append(77 - line.size(), ' ');
  return line.append("#");
}

void title_box(Lines& out, std::string_view title) {
  out.emplace_back();
  out.push_back(Separator);
  out.push_back(framed_centred(title));
  out.push_back(Separator);
  out.emplace_back(" ");
}

// Drops trailing blanks; leading ones stay, which is why the address parts go through adjustl
// first.
std::string trimmed(const std::string& s) { return vx::rt::trim(s); }

// 'name, first name' as a CIF value.
std::string author_name() {
  const Tabrix_Settings::Settings_Record& s = Tabrix_Settings::settings;
  // The quotes make one CIF value of a name that contains a blank. With both settings empty the
  // result is still a quoted value, a comma and a blank.
  return std::string("'").append(trimmed(s.USER_name)).append(", ").append(trimmed(s.USER_first_name)).append("'");
}

void append(Lines& out, const Lines& more) { out.insert(out.end(), more.begin(), more.end()); }

void write_lines(int unit, const Lines& lines) {
  for (const std::string& l : lines) {
    // The channel test comes first, so the lines of an open CIF go through write_CIF_line. Any
    // other unit must be positive; for zero or a negative one the lines are dropped without a
    // message.
    if (unit == Tabrix_CIF_Output::CIF_channel) {
      Tabrix_CIF_Output::write_CIF_line(l, true);
    } else if (unit > 0) {
      vx::rt::write_line(unit, l);
    }
  }
}

}  // namespace

// Makes a CIF text field with one line per comma-separated part of the address. "1 High Street,
// Town" gives ";", "     1 High Street", "     Town", ";". The commas are dropped, and two in a
// row leave an empty line between them. An empty address gives one empty line between the
// semicolons.
Lines CIF_address_lines(std::string_view address) {
  Lines out;
  // Characters after the 256th are ignored, even in the middle of a part.
  std::string work = vx::rt::trim(address.substr(0, std::min<std::size_t>(address.size(), 256)));
  out.emplace_back(";");
  const auto part = [&out](std::string_view p) {
    // The five blanks also keep a part that starts with ";" out of column one, where a CIF reader
    // would take it for the end of the field.
    out.push_back(vx::rt::trim(std::string("     ").append(vx::rt::adjustl(p))));
  };
  for (std::size_t comma = work.find(','); comma != std::string::npos; comma = work.find(',')) {
    // part copies the text into out before work is reassigned, so the view into work is no longer
    // needed when its characters change.
    part(std::string_view(work).substr(0, comma));
    work = work.substr(comma + 1);
  }
  part(work);
  out.emplace_back(";");
  return out;
}

Lines CIF_author_lines() {
  const Tabrix_Settings::Settings_Record& s = Tabrix_Settings::settings;
  Lines out;
  out.emplace_back();
  out.emplace_back("data_global");
  title_box(out, "AUTHORS DETAILS");
  out.emplace_back("#   >> Person making the deposition :");
  out.emplace_back();
  out.emplace_back();
  out.push_back(std::string("_publ_contact_author_name          ").append(author_name()));
  out.push_back(trimmed(std::string("_publ_contact_author_email          ").append(trimmed(s.USER_email))));
  out.emplace_back("_publ_contact_author_address");
  append(out, CIF_address_lines(s.USER_address));
  title_box(out, "PUBLICATION DETAILS");
  // The loop declares two columns, name then address, so the author name and the address field
  // that follow form its single row, in that order.
  for (const char* l : {"#     Provide these details if the structure has been published,",
                        "#     accepted or submitted for publication", "#",
                        "#     The CCDC journal deposition number, eg. 182/357,",
                        "#     should be included only if it has been assigned by the journal", "", "loop_",
                        "_publ_author_name", "_publ_author_address", ""}) {
    out.emplace_back(l);
  }
  out.push_back(std::string("     ").append(author_name()));
  append(out, CIF_address_lines(s.USER_address));
  out.emplace_back();
  for (const char* l : {"_journal_name_full                 'private communication'",
                        "_journal_volume                    ?", "_journal_page_first                ?",
                        "_journal_page_last                 ?", "_journal_year                      ?",
                        "_ccdc_journal_depnumber            ?", ""}) {
    out.emplace_back(l);
  }
  out.push_back(Separator);
  return out;
}

Lines CIF_text_lines() {
  const Tabrix_CIF_Archive_Fields::CIF_Archive_Fields& f = Tabrix_CIF_Archive_Fields::CIF_archive_fields;
  Lines out;
  title_box(out, "TEXT");
  out.emplace_back("_publ_section_abstract");
  out.emplace_back(";");
  out.push_back(vx::rt::trim(std::string("The molecule of the title compound ")
                                 .append(Tabrix_Moiety_Text::transf_moiety_string(
                                     "CIF", vx::rt::adjustl(f.chemical_formula_moiety)))));
  out.emplace_back(";");
  out.emplace_back();
  // Each of these sections gets an empty text field, for the user to complete by hand.
  for (const char* item : {"_publ_section_comment", "_publ_section_related_literature", "_publ_section_exptl_prep"}) {
    for (const char* l : {item, ";", ";", ""}) out.emplace_back(l);
  }
  out.emplace_back("_publ_section_exptl_refinement");
  out.emplace_back(";");
  out.emplace_back("All non-H atoms were refined with anisotropic atomic displacement parameters.");
  // True for a treatment that starts with "mixed". A shorter or empty text compares as different
  // and simply skips the two sentences.
  if (f.hydrogen_treatment.compare(0, 5, "mixed") == 0) {
    out.emplace_back("Except XXX linked atoms there were introduced in the structural model");
    out.emplace_back("through Fourier difference maps analysis,");
  }
  out.emplace_back("H atoms were finally included in their calculated positions and treated as riding");
  out.emplace_back("on their parent atom.");
  if (!Tabrix_CIF_Blocks::CIF_block_values.squeeze_lines.empty()) {
    for (const char* l : {"The contribution of the disordered solvents to the calculated structure factors",
                          "was estimated following the BYPASS algorithm, implemented as the SQUEEZE option",
                          "in PLATON. A new data set, free of solvent contribution, was then used in the",
                          "final refinement."}) {
      out.emplace_back(l);
    }
  }
  // This ";" closes the field opened above the refinement text, so further optional sentences have
  // to be added before it.
  for (const char* l : {";", "", "#"}) out.emplace_back(l);
  out.push_back(Separator);
  out.emplace_back();
  return out;
}

void write_CIF_author(int unit) {
  Tabrix_Debug::trace_routine("write_CIF_author");
  write_lines(unit, CIF_author_lines());
}

void write_CIF_address(int unit, std::string_view address) {
  Tabrix_Debug::trace_routine("write_CIF_address");
  write_lines(unit, CIF_address_lines(address));
}

void write_CIF_text(int unit) {
  Tabrix_Debug::trace_routine("write_CIF_text");
  write_lines(unit, CIF_text_lines());
}

}  // namespace Tabrix_Author_Blocks
