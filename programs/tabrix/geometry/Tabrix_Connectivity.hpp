// The calculator's CONN: the neighbours of one atom, of every atom or of every atom of one species.
#pragma once

namespace Tabrix_Connectivity {

// With SHAPE or VOL the polyhedron of each centre; the report through the distance file is not built yet and is
// refused in its line.
void calcul_connectivity_atom();

}  // namespace Tabrix_Connectivity
