// Collects the results of a session into one CIF file, so they can be pasted into a publication.
#include "help/Tabrix_CIF_Output.hpp"

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "Staged_Output.hpp"
#include "help/Tabrix_Banner.hpp"
#include "help/Tabrix_CIF_Output_readers.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_Crystal_Size.hpp"
#include "model/Tabrix_Settings.hpp"
#include "model/Tabrix_Unit_Cell.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"

Tabrix_CIF_Output::CIF_Archive_Texts& Tabrix_CIF_Output::Archive_Texts_Access::values() {
  return Archive_Texts_Store::Values;
}

// This file's writes, bound here: no header gives a writable reference.
namespace Tabrix_CIF_Output::Reader_Writes {
static auto& CIF_Z_text = Archive_Texts_Access::values().CIF_Z_text;
static auto& create_archive_run = Archive_Texts_Access::values().create_archive_run;
}  // namespace Tabrix_CIF_Output::Reader_Writes

struct Tabrix_CIF_Output::CIF_Output_Access {
  static constexpr CIF_Output_Variables& Values = CIF_Output_Store::Values;
};

namespace {
auto& V = Tabrix_CIF_Output::CIF_Output_Access::Values;
}  // namespace

namespace Tabrix_CIF_Output {

namespace {

void line(std::string_view text) { write_CIF_line(text); }

// The data names of tabrix.cif's current data block with their values. A report given again in a run writes its
// names again, and one block may give a name once only: an item or a loop that repeats what the block holds is
// left out, and one that gives a name another value starts a data block of its own. A loop is held until it ends,
// so that it can be compared whole and a new block can start before it.
struct Block_Names {
  std::map<std::string, std::string> values;  // by name in lower case, as CIF names compare; a loop's whole text
  int blocks = 1;
  std::vector<std::string> loop;  // the loop being held, from its "loop_"
  bool loop_values = false;       // the held loop has reached its values
  bool in_text_field = false;
  bool on_tabrix_cif = false;  // the channel holds tabrix.cif, not a file of another writer
};
Block_Names block_names;
// The channel's file is tabrix.cif's work file (whatever data blocks it is given), to be put under its name.
bool channel_holds_tabrix_cif = false;
// Another writer's file on the channel, written through its work file, and the failure that lost it (the channel
// is then given up and the work file removed at once, so that nothing more goes to it).
std::string channel_file;
vx::rt::IoStatus channel_file_loss;

// tabrix.cif could not be written: what was written of it goes, the file stays as it was before this run's lines,
// and no more CIF output is asked for.
void lose_tabrix_cif(const vx::rt::IoStatus& st) {
  V.CIF_result_lost = true;
  block_names.on_tabrix_cif = false;
  channel_holds_tabrix_cif = false;
  Tabrix_Screen::write_file_error("tabrix.cif", false, Staged_Output::Cause(st));
  close_CIF_request();
}

void put_CIF_line(const std::string& t) {
  if (V.CIF_channel <= 0) return;
  if (const vx::rt::IoStatus st = vx::rt::write_line(V.CIF_channel, t); st.error()) {
    if (channel_holds_tabrix_cif) {
      Staged_Output::Discard(V.CIF_channel, "tabrix.cif");
      V.CIF_channel = 0;
      lose_tabrix_cif(st);
      return;
    }
    if (!channel_file.empty()) {
      // Said by the writer when it puts the file under its name.
      Staged_Output::Discard(V.CIF_channel, channel_file);
      V.CIF_channel = 0;
      channel_file_loss = st;
      return;
    }
    Tabrix_Screen::write_info(" => The CIF file does not take the CIF lines any more.");
    Tabrix_Screen::refuse_path();
    vx::rt::close(V.CIF_channel);
    V.CIF_channel = 0;
  }
}

std::string first_word(const std::string& t) {
  const std::string left = vx::rt::adjustl(t);
  return vx::rt::lower(left.substr(0, left.find_first_of(" \t")));
}

void start_data_block() {
  Block_Names& b = block_names;
  b.values.clear();
  ++b.blocks;
  put_CIF_line("");
  put_CIF_line(std::string("data_tabrix_").append(std::to_string(b.blocks)));
  put_CIF_line("");
}

void finish_held_loop() {
  Block_Names& b = block_names;
  if (b.loop.empty()) return;
  std::vector<std::string> loop;
  loop.swap(b.loop);
  b.loop_values = false;
  std::vector<std::string> names;
  std::string whole;
  bool header = true;
  for (std::size_t i = 0; i < loop.size(); ++i) {
    whole.append(vx::rt::trim(loop[i])).append("\n");
    const std::string w = first_word(loop[i]);
    header = header && (i == 0 || (w.size() > 1 && w.front() == '_'));
    if (header && i > 0) names.push_back(w);
  }
  bool known = false, same = !names.empty();
  for (const std::string& n : names) {
    const auto at = b.values.find(n);
    known = known || at != b.values.end();
    same = same && at != b.values.end() && at->second == whole;
  }
  if (same) return;
  if (known) start_data_block();
  for (const std::string& n : names) b.values[n] = whole;
  for (const std::string& l : loop) put_CIF_line(l);
}

// tabrix.cif on the channel: made anew at the first opening of a run, appended to after it; true when it is begun
// here (the caller then writes its header).
bool open_tabrix_cif(bool& begun) {
  if (V.CIF_result_lost) return false;
  const int unit = vx::rt::free_unit();
  begun = !V.CIF_result_file_begun;
  if (unit < 0 || Staged_Output::Open(unit, "tabrix.cif", !begun).error()) return false;
  V.CIF_channel = unit;
  V.CIF_result_file_begun = true;
  if (begun) block_names = Block_Names{};
  block_names.on_tabrix_cif = channel_holds_tabrix_cif = true;
  return true;
}


float parameter(int n) {
  const Tabrix_Unit_Cell::Current_Cell& k = Tabrix_Unit_Cell::cell_record.cell;
  const float v[7] = {k.a, k.b, k.c, k.alpha, k.beta, k.gamma, k.volume};
  return v[n - 1];
}

float parameter_esd(int n) {
  const Tabrix_Unit_Cell::Current_Cell& k = Tabrix_Unit_Cell::cell_record.cell;
  const float v[7] = {k.sig_a, k.sig_b, k.sig_c, k.sig_alpha, k.sig_beta, k.sig_gamma, k.volume_esd};
  return v[n - 1];
}

constexpr std::string_view cell_item_names[7] = {"_cell_length_a",   "_cell_length_b",  "_cell_length_c",
                                                  "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma",
                                                  "_cell_volume"};

void crystal_information() {
  write_CIF_section_title("CRYSTAL INFORMATION");
  line(CIF_item("_exptl_crystal_description", 39).append(vx::rt::trim(crystal_description)));
  line(CIF_item("_exptl_crystal_colour", 39).append(vx::rt::trim(crystal_colour)));
  if (Tabrix_Crystal_Data::crystal_data.size_defined) {
    const Tabrix_Crystal_Size::Crystal_Size& s = Tabrix_Crystal_Size::crystal_size;
    line(CIF_item("_exptl_crystal_size_max", 39).append(CIF_fixed(s.size_max, 6, 3)));
    line(CIF_item("_exptl_crystal_size_mid", 39).append(CIF_fixed(s.size_mid, 6, 3)));
    line(CIF_item("_exptl_crystal_size_min", 39).append(CIF_fixed(s.size_min, 6, 3)));
  } else {
    line("_exptl_crystal_size_max                ?");
    line("_exptl_crystal_size_mid                ?");
    line("_exptl_crystal_size_min                ?");
  }
  if (!create_archive_run) line("");
}

}  // namespace

bool ACTA_on() { return Tabrix_Request_Keywords::requested("ACTA"); }

void open_CIF_result_file() {
  // tabrix.cif is written once per run: an ACTA while it is open only lets the blocks go on (after CIF_OFF), and
  // adds no second header.
  if (V.CIF_channel > 0) {
    Tabrix_Request_Keywords::add_request("ACTA");
    Tabrix_Settings::set_CIF_output(true);
    return;
  }
  bool begun = false;
  if (!open_tabrix_cif(begun)) {
    Tabrix_Screen::write_info(" => tabrix.cif cannot be created: the results are not written in CIF form.");
    Tabrix_Screen::refuse_path();
    return;
  }
  Tabrix_Request_Keywords::add_request("ACTA");
  Tabrix_Settings::set_CIF_output(true);
  if (!begun) return;
  Tabrix_Banner::set_CIF_header_lines();
  for (const auto& l : Tabrix_Banner::CIF_header_lines) line(l.trimmed());
  line("");
  line("data_tabrix");
  line("");
}

void close_CIF_request() {
  Tabrix_Request_Keywords::drop_request("ACTA");
  Tabrix_Settings::set_CIF_output(false);
}

bool close_CIF_result_file() {
  finish_held_loop();
  if (V.CIF_channel <= 0) return true;
  const int unit = V.CIF_channel;
  V.CIF_channel = 0;
  // The channel's next file is another writer's until tabrix.cif is opened again.
  const bool on_tabrix_cif = channel_holds_tabrix_cif;
  block_names.on_tabrix_cif = channel_holds_tabrix_cif = false;
  if (!on_tabrix_cif && !channel_file.empty()) {
    // A writer's file that its writer did not put under its name is not whole.
    Staged_Output::Discard(unit, channel_file);
    channel_file.clear();
    return true;
  }
  if (!on_tabrix_cif) return vx::rt::close(unit).ok();
  const vx::rt::IoStatus st = Staged_Output::Commit(unit, "tabrix.cif");
  if (st.ok()) return true;
  lose_tabrix_cif(st);
  return false;
}

vx::rt::IoStatus open_channel_file(std::string_view name) {
  close_CIF_result_file();
  discard_channel_file();
  const int unit = vx::rt::free_unit();
  if (unit < 0) return vx::rt::IoStatus{vx::rt::IOERR_OS, "no free unit"};
  const vx::rt::IoStatus st = Staged_Output::Open(unit, name);
  if (!st.ok()) return st;
  V.CIF_channel = unit;
  channel_file = std::string(name);
  channel_file_loss = {};
  return st;
}

vx::rt::IoStatus commit_channel_file() {
  finish_held_loop();
  const std::string name = channel_file;
  channel_file.clear();
  const vx::rt::IoStatus lost = channel_file_loss;
  channel_file_loss = {};
  if (name.empty()) return vx::rt::IoStatus{vx::rt::IOERR_OS, "no file on the CIF channel"};
  if (!lost.ok()) return lost;
  const int unit = V.CIF_channel;
  V.CIF_channel = 0;
  return Staged_Output::Commit(unit, name);
}

void discard_channel_file() {
  if (channel_file.empty()) return;
  if (V.CIF_channel > 0) Staged_Output::Discard(V.CIF_channel, channel_file);
  V.CIF_channel = 0;
  channel_file.clear();
  channel_file_loss = {};
}

void return_CIF_channel() {
  // The writer's file is done with: it takes its name.
  if (!channel_file.empty()) {
    const std::string name = channel_file;
    if (const vx::rt::IoStatus st = commit_channel_file(); !st.ok()) {
      Tabrix_Screen::write_file_error(name, false, Staged_Output::Cause(st));
    }
  }
  close_CIF_result_file();
  if (!ACTA_on()) return;
  bool begun = false;
  if (!open_tabrix_cif(begun)) {
    Tabrix_Screen::write_info(" => tabrix.cif cannot be reopened: the results are not written in CIF form.");
    Tabrix_Screen::refuse_path();
    return;
  }
  if (begun) {
    Tabrix_Banner::set_CIF_header_lines();
    for (const auto& l : Tabrix_Banner::CIF_header_lines) line(l.trimmed());
    line("");
    line("data_tabrix");
    line("");
  }
}

void write_CIF_line(std::string_view text, bool keep_trailing_blanks) {
  if (V.CIF_channel <= 0) return;
  const std::string t = keep_trailing_blanks ? std::string(text) : vx::rt::trim(text);
  Block_Names& b = block_names;
  if (!b.on_tabrix_cif) {
    put_CIF_line(t);
    return;
  }
  const bool field_line = b.in_text_field || (!t.empty() && t.front() == ';');
  if (!t.empty() && t.front() == ';') b.in_text_field = !b.in_text_field;
  const std::string word = field_line ? std::string() : first_word(t);
  const bool name = word.size() > 1 && word.front() == '_';
  const bool value = field_line || (!word.empty() && !name && word != "loop_" && word.front() != '#' &&
                                    word.rfind("data_", 0) != 0);
  if (!b.loop.empty()) {
    if ((name && !b.loop_values) || value) {
      b.loop_values = b.loop_values || value;
      b.loop.push_back(t);
      return;
    }
    finish_held_loop();
  }
  if (word == "loop_") {
    b.loop.push_back(t);
    return;
  }
  if (word.rfind("data_", 0) == 0) {
    // Another writer's file on the channel (P4P.cif) keeps tabrix.cif's names for its reopening.
    if (word.rfind("data_tabrix", 0) == 0) {
      b.values.clear();
    } else {
      b.on_tabrix_cif = false;
    }
  } else if (name) {
    // An item whose value is on the lines after it is never left out: its value would stand alone.
    // The value as a text of its own: the same value in another column is the same value.
    const std::string rest = vx::rt::trim(vx::rt::adjustl(vx::rt::adjustl(t).substr(word.size())));
    const auto at = b.values.find(word);
    if (at != b.values.end() && at->second == rest && !rest.empty()) return;
    if (at != b.values.end()) start_data_block();
    b.values[word] = rest;
  }
  put_CIF_line(t);
}

void write_text_line_to_unit(int unit, std::string_view text) {
  if (unit > 0) vx::rt::write_line(unit, vx::rt::trim(text));
}

bool is_archive_CIF_name(std::string_view name) {
  const std::string n = vx::rt::trim(name);
  if (n == "archive.cif") return true;
  const std::size_t colon = n.find(':');
  if (colon == std::string::npos) return false;
  const std::size_t slash = n.rfind('\\');
  const std::string part = slash != std::string::npos ? n.substr(slash + 1) : n.substr(colon + 1);
  return part == "archive.cif";
}

std::string verif_CIF_character(std::string_view text) {
  struct Letter {
    unsigned char code;
    char mark, base;
  };
  static constexpr Letter table[14] = {{0xE0, '`', 'a'}, {0xE2, '^', 'a'},  {0xE9, '\'', 'e'}, {0xE8, '`', 'e'},
                                       {0xEA, '^', 'e'}, {0xEB, '"', 'e'},  {0xEE, '^', 'i'},  {0xEF, '"', 'i'},
                                       {0xF4, '^', 'o'}, {0xF9, '`', 'u'},  {0xFB, '^', 'u'},  {0xFC, '"', 'u'},
                                       {0xE7, ',', 'c'}, {0xF1, '~', 'n'}};
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    unsigned char code = c;
    std::size_t used = 1;
    // The UTF-8 form of a letter of the Latin-1 supplement: 0xC3 and the code less 0x40.
    if (c == 0xC3 && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
      code = static_cast<unsigned char>(static_cast<unsigned char>(text[i + 1]) + 0x40);
      used = 2;
    }
    const Letter* found = nullptr;
    for (const Letter& l : table) {
      if (l.code == code) found = &l;
    }
    if (found != nullptr) {
      out.push_back('\\');
      out.push_back(found->mark);
      out.push_back(found->base);
      i += used - 1;
    } else {
      out.push_back(text[i]);
    }
  }
  if (out.size() > 256) out.resize(256);
  return out;
}

