// Geometry module: distance lists of a whole cell and of an asymmetric unit, the neighbour matrix, and the
// filling and updating of the neighbour table.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "cells/ORVL_Atoms.hpp"
#include "geometry/ORVL_Geometry_Calculations.hpp"
#include "geometry/ORVL_Geometry_Calculations_internal.hpp"
#include "rt/intrinsics.hpp"
#include "rt/io.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace ORVL_Geometry_Calculations {

namespace {

using ORVL_Atoms::Atom_List;
using ORVL_Atoms::Cell_Atom_List;
using ORVL_Cell_Metrics::Cell_Type;
using ORVL_Crystallographic_Symmetry::Space_Group;
using vx::rt::Text;
using vx::rt::V3;

const std::string Dash_Line = "    " + std::string(67, '-');

void set_error(std::string_view message) {
  Err_Geom_Calc = true;
  Err_Geom_Calc_Mess = message;
}

std::string translation_text(const V3<float>& t) {
  Text<40> text;
  ORVL_Text_Tools::Short_Fraction_Vector_Text(t, text);
  return std::string("  ").append(text.view());
}

// Operators a group holds, whatever count it claims.
int stored_operators(const Space_Group& g, int wanted) {
  int n = g.Operators.allocated() ? g.Operators.ubound() : 0;
  if (g.Operator_Texts.allocated()) n = std::min(n, g.Operator_Texts.ubound());
  return std::max(0, std::min(wanted, n));
}

void write_distance_header(int unit, float dmax, std::string_view label, const V3<float>& xo,
                           std::string_view columns) {
  vx::rt::write(unit, "(a)", "");
  vx::rt::write(unit, "(a)", "");
  vx::rt::write(unit, "(a)", Dash_Line);
  vx::rt::write(unit, "(a,f8.4,a,a,3f8.4)", "    Distances less than", dmax, "  to atom: ", label, xo);
  vx::rt::write(unit, "(a)", Dash_Line);
  for (int k = 0; k < 4; ++k) vx::rt::write(unit, "(a)", "");
  vx::rt::write(unit, "(a)", columns);
  vx::rt::write(unit, "(a)", "");
  vx::rt::write(unit, "(a)", "");
}

// The operators made with the inversion centre, two to a line of 80 characters, in at most 12 lines.
void write_inversion_operators(int unit, const Space_Group& g, int reduced, int n_op) {
  vx::rt::write(unit, "(a)", " => Symmetry operators combined with inversion centre:");
  std::vector<Text<80>> lines(12);
  size_t done = 0;
  for (int j = reduced + 1; j <= n_op && done < lines.size(); ++j) {
    const bool left = j % 2 == 1;
    const int first = left ? 1 : 36;
    const int last = left ? 34 : 70;
    const std::string text = g.Operator_Texts.allocated() && j <= g.Operator_Texts.ubound() ? g.Operator_Texts(j).trimmed() : "";
    std::string entry = vx::rt::sformat("(a,i2,a,a)", " => SYMM(", j, "): ", text);
    if (static_cast<int>(entry.size()) > last - first + 1) entry.resize(static_cast<size_t>(last - first + 1));
    lines[done].put(first, first + static_cast<int>(entry.size()) - 1, entry);
    if (!left) ++done;
  }
  const size_t shown = std::min(done + 1, lines.size());
  for (size_t l = 0; l < shown; ++l) vx::rt::write(unit, "(a)", lines[l].view());
}

// ---- The neighbour table's search ----

// The shared search visits, for every centre, every atom under every operator; for a table of thousands of
// atoms that is most of the time of a fill. Here every image of every atom is sorted once into a grid of the
// cell by its place in the cell, and a centre looks only at the images of the grid cells its bounds reach.
// The candidates found are put into the shared search's order (atom, operator, translation along a, b, c)
// and given its tests in that order, so the rows are those of the shared search, entry for entry. Positions
// far outside the cell, where the grid's arithmetic would not be exact, and limits that reach across many
// cells, go through the shared search itself.
class Table_Search {
 public:
  struct Found {
    int j = 0;
    int k = 0;
    V3<float> t{};
    float d = 0.0f;
  };

