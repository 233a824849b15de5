// The crystal-data keywords beyond the cell: wavelength and beam, space group, contents, atoms, reflections given
// by hand, modulation vector, supercell and symmetry operators. Each takes its values whole or changes nothing.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "keywords/Tabrix_Argument_Parsers.hpp"
#include "keywords/Tabrix_Crystal_Data_Keywords.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_Crystal_Data_keywords.hpp"
#include "model/Tabrix_Settings.hpp"
#include "model/Tabrix_Settings_keywords.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Screen.hpp"
#include "services/Tabrix_Text_Utilities.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

// This file's writes, bound here: no header gives a writable reference.
namespace Tabrix_Crystal_Data::Keyword_Writes {
// The reference names the model object itself, so what one keyword stores the next one reads. It
// is static because the cell keywords' source file declares the same name in the same namespace,
// and internal linkage keeps the two from clashing at link time.
static auto& crystal_data = Keyword_Access::crystal_data();
}  // namespace Tabrix_Crystal_Data::Keyword_Writes
namespace Tabrix_Settings::Keyword_Writes {
static auto& X_anode_table = Keyword_Access::X_anode_table();
static auto& beam = Keyword_Access::beam();
}  // namespace Tabrix_Settings::Keyword_Writes

namespace Tabrix_Crystal_Data_Keywords {

namespace CD = Tabrix_Crystal_Data::Keyword_Writes;
using CD::crystal_data;
using namespace Tabrix_Crystal_Data;

namespace {

namespace AP = Tabrix_Argument_Parsers;
namespace TS = Tabrix_Settings;
using Tabrix_Screen::write_info;

// Reads one word as a finite number and writes value only on success. The start value is NaN, so a
// word that list-directed reading accepts without storing anything, such as a lone comma, fails
// the finite check instead of passing as 0. A slash ends a list-directed read, so "1/2" would come
// back as 1: such words are refused here, and the keywords that allow fractions send them to the
// fraction parsers.
bool read_real(std::string_view word, float& value) {
  float v = std::numeric_limits<float>::quiet_NaN();
  if (word.empty() || word.find('/') != std::string_view::npos) return false;
  if (!vx::rt::read_list_from(word, v).ok() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

// Reads count words starting at first; too few words is a failure, extra ones are ignored. The
// values are written one by one, so a failure at the third leaves two already stored in out:
// callers pass a local buffer and copy it to the model only after true.
bool read_reals(const std::vector<std::string>& words, std::size_t first, std::size_t count, float* out) {
  if (words.size() < first + count) return false;
  for (std::size_t i = 0; i < count; ++i) {
    if (!read_real(words[first + i], out[i])) return false;
  }
  return true;
}

std::string f_field(std::string_view format, float x) { return vx::rt::sformat(format, x); }

// Only tells the user that the list is full. The caller must return false itself before it appends
// anything.
void full_store(std::string_view keyword, std::size_t limit, std::string_view what) {
  write_info(std::string(" => ").append(keyword).append(": at most ").append(std::to_string(limit)).append(" ")
                 .append(what).append(" are kept: the line is skipped."));
}

// A string shorter than head compares unequal, so no length check is needed before the call.
bool begins_with(std::string_view s, std::string_view head) { return s.substr(0, head.size()) == head; }

}  // namespace

// Takes either an anode name (X-rays only) or a number. The anode lookup works directly on the
// shared beam, anode table and wavelength, so their state is copied first and put back when the
// word turns out to be neither.
bool wave_keyword(const std::vector<std::string>& words) {
  if (words.empty()) {
    write_argument_warning("0", "WAVE");
    return false;
  }
  Crystal_Data& d = crystal_data;
  // A wavelength that does not read leaves the beam and the anodes as they were.
  const auto anodes = TS::X_anode_table;
  const TS::Beam_State beam = TS::beam;
  const float wavelength = d.wavelength;
  const bool defined = d.wavelength_defined;
  // Taken before the lookup, so that the same answer governs both the lookup and the final anode
  // lock. With another beam the word must be a number.
  const bool x_rays = begins_with(TS::beam.beam_text, "x-rays");
  bool anode = false;
  if (x_rays) {
    TS::get_X_radiation(vx::rt::upper(words[0]));
    anode = TS::beam.X_anode_found;
  }
  // When an anode was found the number is not read, and w keeps the wavelength as it stands after
  // the lookup. Otherwise read_real replaces it or the whole line is undone.
  float w = d.wavelength;
  if (!anode && !read_real(words[0], w)) {
    TS::Keyword_Writes::X_anode_table = anodes;
    TS::Keyword_Writes::beam = beam;
    d.wavelength = wavelength;
    d.wavelength_defined = defined;
    Tabrix_Screen::write_read_error("WAVE");
    return false;
  }
  d.wavelength = w;
  d.wavelength_defined = true;
  // A wavelength typed as a number may still be that of an anode: incident_beam replaces it by the
  // Ka1 of an anode within the lock tolerance. It works on the stored wavelength, so it has to
  // come after the two assignments above.
  if (x_rays && !TS::beam.X_anode_found) AP::incident_beam();
  return true;
}

// Sets the three beam flags so that just one is true, together with the text that wave_keyword
// tests to decide whether an anode name is allowed. A line with BEAM X therefore has to precede
// WAVE with an anode name if another beam was in force.
bool beam_keyword(const std::vector<std::string>& words) {
  if (words.empty()) {
    write_argument_warning("0", "BEAM");
    return false;
  }
  Crystal_Data& d = crystal_data;
  TS::Beam_State& b = TS::Keyword_Writes::beam;
  const std::string word = vx::rt::upper(words[0].substr(0, std::min<std::size_t>(32, words[0].size())));
  // The first letter alone selects X-rays. The whole upper-case word then goes to the anode
  // lookup, which may recognise an anode in it. front() needs a word that is not empty, which
  // argument_words ensures.
  if (word.front() == 'X') {
    b.beam_is_X_rays = true;
    b.beam_is_neutrons = b.beam_is_electrons = false;
    b.beam_text = "x-rays";
    // A beam word that names no anode keeps the wavelength known before, if any.
    const bool known = d.wavelength_defined;
    TS::get_X_radiation(word);
    // The flag known was read before the lookup, so a wavelength given earlier still counts as
    // defined when the word names no anode.
    d.wavelength_defined = b.X_anode_found || known;
  } else if (begins_with(word, "NEUT") || begins_with(word, "ELEC")) {
    const bool neutrons = begins_with(word, "NEUT");
    b.beam_is_neutrons = neutrons;
    b.beam_is_electrons = !neutrons;
    b.beam_is_X_rays = false;
    b.beam_text = neutrons ? "neutrons" : "electrons";
    float w = 0.f;
    // A wavelength is taken here when exactly one word follows the beam name and reads as a
    // number, as in "NEUT 1.5". With the beam name alone the earlier wavelength stays.
    if (words.size() == 2 && read_real(words[1], w)) {
      d.wavelength = w;
      d.wavelength_defined = true;
    }
  }
  b.beam_defined = true;
  write_info(std::string("    . beam_type: ").append(vx::rt::trim(b.beam_text)));
  return true;
}

// Builds the group once as a trial and keeps only the symbol, cut at 20 characters. The trial
// group is dropped at the end of the block.
bool space_group_keyword(std::string_view line) {
  const std::string text = argument_text(line);
  if (vx::rt::len_trim(text) == 0) {
    write_argument_warning("0", "SPGR");
    return false;
  }
  Crystal_Data& d = crystal_data;
  const std::string symbol = text.substr(0, std::min<std::size_t>(20, text.size()));
  write_info("");
  write_info(std::string("  > SPACE GROUP : ").append(vx::rt::trim(symbol)));
  // A setting the table does not have for the symbol (R -3 c:Q, P 1:2) would be built from the symbol without it,
  // as a group without a number: it is refused in one line and the group known before stays. A symbol without a
  // setting is taken as written, the report saying when it names no group; one the table does not spell so
  // (F 2 d d) is read by its letters.
  {
    namespace CS = ORVL_Crystallographic_Symmetry;
    CS::Space_Group group;
    // The symmetry error flag is shared, so it is cleared before the trial to make sure that an
    // error seen afterwards comes from this symbol.
    CS::Reset_Symmetry_Error();
    CS::Set_SpaceGroup(vx::rt::trim(symbol), group);
    const bool setting = symbol.find(':') != std::string::npos;
    // Has to be worked out before the next reset, which wipes the flag it reads. Without a colon
    // in the symbol it is false whatever the trial gave.
    const bool refused = setting && (CS::Symmetry_Error || group.Number == 0 || group.Multiplicity <= 0);
    // Clears what the trial left behind, so that a later symmetry calculation does not meet an
    // error that belongs to this check.
    CS::Reset_Symmetry_Error();
    if (refused) {
      write_info("");
      write_info(" >>> Erroneous space group !!!");
      write_info("");
      return false;
    }
  }
  d.current_space_group_symbol = symbol;
  d.space_group_defined = true;
  return true;
}

// Works on two lines: the symbols come from SFAC, the cell contents from the UNIT line matched by
// position. "C H O" with "96 120 16" gives C 96, H 120 and O 16. The model is not touched until
// all the counts have been read and checked.
bool sfac_keyword(std::string_view line, const std::vector<std::string>& words,
                  const std::function<std::string()>& unit_line) {
  if (words.empty()) {
    write_argument_warning("0", "SFAC");
    return false;
  }
  std::vector<Species> species(words.size());
  for (std::size_t i = 0; i < words.size(); ++i) species[i].symbol = vx::rt::upper(words[i].substr(0, std::min<std::size_t>(6, words[i].size())));
  write_info("");
  write_info(std::string("  > ").append(vx::rt::trim(line)));
  // Called after the echo, so that the SFAC line is shown before the next line is asked for or
  // read. It is called once, and the UNIT line is used up even when its values are then refused.
  const std::string units = unit_line();
  std::vector<std::string> values;
  std::size_t p = 0;
  const std::string_view u = units;
  // Stops at one value per symbol, so further numbers on the UNIT line are ignored. Too few values
  // are caught by the size check in read_reals.
  while (p < u.size() && values.size() < species.size()) {
    while (p < u.size() && (u[p] == ' ' || u[p] == ',')) ++p;
    std::size_t e = p;
    while (e < u.size() && u[e] != ' ' && u[e] != ',') ++e;
    if (e > p) values.emplace_back(u.substr(p, e - p));
    p = e;
  }
  std::vector<float> content(species.size());
  if (!read_reals(values, 0, species.size(), content.data()) ||
      !std::all_of(content.begin(), content.end(), species_count_fits)) {
    Tabrix_Screen::write_read_error("UNIT");
    return false;
  }
  Crystal_Data& d = crystal_data;
  for (std::size_t i = 0; i < species.size(); ++i) species[i].cell_content = content[i];
  // The new list replaces the old one whole, and formula_count is 0 in each entry since SFAC gives
  // contents only. The content text is built from this list, so it has to be assigned before
  // set_cell_content_string runs.
  d.species = species;
  d.SFAC_defined = true;
  // SFAC, CONT and CHEM are alternative sources of the contents. The flag of the last one taken is
  // set and the others cleared, as cont_keyword does too.
  d.CHEM_defined = d.CONT_defined = false;
  AP::set_cell_content_string();
  return true;
}

bool cont_keyword(std::string_view line, const std::vector<std::string>& words) {
  if (words.empty()) {
    write_argument_warning("0", "CONT");
    return false;
  }
  // Words go in pairs, a symbol and then its count: in "C 96 H 120" words 0 and 1 make the first
  // species, words 2 and 3 the second. The list stays local until each count has been read, so a
  // bad one leaves the earlier contents in place.
  std::vector<Species> species(words.size() / 2);
  for (std::size_t i = 0; i < species.size(); ++i) {
    const std::string& w = words[2 * i];
    species[i].symbol = vx::rt::upper(w.substr(0, std::min<std::size_t>(6, w.size())));
    if (!read_real(words[2 * i + 1], species[i].cell_content) || !species_count_fits(species[i].cell_content)) {
      Tabrix_Screen::write_read_error("CONT");
      return false;
    }
  }
  Crystal_Data& d = crystal_data;
  d.species = species;
  write_info("");
  write_info(std::string("  > ").append(vx::rt::trim(line)));
  d.CONT_defined = true;
  d.CHEM_defined = d.SFAC_defined = false;
  // The text is the line as typed, keyword included, and not the layout that
  // set_cell_content_string makes for SFAC.
  d.cell_content_text = vx::rt::trim(line);
  return true;
}

bool chem_keyword(std::string_view line) {
  const std::string text = argument_text(line);
  const int n = Tabrix_Screen::count_words(text);
  if (n == 0) {
    write_argument_warning("0", "CHEM");
    return false;
  }
  // The word count tells the decoder how many items to expect. It reports its own read error under
  // the default name CHEM, so no message is added here.
  return AP::decode_chem_string(text, n);
}

// Five words are the least: label, type and three coordinates. Biso and occupancy are optional and
// keep the defaults of Atom, 0 and 1. The atom is filled locally and appended only when each value
// has been read.
bool atom_keyword(std::string_view, const std::vector<std::string>& words) {
  if (words.size() < 5) {
    write_argument_warning("5", "ATOM");
    return false;
  }
  Crystal_Data& d = crystal_data;
  if (d.atoms.size() >= Max_Atoms) {
    full_store("ATOM", Max_Atoms, "atoms");
    return false;
  }
  Atom a;
  a.label = words[0].substr(0, std::min<std::size_t>(8, words[0].size()));
  a.type = words[1].substr(0, std::min<std::size_t>(4, words[1].size()));
  // The coordinate words without their standard deviations.
  std::vector<std::string> values;
  std::string text;
  for (std::size_t i = 2; i < words.size(); ++i) {
    std::string w = words[i];
    // Both parentheses are needed for the cut: "0.1234(5)" becomes "0.1234", while a word with
    // only one of them is left as it is and judged by the number reader.
    const std::size_t open = w.find('('), close = w.find(')');
    if (open != std::string::npos && close != std::string::npos) w.resize(open);
    values.push_back(w);
    text.append(w).append(" ");
  }
  std::size_t shown = 3;
  bool ok = true;
  // One slash anywhere sends all the values to the fraction parser, since read_real refuses them.
  // That parser takes plain numbers too, so "1/4 0.25 0" may be mixed. All five numbers are then
  // shown, defaults included.
  if (text.find('/') != std::string::npos) {
    ok = AP::get_atom_coord(text, a);
    shown = 5;
  } else {
    ok = read_reals(values, 0, 3, a.coord.data());
    if (ok && values.size() > 3) {
      ok = read_real(values[3], a.Biso);
      shown = 4;
    }
    if (ok && values.size() > 4) {
      ok = read_real(values[4], a.occupancy);
      shown = 5;
    }
  }
  if (!ok) {
    Tabrix_Screen::write_read_error("ATOM");
    return false;
  }
  d.atoms.push_back(a);
  std::string out = std::string("  > ATOM: ").append(vx::rt::sformat("(a6,a6)", a.label, a.type));
  const std::array<float, 5> v = {a.coord[0], a.coord[1], a.coord[2], a.Biso, a.occupancy};
  for (std::size_t i = 0; i < shown; ++i) out.append(" ").append(f_field("(f9.6)", v[i]));
  write_info("");
  write_info(out);
  return true;
}

// The reflection is stored before the cell is looked at. A missing cell brings only a notice, and
// the result is still true, so reflections may be given ahead of CELL.
bool hkl_keyword(const std::vector<std::string>& words, bool sf, bool keyboard) {
  const char* name = sf ? "SFAC_HKL" : "HKL";
  if (words.size() < 3) {
    write_argument_warning("3", name);
    return false;
  }
  std::array<float, 3> h{};
  if (!read_reals(words, 0, 3, h.data())) {
    Tabrix_Screen::write_read_error(name);
    return false;
  }
  Crystal_Data& d = crystal_data;
  std::vector<std::array<float, 3>>& list = sf ? d.sf_hkl_list : d.hkl_list;
  // Comes before the limit check, so at the keyboard the list is empty there and the new
  // reflection always fits. The earlier entry is dropped only once the new indices have been read.
  if (keyboard) list.clear();
  if (list.size() >= Max_Hand_Reflections) {
    full_store(name, Max_Hand_Reflections, "reflections");
    return false;
  }
  list.push_back(h);
  std::string values;
  for (float x : h) values.append(f_field("(f6.2)", x));
  write_info(std::string(sf ? "  > Structure factor calculation for : " : "  > HKL: ").append(values));
  if (!d.cell_defined) {
    write_info("");
    write_info(sf ? "   CELL parameters have to be known for structure factor calculation ..."
                  : "   CELL parameters have to be known for d_hkl calculation ...");
    write_info("");
  }
  return true;
}

bool qvec_keyword(std::string_view line, const std::vector<std::string>& words) {
  if (words.size() < 3) {
    write_argument_warning("3", "QVEC");
    return false;
  }
  std::array<float, 3> q{};
  const std::string text = argument_text(line);
  // A slash anywhere chooses the parser that knows fractions, as in "0 1/3 0.25". Without one the
  // words are read as plain numbers.
  const bool ok = text.find('/') != std::string::npos ? AP::get_qvec_coord(text, q) : read_reals(words, 0, 3, q.data());
  if (!ok) {
    Tabrix_Screen::write_read_error("QVEC");
    return false;
  }
  Crystal_Data& d = crystal_data;
  d.modulation_vector = q;
  d.QVEC_defined = true;
  std::string values;
  for (float x : q) values.append(f_field("(f6.2)", x));
  write_info(std::string("  > QVEC: ").append(values));
  return true;
}

bool supercell_keyword(const std::vector<std::string>& words) {
  if (words.size() < 3) {
    write_argument_warning("3", "SUPERCELL");
    return false;
  }
  std::array<float, 3> f{};
  bool ok = read_reals(words, 0, 3, f.data());
  // The bound also keeps the conversion to int below within range, where a larger float would be
  // undefined behaviour.
  for (float x : f) ok = ok && std::fabs(x) < 1.0e6f;  // a multiplier is a whole number of cells
  if (!ok) {
    Tabrix_Screen::write_read_error("SUPERCELL");
    return false;
  }
  Crystal_Data& d = crystal_data;
  for (std::size_t i = 0; i < 3; ++i) {
    // The conversion drops the decimals, so 2.7 gives 2 and 0.5 gives 0, which then becomes 1. A
    // negative factor keeps its sign.
    const int n = static_cast<int>(f[i]);
    d.supercell_factors[i] = n == 0 ? 1 : n;
  }
  d.SUPERCELL_defined = true;
  if (words.size() > 3 && vx::rt::upper(words[3]) == "PCR") d.supercell_PCR = true;
  return true;
}

// Takes an operator in one of two forms, 12 numbers or x,y,z text, and records in as_text which
// one was filled. The text is lowered first, so "X,Y,Z" is accepted.
bool symm_keyword(std::string_view line) {
  const std::string text = vx::rt::lower(argument_text(line));
  if (vx::rt::len_trim(text) == 0) {
    write_argument_warning("0", "SYMM");
    return false;
  }
  Crystal_Data& d = crystal_data;
  if (d.symmetry_operators.size() >= Max_Symmetry_Operators) {
    full_store("SYMM", Max_Symmetry_Operators, "operators");
    return false;
  }
  Symmetry_Operator op;
  // The letter x tells the forms apart. An operator that can be inverted must use x in some
  // component, as "-y,x-y,z+1/3" does, and a list of numbers has none.
  if (text.find('x') == std::string::npos) {
    std::array<float, 12> v{};
    // A list-directed read may leave values untouched, for instance between two commas. NaN marks
    // them, so a gap is refused instead of being taken as 0.
    v.fill(std::numeric_limits<float>::quiet_NaN());
    bool ok = vx::rt::read_list_from(text, v).ok();
    for (float x : v) ok = ok && std::isfinite(x);
    if (!ok) {
      Tabrix_Screen::write_read_error("SYMM");
      return false;
    }
    for (std::size_t i = 0; i < 3; ++i) {
      // Each row is given with its translation, four numbers at a time: row 1 is v[4], v[5] and
      // v[6] with translation v[7].
      for (std::size_t j = 0; j < 3; ++j) op.rotation[i][j] = v[4 * i + j];
      op.translation[i] = v[4 * i + 3];
    }
    op.as_text = false;
  } else {
    // The operator is taken only whole: three components, none empty. A missing or an extra one would leave a
    // component that no symmetry calculation can read.
    std::vector<std::string> parts(1);
    // Each comma opens a new part and blanks are dropped, so "x, 1/2 + y, z" gives "x", "1/2+y"
    // and "z". A comma at the end leaves an empty fourth part, which fails the check below.
    for (char c : text) {
      if (c == ',') {
        parts.emplace_back();
      } else if (c != ' ') {
        parts.back().push_back(c);
      }
    }
    bool whole = parts.size() == 3;
    for (const std::string& p : parts) whole = whole && !p.empty();
    if (!whole) {
      write_info("");
      write_info("  ! Wrong SYMM operator: three components (x,y,z form) are needed !");
      write_info("");
      return false;
    }
    for (std::size_t i = 0; i < 3; ++i) op.text[i] = parts[i].substr(0, std::min<std::size_t>(12, parts[i].size()));
    op.as_text = true;
  }
  d.symmetry_operators.push_back(op);
  d.symm_op_defined = true;
  return true;
}

}  // namespace Tabrix_Crystal_Data_Keywords