bool check_CIF_input_file(std::string_view name) {
  Tabrix_Debug::trace_routine(std::string("check_CIF_input_file (").append(vx::rt::trim(name)).append(")"));
  using Tabrix_Screen::write_info;
  if (is_archive_CIF_name(name)) {
    Tabrix_Request_Keywords::add_request("ACTA");
    V.completing_archive = true;
  }
  if (!ACTA_on()) return false;
  Tabrix_Settings::set_create_CIF_PYMOL(false);
  const Tabrix_Settings::Device_Settings& d = Tabrix_Settings::device;
  const char* reference = d.APEX ? "REF_APEX" : d.X2S ? "REF_X2S" : d.D8V_CU ? "REF_D8V_CU" : d.D8V_MO ? "REF_D8V_MO"
                          : d.KCCD ? "REF_KCCD" : nullptr;
  if (reference != nullptr) Tabrix_Request_Keywords::add_request(reference);
  const auto stop = [](std::string_view file) {
    write_info("");
    write_info(std::string(" Error opening ").append(file).append(" file. Program will be stopped."));
    write_info("");
    Tabrix_Screen::end_program(1);
  };
  const char* archive = Tabrix_Settings::switches.include_HKL_file ? "archive_tabrix_hkl.cif" : "archive_tabrix.cif";
  int unit = vx::rt::free_unit();
  // Made when it is missing; an existing archive keeps what it holds.
  if (unit < 0 || vx::rt::open(unit, archive, {.status = "unknown", .action = "readwrite", .position = "append"}).error()) {
    stop("archive_tabrix.cif");
  }
  vx::rt::close(unit);
  close_CIF_result_file();
  bool begun = false;
  if (!open_tabrix_cif(begun)) stop("tabrix.cif");
  Tabrix_Settings::set_CIF_output(true);
  Tabrix_Settings::set_user_CIF_texts(verif_CIF_character);
  Tabrix_Banner::set_CIF_header_lines();
  for (const auto& l : Tabrix_Banner::CIF_header_lines) line(l.trimmed());
  return true;
}