  Table_Search(float dmax, const Cell_Type& cell, const Space_Group& group, const Atom_List& atoms, int n_atoms)
      : dmax_(dmax), cell_(cell), group_(group), atoms_(atoms), n_atoms_(n_atoms) {
    n_op_ = std::min(group.Multiplicity, group.Operators.allocated() ? group.Operators.size() : 0);
    n_op_ = std::max(n_op_, 0);
    q_ = V3<float>{1.0f / cell.Rec_Lengths(1), 1.0f / cell.Rec_Lengths(2), 1.0f / cell.Rec_Lengths(3)};
    for (int l = 0; l < 3; ++l) {
      const double w = static_cast<double>(dmax) / static_cast<double>(q_(l + 1));
      if (!(w < Max_Reach) || !std::isfinite(w)) plain_ = true;
      // Grid cells no narrower than the bound, so that a centre reaches its own and the adjacent ones.
      const double cells = w > 0.0 && std::isfinite(w) ? std::floor(1.0 / w) : 1.0;
      m_[l] = static_cast<int>(std::clamp(cells, 1.0, 64.0));
      half_[l] = std::isfinite(w) ? std::fabs(w) * 1.001 + 1.0e-4 : 0.0;
    }
    if (plain_) return;
    const size_t n_images = static_cast<size_t>(n_atoms) * static_cast<size_t>(n_op_);
    images_.reserve(n_images);
    std::vector<int> cell_of;
    cell_of.reserve(n_images);
    for (int j = 1; j <= n_atoms && !plain_; ++j) {
      for (int k = 1; k <= n_op_; ++k) {
        Image im;
        im.j = j;
        im.k = k;
        im.x = ORVL_Crystallographic_Symmetry::Apply_Operator(group.Operators(k), atoms.Atoms(j).Position);
        int index = 0;
        for (int l = 0; l < 3; ++l) {
          const double x = static_cast<double>(im.x(l + 1));
          if (!(std::fabs(x) < Max_Coordinate)) {
            plain_ = true;
            break;
          }
          const double fl = std::floor(x);
          im.f[l] = static_cast<int>(fl);
          const int c = std::clamp(static_cast<int>(std::floor((x - fl) * m_[l])), 0, m_[l] - 1);
          index = index * m_[l] + c;
        }
        if (plain_) break;
        for (int a = 0; a < 3; ++a) {
          double r = 0.0;
          for (int l = 0; l < 3; ++l)
            r += static_cast<double>(cell.Cr_Orth_cel(a + 1, l + 1)) * (static_cast<double>(im.x(l + 1)) - im.f[l]);
          im.c[a] = static_cast<float>(r);
        }
        images_.push_back(im);
        cell_of.push_back(index);
      }
    }
    if (plain_) return;
    // The images laid out cell after cell: those of grid cell c are images_[first_[c] .. first_[c+1]-1], so
    // that a centre reads each cell's images one after another.
    const size_t n_cells = static_cast<size_t>(m_[0]) * static_cast<size_t>(m_[1]) * static_cast<size_t>(m_[2]);
    first_.assign(n_cells + 1, 0);
    for (int c : cell_of) ++first_[static_cast<size_t>(c) + 1];
    for (size_t c = 0; c < n_cells; ++c) first_[c + 1] += first_[c];
    std::vector<Image> by_cell(images_.size());
    std::vector<int> next(first_.begin(), first_.end() - 1);
    for (size_t i = 0; i < images_.size(); ++i) by_cell[static_cast<size_t>(next[static_cast<size_t>(cell_of[i])]++)] = images_[i];
    images_.swap(by_cell);
  }

