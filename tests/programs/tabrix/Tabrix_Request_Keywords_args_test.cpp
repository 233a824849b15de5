// The argument keyword files: every form of the keywords of one family, its option words and its broken forms, with
// the screen lines and what each line recorded, against golden listings.
#include "tabrix_args_support.hpp"
#include "tabrix_request_support.hpp"

#include "geometry/Tabrix_Cell.hpp"
#include "keywords/Tabrix_Matrix_Requests.hpp"
#include "rt/io.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using vxtest::Lines;

std::string rows(const Tabrix_Reference_Tables::Matrix3& m) {
  std::string s;
  for (const auto& r : m) s += vx::rt::sformat("(3f8.4)", r[0], r[1], r[2]) + " /";
  return s;
}

// The matrix records: the transformation with its table number and determinant, the user matrix named, the
// translation, and the UB matrix row by row when it is known.
void dump_matrices(Lines& out) {
  const Tabrix_Matrix_Requests::Matrix_Requests& m = Tabrix_Matrix_Requests::matrix_requests;
  out.push_back("  = matrix #" + std::to_string(m.transformation.number) + ":" + rows(m.transformation.m) +
                vx::rt::sformat("(a,f8.3)", " det", m.determinant) + " user " + m.user_matrix_name);
  out.push_back("  = translation" + vx::rt::sformat("(3f8.4,a,f5.1)", m.translation.t[0], m.translation.t[1],
                                                   m.translation.t[2], " sign", m.translation.sign));
  if (Tabrix_Cell::UB_matrix_known) {
    std::string ub = "  = UB:";
    for (int i = 1; i <= 3; ++i) {
      ub += vx::rt::sformat("(3f8.4)", Tabrix_Cell::UB_matrix(i, 1), Tabrix_Cell::UB_matrix(i, 2),
                            Tabrix_Cell::UB_matrix(i, 3)) + " /";
    }
    out.push_back(ub);
  }
}

class TabrixArgumentFiles : public vxtest::RequestKeywordTest {
 protected:
  TabrixArgumentFiles() : RequestKeywordTest("tabrix_args_") {}
  Lines run(const std::string& name, const std::function<void()>& reset, const std::function<void(Lines&)>& dump) {
    return tabrix_test::run_argument_file(dir_.string(), std::string(VX_TEST_DATA_DIR) + "/tabrix/keywords/" + name,
                                          reset, dump);
  }
};

TEST_F(TabrixArgumentFiles, Matrices) {
  const Lines out = run("args_matrix.qvl", [] {
    Tabrix_Matrix_Requests::reset_matrix_requests();
    Tabrix_Cell::UB_matrix_known = false;
  }, dump_matrices);
  vxtest::ExpectSameLines(out, vxtest::Fixture("tabrix/keywords", "args_matrix.out"));
}

}  // namespace
