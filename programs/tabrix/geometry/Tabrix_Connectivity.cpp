#include "geometry/Tabrix_Connectivity.hpp"

#include <string>

#include "geometry/Tabrix_Connectivity_Polyhedron.hpp"
#include "keywords/Tabrix_Crystal_Data.hpp"
#include "keywords/Tabrix_Geometry_Requests.hpp"
#include "rt/text.hpp"
#include "shell/Tabrix_Shell.hpp"

namespace Tabrix_Connectivity {

void calcul_connectivity_atom() {
  namespace GR = Tabrix_Geometry_Requests;
  namespace CP = Tabrix_Connectivity_Polyhedron;
  GR::Conn_Request& c = GR::geometry_requests.conn;
  if (!(c.shape || c.volume)) {
    Tabrix_Shell::not_available("the connectivity report of CONN (without SHAPE or VOL)");
    return;
  }
  const std::vector<Tabrix_Crystal_Data::Atom>& atoms = Tabrix_Crystal_Data::crystal_data.atoms;
  if (c.all) {
    for (const Tabrix_Crystal_Data::Atom& a : atoms) {
      c.atom = a.label;
      CP::calcul_connect();
    }
  } else if (c.all_species) {
    const std::string species = vx::rt::trim(c.species);
    for (const Tabrix_Crystal_Data::Atom& a : atoms) {
      if (vx::rt::trim(a.type) != species) continue;
      c.atom = a.label;
      CP::calcul_connect();
    }
  } else {
    CP::calcul_connect();
  }
}

}  // namespace Tabrix_Connectivity