  // The neighbours of atom i, in the table's order.
  void row(int i, std::vector<Found>& found) {
    found.clear();
    const V3<float> xo = atoms_.Atoms(i).Position;
    bool plain = plain_;
    for (int l = 1; l <= 3; ++l) plain = plain || !(std::fabs(xo(l)) < static_cast<float>(Max_Coordinate));
    if (plain) {
      detail::Search_Neighbours(
          cell_, group_, n_op_, false, n_atoms_, [&](int k) { return atoms_.Atoms(k).Position; }, xo, dmax_,
          accepted_, [&](const detail::Neighbour_Image& im) {
            found.push_back({im.atom, im.op, im.translation, im.distance});
            return true;
          });
      return;
    }
    candidates_.clear();
    int lo[3], hi[3];
    for (int l = 0; l < 3; ++l) {
      const double x = static_cast<double>(xo(l + 1));
      lo[l] = static_cast<int>(std::floor((x - half_[l]) * m_[l]));
      hi[l] = static_cast<int>(std::floor((x + half_[l]) * m_[l]));
    }
    const vx::rt::M3<float>& m = cell_.Cr_Orth_cel;
    // A first look in Cartesian coordinates from the images' places in the cell: a candidate farther than
    // dmax by more than the rounding of these sums cannot pass the tests below.
    const double edges = static_cast<double>(cell_.Lengths(1)) + static_cast<double>(cell_.Lengths(2)) +
                         static_cast<double>(cell_.Lengths(3));
    const double reach = static_cast<double>(dmax_) * (1.0 + 1.0e-4) + 1.0e-3 + 1.0e-5 * edges * (2.0 + Max_Reach);
    const float reach2 = static_cast<float>(reach * reach);
    double centre[3];
    for (int a = 0; a < 3; ++a) {
      centre[a] = 0.0;
      for (int l = 0; l < 3; ++l) centre[a] += static_cast<double>(m(a + 1, l + 1)) * static_cast<double>(xo(l + 1));
    }
    // Per axis, for each grid column the box reaches: the column in the cell, the cell translation it
    // stands for, and its part of the Cartesian shift.
    std::vector<Column>* columns = columns_;
    for (int l = 0; l < 3; ++l) {
      columns[l].clear();
      for (int g = lo[l]; g <= hi[l]; ++g) {
        Column col;
        col.c = vx::rt::modulo(g, m_[l]);
        col.s = (g - col.c) / m_[l];
        for (int a = 0; a < 3; ++a) col.r[a] = static_cast<double>(m(a + 1, l + 1)) * col.s;
        columns[l].push_back(col);
      }
    }
    for (const Column& k1 : columns[0]) {
      const int s1 = k1.s;
      for (const Column& k2 : columns[1]) {
        const int s2 = k2.s;
        for (const Column& k3 : columns[2]) {
          const int s3 = k3.s;
          const size_t cell =
              (static_cast<size_t>(k1.c) * static_cast<size_t>(m_[1]) + static_cast<size_t>(k2.c)) *
                  static_cast<size_t>(m_[2]) +
              static_cast<size_t>(k3.c);
          float shift[3];
          for (int a = 0; a < 3; ++a) shift[a] = static_cast<float>(k1.r[a] + k2.r[a] + k3.r[a] - centre[a]);
          for (int p = first_[cell]; p < first_[cell + 1]; ++p) {
            const Image& im = images_[static_cast<size_t>(p)];
            const float e1 = im.c[0] + shift[0], e2 = im.c[1] + shift[1], e3 = im.c[2] + shift[2];
            if (e1 * e1 + e2 * e2 + e3 * e3 > reach2) continue;
            // The tests and arithmetic of the shared search, to the bit.
            const V3<float> t{static_cast<float>(s1 - im.f[0]), static_cast<float>(s2 - im.f[1]),
                              static_cast<float>(s3 - im.f[2])};
            const V3<float> x1{im.x(1) + t(1), im.x(2) + t(2), im.x(3) + t(3)};
            const V3<float> dx{x1(1) - xo(1), x1(2) - xo(2), x1(3) - xo(3)};
            const bool axes = (std::fabs(dx(1)) * q_(1) <= dmax_) & (std::fabs(dx(2)) * q_(2) <= dmax_) &
                              (std::fabs(dx(3)) * q_(3) <= dmax_);
            V3<float> r{};
            for (int a = 1; a <= 3; ++a) r(a) = m(a, 1) * dx(1) + m(a, 2) * dx(2) + m(a, 3) * dx(3);
            const float d = std::sqrt(r(1) * r(1) + r(2) * r(2) + r(3) * r(3));
            if (!(axes & (d <= dmax_) & (d >= 0.001f))) continue;
            candidates_.push_back({im.j, im.k, t, d, x1});
          }
        }
      }
    }
    std::sort(candidates_.begin(), candidates_.end(), [](const Candidate& a, const Candidate& b) {
      if (a.j != b.j) return a.j < b.j;
      if (a.k != b.k) return a.k < b.k;
      if (a.t(1) != b.t(1)) return a.t(1) < b.t(1);
      if (a.t(2) != b.t(2)) return a.t(2) < b.t(2);
      return a.t(3) < b.t(3);
    });
    int current = 0;
    for (const Candidate& c : candidates_) {
      if (c.j != current) {
        current = c.j;
        accepted_.clear();
        accepted_.push_back(xo);
      }
      bool seen = false;
      for (const V3<float>& u : accepted_) {
        if (std::fabs(c.x1(1) - u(1)) + std::fabs(c.x1(2) - u(2)) + std::fabs(c.x1(3) - u(3)) <= 0.001f) {
          seen = true;
          break;
        }
      }
      if (seen) continue;
      accepted_.push_back(c.x1);
      found.push_back({c.j, c.k, c.t, c.d});
    }
  }

