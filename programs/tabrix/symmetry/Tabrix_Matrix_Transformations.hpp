// The calculator's current transformation matrix at work: its listing with its determinant.
#pragma once

namespace Tabrix_Matrix_Transformations {

// The name of the matrix when it is one of the list's, its rows and its determinant, which is kept.
void write_matrice();

}  // namespace Tabrix_Matrix_Transformations
