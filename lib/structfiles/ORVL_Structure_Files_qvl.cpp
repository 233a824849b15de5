// Structure files: the .qvl structure reader (cell, space group and atoms of one phase) and the job reader.
#include <cmath>
#include <string>
#include <vector>

#include "math/orvl_math_general.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "structfiles/ORVL_Structure_Files.hpp"
#include "structfiles/ORVL_Structure_Files_qvl_pieces.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace ORVL_Structure_Files {

namespace CS = ORVL_Crystallographic_Symmetry;
namespace TT = ORVL_Text_Tools;
using detail::at_line;
using detail::leading_upper;

namespace {

// Q is 4 pi sin(theta)/lambda, so the Q limits of a pattern are its sin(theta)/lambda limits times
// this factor.
constexpr float Four_Pi_F = 12.566371f;
constexpr float Default_Lambda = 1.5405f;

// The line after its leading blanks, from character `from` on, to character `to` at most.
std::string characters(std::string_view line, int from, int to) {
  // Positions count from 1 once the leading blanks are gone, and both ends belong to the result: 5
  // to 44 on "gen x,y,z" gives "x,y,z". A line shorter than `from` gives an empty string, which
  // keeps substr from starting past the end.
  std::string s = vx::rt::adjustl(line);
  if (static_cast<int>(s.size()) > to) s.resize(static_cast<std::size_t>(to));
  return static_cast<int>(s.size()) >= from ? s.substr(static_cast<std::size_t>(from - 1)) : std::string();
}

bool starts_with(const std::string& s, std::string_view head) { return s.compare(0, head.size(), head) == 0; }

// The first line of each phase: entry p starts phase p, which runs to entry p + 1 included; entries past
// the PHASE_ lines are the text's last line. False, with the error state set, when the text has more
// PHASE_ lines than the table holds.
bool phase_line_table(const Text_Lines& text, int count, vx::rt::FVec<int, QVL_Max_Phase_Lines>& table) {
  int found = 0;
  for (int i = 1; i <= count; ++i) {
    if (vx::rt::lower(leading_upper(text(i), 6)) != "phase_") continue;
    if (found == QVL_Max_Phase_Lines) {
      Set_Format_Error(at_line(" Too many PHASE_ lines: the text may hold at most " +
                                   std::to_string(QVL_Max_Phase_Lines),
                               i));
      return false;
    }
    table(++found) = i;
  }
  if (found == 0) table(++found) = 1;
  while (found < QVL_Max_Phase_Lines) table(++found) = count;
  return true;
}

// The group from the symm or gen lines of the range, when no symbol is given. The error state is set when
// there are none or the symmetry module refuses them, and clear once the group is built.
void group_from_operator_lines(const Text_Lines& text, int i1, int i2, Space_Group& group) {
  // The caller sets the missing-symbol error before this call, and it is cleared at the end only
  // if the symmetry module accepts the operators. An early return therefore leaves an error
  // standing, which the caller tests for.
  std::vector<std::string> generators, operators;
  for (int i = i1; i <= detail::last_range_line(text, i2); ++i) {
    const std::string low = vx::rt::lower(vx::rt::adjustl(text(i)));
    std::vector<std::string>* list = nullptr;
    std::string op;
    if (starts_with(low, "gen")) {
      list = &generators;
      op = characters(low, 5, 44);
    } else if (starts_with(low, "symm")) {
      list = &operators;
      op = characters(low, 6, 45);
    } else {
      continue;
    }
    if (static_cast<int>(list->size()) == QVL_Max_Operators) {
      Set_Format_Error(at_line(" Too many symmetry operator lines: a phase may hold at most " +
                                   std::to_string(QVL_Max_Operators),
                               i));
      return;
    }
    list->push_back(vx::rt::trim(op));
  }
  // One gen line is enough to make the generators the source; the symm lines of the range are then
  // ignored.
  const bool by_generators = !generators.empty();
  const std::vector<std::string>& texts = by_generators ? generators : operators;
  if (texts.empty()) return;  // the message of the missing symbol stays
  CS::Set_SpaceGroup(" ", group, &texts, static_cast<int>(texts.size()), by_generators ? "gen" : "fix");
  if (CS::Symmetry_Error)
    Set_Format_Error(CS::Symmetry_Error_Message.trimmed());
  else
    Init_Format_Error();
}

// d of a time of flight: the positive root of Dtt2 d^2 + Dtt1 d = tof.
float tof_d(float dtt1, float dtt2, float tof) { return 2.0f * tof / (dtt1 + std::sqrt(dtt1 * dtt1 + 4.0f * dtt2 * tof)); }

// Row 1 holds the lower limit and row 2 the upper one, with one column per pattern. Lambda uses
// the same layout for its first and second wavelength.
void set_range(vx::rt::Mat<float>& range, int k, float minimum, float maximum) {
  range(1, k) = minimum;
  range(2, k) = maximum;
}

// The ranges that follow from the sin(theta)/lambda limits of pattern k.
void ranges_from_stl(Job_Record& job, int k, float smin, float smax) {
  set_range(job.Stl_Range, k, smin, smax);
  set_range(job.Q_Range, k, Four_Pi_F * smin, Four_Pi_F * smax);
  // d is 1 / (2 s), so the limits change places: s from 0.25 to 1 gives d from 0.5 to 2.
  set_range(job.D_Range, k, 0.5f / smax, 0.5f / smin);
}

void ranges_from_d(Job_Record& job, int k, float dmin, float dmax) {
  set_range(job.D_Range, k, dmin, dmax);
  const float smin = 0.5f / dmax, smax = 0.5f / dmin;
  set_range(job.Stl_Range, k, smin, smax);
  set_range(job.Q_Range, k, Four_Pi_F * smin, Four_Pi_F * smax);
}

// Pattern k from the five numbers of its PATT_ line (line number i). False, with the error state set, for a
// 2theta range that the default maximum leaves empty.
bool set_pattern(Job_Record& job, int k, const vx::rt::FVec<float, 5>& p, int i) {
  // The padding to nine characters is what lets "NEUT_TOF " match, with its closing blank. A type
  // that fits none of the branches leaves the ranges unset and still returns true.
  const std::string kind = vx::rt::fit(job.Pattern_Type(k).view(), 9);
  if (kind == "XRAY_2THE" || kind == "NEUT_2THE" || kind == "XRAY_SXTA" || kind == "NEUT_SXTA") {
    // A wavelength not above 1.0e-6 counts as not given. The first then becomes Default_Lambda;
    // the second repeats the first, and the ratio is forced to 0 whatever p(3) holds.
    const float lambda1 = p(1) <= 1.0e-6f ? Default_Lambda : p(1);
    const float lambda2 = p(2) <= 1.0e-6f ? lambda1 : p(2);
    const float ratio = p(2) <= 1.0e-6f ? 0.0f : p(3);
    // Limits 10 and 80 are kept, 10 and 0 become 10 to 120, and 130 with 0 is refused below
    // because 120 does not lie above 130.
    const float maximum = p(4) < p(5) ? p(5) : 120.0f;
    if (p(4) >= maximum) {
      Set_Format_Error(at_line(" The 2theta range of the pattern has its minimum at or above its maximum", i));
      return false;
    }
    set_range(job.Lambda, k, lambda1, lambda2);
    job.Lambda_Ratio(k) = ratio;
    set_range(job.Two_Theta_Range, k, p(4), maximum);
    ranges_from_stl(job, k, orvl_math_general::sind_sp(0.5f * p(4)) / lambda1,
                    orvl_math_general::sind_sp(0.5f * maximum) / lambda2);
  } else if (kind == "NEUT_TOF ") {
    const float dtt1 = p(1) <= 1.0e-6f ? 1000.0f : p(1);
    const float dtt2 = p(2);
    // A maximum not above the minimum is replaced by twice the minimum's absolute value: 5000 and
    // 0 become 5000 to 10000.
    const float maximum = p(3) < p(4) ? p(4) : 2.0f * std::fabs(p(3));
    job.Dtt1(k) = dtt1;
    job.Dtt2(k) = dtt2;
    set_range(job.Tof_Range, k, p(3), maximum);
    // The root in tof_d has the square root in its denominator, so Dtt2 = 0 needs no case of its
    // own: Dtt1 = 1000 and a time of 2000 give 4000 / (1000 + 1000) = 2.
    ranges_from_d(job, k, tof_d(dtt1, dtt2, p(3)), tof_d(dtt1, dtt2, maximum));
  } else if (kind == "XRAY_ENER") {
    const float c = p(1) <= 1.0e-6f ? 12.4f : p(1);
    job.Dtt1(k) = c;
    job.Dtt2(k) = 0.0f;
    // The energies are stored as read, but the d limits replace one at or below 1.0e-5 by 0.01 or
    // 2, which keeps the divisions away from zero. d falls as the energy rises, so emax gives the
    // smaller d.
    set_range(job.Energy_Range, k, p(3), p(4));
    const float emin = p(3) <= 1.0e-5f ? 0.01f : p(3);
    const float emax = p(4) <= 1.0e-5f ? 2.0f : p(4);
    ranges_from_d(job, k, c / emax, c / emin);
  }
  return true;
}

}  // namespace