 private:
  // Beyond these the grid is no help or its arithmetic not exact: the shared search takes over.
  static constexpr double Max_Reach = 50.0;      // the bound dmax a* in cells
  static constexpr double Max_Coordinate = 1.0e2;  // |coordinate| of an atom or image

  struct Image {
    int j = 0;
    int k = 0;
    V3<float> x{};
    int f[3] = {0, 0, 0};
    float c[3] = {0.0f, 0.0f, 0.0f};  // Cartesian place of x - f, the image moved into the cell
  };
  // A grid column a centre's box reaches along one axis: its place in the cell, the cell translation it
  // stands for and that translation's Cartesian part.
  struct Column {
    int c;
    int s;
    double r[3];
  };
  struct Candidate {
    int j;
    int k;
    V3<float> t;
    float d;
    V3<float> x1;
  };

  float dmax_;
  const Cell_Type& cell_;
  const Space_Group& group_;
  const Atom_List& atoms_;
  int n_atoms_ = 0;
  int n_op_ = 0;
  V3<float> q_{};
  int m_[3] = {1, 1, 1};
  double half_[3] = {0.0, 0.0, 0.0};
  bool plain_ = false;
  std::vector<Image> images_;
  std::vector<int> first_;
  std::vector<Candidate> candidates_;
  std::vector<V3<float>> accepted_;
  std::vector<Column> columns_[3];
};

// Atoms of the list that the table has rows for, and the neighbours each row has room for.
int table_atoms(const Atom_List& atoms, int capacity, int& room) {
  const Coordination_Table_Record& t = Coordination_Table;
  const int n = std::min(atoms.Atom_Count, atoms.Atoms.allocated() ? atoms.Atoms.ubound() : 0);
  const int rows = std::min({t.Coordination.allocated() ? t.Coordination.ubound() : 0,
                             t.Neighbour_Atoms.allocated() ? t.Neighbour_Atoms.ubound(2) : 0,
                             t.Neighbour_Operators.allocated() ? t.Neighbour_Operators.ubound(2) : 0,
                             t.Distances.allocated() ? t.Distances.ubound(2) : 0,
                             t.Translations.allocated() ? t.Translations.ubound(3) : 0});
  room = std::min({capacity, t.Neighbour_Atoms.allocated() ? t.Neighbour_Atoms.ubound(1) : 0,
                   t.Neighbour_Operators.allocated() ? t.Neighbour_Operators.ubound(1) : 0,
                   t.Distances.allocated() ? t.Distances.ubound(1) : 0,
                   t.Translations.allocated() ? t.Translations.ubound(2) : 0});
  room = std::max(room, 0);
  return std::max(0, std::min(n, rows));
}

// Writes the row of atom i; false, with the module's error state and an empty row, when it holds more
// neighbours than there is room for.
bool store_row(int i, const std::vector<Table_Search::Found>& found, int room, const Atom_List& atoms) {
  Coordination_Table_Record& t = Coordination_Table;
  const int old = std::clamp(t.Coordination(i), 0, room);
  const int c = static_cast<int>(std::min(found.size(), static_cast<size_t>(room)));
  for (int p = 1; p <= c; ++p) {
    const Table_Search::Found& e = found[static_cast<size_t>(p - 1)];
    t.Distances(p, i) = e.d;
    t.Neighbour_Atoms(p, i) = e.j;
    t.Neighbour_Operators(p, i) = e.k;
    for (int l = 1; l <= 3; ++l) t.Translations(l, p, i) = e.t(l);
  }
  // What an earlier fill left past the new count is cleared, so the row reads as a fresh one.
  for (int p = c + 1; p <= old; ++p) {
    t.Distances(p, i) = 0.0f;
    t.Neighbour_Atoms(p, i) = 0;
    t.Neighbour_Operators(p, i) = 0;
    for (int l = 1; l <= 3; ++l) t.Translations(l, p, i) = 0.0f;
  }
  if (found.size() > static_cast<size_t>(room)) {
    t.Coordination(i) = 0;
    set_error(std::string(" => Too many distances around atom: ").append(atoms.Atoms(i).Label.sub(1, 5)));
    return false;
  }
  t.Coordination(i) = c;
  return true;
}

}  // namespace