void write_CIF_section_title(std::string_view title) {
  const std::string t = vx::rt::trim(title);
  const int n = static_cast<int>(t.size());
  const int c = std::max(0, (78 - n) / 2);
  const std::string middle = std::string(static_cast<std::size_t>(c), ' ').append(t);
  const int m = static_cast<int>(middle.size());
  const std::string separator = std::string("#").append(76, '-').append("#");
  line("");
  line(separator);
  line(std::string("# ").append(middle).append(static_cast<std::size_t>(std::max(0, 75 - m)), ' ').append("#"));
  line(separator);
  write_CIF_line(" ", true);
}

int cell_parameter_decimals(int n) { return n <= 6 ? 4 : 3; }

void get_cell_parameter_esd_string(int n, std::string& esd_text) {
  const float s = parameter_esd(n);
  const int d = cell_parameter_decimals(n);
  // A standard deviation that is no positive number is none.
  if (!(s > 0.f) || !std::isfinite(s)) return;
  // Single precision, as the values are kept: 0.00005 at 4 decimals counts 1.
  const float scaled = s * std::pow(10.f, static_cast<float>(d)) + 0.5f;
  if (scaled >= 2.1e9f) return;
  const long r = static_cast<long>(scaled);
  if (r == 0) return;
  if (s < 1.f) {
    esd_text = std::to_string(r);
  } else if (s < 10.f) {
    esd_text = vx::rt::adjustl(CIF_fixed(s, d + 2, d));
  } else if (s < 100.f) {
    esd_text = vx::rt::adjustl(CIF_fixed(s, d + 3, d));
  }
  esd_text = vx::rt::trim(vx::rt::adjustl(esd_text));
}

