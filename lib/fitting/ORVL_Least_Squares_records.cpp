// Storage of the last fit's matrices and names.
#include "fitting/ORVL_Least_Squares.hpp"

namespace ORVL_Least_Squares {

// Makes room for n free parameters in the module's matrices and name list, keeping the entries
// already there. Storage only grows: asking for 3 after 10 changes nothing, and n outside
// 1..Max_Free_Par is refused.
bool Prepare_Fit_Storage(int n) {
  if (n < 1 || n > Max_Free_Par) return false;
  if (curvature_matrix.allocated() && curvature_matrix.rows() >= n) return true;
  const int old = curvature_matrix.allocated() ? curvature_matrix.rows() : 0;
  auto grow = [&](vx::rt::Mat<float>& a) {
    vx::rt::Mat<float> b(n, n);
    for (int j = 1; j <= old; ++j)
      for (int i = 1; i <= old; ++i) b(i, j) = a(i, j);
    a = std::move(b);
  };
  grow(curvature_matrix);
  grow(correlation_matrix);
  vx::rt::Vec<vx::rt::Text<40>> names(n);
  for (int i = 1; i <= old && i <= free_param_name.size(); ++i) names(i) = free_param_name(i);
  free_param_name = std::move(names);
  return true;
}

}  // namespace ORVL_Least_Squares
