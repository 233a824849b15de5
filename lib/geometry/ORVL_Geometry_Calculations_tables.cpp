// Geometry module: the neighbour table and the listing of distances and angles.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "geometry/ORVL_Geometry_Calculations.hpp"
#include "geometry/ORVL_Geometry_Calculations_internal.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/io.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace ORVL_Geometry_Calculations {

using ORVL_Atoms::Atom_List;
using ORVL_Cell_Metrics::Cell_Type;
using ORVL_Crystallographic_Symmetry::Space_Group;
using vx::rt::Text;
using vx::rt::V3;

namespace detail {

// Builds the table of neighbours within a distance limit of each atom and, when an output unit is
// given, lists those distances and the angles between neighbours. Print_Distances_Angles drives
// the work: it clears the error state, has the table sized, then takes the atoms in turn,
// searching around each one before going through its neighbour pairs. The size is checked before
// anything is allocated, so a refused limit leaves an empty table with the error state set.
// Coordination_Table and Err_Geom_Calc are shared state: each run replaces the table of the run
// before.
bool Coordination_Room(int atoms, int multiplicity, float dmax, int& room) {
  room = 0;
  const long long n = std::max(atoms, 0);
  bool ok = std::isfinite(dmax) && dmax > 0.0f;
  float cube = 0.0f;
  if (ok) {
    const float r = dmax / 0.4f;
    cube = r * r * r;
    // The cube is bounded while still a float, because an infinite or huge value could not be
    // converted to an integer below. A limit of 4.0 gives r = 10 and a cube of 1000.
    ok = cube <= static_cast<float>(Max_Coordination_Entries);
  }
  if (ok) {
    const long long by_symmetry = n * static_cast<long long>(std::max(multiplicity, 0));
    const long long by_distance = static_cast<long long>(cube);
    // The room for one atom is the larger of two estimates. With 200 atoms, multiplicity 8 and
    // dmax 4.0 they are 1600 and 1000, so each atom gets 1600 places.
    const long long r = std::max(by_symmetry, by_distance);
    // Testing r first keeps the product from being formed with an unbounded r. The bound on r * n
    // covers the whole table, since every atom gets the same room.
    ok = r <= Max_Coordination_Entries && r * n <= Max_Coordination_Entries;
    if (ok) room = static_cast<int>(r);
  }
  if (!ok) {
    Err_Geom_Calc = true;
    Err_Geom_Calc_Mess = vx::rt::sformat("(a,g14.6)", " => Distance limit refused (not positive, or the table too large): ", dmax);
  }
  return ok;
}

}  // namespace detail

// Sets the counts to zero along with the arrays, so that code going by the counts finds an empty
// table and not the sizes of storage that is gone.
void Release_Coordination_Table() {
  Coordination_Table_Record& t = Coordination_Table;
  t.Coordination.deallocate();
  t.Neighbour_Atoms.deallocate();
  t.Neighbour_Operators.deallocate();
  t.Distances.deallocate();
  t.Distance_Sigmas.deallocate();
  t.Translations.deallocate();
  t.Atom_Count = 0;
  t.Max_Neighbours = 0;
}

// max_neighbours is 0 after a refusal, but can be 0 without one: with no atoms and dmax 0.3 the
// estimate truncates to 0. Only Err_Geom_Calc tells the two apart, and it is not cleared here, so
// the caller clears it first.
void Allocate_Coordination_Table(const Atom_List& atoms, int multiplicity, float dmax, int& max_neighbours) {
  Release_Coordination_Table();
  max_neighbours = 0;
  int room = 0;
  if (!detail::Coordination_Room(atoms.Atom_Count, multiplicity, dmax, room)) return;
  Coordination_Table_Record& t = Coordination_Table;
  const int n = std::max(atoms.Atom_Count, 0);
  t.Atom_Count = n;
  t.Max_Neighbours = room;
  t.Coordination.allocate(n);
  t.Neighbour_Atoms.allocate(room, n);
  t.Neighbour_Operators.allocate(room, n);
  t.Distances.allocate(room, n);
  t.Distance_Sigmas.allocate(room, n);
  t.Translations.allocate(3, room, n);
  max_neighbours = room;
}

