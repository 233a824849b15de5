// Describes a coordination V.polyhedron by its shape and volume, beyond the plain neighbour list.
#include "geometry/Tabrix_Connectivity_Polyhedron.hpp"

#include <cctype>
#include <cmath>
#include <string>

#include "Staged_Output.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "geometry/Tabrix_Atom_Labels.hpp"
#include "geometry/Tabrix_Cell.hpp"
#include "geometry/Tabrix_Chemistry.hpp"
#include "geometry/Tabrix_Neighbour_Search.hpp"
#include "help/Tabrix_CIF_Blocks.hpp"
#include "help/Tabrix_CIF_Output.hpp"
#include "keywords/Tabrix_Geometry_Requests.hpp"
#include "math/ORVL_Vector_Geometry.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_Settings.hpp"
#include "model/Tabrix_Space_Group.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

// Finds the neighbours of the CONN centre and turns them into screen lines, CIF bond rows, a
// polyhedron volume and an input file for SHAPE. calcul_connect drives this: it takes the
// operators from general_position and the atom images from connect_grid, filters the hits and
// appends the kept ones behind the centre in V.polyhedron. Volume and SHAPE file are made from
// that list afterwards, in the same call. Operators travel as zero-based positions in a vector and
// are numbered from 1 in the CIF rows and in get_symm_op_number. Besides V, the image cache
// outlives a call.
struct Tabrix_Connectivity_Polyhedron::Polyhedron_Access {
  static constexpr Polyhedron_Variables& Values = Polyhedron_Store::Values;
};

namespace {
auto& V = Tabrix_Connectivity_Polyhedron::Polyhedron_Access::Values;
}  // namespace