void Read_QVL_Job(const Text_Lines& text, int i1, int i2, Job_Record& job) {
  job = Job_Record{};
  Init_Format_Error();
  TT::Start_FindFMT(i1);
  job.Title = " General Job: Orvalib";
  job.Num_Patterns = 1;

  std::vector<int> phase_lines, command_lines, pattern_lines;
  // The first pass sorts the lines by keyword and keeps their numbers, since the arrays can be
  // allocated only when the counts are known. With several TITLE lines the last one wins.
  for (int i = i1 < 1 ? 1 : i1; i <= detail::last_range_line(text, i2); ++i) {
    const std::string up = leading_upper(text(i), 120);
    if (starts_with(up, "TITLE"))
      job.Title = characters(up, 7, 120);
    else if (starts_with(up, "PHASE_"))
      phase_lines.push_back(i);
    else if (starts_with(up, "CMDL"))
      command_lines.push_back(i);
    else if (starts_with(up, "PATT_"))
      pattern_lines.push_back(i);
  }
  // No PHASE_ or PATT_ line still means one phase or one pattern, so element 1 of the arrays
  // exists for the defaults filled in below.
  job.Num_Phases = phase_lines.empty() ? 1 : static_cast<int>(phase_lines.size());
  job.Num_Patterns = pattern_lines.empty() ? 1 : static_cast<int>(pattern_lines.size());
  job.Num_Commands = static_cast<int>(command_lines.size());

  const int np = job.Num_Patterns;
  job.Pattern_Type.allocate(np);
  for (vx::rt::Mat<float>* range : {&job.Stl_Range, &job.Q_Range, &job.D_Range, &job.Two_Theta_Range,
                                    &job.Energy_Range, &job.Tof_Range, &job.Lambda})
    range->allocate(2, np);
  job.Lambda_Ratio.allocate(np);
  job.Dtt1.allocate(np);
  job.Dtt2.allocate(np);
  job.Phase_Name.allocate(job.Num_Phases);
  if (job.Num_Commands >= 1) job.Command_Line.allocate(job.Num_Commands);

  if (pattern_lines.empty()) {
    job.Pattern_Type(1) = "XRAY_2THE";
    set_range(job.Lambda, 1, Default_Lambda, Default_Lambda);
    job.Lambda_Ratio(1) = 0.0f;
    set_range(job.Two_Theta_Range, 1, 0.0f, 120.0f);
    ranges_from_stl(job, 1, 0.0f, orvl_math_general::sind_sp(60.0f) / Default_Lambda);
  } else {
    for (int k = 1; k <= np; ++k) {
      const int i = pattern_lines[static_cast<std::size_t>(k - 1)];
      // Character 8 is the first one after a head such as "PATT_1 ", so the items begin with the
      // nine-character type word, followed by the five numbers that set_pattern interprets by
      // type.
      vx::rt::Text<132> items = characters(leading_upper(text(i), 120), 8, 120);
      vx::rt::Text<132> format;
      TT::Read_Next_Data_Line(0, items, "9fffff", format);
      if (TT::Input_Error_Code != 0) return;
      vx::rt::Text<9> word;
      vx::rt::FVec<float, 5> p{};
      if (!vx::rt::read_from(items.view(), format.trimmed(), word, p(1), p(2), p(3), p(4), p(5)).ok()) return;
      job.Pattern_Type(k) = word.view();
      if (!set_pattern(job, k, p, i)) return;
    }
  }

  if (phase_lines.empty())
    job.Phase_Name(1) = job.Title.view();
  else
    for (int k = 1; k <= job.Num_Phases; ++k)
      job.Phase_Name(k) = characters(text(phase_lines[static_cast<std::size_t>(k - 1)]), 8, 120);
  for (int k = 1; k <= job.Num_Commands; ++k)
    job.Command_Line(k) = characters(text(command_lines[static_cast<std::size_t>(k - 1)]), 8, 120);
}