namespace {

void out(int unit, const std::string& s) { vx::rt::write(unit, "(a)", s); }

// Operators above the reduced number (their products with the inversion at the origin), two to a line.
void Write_Inversion_Operators(int unit, const Space_Group& g) {
  const int nred = g.Reduced_Operator_Count;
  // Without allocated operators there is nothing to list; otherwise the shorter of the two arrays
  // sets the last number that may be read.
  const int held = g.Operators.allocated() ? std::min(g.Operator_Texts.size(), g.Operators.size()) : 0;
  out(unit, "");
  out(unit, " => Symmetry operators combined with inversion centre:");
  std::vector<std::string> lines(12, std::string(80, ' '));
  int line = 1;
  for (int j = nred + 1; j <= 2 * nred && j <= held; ++j) {
    if (line > 12) break;
    const std::string entry =
        vx::rt::sformat("(a,i2,a)", " => SYMM(", j, "): ") + g.Operator_Texts(j).trimmed();
    std::string& l = lines[static_cast<std::size_t>(line - 1)];
    if (j % 2 == 1) {
      l.replace(0, 34, vx::rt::fit(entry, 34));
    } else {
      l.replace(35, 35, vx::rt::fit(entry, 35));
      ++line;
    }
  }
  // Lines are filled from the top; one that holds any operator is written.
  int filled = 0;
  for (const std::string& l : lines)
    if (l.find_first_not_of(' ') != std::string::npos) ++filled;
  const int written = std::min(filled, 12);
  for (int l = 1; l <= written; ++l) out(unit, lines[static_cast<std::size_t>(l - 1)]);
  if (written < 12) out(unit, "");
}

}  // namespace

void detail::Write_Angles_Heading(int unit, std::string_view label, const V3<float>& x) {
  const std::string hyphens55 = std::string(3, ' ').append(55, '-');
  out(unit, "");
  out(unit, "");
  out(unit, hyphens55);
  vx::rt::write(unit, "(a,a,3f8.4)", "   -  Angles around atom: ", label, x);
  out(unit, hyphens55);
  out(unit, "");
}