namespace Tabrix_Connectivity_Polyhedron {

namespace {

using Tabrix_Screen::write_info;
namespace CD = Tabrix_Crystal_Data;
namespace CS = ORVL_Crystallographic_Symmetry;
using vx::rt::V3;

// Cuts or pads to exactly four characters so that the columns behind a label stay aligned: "O1"
// gets two blanks, "Fe12A" becomes "Fe12".
std::string first4(std::string_view label) {
  std::string s(vx::rt::trim(vx::rt::adjustl(label)).substr(0, 4));
  s.resize(4, ' ');
  return s;
}

// Reads the shared crystal_cell, so update_crystal_cell has to run before the first conversion of
// a calculation.
Point cartesian(const Point& x) {
  const V3<float> c = ORVL_Cell_Metrics::Cartesian_Vector("D", V3<float>{x[0], x[1], x[2]}, Tabrix_Cell::crystal_cell);
  return {c(1), c(2), c(3)};
}

// The repeat count goes in front of the code: "f10.5" makes the format (3f10.5), three fields of
// ten columns.
std::string three(const Point& p, std::string_view code) {
  return vx::rt::sformat(std::string("(3").append(code).append(")"), p[0], p[1], p[2]);
}

// The operators of the whole general position, centring included, with their texts.
struct Operator {
  CS::Symmetry_Operator op;
  std::string text;
};

// An empty vector means that no current group could be set. Positions in the vector, plus one,
// serve as operator numbers, so no operator may be skipped or moved here.
std::vector<Operator> general_position() {
  std::vector<Operator> ops;
  if (!Tabrix_Space_Group::set_current_space_group()) return ops;
  const CS::Space_Group& g = Tabrix_Space_Group::current_space_group;
  // Both Multiplicity and the stored operators bound the loop; an operator without a stored text
  // gets an empty one instead of a read past the list.
  for (int k = 1; k <= g.Multiplicity && k <= g.Operators.size(); ++k) {
    ops.push_back({g.Operators(k), k <= g.Operator_Texts.size() ? vx::rt::trim(g.Operator_Texts(k).view()) : ""});
  }
  return ops;
}

// The text x,y,z (5 characters) is followed by a gap of 17 and one of 21 characters by a gap of 1;
// a longer text keeps one blank and pushes the Cartesian part to the right.
std::string neighbour_line(int n, std::string_view centre, std::string_view other, float d, const Point& z,
                           const std::array<int, 3>& t, std::string_view op_text, const Point& cz) {
  // The gap puts "{cart. coord." in one column for operator texts up to 21 characters.
  const int gap = std::max(1, 22 - static_cast<int>(op_text.size()));
  std::string line = vx::rt::sformat("(2x,i3)", n);
  line.append(". d(").append(first4(centre)).append(" - ").append(first4(other)).append(") = ")
      .append(vx::rt::sformat("(f10.5)", d)).append(" A").append(5, ' ').append(three(z, "f10.5")).append(2, ' ')
      .append("  T=[").append(vx::rt::sformat("(3i3)", t[0], t[1], t[2])).append("]  (").append(op_text).append(")")
      .append(static_cast<std::size_t>(gap), ' ').append("{cart. coord. = ").append(three(cz, "f10.5")).append("}");
  return line;
}

std::string CIF_distance_line(std::string_view centre, std::string_view other, float d, int k,
                              const std::array<int, 3>& t) {
  std::string line = first4(centre).append(2, ' ').append(first4(other)).append(2, ' ').append(vx::rt::sformat("(f10.5)", d));
  // Operator 1 without translation is the atom as listed, which CIF writes as a plain dot.
  if (k == 1 && t == std::array<int, 3>{0, 0, 0}) return line.append("  .  ?");
  // The translations are shifted by 5 to one digit apiece, the n_klm form of CIF: operator 3 with
  // T=[1,0,-1] gives 3_654. One digit holds translations from -5 to 4.
  return line.append(" ").append(vx::rt::sformat("(i3)", k)).append("_")
      .append(vx::rt::sformat("(3i1)", t[0] + 5, t[1] + 5, t[2] + 5)).append(" ?");
}

// The images of every atom under every operator, kept while the atoms, the group and the cell stay.
Tabrix_Neighbour_Search::Grid_Cache connect_cache;

const Tabrix_Neighbour_Search::Image_Grid& connect_grid(const std::vector<Operator>& ops, float reach) {
  const std::vector<CD::Atom>& atoms = CD::crystal_data.atoms;
  // The key holds the numbers the images are computed from: 2 atoms and 4 operators give 1 + 2*3 +
  // 4*12 = 55 values. A new quantity that changes the images must join it, or an outdated grid
  // could be taken for a current one.
  std::vector<float> key;
  key.reserve(3 * atoms.size() + 12 * ops.size() + 1);
  key.push_back(static_cast<float>(atoms.size()));
  for (const CD::Atom& atom : atoms) key.insert(key.end(), atom.coord.begin(), atom.coord.end());
  for (const Operator& o : ops) {
    for (int i = 1; i <= 3; ++i) {
      for (int j = 1; j <= 3; ++j) key.push_back(static_cast<float>(o.op.Rotation(i, j)));
      key.push_back(o.op.Translation(i));
    }
  }
  // The builder refers to atoms and ops by reference, so it may run only during this call and must
  // not be stored.
  return connect_cache.get(key, reach, [&] {
    std::vector<Tabrix_Neighbour_Search::Image> images;
    images.reserve(atoms.size() * ops.size());
    // With atoms outside and operators inside, the images of one atom lie together; calcul_connect
    // relies on hits grouped by atom when it drops duplicates.
    for (std::size_t a = 0; a < atoms.size(); ++a) {
      const V3<float> X{atoms[a].coord[0], atoms[a].coord[1], atoms[a].coord[2]};
      for (std::size_t kk = 0; kk < ops.size(); ++kk) {
        const V3<float> Y = CS::Apply_Operator(ops[kk].op, X);
        images.push_back({static_cast<int>(a), static_cast<int>(kk), {Y(1), Y(2), Y(3)}});
      }
    }
    return images;
  });
}

// The file through its work file: one that cannot be written whole leaves an earlier one as it was.
vx::rt::IoStatus write_shape_file(const std::string& name, const std::vector<Vertex>& vertices) {
  // The count line gives the number of ligands and the place of the centre: seven vertices start
  // it with 6, followed by 1. The centre must therefore be the first vertex, which also names the
  // polyhedron, and the list may not be empty.
  std::string count = vx::rt::adjustl(vx::rt::sformat("(2(1x,i3))", static_cast<int>(vertices.size()) - 1, 1));
  count.resize(256, ' ');
  std::vector<std::string> lines = {
      "! Input file for SHAPE, created by TABRIX (continuous shape measures: Universitat de Barcelona)",
      std::string("$ ").append(vx::rt::trim(CD::crystal_data.job_title)),
      "! Ligands    central atom (line 1 in the atoms list)",
      count,
      "! Polyedron will be compared to any kind of polyedra",
      "1 2 3 4 5 6 7 8 9 10 11 12 13",
      "! Label for the polyedron",
      std::string("POLY_").append(vertices.front().label),
      "! List of cartesian atomic coordinates"};
  for (const Vertex& v : vertices) lines.push_back(first4(v.label).append(2, ' ').append(three(v.cartesian, "f12.6")));
  return Staged_Output::Write_Lines(name, lines);
}

}  // namespace

using Tabrix_Chemistry::remove_ion_charge;

int get_symm_op_number(std::string_view text) {
  // Only the outer blanks are removed; the rest is compared character by character, so "x, y, z"
  // does not match "x,y,z".
  const std::string wanted = vx::rt::trim(vx::rt::adjustl(text));
  const std::vector<Operator> ops = general_position();
  for (std::size_t k = 0; k < ops.size(); ++k) {
    if (ops[k].text == wanted) return static_cast<int>(k) + 1;
  }
  return 0;
}

std::string shape_file_name(std::string_view label) {
  std::string l = vx::rt::trim(vx::rt::adjustl(label));
  // The search restarts after each replacement until no pair is left: "a../b" becomes "a__/b" here
  // and "a___b" after the next loop.
  for (std::size_t p = l.find(".."); p != std::string::npos; p = l.find("..")) l.replace(p, 2, "__");
  for (char& c : l) c = c == '/' || c == '\\' || c == ':' ? '_' : c;
  return std::string("shape_").append(l).append(".dat");
}

void calcul_connect() {
  namespace GR = Tabrix_Geometry_Requests;
  const GR::Conn_Request& conn = GR::geometry_requests.conn;
  Tabrix_Debug::trace_routine(conn.shape ? "calcul_connect and create shape.dat file" : "calcul_connect");
  const float d_max = Tabrix_Settings::settings.CONNECTIVITY_dmax;
  const std::string centre = vx::rt::trim(conn.atom);
  int centre_index = 0;
  Point P0{};
  // The old result is dropped before the label is looked up, so an unknown centre leaves an empty
  // polyhedron and a zero volume rather than those of the previous run.
  V.polyhedron.clear();
  V.polyhedron_volume = 0.f;
  if (!Tabrix_Atom_Labels::find_label_atom(centre, centre_index, P0)) return;
  // Must come before the first cartesian call, which reads the cell refreshed here.
  Tabrix_Cell::update_crystal_cell();
  const Point C0 = cartesian(P0);
  write_info("");
  write_info(std::string("  >> Connectivity around : ").append(centre).append(5, ' ').append(three(P0, "f10.5"))
                 .append(5, ' ').append("{cart. coord. = ").append(three(C0, "f10.5")).append("}"));
  write_info(std::string("     d_max : ").append(vx::rt::sformat("(f6.2)", d_max)).append(" A"));
  write_info("");
  // The centre goes in first: the volume loop skips index 0 and write_shape_file counts and names
  // from it.
  V.polyhedron.push_back({P0, C0, centre});
  const Tabrix_Cell::Current_Cell& k = Tabrix_Cell::current_cell;
  const int na = static_cast<int>(k.a / d_max) + 1, nb = static_cast<int>(k.b / d_max) + 1,
            nc = static_cast<int>(k.c / d_max) + 1;
  const bool acta = Tabrix_CIF_Output::ACTA_on();
  std::vector<std::string> cif;
  // Rows of an earlier run are cleared before the DIST block is written; the new ones are stored
  // after the search, ahead of DIST_values.
  Tabrix_CIF_Blocks::set_bond_lines({});
  if (acta) Tabrix_CIF_Blocks::write_CIF_file("DIST");
  const std::vector<Operator> ops = general_position();
  const std::string excluded = vx::rt::upper(vx::rt::trim(conn.excluded));
  int n = 0;
  const std::vector<CD::Atom>& atoms = CD::crystal_data.atoms;
  const Tabrix_Neighbour_Search::Image_Grid& grid = connect_grid(ops, d_max);
  const Tabrix_Neighbour_Search::Window window{0.1f, d_max, true, {na, nb, nc}};
  std::vector<Point> accepted;
  int last_atom = -1;
  for (const Tabrix_Neighbour_Search::Found& f : grid.find(P0, window)) {
    const Tabrix_Neighbour_Search::Image& image = grid.images()[f.image];
    const CD::Atom& atom = atoms[static_cast<std::size_t>(image.atom)];
    // NO_X leaves out the atoms of species X (NO_H keeps Hg and Ho).
    if (conn.exclude && vx::rt::upper(remove_ion_charge(atom.type)) == excluded) continue;
    // Duplicates are judged within one atom, so two different atoms sharing a site are both
    // listed. The list restarts with P0, which drops an image that falls back on the centre.
    if (image.atom != last_atom) {
      accepted.assign(1, P0);
      last_atom = image.atom;
    }
    const Point& Z = f.z;
    bool seen = false;
    for (const Point& E : accepted) {
      // On a special position several operators give the same point. The summed fractional
      // differences decide: (0.5, 0.25, 0) and (0.5, 0.254, 0.003) differ by 0.007 and count as
      // one.
      if (std::fabs(Z[0] - E[0]) + std::fabs(Z[1] - E[1]) + std::fabs(Z[2] - E[2]) < 0.01f) {
        seen = true;
        break;
      }
    }
    if (seen) continue;
    accepted.push_back(Z);
    ++n;
    const Point CZ = cartesian(Z);
    const std::size_t kk = static_cast<std::size_t>(image.op);
    write_info(neighbour_line(n, centre, atom.label, f.d, Z, f.t, ops[kk].text, CZ));
    V.polyhedron.push_back({Z, CZ, vx::rt::trim(first4(atom.label))});
    cif.push_back(CIF_distance_line(centre, atom.label, f.d, static_cast<int>(kk) + 1, f.t));
  }
  if (n == 0) {
    write_info(std::string("   >>> No atom connected to ").append(centre).append(" until dmax = ")
                   .append(vx::rt::sformat("(f6.2)", d_max)).append(" A. Try increase dmax !"));
  }
  // The count has to be taken before the rows are moved away on the next line.
  GR::set_CIF_bond_count(static_cast<int>(cif.size()));
  Tabrix_CIF_Blocks::set_bond_lines(std::move(cif));
  if (acta) Tabrix_CIF_Blocks::write_CIF_file("DIST_values");
  std::string name;
  if (conn.shape) {
    name = shape_file_name(centre);
    write_info("");
  }
  if (conn.volume) {
    // One column per neighbour, without the centre, which is passed separately. As the matrix
    // counts from 1 and vertex 0 is skipped, vertex v lands in column v.
    vx::rt::Mat<float> vertices(3, static_cast<int>(V.polyhedron.size()) - 1);
    for (std::size_t v = 1; v < V.polyhedron.size(); ++v) {
      for (int i = 1; i <= 3; ++i)
        vertices(i, static_cast<int>(v)) = V.polyhedron[v].cartesian[static_cast<std::size_t>(i - 1)];
    }
    V.polyhedron_volume = ORVL_Vector_Geometry::Polyhedron_Volume(static_cast<int>(V.polyhedron.size()) - 1, vertices,
                                                                  V3<float>{C0[0], C0[1], C0[2]});
    write_info("");
    write_info(std::string(5, ' ')
                   .append(" >> Polyedron volume = ")
                   .append(vx::rt::sformat("(f15.5)", V.polyhedron_volume))
                   .append(" A3"));
    write_info("");
  }
  if (conn.shape) {
    write_info("");
    if (const vx::rt::IoStatus st = write_shape_file(name, V.polyhedron); st.ok()) {
      write_info(std::string("   > ").append(name).append(" for SHAPE has been created (cartesian frame type: ")
                     .append(vx::rt::trim(Tabrix_Settings::settings.cartesian_frame_axis)).append(")."));
    } else {
      write_info(std::string("   > ").append(name).append(" for SHAPE could not be written (")
                     .append(Staged_Output::Cause(st)).append(")."));
      Tabrix_Screen::refuse_path();
    }
    write_info("");
  }
}

}  // namespace Tabrix_Connectivity_Polyhedron