void P1_dist(float dmax, const Cell_Type& cell, const Space_Group& group, Cell_Atom_List& list,
             std::optional<int> unit) {
  init_err_geom_calc();
  const bool print = unit.has_value() && *unit > 0;
  const int lun = print ? *unit : 0;

  // Room of the list: every array written must hold the entry.
  int n = std::min({list.Atom_Count, list.Labels.allocated() ? list.Labels.ubound() : 0,
                    list.Positions.allocated() && list.Positions.extent(1) >= 3 ? list.Positions.ubound(2) : 0,
                    list.Neighbour_Count.allocated() ? list.Neighbour_Count.ubound() : 0,
                    list.Neighbour_Index.allocated() ? list.Neighbour_Index.ubound(2) : 0,
                    list.Neighbour_Distance.allocated() ? list.Neighbour_Distance.ubound(2) : 0,
                    list.Neighbour_Position.allocated() ? list.Neighbour_Position.ubound(3) : 0});
  n = std::max(n, 0);
  const int capacity =
      std::max(0, std::min({list.Neighbour_Index.allocated() ? list.Neighbour_Index.ubound(1) : 0,
                            list.Neighbour_Distance.allocated() ? list.Neighbour_Distance.ubound(1) : 0,
                            list.Neighbour_Position.allocated() ? list.Neighbour_Position.ubound(2) : 0}));
  const int distinct_room = std::min(list.Distinct_Distances.allocated() ? list.Distinct_Distances.ubound() : 0,
                                     list.Distance_Keys.allocated() ? list.Distance_Keys.ubound() : 0);
  const float ratio = dmax / 1.1f;
  const float estimate = 0.74048f * ratio * ratio * ratio;
  const long long limit = std::fabs(estimate) < 1.0e9f ? 3LL * vx::rt::nint(estimate) : capacity;

  // Only the lattice acts here: the identity and the group's centring vectors.
  Space_Group lattice;
  lattice.Operators.allocate(1);
  lattice.Operators(1).Rotation = vx::rt::M3<int>{1, 0, 0, 0, 1, 0, 0, 0, 1};
  lattice.Centring_Count = group.Centring_Count;
  if (group.Centring_Vectors.allocated()) lattice.Centring_Vectors = group.Centring_Vectors;
  lattice.Multiplicity = 1;

  std::vector<int> matrix(static_cast<size_t>(n) * static_cast<size_t>(n), 0);
  std::vector<V3<float>> accepted;
  int distinct = 0;
  auto position = [&](int k) { return V3<float>{list.Positions(1, k), list.Positions(2, k), list.Positions(3, k)}; };

  for (int i = 1; i <= n; ++i) {
    const V3<float> xo = position(i);
    const Text<6> li = list.Labels(i).view();
    if (print) {
      write_distance_header(lun, dmax, li.view(), xo,
                            " Orig. extr.                    Distance     tx   ty   tz       x_ext   y_ext   z_ext");
    }
    int c = 0;
    const bool complete = detail::Search_Neighbours(
        cell, lattice, 1, true, n, position, xo, dmax, accepted, [&](const detail::Neighbour_Image& im) {
          const int k = im.atom;
          const Text<6> lk = list.Labels(k).view();
          if (print) {
            vx::rt::write(lun, "(a,2i4,a,a,a,a,a,f10.4,a,t62,3F8.4)", " ", i, k, "   (", li.view(), ")-(", lk.view(),
                          "):", im.distance, translation_text(im.translation), im.position);
          }
          ++c;
          ++matrix[static_cast<size_t>(i - 1) * static_cast<size_t>(n) + static_cast<size_t>(k - 1)];
          if (c > limit || c > capacity) return false;
          list.Neighbour_Index(c, i) = k;
          list.Neighbour_Distance(c, i) = im.distance;
          for (int l = 1; l <= 3; ++l) list.Neighbour_Position(l, c, i) = im.translation(l);
          bool known = false;
          for (int m = 1; m <= distinct && !known; ++m) {
            known = std::fabs(im.distance - list.Distinct_Distances(m)) <= 0.001f &&
                    ORVL_Atoms::Same_Species_Pair(li.view(), lk.view(), list.Distance_Keys(m).view());
          }
          if (!known && distinct < distinct_room) {
            ++distinct;
            list.Distinct_Distances(distinct) = im.distance;
            list.Distance_Keys(distinct) = ORVL_Atoms::Species_Pair_Key(li.view(), lk.view()).view();
          }
          return true;
        });
    if (!complete) {
      set_error("Too many connected atoms! in sub. P1_dist");
      return;
    }
    list.Neighbour_Count(i) = c;
  }
  list.Distance_Count = distinct;

  if (!print) return;
  vx::rt::write(lun, "(a)", "");
  vx::rt::write(lun, "(a)", "");
  vx::rt::write(lun, "(a)", " -------------------");
  vx::rt::write(lun, "(a)", " Neighbouring matrix");
  vx::rt::write(lun, "(a)", " -------------------");
  vx::rt::write(lun, "(a)", "");
  const std::string head = vx::rt::sformat("(a,i4,a)", "(a,", n, "i3)");
  std::vector<int> columns(static_cast<size_t>(n));
  for (int k = 1; k <= n; ++k) columns[static_cast<size_t>(k - 1)] = k;
  vx::rt::write(lun, head, "     ", columns);
  vx::rt::write(lun, "(a)", "");
  const std::string rows = vx::rt::sformat("(a,i4,a)", "(i3,a,", n, "i3)");
  std::vector<int> row(static_cast<size_t>(n));
  for (int i = 1; i <= n; ++i) {
    std::copy_n(matrix.begin() + static_cast<std::ptrdiff_t>(i - 1) * n, n, row.begin());
    vx::rt::write(lun, rows, i, "  ", row);
  }
  vx::rt::write(lun, "(a)", "");
}