// The table is filled even without a positive unit; nothing is written then, and max_lines has no
// effect. If a limit ends the run early, the atoms already finished keep their entries.
void Print_Distances_Angles(float dmax, float dangl, const Cell_Type& cell, const Space_Group& group,
                            const Atom_List& atoms, std::optional<int> unit, std::optional<long long> max_lines) {
  // Cleared first, because the return after the allocation tests the flag, and an error left by an
  // earlier call would end this one.
  init_err_geom_calc();
  const bool print = unit.has_value() && *unit > 0;
  const int lun = print ? *unit : 0;
  int room = 0;
  Allocate_Coordination_Table(atoms, group.Multiplicity, dmax, room);
  if (Err_Geom_Calc) return;
  Coordination_Table_Record& table = Coordination_Table;
  // The smaller of the stated count and the real size keeps every index inside both the atom list
  // and the table.
  const int n = std::min(atoms.Atom_Count, atoms.Atoms.allocated() ? atoms.Atoms.size() : 0);

  // With code 2 the operators above the reduced number are searched as well: a reduced count of 4
  // gives 8.
  int nop = group.Reduced_Operator_Count;
  if (group.Centrosymmetry_Code == 2) nop *= 2;
  if (print && group.Centrosymmetry_Code == 2) Write_Inversion_Operators(lun, group);

  const std::string hyphens67 = std::string(4, ' ').append(67, '-');
  std::vector<V3<float>> accepted;
  // One element more than room, so that the 1-based neighbour number indexes kept just as it does
  // the table; element 0 goes unused.
  std::vector<V3<float>> kept(static_cast<std::size_t>(room) + 1);
  const auto label = [&](int k) { return Text<5>(atoms.Atoms(k).Label.view()); };
  // The lines listed so far; room_for(k, atom) is false, and the listing cut at that atom, once k more lines would
  // pass max_lines.
  long long listed = 0;
  bool cut = false;
  int cut_at = 0;
  // Asked before a block is written, so that no block breaks off in the middle. With max_lines 20,
  // an atom's heading takes 10 lines and ten neighbours the other 10; an eleventh would make 21,
  // so the listing is cut at that atom.
  const auto room_for = [&](int k, int at) {
    if (cut) return false;
    if (print && max_lines && listed + k > *max_lines) {
      cut = true;
      cut_at = at;
      return false;
    }
    if (print) listed += k;
    return true;
  };
  // max_lines can be dereferenced without a test, because cut is set only when it holds a value.
  const auto report_cut = [&] {
    Err_Geom_Calc = true;
    Err_Geom_Calc_Mess = " => Distances and angles cut at the limit of " + std::to_string(*max_lines) +
                         " lines, around atom " + label(cut_at).trimmed() + " (" + std::to_string(cut_at) + " of " +
                         std::to_string(n) + ")";
  };

  for (int i = 1; i <= n; ++i) {
    const V3<float> xo = atoms.Atoms(i).Position;
    const Text<5> li = label(i);
    if (!room_for(10, i)) {
      report_cut();
      return;
    }
    if (print) {
      out(lun, "");
      out(lun, "");
      out(lun, hyphens67);
      vx::rt::write(lun, "(a,f8.4,a,a,3f8.4)", "    Distances less than", dmax, "  to atom: ", li, xo);
      out(lun, hyphens67);
      out(lun, "");
      out(lun, "");
      out(lun,
          " Orig. extr. p.equiv.           Distance      x_ext   y_ext   z_ext  (tx,ty,tz)     Sym. op.");
      out(lun, "");
      out(lun, "");
    }
    // Stays 0 if the search stops early, even though some entries of this atom may already be
    // stored; the count goes in only after a complete search.
    table.Coordination(i) = 0;
    int count = 0;
    const bool complete = detail::Search_Neighbours(
        cell, group, nop, true, n, [&](int k) { return atoms.Atoms(k).Position; }, xo, dmax, accepted,
        [&](const detail::Neighbour_Image& im) {
          if (!room_for(1, i)) return false;
          ++count;
          // A neighbour beyond the room ends the search before anything is stored outside the
          // places of this atom.
          if (count > room) return false;
          table.Distances(count, i) = im.distance;
          table.Neighbour_Atoms(count, i) = im.atom;
          for (int l = 1; l <= 3; ++l) table.Translations(l, count, i) = im.translation(l);
          kept[static_cast<std::size_t>(count)] = im.position;
          if (print) {
            Text<40> tt;
            ORVL_Text_Tools::Short_Fraction_Vector_Text(im.translation, tt);
            vx::rt::write(lun, "(a,3I4,a,a,a,a,a,f9.4,a,3F8.4,a,t85,a)", " ", i, im.atom, im.op, "  (", li, ")-(",
                          label(im.atom), "):", im.distance, "   ", im.position, std::string("  ").append(tt.view()),
                          group.Operator_Texts(im.op).trimmed());
          }
          return true;
        });
    // Tested before complete, because the callback returns false for either limit, and a cut has
    // to be reported as the line limit and not as too many distances.
    if (cut) {
      report_cut();
      return;
    }
    if (!complete) {
      Err_Geom_Calc = true;
      Err_Geom_Calc_Mess = std::string(" => Too many distances around atom: ").append(li.view());
      return;
    }
    table.Coordination(i) = count;

    if (dangl <= 0.001f) continue;
    if (!room_for(6, i)) {
      report_cut();
      return;
    }
    if (print) detail::Write_Angles_Heading(lun, li.view(), xo);
    detail::For_Each_Angle_Pair(i, count, dangl, [&](int l, int m, float dl, float dm) {
      // The callback has no result with which to end the pair loop, so once the listing is cut the
      // remaining pairs drop out here.
      if (cut) return;
      const V3<float>& pl = kept[static_cast<std::size_t>(l)];
      const V3<float>& pm = kept[static_cast<std::size_t>(m)];
      // The difference is still fractional; Cr_Orth_cel turns it into Cartesian components, whose
      // length is the distance d13 between the two neighbours.
      const V3<float> dx{pm(1) - pl(1), pm(2) - pl(2), pm(3) - pl(3)};
      V3<float> r{};
      for (int c = 1; c <= 3; ++c)
        r(c) = cell.Cr_Orth_cel(c, 1) * dx(1) + cell.Cr_Orth_cel(c, 2) * dx(2) + cell.Cr_Orth_cel(c, 3) * dx(3);
      const float dlm = std::sqrt(r(1) * r(1) + r(2) * r(2) + r(3) * r(3));
      // Two neighbours on one spot make no angle.
      if (dlm < 1.0e-4f) return;
      float ai = 0.0f, am = 0.0f, al = 0.0f;
      detail::Triangle_Angles(cell, xo, pl, pm, ai, am, al);
      // Lines are counted only after the coincidence test, so a skipped pair takes nothing from
      // the limit.
      if (!print || !room_for(6, i)) return;
      const Text<5> nl = label(table.Neighbour_Atoms(l, i));
      const Text<5> nm = label(table.Neighbour_Atoms(m, i));
      out(lun, "");
      vx::rt::write(lun, "(a,f8.4,a,f8.4,a,f8.4)", "     Atm-1   Atm-2   Atm-3            d12 =", dl, "  d23 =", dm,
                    "   d13 =", dlm);
      // The middle label names the atom at the vertex: ai is the angle at the central atom, am and
      // al are those at the two neighbours.
      vx::rt::write(lun, "(a,a,a,a,a,a,a,f8.3)", "    (", nl, ")-(", li, ")-(", nm, "):", ai);
      vx::rt::write(lun, "(a,a,a,a,a,a,a,f8.3)", "    (", li, ")-(", nm, ")-(", nl, "):", am);
      vx::rt::write(lun, "(a,a,a,a,a,a,a,f8.3)", "    (", li, ")-(", nl, ")-(", nm, "):", al);
      vx::rt::write(lun, "(a,a,a,3f8.4,a,a,a,3f8.4)", "         (", nl, ") :", pl, "  (", nm, ") :", pm);
    });
    if (cut) {
      report_cut();
      return;
    }
  }
}

}  // namespace ORVL_Geometry_Calculations