void write_CIF_cell_parameter(int n) {
  if (n < 1 || n > 7) return;
  Tabrix_Debug::trace_routine("write_CIF_cell_parameter");
  std::string esd = "?";
  get_cell_parameter_esd_string(n, esd);
  const int d = cell_parameter_decimals(n);
  std::string text = CIF_item(cell_item_names[n - 1], 36).append(CIF_fixed(parameter(n), 10, d));
  if (esd.front() != '?') text.append("(").append(esd).append(")");
  line(text);
}

bool write_cell_block(std::string_view name) {
  const Tabrix_Unit_Cell::Current_Cell& k = Tabrix_Unit_Cell::cell_record.cell;
  const std::string temperature = vx::rt::trim(Tabrix_Settings::device.cell_measurement_temperature);
  if (name == "UNIT_CELL_INFO") {
    write_CIF_section_title("UNIT CELL INFORMATION");
  } else if (name == "CELL_PARAM") {
    line("");
    const float v[6] = {k.a, k.b, k.c, k.alpha, k.beta, k.gamma};
    for (int i = 0; i < 6; ++i) line(CIF_item(cell_item_names[i], 36).append(CIF_fixed(v[i], 10, 5)));
    line(CIF_item("_cell_volume", 36).append(CIF_fixed(k.volume, 14, 5)));
    line(CIF_item("_cell_measurement_temperature", 40).append(temperature));
  } else if (name == "CELL_PARAM_ESD") {
    for (int n = 1; n <= 7; ++n) {
      const std::string& text = n <= 6 ? CIF_cell_texts[static_cast<std::size_t>(n - 1)] : CIF_volume_text;
      if (vx::rt::trim(text).empty() || text.front() == '?') {
        write_CIF_cell_parameter(n);
      } else {
        line(CIF_item(cell_item_names[n - 1], 39).append(vx::rt::trim(text)));
      }
    }
    line(CIF_item("_cell_formula_units_Z", 38).append(vx::rt::trim(CIF_Z_text)));
    line(CIF_item("_cell_measurement_temperature", 38).append(temperature));
  } else if (name == "CRYSTAL_INFORMATION") {
    crystal_information();
  } else {
    return false;
  }
  return true;
}

std::string CIF_item(std::string_view name, std::size_t width) {
  std::string s(name);
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

std::string CIF_fixed(float value, int w, int d) {
  return vx::rt::sformat(std::string("(f").append(std::to_string(w)).append(".").append(std::to_string(d)).append(")"),
                         value);
}

void set_archive_Z_text(std::string_view text) { Reader_Writes::CIF_Z_text = text; }

void begin_archive_run() { Reader_Writes::create_archive_run = true; }

}  // namespace Tabrix_CIF_Output
