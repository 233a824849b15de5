// The argument file of the crystal-data keywords: every form of their arguments and their broken forms, with the
// screen lines and what each line stored, against its golden listing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/Tabrix_Shell.hpp"
#include "app/shell/Tabrix_Start_Values.hpp"
#include "keywords/Tabrix_Crystal_Data_Keywords.hpp"
#include "keywords/Tabrix_Keyword_Vocabulary.hpp"
#include "model/Tabrix_Crystal_Size.hpp"
#include "model/Tabrix_Settings.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "readers/Tabrix_Cell_Keyword_Files.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "support/listing_support.hpp"

namespace CD = Tabrix_Crystal_Data::Test_Writes;
namespace KV = Tabrix_Keyword_Vocabulary;
namespace TS = Tabrix_Settings;
using vxtest::Lines;

namespace {

// Ten columns with five decimals for each value and no separator of its own: 0.5 gives three
// blanks and 0.50000. The golden listing depends on this width.
template <std::size_t N>
std::string numbers(const std::array<float, N>& v) {
  std::string s;
  for (const float x : v) s += vx::rt::sformat("(f10.5)", x);
  return s;
}

// What the crystal data hold beyond their start values.
void dump_crystal_data(Lines& out) {
  const CD::Crystal_Data& d = CD::crystal_data;
  // A default-made record to compare with, needed for the content text, which has no flag saying
  // that it was set.
  const CD::Crystal_Data start;
  // Items with a flag are written when the flag is up, lists when they hold something. After a
  // line that stored nothing, only what the start values themselves define can appear.
  if (d.cell_defined) out.push_back("  = cell:" + numbers(d.cell_parameters));
  if (d.cell_esd_defined) out.push_back("  = esd: " + numbers(d.cell_parameters_esd));
  if (d.wavelength_defined) out.push_back("  = wave:" + numbers(std::array<float, 1>{d.wavelength}));
  for (const TS::Anode_Row& r : TS::X_anode_table) {
    if (r.selected) out.push_back("  = anode " + r.symbol);
  }
  const TS::Beam_State& b = TS::beam;
  if (b.beam_defined) out.push_back("  = beam: " + b.beam_text);
  if (!d.job_title.empty()) out.push_back("  = title: [" + d.job_title + "]");
  if (d.size_defined) out.push_back("  = size:" + numbers(d.crystal_size));
  if (d.Z_defined) out.push_back("  = Z:" + numbers(std::array<float, 1>{d.Z_unit}) + " " + std::to_string(d.Z_unit_integer));
  if (d.space_group_defined) out.push_back("  = group: [" + d.current_space_group_symbol + "]");
  if (!d.species.empty()) {
    std::string s = "  = species:";
    for (const CD::Species& e : d.species) s += " " + vx::rt::trim(e.symbol) + vx::rt::sformat("(f7.2)", e.formula_count);
    // The marks after the species tell which keyword they came from; more than one mark would show
    // that a source failed to clear another's flag.
    out.push_back(s + (d.SFAC_defined ? " (SFAC)" : "") + (d.CONT_defined ? " (CONT)" : "") +
                  (d.CHEM_defined ? " (CHEM)" : ""));
  }
  if (d.cell_content_text != start.cell_content_text) out.push_back("  = content: [" + d.cell_content_text + "]");
  for (const CD::Atom& a : d.atoms) {
    out.push_back("  = atom " + a.label + " " + a.type + numbers(a.coord) +
                  numbers(std::array<float, 2>{a.Biso, a.occupancy}));
  }
  for (const auto& h : d.hkl_list) out.push_back("  = hkl:" + numbers(h));
  for (const auto& h : d.sf_hkl_list) out.push_back("  = sf_hkl:" + numbers(h));
  if (d.QVEC_defined) out.push_back("  = qvec:" + numbers(d.modulation_vector));
  if (d.SUPERCELL_defined) {
    out.push_back("  = supercell: " + std::to_string(d.supercell_factors[0]) + " " +
                  std::to_string(d.supercell_factors[1]) + " " + std::to_string(d.supercell_factors[2]));
  }
  for (const CD::Symmetry_Operator& o : d.symmetry_operators) {
    out.push_back("  = symm: " + o.text[0] + ", " + o.text[1] + ", " + o.text[2]);
  }
}

// One line to the reader of its keyword, as a keyword file gives it; SFAC takes its UNIT line from the text given.
bool take(const std::string& name, const std::string& line) {
  // The words come without the keyword itself. Readers for which the spacing or the raw text
  // counts, such as the title or the space group, get the whole line instead, and some get both.
  const std::vector<std::string> w = Tabrix_Crystal_Data_Keywords::argument_words(line);
  if (name == "CELL") return Tabrix_Cell_Keyword_Files::cell_keyword(w);
  if (name == "TITL") {
    // The title reader returns no result, so a title counts as taken whatever it holds.
    Tabrix_Crystal_Data_Keywords::title_keyword(line);
    return true;
  }
  if (name == "SIZE") return Tabrix_Crystal_Data_Keywords::size_keyword(w);
  if (name == "ZUNIT") return Tabrix_Crystal_Data_Keywords::zunit_keyword(w);
  if (name == "WAVE") return Tabrix_Crystal_Data_Keywords::wave_keyword(w);
  if (name == "BEAM") return Tabrix_Crystal_Data_Keywords::beam_keyword(w);
  if (name == "SG") return Tabrix_Crystal_Data_Keywords::space_group_keyword(line);
  // A keyword file would have UNIT on its next line; here a function hands over four fixed counts.
  // They serve up to four elements, and a fifth would find no count.
  if (name == "SFAC") return Tabrix_Crystal_Data_Keywords::sfac_keyword(line, w, [] { return std::string("96 120 8 16"); });
  if (name == "CONT") return Tabrix_Crystal_Data_Keywords::cont_keyword(line, w);
  if (name == "CHEM") return Tabrix_Crystal_Data_Keywords::chem_keyword(line);
  if (name == "ATOM") return Tabrix_Crystal_Data_Keywords::atom_keyword(line, w);
  // The first flag chooses the structure-factor list, the second means keyboard entry. With the
  // second off, a reflection is added to its list and does not replace it.
  if (name == "HKL") return Tabrix_Crystal_Data_Keywords::hkl_keyword(w, false, false);
  if (name == "SF_HKL") return Tabrix_Crystal_Data_Keywords::hkl_keyword(w, true, false);
  if (name == "QVEC") return Tabrix_Crystal_Data_Keywords::qvec_keyword(line, w);
  if (name == "SUPERCELL") return Tabrix_Crystal_Data_Keywords::supercell_keyword(w);
  if (name == "SYMM") return Tabrix_Crystal_Data_Keywords::symm_keyword(line);
  // A keyword in the argument file without a branch above fails the test by name, but the run goes
  // on and lists the line as refused.
  ADD_FAILURE() << "no reader for " << name;
  return false;
}

class TabrixCrystalDataArguments : public vxtest::UnitListingTest {
 protected:
  TabrixCrystalDataArguments() : UnitListingTest("tabrix_crystal_args_") {}
  // The stores filled here are global, so they go back to their start values before the base class
  // ends its own work.
  void TearDown() override {
    CD::reset_crystal_data();
    Tabrix_Crystal_Size::reset_crystal_size();
    Tabrix_Start_Values::set_global_defaults();
    Tabrix_Shell::reset_shell();
    UnitListingTest::TearDown();
  }
};

// Each line starts from the start values, so that its listing shows what it stored alone and a refused line
// shows that it stored nothing.
TEST_F(TabrixCrystalDataArguments, EveryFormAgainstItsGoldenListing) {
  Lines out;
  for (const std::string& typed :
       vxtest::ReadLines(std::string(VX_TEST_DATA_DIR) + "/tabrix/keywords/args_crystal.qvl")) {
    // Comments and blank lines are copied unchanged, so the golden listing keeps the layout of the
    // argument file. The test for an empty line comes first, before the first character is looked
    // at.
    if (typed.empty() || typed[0] == '!') {
      out.push_back(typed);
      continue;
    }
    CD::reset_crystal_data();
    Tabrix_Crystal_Size::reset_crystal_size();
    Tabrix_Start_Values::set_global_defaults();
    // The readers get capitals, titles included, while the listing echoes the line as typed.
    const std::string line = vx::rt::upper(typed);
    const int number = KV::keyword_number(KV::line_keyword(line));
    // Keywords are numbered from 1 and 0 means unknown. The test has to stop here, because 0 - 1
    // as an index would wrap to a huge value on the next line.
    ASSERT_NE(number, 0) << typed;
    // The choice of reader goes by the name in the vocabulary entry, not by the word on the line.
    const std::string name(KV::keyword_entries()[static_cast<std::size_t>(number - 1)].name);
    out.push_back("> " + typed);
    bool taken = false;
    // Capture runs the reader to its end before the first screen line is added, so taken is
    // settled by the time the outcome is written.
    for (const std::string& l : Capture(6, [&] { taken = take(name, line); })) out.push_back("  | " + vx::rt::trim(l));
    out.push_back(taken ? "  = taken" : "  = refused");
    dump_crystal_data(out);
  }
  // One comparison after all lines, so a single run shows every difference from the golden
  // listing.
  vxtest::ExpectSameLines(out, vxtest::Fixture("tabrix/keywords", "args_crystal.out"));
}

}  // namespace
