#include "symmetry/Tabrix_Matrix_Transformations.hpp"

#include <string>

#include "geometry/Tabrix_Cell.hpp"
#include "keywords/Tabrix_Matrix_Requests.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "shell/Tabrix_Shell.hpp"
#include "tables/Tabrix_Reference_Tables.hpp"

namespace Tabrix_Matrix_Transformations {

using Tabrix_Shell::write_info;

void write_matrice() {
  Tabrix_Matrix_Requests::Matrix_Requests& r = Tabrix_Matrix_Requests::matrix_requests;
  const int number = r.transformation.number;
  if (number >= 1 && number <= static_cast<int>(Tabrix_Reference_Tables::transformation_list.size())) {
    write_info("");
    write_info(std::string("  ").append(vx::rt::trim(
        Tabrix_Reference_Tables::transformation_list[static_cast<std::size_t>(number - 1)].transformation_text)));
  }
  write_info("");
  write_info("  Transformation matrix for metrics:");
  vx::rt::M3<float> m{};
  for (int i = 1; i <= 3; ++i) {
    std::string line = "          |";
    for (int j = 1; j <= 3; ++j) {
      m(i, j) = r.transformation.m[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
      line.append(vx::rt::sformat("(f9.4)", m(i, j)));
    }
    write_info(line.append("|"));
  }
  r.determinant = Tabrix_Cell::matrice_determinant(m);
  write_info(std::string("  > Matrix determinant: ").append(vx::rt::sformat("(f8.3)", r.determinant)));
  write_info("");
}

}  // namespace Tabrix_Matrix_Transformations