void Write_Distance_List(int unit, float dmax, const Cell_Type& cell, const Space_Group& group,
                         const Atom_List& atoms) {
  const int reduced = group.Reduced_Operator_Count;
  const int n_op = stored_operators(group, group.Centrosymmetry_Code == 2 ? 2 * reduced : reduced);
  if (group.Centrosymmetry_Code == 2) write_inversion_operators(unit, group, reduced, n_op);
  const int n = std::max(0, std::min(atoms.Atom_Count, atoms.Atoms.allocated() ? atoms.Atoms.ubound() : 0));

  std::vector<V3<float>> accepted;
  for (int i = 1; i <= n; ++i) {
    const V3<float> xo = atoms.Atoms(i).Position;
    const Text<5> li = atoms.Atoms(i).Label.view();
    write_distance_header(unit, dmax, li.view(), xo,
                          " Orig. extr. p.equiv.           Distance     tx   ty   tz       x_ext   y_ext   z_ext");
    detail::Search_Neighbours(
        cell, group, n_op, true, n, [&](int k) { return atoms.Atoms(k).Position; }, xo, dmax, accepted,
        [&](const detail::Neighbour_Image& im) {
          const Text<5> lj = atoms.Atoms(im.atom).Label.view();
          vx::rt::write(unit, "(a,3i4,a,a,a,a,a,f10.4,a,t66,3F8.4)", " ", i, im.atom, im.op, "   (", li.view(), ")-(",
                        lj.view(), "):", im.distance, translation_text(im.translation), im.position);
          return true;
        });
  }
}

