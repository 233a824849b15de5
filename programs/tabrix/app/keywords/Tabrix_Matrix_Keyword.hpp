// The MATR and USER_MAT keywords carried out across the structure, the reflections and the faces.
#pragma once

namespace Tabrix_Matrix_Keyword {

// MATR and USER_MAT: the listing, the cell in the new axes when a cell is known, the HKL reflections, the reflection
// file (before the atoms in a keyword file, after them at the prompt) and the atoms; at the prompt the transformed
// file is then read and sorted as the current reflection file and, with a matrix that keeps the volume, the group in
// the new axes is looked for.
void run_matrix_keyword(bool interactive);

}  // namespace Tabrix_Matrix_Keyword
