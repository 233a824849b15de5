// Offers the usual transformations of a cell by name, so users need not type their matrices.
#include "symmetry/Tabrix_Predefined_Transformations.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/Tabrix_Cell.hpp"
#include "keywords/Tabrix_Matrix_Requests.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "model/Tabrix_Settings.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"
#include "symmetry/Tabrix_Matrix_Transformations.hpp"
#include "tables/Tabrix_Reference_Tables.hpp"

// Runs numbered matrices of the reference list through the matrix module, one by one or in a
// range. Each is first made the current matrix of the requests, its determinant is stored next,
// and only then is the cell transformed, because transf_cell_parameters takes both from there. The
// monoclinic run also keeps a copy of its resulting cells for a summary, and the list prints
// matrices with their inverses without touching the cell.
struct Tabrix_Predefined_Transformations::Predefined_Transformations_Access {
  static constexpr Predefined_Transformations_Variables& Values = Predefined_Transformations_Store::Values;
};

namespace {
auto& V = Tabrix_Predefined_Transformations::Predefined_Transformations_Access::Values;
}  // namespace

namespace Tabrix_Predefined_Transformations {

namespace {

using Tabrix_Screen::write_info;
namespace MT = Tabrix_Matrix_Transformations;
namespace MR = Tabrix_Matrix_Requests;
namespace RT = Tabrix_Reference_Tables;

using Tabrix_Debug::trace_routine_in_debug_mode;

// Slots count from 1 as users see them, so slot 27 is entry 26; n is not checked and must lie
// within the list.
const RT::Transformation& slot(int n) { return RT::transformation_list[static_cast<std::size_t>(n - 1)]; }

// Replaces the current matrix of the whole program, not a local one. The number is set just when
// numbered is true, which lets write_matrice find the title.
void take_slot(int n, bool numbered) {
  MR::set_transformation_matrix(slot(n).transformation_matrix);
  if (numbered) MR::set_transformation_number(n);
}

float determinant() {
  vx::rt::M3<float> m{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) m(i, j) = MR::matrix_requests.transformation.m[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
  return Tabrix_Cell::matrice_determinant(m);
}

// Works through the slots first to last, both included, and leaves the last one as the current
// matrix. Without a known cell the matrices are still listed.
void run_set(std::string_view heading, int first, int last) {
  write_info(" ");
  write_info(heading);
  for (int n = first; n <= last; ++n) {
    take_slot(n, true);
    write_info("");
    write_info(std::string("  *** M ").append(vx::rt::trim(slot(n).transformation_text)).append(" ***"));
    MT::write_matrice();
    MR::set_determinant(determinant());
    if (Tabrix_Cell::cell_known) MT::transf_cell_parameters();
  }
}

// The lines are plain text, independent of the table: the matrix used is that of slot n, so a
// change to one must be carried into the other.
void special(const std::vector<std::string_view>& lines, int n) {
  for (std::string_view l : lines) write_info(l);
  take_slot(n, false);
  MR::set_determinant(determinant());
  if (Tabrix_Cell::cell_known) MT::transf_cell_parameters();
}

}  // namespace

void transf_triclinic() {
  trace_routine_in_debug_mode("transf_triclinic");
  run_set(" --------- Triclinic  transformations -----------", 3, 7);
}

// The same slots 3 to 7 as the triclinic run, under a more general heading.
void permutation_abc() {
  trace_routine_in_debug_mode("permutation_abc");
  run_set(" --------- Transformations -----------", 3, 7);
}

void twin_hexa() {
  trace_routine_in_debug_mode("twin_hexa");
  run_set(" --------- Hexagonal transformations -----------", 22, 26);
}

void twin_pseudo_hexa() {
  trace_routine_in_debug_mode("twin_pseudo_hexa");
  run_set(" --------- Pseudo-hexagonal twinning in a monoclinic cell -----------", 27, 34);
}

void transf_monoclinic() {
  trace_routine_in_debug_mode("transf_monoclinic");
  const bool out = Tabrix_Request_Keywords::requests.MONOCLINIC_output;
  if (out) {
    write_info(" ");
    write_info(" --------- Monoclinic transformations -----------");
  }
  for (int n = 27; n <= 34; ++n) {
    take_slot(n, true);
    if (out) {
      write_info("");
      MT::write_matrice();
    }
    // Needed even though write_matrice stores it too: without output that call is skipped, and the
    // new volume would be scaled by the determinant of an earlier matrix.
    MR::set_determinant(determinant());
    // Without a cell there is no new cell: the summary shows zeros rather than the cell of an earlier keyword.
    std::array<float, 6>& cell = V.monoclinic_cells[static_cast<std::size_t>(n - 27)];
    if (Tabrix_Cell::cell_known) {
      MT::transf_cell_parameters();
      // Copied at once, since the next matrix overwrites new_cell. Slot 27 goes to entry 0 and
      // slot 34 to entry 7.
      cell = MT::new_cell;
    } else {
      cell = {};
    }
  }
  if (out) {
    for (const char* l : {"", "   . examples:", "", "", "      P 21/n  ==> P 21/c :   matrix M #29, #33",
                          "      P 21/a  ==> P 21/c :   matrix M #30, #32", "", "      I 2/a   ==> C 2/c  :   matrix M #27",
                          "      C 2/c   ==> I 2/a  :   matrix M #28", ""}) {
      write_info(l);
    }
  }
  write_info("     Summary of monoclinic settings:");
  // Read after the loop, yet still the starting cell when MONOCLINIC was asked for, as
  // transf_cell_parameters then leaves the current cell alone.
  const Tabrix_Cell::Current_Cell& k = Tabrix_Cell::current_cell;
  const std::array<float, 6> current =
      Tabrix_Cell::cell_known ? std::array<float, 6>{k.a, k.b, k.c, k.alpha, k.beta, k.gamma} : std::array<float, 6>{};
  const auto row = [](const char* label, const std::array<float, 6>& c, const char* note) {
    std::string line = std::string(8, ' ').append(label);
    for (float v : c) line.append(vx::rt::sformat("(f10.4)", v));
    write_info(line.append(5, ' ').append(note));
  };
  // Three rows stand for all the settings: the notes group the matrices by cell, and only the
  // cells of slots 27 and 28 are printed beside the current one.
  row(". cell #1: ", current, "[Mat. #1,  #30, #32]");
  row(". cell #2: ", monoclinic_cells[0], "[Mat. #27, #29, #33]");
  row(". cell #3: ", monoclinic_cells[1], "[Mat. #28, #31, #34]");
}

// The matrix as printed has determinant 3, so the hexagonal cell holds three times the volume: 100
// becomes 300.
void trasnf_rhomb_to_hex() {
  trace_routine_in_debug_mode("trasnf_rhomb_to_hex");
  special({" ", "  ---------Special transformations -----------", " ", "                     Tr_h",
           "  Rhomboedral cell  =====> Hexagonal cell", "", " ", " ", "               (  1 -1  0)",
           "  with:  Tr_h =(  0  1 -1)", "               (  1  1  1)", " ", " "},
          8);
}

// The way back, with determinant 1/3 as printed: a volume of 300 becomes 100.
void transf_hex_to_rhomb() {
  trace_routine_in_debug_mode("transf_hex_to_rhomb");
  special({" ", "  ---------Special transformations -----------", " ", " ", "                   Th_r",
           "  Hexagonal cell  =====>  Rhomboedral cell", "", " ", " ", "               ( 2/3  1/3  1/3)",
           "  with:  Th_r =(-1/3  1/3  1/3)", "               (-1/3 -2/3  1/3)", " ", " "},
          9);
}

void write_list_matrice() {
  trace_routine_in_debug_mode("write_list_matrice");
  write_info("");
  write_info("  > List of transformation matrices implemented in TABRIX: ");
  write_info("");
  // The 34 built-in slots, then the user's own, held between 0 and 5: a count of 2 ends the list
  // at 36, a count of 7 at 39.
  const int last = 34 + std::max(0, std::min(5, Tabrix_Settings::settings.user_matrix_count));
  for (int n = 1; n <= last; ++n) {
    // The inverse is computed from the current matrix, so each slot must be made current first;
    // the last one listed remains so afterwards.
    take_slot(n, false);
    const bool inverse = MT::get_matrice_inverse_transposee();
    write_info("");
    write_info(std::string("  ").append(vx::rt::trim(slot(n).transformation_text)));
    write_info("");
    write_info("        Direct matrix:                       Inverse matrix:");
    const auto& m = MR::matrix_requests.transformation.m;
    for (int i = 1; i <= 3; ++i) {
      std::string line = "  ";
      for (int j = 1; j <= 3; ++j) line.append(vx::rt::sformat("(f10.5)", m[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)]));
      line.append(5, ' ');
      // A singular matrix has no inverse to show.
      if (inverse) {
        for (int j = 1; j <= 3; ++j) line.append(vx::rt::sformat("(f10.5)", MT::transf_matrix_inv(i, j)));
      }
      write_info(line);
    }
    write_info(std::string(10, ' ').append("> det = ").append(vx::rt::sformat("(f5.2)", determinant())));
  }
}

}  // namespace Tabrix_Predefined_Transformations