void Fill_Coordination_Table(int capacity, float dmax, const Cell_Type& cell, const Space_Group& group,
                             const Atom_List& atoms) {
  init_err_geom_calc();
  int room = 0;
  const int n = table_atoms(atoms, capacity, room);
  Table_Search search(dmax, cell, group, atoms, n);
  std::vector<Table_Search::Found> found;
  for (int i = 1; i <= n; ++i) {
    search.row(i, found);
    if (!store_row(i, found, room, atoms)) {
      for (int r = i + 1; r <= n; ++r) Coordination_Table.Coordination(r) = 0;
      return;
    }
  }
}

void Update_Coordination_Table(int s, int capacity, float dmax, const Cell_Type& cell, const Space_Group& group,
                               const Atom_List& atoms) {
  init_err_geom_calc();
  int room = 0;
  const int n = table_atoms(atoms, capacity, room);
  if (s < 1 || s > n) return;
  Coordination_Table_Record& t = Coordination_Table;
  std::vector<char> previous(static_cast<size_t>(n) + 1, 0), now(static_cast<size_t>(n) + 1, 0);
  previous[static_cast<size_t>(s)] = 1;
  for (int p = 1; p <= std::min(t.Coordination(s), room); ++p) {
    const int a = t.Neighbour_Atoms(p, s);
    if (a >= 1 && a <= n) previous[static_cast<size_t>(a)] = 1;
  }
  Table_Search search(dmax, cell, group, atoms, n);
  std::vector<Table_Search::Found> found;
  search.row(s, found);
  bool ok = store_row(s, found, room, atoms);
  previous[static_cast<size_t>(s)] = 0;
  if (ok) {
    for (const Table_Search::Found& e : found) now[static_cast<size_t>(e.j)] = 1;
  }
  for (int i = 1; i <= n; ++i) {
    if (!previous[static_cast<size_t>(i)] && !now[static_cast<size_t>(i)]) continue;
    // After a full row the rows still to be made would be stale: they read as empty instead.
    if (!ok) {
      t.Coordination(i) = 0;
      continue;
    }
    search.row(i, found);
    ok = store_row(i, found, room, atoms);
  }
}

}  // namespace ORVL_Geometry_Calculations
