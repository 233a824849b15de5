// Set-up of commensurately modulated phases: the supercell their waves are summed over.
#include <cmath>
#include <string>

#include "front_end/Vardex_Front_End.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "setup/Vardex_Setup_internal.hpp"
#include "structure_factors/Vardex_Modulated_Structure_Factor.hpp"

namespace Vardex_Setup::detail {

namespace RD = Vardex_Run_Data;
namespace FE = Vardex_Front_End;

void Check_Modulated_Phase(int phase) {
  vx::rt::V3<int> n{};
  std::string why;
  if (!Vardex_Modulated_Structure_Factor::Supercell(phase, n, &why))
    FE::Fatal_Stop(" => No commensurate supercell (up to 1000 cells along an axis) for " + why, 1);
  // The supercell follows the vectors: a refined one would change the cells the waves are summed over.
  const RD::Phase_Record& ph = RD::Phase(phase);
  for (int i = 1; i <= ph.Nvk && i <= Vardex_Dimensions::N_EQ; ++i)
    for (int c = 1; c <= 3; ++c)
      if (RD::Restraints(phase).Kvec(i).Code(c) != 0.0f)
        FE::Stop_Not_Available("the refinement of the propagation vectors of modulated phases");
}

}  // namespace Vardex_Setup::detail