// The stages run in a fixed order and stop at the first error: job, cell, space group, atoms. The
// closing loop depends on this, since multiplicities need the group and the tensor conversions
// need the cell.
void Read_QVL_Structure(const Text_Lines& text, int count, Cell_Type& cell, Space_Group& group, Atom_List& atoms,
                        std::optional<std::string_view> frame, std::optional<int> phase, Job_Record* job) {
  if (job != nullptr) *job = Job_Record{};
  ORVL_Atoms::Release_Atom_List(atoms);
  CS::Reset_Space_Group(group);
  Init_Format_Error();
  if (count > text.size()) count = text.size();

  vx::rt::FVec<int, QVL_Max_Phase_Lines> table{};
  if (!phase_line_table(text, count, table)) return;
  const int p = phase.value_or(1);
  if (p < 1 || p > QVL_Max_Phases) {
    Set_Format_Error(" The phase number " + std::to_string(p) + " is outside 1 to " + std::to_string(QVL_Max_Phases));
    return;
  }
  // Entry p + 1 is read as well, so QVL_Max_Phases has to stay below the size of the table.
  const int i1 = table(p), i2 = table(p + 1);

  if (job != nullptr) {
    Read_QVL_Job(text, i1, i2, *job);
    if (Format_Error) return;
  }

  Read_QVL_Cell(text, i1, i2, cell, frame.value_or("A"));
  if (Format_Error) return;

  Init_Format_Error();
  vx::rt::Text<20> symbol;
  int line = i1;
  TT::Find_Keyword_Line(text, line, i2, "spgr", symbol);
  if (symbol.trimmed().empty()) {
    // The first search may have moved the line number, so the second keyword starts again from i1.
    // The number is also the one reported if the symbol is refused.
    line = i1;
    TT::Find_Keyword_Line(text, line, i2, "spaceg", symbol);
  }
  if (symbol.trimmed().empty()) {
    Set_Format_Error(" Problems reading the Space Group symbol/number");
    group_from_operator_lines(text, i1, i2, group);
    if (Format_Error) return;
  } else {
    CS::Set_SpaceGroup(symbol.view(), group);
    if (CS::Symmetry_Error) {
      Set_Format_Error(at_line(CS::Symmetry_Error_Message.trimmed(), line));
      return;
    }
  }

  // This count also takes indented ATOM lines, which Read_QVL_Atoms passes over, so it is an upper
  // bound for the room needed. A phase without atoms is not an error.
  const int atom_lines = detail::count_atom_lines(text, i1, i2);
  if (atom_lines == 0) return;
  ORVL_Atoms::Allocate_Atom_List(atom_lines, atoms);
  Read_QVL_Atoms(text, i1, i2, atoms);
  if (Format_Error || atoms.Atom_Count == 0) return;

  for (int n = 1; n <= atoms.Atom_Count; ++n) {
    ORVL_Atoms::Atom_Record& atom = atoms.Atoms(n);
    atom.Multiplicity = CS::Position_Multiplicity(atom.Position, group);
    // An occupancy of practically zero is replaced by the site's share of the general position:
    // multiplicity 4 in a group of multiplicity 8 gives 0.5. The test on the group keeps the
    // division from meeting zero.
    if (atom.Occupancy < 1.0e-5f && group.Multiplicity > 0)
      atom.Occupancy = static_cast<float>(atom.Multiplicity) / static_cast<float>(group.Multiplicity);
    if (atom.Thermal_Kind.trimmed() != "aniso") continue;
    // The standard deviations are converted with their values, so that both are betas.
    const std::string kind = atom.Displacement_Kind.trimmed();
    if (kind == "u_ij") {
      atom.Displacement_Tensor = ORVL_Cell_Metrics::Convert_U_To_Beta(atom.Displacement_Tensor, cell);
      atom.Displacement_Tensor_Sigma = ORVL_Cell_Metrics::Convert_U_To_Beta(atom.Displacement_Tensor_Sigma, cell);
    } else if (kind == "b_ij") {
      atom.Displacement_Tensor = ORVL_Cell_Metrics::Convert_B_To_Beta(atom.Displacement_Tensor, cell);
      atom.Displacement_Tensor_Sigma = ORVL_Cell_Metrics::Convert_B_To_Beta(atom.Displacement_Tensor_Sigma, cell);
    }
    // The label changes after the conversion, because the branches above choose the formula by the
    // old one. A tensor already in beta passes through unchanged.
    atom.Displacement_Kind = "beta";
  }
}

}  // namespace ORVL_Structure_Files
