// Each diffractometer's fixed texts written from one table, so a new instrument is one more entry.
#include "cif_writers/Tabrix_Device_Sections.hpp"

#include <array>
#include <string>
#include <utility>

#include "help/Tabrix_CIF_Blocks.hpp"
#include "help/Tabrix_CIF_Output.hpp"
#include "model/Tabrix_Settings.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"

namespace Tabrix_Device_Sections {

namespace {

using Tabrix_Screen::write_info;
namespace S = Tabrix_Settings;

// Pairs a word accepted by write_ref with the CIF block that stands for it when an archive is
// completed.
struct Word_Row {
  std::string_view word, block;
};
// This table also decides which words write_ref accepts: one without a row is dropped before any
// section is chosen. A new diffractometer needs a branch in record_of as well, or it would be
// listed with the KCCD texts. The array size must match the rows, since a spare row would be
// empty.
constexpr std::array<Word_Row, 11> Words = {{{"KCCD", "KCCD"},
                                             {"APEX", "APEX"},
                                             {"X2S", "X2S"},
                                             {"D8V_CU", "D8V"},
                                             {"D8V_MO", "D8V"},
                                             {"XCALIBUR", "XCALIBUR"},
                                             {"SUPERNOVA", "SUPERNOVA"},
                                             {"EVAL", "EVAL_PROGRAMS"},
                                             {"DENZO", "DENZO_PROGRAMS"},
                                             {"SADABS", "SADABS"},
                                             {"ABS_CRYSALIS", "ABS_CRYSALIS"}}};

// All three lines are 78 characters wide: "#", 76 dashes and "#" for the rule, and the middle
// padded to 77 before its closing "#". With "DATA COLLECTION" the middle has 35 characters and
// gets 42 blanks. A title may have at most 57 characters, because the unsigned subtraction would
// wrap beyond that.
void box(std::string_view title) {
  const std::string rule = std::string("#").append(76, '-').append("#");
  std::string middle = std::string("#").append(19, ' ').append(title);
  middle.append(77 - middle.size(), ' ').append("#");
  write_info(rule);
  write_info(middle);
  write_info(rule);
}

// The width must exceed the longest name, or the value follows without a blank. The longest one
// here, _diffrn_detector_area_resol_mean, has 32 characters, which leaves two blanks at width 34.
void item(std::string_view name, const std::string& value, std::size_t width) {
  std::string l(name);
  if (l.size() < width) l.append(width - l.size(), ' ');
  write_info(l.append(vx::rt::trim(value)));
}

// The pointer is never null, since any word without a branch of its own gets the KCCD record. It
// points into the shared device settings, so the caller sees their current texts and owns nothing.
const S::CIF_Device_Texts* record_of(std::string_view word) {
  const S::Device_Settings& d = S::device;
  if (word == "APEX") return &d.APEX_texts;
  if (word == "X2S") return &d.X2S_texts;
  if (word == "D8V_CU") return &d.D8V_CU_texts;
  if (word == "D8V_MO") return &d.D8V_MO_texts;
  if (word == "XCALIBUR") return &d.XCALIBUR_texts;
  if (word == "SUPERNOVA") return &d.SUPERNOVA_texts;
  return &d.KCCD_texts;
}

void diffractometer(std::string_view word) {
  using F = S::CIF_Field;
  const S::CIF_Device_Texts& r = *record_of(word);
  // KCCD has its own layout: eleven items instead of nine, in another order, with values from
  // column 41 instead of 35 and no blank line before the box.
  if (word == "KCCD") {
    box("DATA COLLECTION");
    write_info("");
    for (const auto& [name, field] :
         std::initializer_list<std::pair<std::string_view, int>>{{"_diffrn_source", F::DIFFRACTION_source},
                                                                 {"_diffrn_radiation_wavelength", F::RADIATION_wavelength},
                                                                 {"_diffrn_radiation_type", F::RADIATION_type},
                                                                 {"_diffrn_radiation_source", F::RADIATION_source},
                                                                 {"_diffrn_radiation_monochromator", F::RADIATION_monochromator},
                                                                 {"_diffrn_radiation_probe", F::RADIATION_probe},
                                                                 {"_diffrn_detector", F::MEASUREMENT_detector},
                                                                 {"_diffrn_detector_area_resol_mean", F::DIFFRACTION_detector_area},
                                                                 {"_diffrn_measurement_device", F::MEASUREMENT_device},
                                                                 {"_diffrn_measurement_device_type", F::MEASUREMENT_device_type},
                                                                 {"_diffrn_measurement_method", F::MEASUREMENT_method}}) {
      item(name, r[field], 40);
    }
    return;
  }
  write_info("");
  box("DATA COLLECTION");
  write_info("");
  // The list fixes both the printing order and which field belongs to which name. Fields are
  // passed as plain integers, so the compiler will not notice a name paired with the wrong one.
  for (const auto& [name, field] :
       std::initializer_list<std::pair<std::string_view, int>>{{"_diffrn_measurement_device_type", F::MEASUREMENT_device_type},
                                                               {"_diffrn_measurement_method", F::MEASUREMENT_method},
                                                               {"_diffrn_radiation_wavelength", F::RADIATION_wavelength},
                                                               {"_diffrn_radiation_type", F::RADIATION_type},
                                                               {"_diffrn_radiation_source", F::RADIATION_source},
                                                               {"_diffrn_radiation_monochromator", F::RADIATION_monochromator},
                                                               {"_diffrn_radiation_probe", F::RADIATION_probe},
                                                               {"_diffrn_detector", F::MEASUREMENT_detector},
                                                               {"_diffrn_detector_area_resol_mean", F::DIFFRACTION_detector_area}}) {
    item(name, r[field], 34);
  }
}

// Shared by the EVAL and DENZO words, which differ only in the record passed in. Unlike the other
// sections it ends with a blank line.
void programs(const S::Computing_Texts& t) {
  write_info("");
  box("COMPUTER PROGRAMS USED");
  write_info("");
  item("_computing_data_collection", t.data_collection, 32);
  item("_computing_cell_refinement", t.cell_refinement, 32);
  item("_computing_data_reduction", t.data_reduction, 32);
  write_info("");
}

// The length is a template parameter so that correction texts of different sizes can share this
// code. Each line is printed as stored, without a padded name column.
template <std::size_t N>
void absorption(const std::array<std::string, N>& lines) {
  write_info("");
  box("ABSORPTION CORRECTION");
  write_info("");
  for (const std::string& l : lines) write_info(vx::rt::trim(l));
}

}  // namespace

// The whole keyword must match one of the forms, so REF_APEXII gives APEX while a longer word
// beginning the same way gives nothing. Not every bare name is a form: KCCD is accepted alone,
// D8V_CU only as REF_D8V_CU. The returned view refers to a string literal and stays valid after
// the call.
std::string_view ref_word_of_keyword(std::string_view keyword) {
  struct Row {
    std::string_view word;
    std::initializer_list<std::string_view> forms;
  };
  // Being static, the table is built once, and the arrays behind its lists of forms live as long
  // as it does.
  static const std::array<Row, 11> rows = {{
      {"KCCD", {"REF_KCCD", "KCCD"}},
      {"APEX", {"REF_APEX", "REF_APEXII", "WRITE_APEX", "WRITE_APEXII", "APEX", "APEXII"}},
      {"D8V_CU", {"REF_D8V_CU"}},
      {"D8V_MO", {"REF_D8V_MO"}},
      {"EVAL", {"REF_EVAL", "REF_EVALCCD", "WRITE_EVAL", "WRITE_EVALCCD", "EVAL", "EVALCCD"}},
      {"DENZO", {"REF_DENZO", "WRITE_DENZO", "DENZO"}},
      {"SADABS", {"REF_SADABS", "REF_SAD", "SADABS"}},
      {"ABS_CRYSALIS", {"REF_ABS_CRYSALIS"}},
      {"X2S", {"REF_X2S", "REF_SMART_X2S"}},
      {"SUPERNOVA", {"REF_SUPERNOVA"}},
      {"XCALIBUR", {"REF_XCALIBUR"}},
  }};
  for (const Row& r : rows) {
    for (std::string_view f : r.forms) {
      if (f == keyword) return r.word;
    }
  }
  return {};
}

std::string_view block_of_word(std::string_view word) {
  for (const Word_Row& w : Words) {
    if (w.word == word) return w.block;
  }
  return {};
}

void write_ref(std::string_view word) {
  const std::string w = vx::rt::trim(word);
  Tabrix_Debug::trace_routine(std::string("write_ref (").append(w).append(")"));
  const std::string_view block = block_of_word(w);
  // This test has to come before the choice below, whose last branch would otherwise list the KCCD
  // texts for an unknown word.
  if (block.empty()) return;
  // While an archive is being completed the block writer takes over entirely, and nothing is
  // listed on the screen from here.
  if (Tabrix_CIF_Output::completing_archive) {
    Tabrix_CIF_Blocks::write_CIF_file(block);
    return;
  }
  const S::Device_Settings& d = S::device;
  if (w == "EVAL") {
    programs(d.EVAL_computing);
  } else if (w == "DENZO") {
    // DENZO has no record of its own here: it uses the computing texts kept for the KCCD.
    programs(d.KCCD_computing);
  } else if (w == "SADABS") {
    absorption(d.SADABS_absorption_text);
  } else if (w == "ABS_CRYSALIS") {
    absorption(d.CrysAlisPro_absorption_text);
  } else {
    // Only the seven diffractometer words get this far, because the table rejected unknown ones
    // and the four program words were handled above.
    diffractometer(w);
  }
}

}  // namespace Tabrix_Device_Sections
