// The absences program's search: the space-group settings of a crystal system that the observed absences allow, ranked.
#include "core/Absenta_Search.hpp"

#include <algorithm>
#include <cctype>
#include <string>

#include "Staged_Output.hpp"
#include "core/Absenta_Input.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "math/orvl_math_general.hpp"
#include "reflections/ORVL_Reflection_Utilities.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "symmetry/ORVL_Symmetry_Tables.hpp"

namespace AI = Absenta_Input;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace RU = ORVL_Reflection_Utilities;
namespace ST = ORVL_Symmetry_Tables;

namespace Absenta_Search {

namespace {

const std::string Rule = "   " + std::string(71, '-') + " ";
const std::string Head_Rule = "     " + std::string(69, '-');

const char* const Banner[7] = {
    nullptr,
    "     PROGRAM ABSENTA: attempt to select the possible space groups from ",
    "                          an experimental Powder Diffraction Pattern       ",
    "                          or a single crystal list of structure factors    ",
    nullptr,
    "               Version 0.01, a program built on the library Orvalib",
    nullptr,
};

// Where the lines of a run go: the listing file, the "Info Window" (each line without its trailing blanks).
struct Output {
  Absenta_Input::Reporter& report;
  std::string name;  // the listing's, which its work file replaces at the close
  int unit = 0;
  bool first_info = true;
  void file(const std::string& line) const { vx::rt::write_line(unit, line); }
  void info(const std::string& line) {
    if (first_info) {
      report.info_line(vx::rt::trim(line), 1);
      first_info = false;
    } else {
      report.info_line(vx::rt::trim(line), 0);
    }
  }
  void both(const std::string& line) {
    info(line);
    file(line);
  }
  // The listing closed and put under its name; a file that did not take every line (a full disk) is said in one box
  // and leaves the listing of that name as it was.
  void close() const {
    if (!Staged_Output::Commit(unit, name).ok()) report.error(std::string("Error writing the file: ").append(name));
  }
};

const ST::Setting_Entry& entry(int k) { return ST::Setting_Table(k); }

std::string hm_of(int k) { return vx::rt::fit(vx::rt::adjustl(entry(k).HM_Symbol.view()), 12); }
std::string hall_of(int k) { return vx::rt::fit(entry(k).Hall_Symbol.view(), 15); }

// The whole Hall symbol: two of the table's have 16 characters, and their first 15 lose the closing parenthesis of
// the change of basis, which no builder reads. The listing still prints 15.
void build_group(int k, CS::Space_Group& g) { CS::Set_SpaceGroup(entry(k).Hall_Symbol.trimmed(), g, "HAL"); }

}  // namespace

bool system_range(char letter, int& first, int& last, std::string& name) {
  struct Row {
    char letter;
    const char* name;
    int first, last;
  };
  static const Row rows[] = {{'M', "Monoclinic", 15, 162}, {'O', "Orthorhombic", 163, 409},
                             {'T', "Tetragonal", 410, 494}, {'R', "Trigonal", 495, 526},
                             {'H', "Hexagonal", 527, 553},  {'C', "Cubic", 554, 612}};
  for (const Row& r : rows) {
    if (r.letter != letter) continue;
    first = r.first;
    last = r.last;
    name = vx::rt::fit(r.name, 12);
    return true;
  }
  return false;
}

std::string listed_symbol(const std::string& hm_symbol) {
  std::string s = vx::rt::fit(vx::rt::adjustl(hm_symbol), 12);
  for (size_t i = 1; i < s.size(); ++i) s[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
  return s;
}

Outcome search_groups_by_absences(AI::Absence_Settings& s, AI::Reporter& report, std::vector<Candidate>& listed) {
  listed.clear();
  if (!ST::Setting_Table.allocated()) ST::Load_Setting_Table();
  // Without a wavelength, or with an angle outside the half circle, powder data have no s_max to generate to.
  if (s.Powder && (!(s.Wavelength > 0.0f) || !(s.Max_Angle > 0.0f) || s.Max_Angle > 180.0f)) {
    report.warning("Please, Check your Input Information. Try again!");
    return Outcome::Not_Read;
  }
  AI::Observed_Reflection_List r;
  Output out{report, AI::listing_name(s)};
  if (!AI::read_reflections(s, r, out.unit, report)) return Outcome::Not_Read;

  int first = 0, last = 0;
  std::string system_name;
  // The dialog refuses a run without a crystal system; a letter outside the table has no range to test.
  if (!system_range(s.System, first, last, system_name)) {
    out.close();
    report.error(std::string("Illegal crystal system: ").append(1, s.System));
    return Outcome::Not_Read;
  }
  const int n = r.N;
  r.Good(1) = 1;

  out.info("    ");
  for (const char* line : Banner) {
    const std::string text = line ? vx::rt::fit(line, 75) : Rule;
    out.both(text);
  }
  out.both("    ");
  out.both("   Conditions: ");
  out.both(std::string("                Input hkl-file      : ").append(s.Reflection_File.trimmed()));
  out.both(std::string("                Crystal System      : ").append(system_name));
  out.both(std::string("                Check centred cells?: ").append(1, s.Centred));
  if (s.Powder) {
    out.both(vx::rt::sformat_fitted("(a,f8.4)", "                Maximum angle       : ", s.Max_Angle));
    out.both(vx::rt::sformat_fitted("(a,f8.4)", "                Number of FWHMs     : ", s.N_FWHM));
  }
  out.both(vx::rt::sformat_fitted("(a,f8.2)", "                Threshold in %      : ", s.Threshold));
  out.both("    ");
  out.info(std::string(" => Title of the hkl file: ").append(s.Title.trimmed()));
  out.info("    ");
  out.file(std::string(" => Title of the hkl file: ").append(s.Title.trimmed()));
  out.file("");
  out.file(" => List of read reflections:");
  out.file("");

  int good = 0;
  std::string second_line;
  if (!s.Powder) {
    out.file("       h   k   l   Intensity       Sigma    Goodness(1: good) ");
    for (int i = 1; i <= n; ++i) {
      if (r.Intensity(i) > s.N_Sigma * r.Sigma(i)) {
        r.Good(i) = 1;
        ++good;
      }
      out.file(vx::rt::sformat_fitted("(4x,3i4,2f12.4,i4)", r.H(i), r.K(i), r.L(i), r.Intensity(i), r.Sigma(i), r.Good(i)));
    }
    if (good <= 4) second_line = "Humm..., re-measure your crystal! ";
  } else {
    out.file("       h   k   l   Intensity       Sigma      2theta       FWHM  Good?");
    auto row = [&](int i) {
      out.file(vx::rt::sformat_fitted("(4x,3i4,4f12.4,i4)", r.H(i), r.K(i), r.L(i), r.Intensity(i), r.Sigma(i),
                               r.Two_Theta(i), r.FWHM(i), r.Good(i)));
    };
    row(1);
    good = 1;
    const std::string diminish = vx::rt::sformat_fitted("(a,f8.4)", "... diminish de value of DFW, now DFW= ", s.N_FWHM);
    if (n < 3) {
      second_line = diminish;
    } else {
      for (int i = 2; i <= n - 1; ++i) {
        const float w = (r.FWHM(i - 1) + r.FWHM(i) + r.FWHM(i + 1)) * s.N_FWHM / 3.0f;
        if (r.Two_Theta(i) - w > r.Two_Theta(i - 1) && r.Two_Theta(i + 1) - w > r.Two_Theta(i)) {
          r.Good(i) = 1;
          ++good;
        }
        row(i);
      }
      if (good < 5) second_line = diminish;
    }
  }
  if (!second_line.empty()) {
    // The listing is closed before the box, so that what it holds is on the disk whatever the answer.
    out.close();
    // An error box, not the stop box of a question: whatever the answer the session goes on.
    report.error(std::string("Too few GOOD reflections! \r\n").append(vx::rt::trim(second_line)));
    return Outcome::Too_Few_Good;
  }

  // The settings keep the percentage the user gave: a later search, and the dialog's field, read it again.
  const float t = r.Max_Intensity * 0.01f * s.Threshold;

  std::vector<Candidate> candidates;
  CS::Space_Group g;
  for (int k = first; k <= last && candidates.size() < 1000; ++k) {
    const int number = entry(k).IT_Number;
    if (std::any_of(candidates.begin(), candidates.end(),
                    [&](const Candidate& c) { return entry(c.Entry).IT_Number == number; }))
      continue;
    if (hm_of(k)[0] != 'P' && !s.Check_Centred) continue;
    build_group(k, g);
    int count = 0;
    bool rejected = false;
    for (int i = 1; i <= n && !rejected; ++i) {
      if (s.Powder && r.Good(i) == 0) continue;
      if (!RU::Reflection_Absent(vx::rt::V3<int>{r.H(i), r.K(i), r.L(i)}, g)) continue;
      if (s.Powder) {
        if (r.Intensity(i) < t) ++count;
        if (r.Intensity(i) > t) rejected = true;
      } else {
        if (r.Good(i) == 0 || r.Intensity(i) < t) ++count;
        if (r.Intensity(i) > t && r.Good(i) == 1) rejected = true;
      }
    }
    if (!rejected) candidates.push_back({k, count, 0.0f});
  }

  out.info("   ");
  out.file("");
  out.both(vx::rt::sformat_fitted("(a,i5)", " => Number of good reflections  : ", good));
  out.both(vx::rt::sformat_fitted("(a,f12.4)", "    Maximum intensity           : ", r.Max_Intensity));
  out.both(vx::rt::sformat_fitted("(a,f12.4)", "    Minimum (for observed)      : ", t));
  out.both(vx::rt::sformat_fitted("(a,i3)", "    Number of Space Group tested: ", last - first + 1));
  out.info("   ");
  out.file("");
  const int nc = static_cast<int>(candidates.size());
  out.both(vx::rt::sformat_fitted("(a,i3,a)", " => LIST OF POSSIBLE SPACE GROUPS, a total of ", nc, " groups are possible"));
  out.both(Head_Rule);
  out.both(s.Powder ? "     Number(IT)      Hermann-Mauguin Symbol     Hall Symbol         Merit "
                    : "     Number(IT)      Hermann-Mauguin Symbol     Hall Symbol       Absences");
  out.both(Head_Rule);

  vx::rt::Vec<int> counts(std::max(nc, 1), 0), order(std::max(nc, 1), 0);
  if (s.Powder) {
    ORVL_Cell_Metrics::Cell_Type cell;
    ORVL_Cell_Metrics::Set_Cell_Metrics(vx::rt::V3<float>{s.Cell(1), s.Cell(2), s.Cell(3)},
                                        vx::rt::V3<float>{s.Cell(4), s.Cell(5), s.Cell(6)}, cell);
    const float s_max = orvl_math_general::sind_sp(s.Max_Angle / 2.0f) / s.Wavelength;
    int largest = 0;
    vx::rt::Vec<RU::Reflection_Entry> generated;
    for (Candidate& c : candidates) {
      build_group(c.Entry, g);
      const int room = RU::Max_Reflections(s_max + 0.1f, cell.Volume, std::nullopt, g.Multiplicity);
      generated.allocate(std::max(room, 1));
      int ng = 0;
      RU::Sorted_Reflection_Set(cell, g, true, 0.01f, s_max, "s", ng, generated);
      int positions = 1;
      for (int j = 2; j <= ng; ++j)
        if (generated(j).S - generated(j - 1).S >= 0.0001f) ++positions;
      c.Count = positions;
      largest = std::max(largest, positions);
    }
    for (int i = 1; i <= nc; ++i) counts(i) = candidates[static_cast<size_t>(i - 1)].Count;
    orvl_math_general::sort_i(counts, nc, order);
    for (int i = 1; i <= nc; ++i) {
      Candidate& c = candidates[static_cast<size_t>(order(i) - 1)];
      c.Merit = static_cast<float>(largest) / static_cast<float>(c.Count);
      listed.push_back(c);
    }
  } else {
    for (int i = 1; i <= nc; ++i) counts(i) = candidates[static_cast<size_t>(i - 1)].Count;
    orvl_math_general::sort_i(counts, nc, order);
    for (int i = nc; i >= 1; --i) listed.push_back(candidates[static_cast<size_t>(order(i) - 1)]);
  }
  for (const Candidate& c : listed) {
    const std::string head = vx::rt::sformat_fitted("(i10,19x,a12,10x,a15)", entry(c.Entry).IT_Number,
                                             listed_symbol(hm_of(c.Entry)), hall_of(c.Entry));
    out.both(head + (s.Powder ? vx::rt::sformat_fitted("(f8.2)", c.Merit) : vx::rt::sformat_fitted("(i8)", c.Count)));
  }
  out.close();
  return Outcome::Listed;
}

}  // namespace Absenta_Search
