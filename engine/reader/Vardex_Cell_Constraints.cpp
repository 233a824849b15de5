// Cell constraints by crystal system.
#include "reader/Vardex_Cell_Constraints.hpp"

#include <cmath>

#include "rt/array.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Run_Data_input.hpp"

namespace Vardex_Cell_Constraints {

namespace {
namespace RD = Vardex_Run_Data::Input_Writes;

// A code without a parameter number (but not a fixed one) becomes a new parameter with multiplier +1.
void number_code(float& code, int& counter) {
  if (std::trunc(code / 10.0f) == 0.0f && std::fabs(code) >= 0.01f) {
    ++counter;
    code = 10.0f * static_cast<float>(counter) + 1.0f;
  }
}

// Unique axis of a monoclinic setting: first letter of the setting choice, a leading "-" skipped.
char unique_axis(const RD::Phase_Record& phase) {
  const auto& choice = phase.SpG.Setting_Choice;
  char c = choice(1);
  if (c == '-') c = choice(2);
  return c;
}

}  // namespace

void Cell_Constraints_By_System(int phase, int pattern, vx::rt::FVec<float, 6>& cell, vx::rt::FMat<float, 3, 3>& q,
                                int* counter) {
  RD::Phase_Record& ph = RD::Phase(phase);
  RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  // c(k) is the code of cell value k (slots 6 to 11).
  auto c = [&pp](int k) -> float& { return pp.Code(RD::slot::Cell(k)); };

  if (counter) number_code(c(1), *counter);

  switch (ph.Laue) {
    case 2:
      switch (unique_axis(ph)) {
        case 'b':
          cell(4) = cell(6) = 90.0f;
          c(4) = c(6) = 0.0f;
          break;
        case 'c':
          cell(4) = cell(5) = 90.0f;
          c(4) = c(5) = 0.0f;
          break;
        case 'a':
          cell(5) = cell(6) = 90.0f;
          c(5) = c(6) = 0.0f;
          break;
        default:
          break;
      }
      break;
    case 3:
      cell(4) = cell(5) = cell(6) = 90.0f;
      c(4) = c(5) = c(6) = 0.0f;
      break;
    case 4:
    case 5:
      cell(2) = cell(1);
      cell(4) = cell(5) = cell(6) = 90.0f;
      c(2) = c(1);
      c(4) = c(5) = c(6) = 0.0f;
      break;
    case 6:
    case 7:
      cell(2) = cell(3) = cell(1);
      cell(5) = cell(6) = cell(4);
      if (counter) number_code(c(4), *counter);
      c(2) = c(3) = c(1);
      c(5) = c(6) = c(4);
      break;
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
      // With hexagonal axes F equals A: gamma's code follows a's.
      cell(2) = cell(1);
      cell(4) = cell(5) = 90.0f;
      cell(6) = 120.0f;
      c(2) = c(1);
      c(4) = c(5) = 0.0f;
      c(6) = c(1);
      break;
    case 13:
    case 14:
      cell(2) = cell(3) = cell(1);
      cell(4) = cell(5) = cell(6) = 90.0f;
      c(2) = c(3) = c(1);
      c(4) = c(5) = c(6) = 0.0f;
      break;
    default:
      break;
  }

  if (counter) return;

  // The phase's cell record is made from its first pattern group.
  RD::Cell_Setting setting;
  setting.Constants = cell;
  setting.Derive = true;
  setting.Phase_Cell = ph.Kept_Cell(1) == 0;
  const RD::Cell_Made made = RD::Set_Cell(phase, pattern, setting);
  // A rejected cell has no metric: the caller reports it, nothing is kept from it.
  if (!made.Derived.Valid) return;
  const auto& m = made.Derived.Metric;
  q(1, 1) = m(1);
  q(2, 2) = m(2);
  q(3, 3) = m(3);
  q(2, 3) = m(4);
  q(1, 3) = m(5);
  q(1, 2) = m(6);
  ph.Kept_Cell(1) = 1;
}

}  // namespace Vardex_Cell_Constraints
