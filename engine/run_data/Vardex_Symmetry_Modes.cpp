// The flags of the symmetry-mode kernels' tables: the only code that changes them.
#include "run_data/Vardex_Symmetry_Modes.hpp"

struct Vardex_Symmetry_Modes::Mode_Tables_Access {
  static constexpr Mode_Tables_Variables& Values = Mode_Tables_Store::Values;
};

namespace Vardex_Symmetry_Modes {

void Clear_Mode_Tables() { Mode_Tables_Access::Values.Valid = Table_Flags{}; }

void Mark_Mode_Table(Mode_Table table, int phase) {
  Table_Flags& f = Mode_Tables_Access::Values.Valid;
  switch (table) {
    case Mode_Table::Fast_Positions: f.Fast_Positions(phase) = true; break;
    case Mode_Table::Refinement_Positions: f.Refinement_Positions(phase) = true; break;
    case Mode_Table::Derivatives: f.Derivatives(phase) = true; break;
    case Mode_Table::Moments: f.Moments(phase) = true; break;
  }
}

}  // namespace Vardex_Symmetry_Modes
