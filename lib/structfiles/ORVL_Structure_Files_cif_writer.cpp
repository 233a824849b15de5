// Structure files: the structure CIF writer, its forms put together from the template blocks around the structure's
// data.
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "structfiles/ORVL_Structure_Files.hpp"
#include "structfiles/ORVL_Structure_Files_cif_writer_internal.hpp"
#include "structfiles/ORVL_Structure_Files_internal.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace ORVL_Structure_Files {


namespace {

using Tensor6 = ORVL_Cell_Metrics::Tensor6;

// 8 pi squared, the factor between B and U.
constexpr double Eight_Pi_Squared = 78.95683520871486;

// The longest row the atom loops build before the last fields are put to it.
constexpr int Row_Width = 132;

const std::string Rule = std::string("#").append(77, '=');

std::string blank_line() { return std::string(1, ' '); }

// A name followed by blanks up to column width - 1 and "?" in column width.
std::string unknown_item(std::string_view name, int width) { return vx::rt::fit(name, width - 1).append("?"); }

std::string value_sigma(float value, float sigma) {
  vx::rt::Text<30> t;
  ORVL_Text_Tools::Value_Sigma_Text(value, sigma, t);
  return t.trimmed();
}

// A word of a CIF line: blanks would split it into several values and an empty one would leave its column
// without a value, so inner blanks become "_" and nothing becomes the placeholder.
std::string cif_word(std::string_view text) {
  std::string w = vx::rt::trim(vx::rt::adjustl(text));
  for (char& c : w)
    if (c == ' ' || c == '\t') c = '_';
  if (w.empty()) w = '?';
  return w;
}

// Appends one blank and the text without its trailing blanks to the row, which is cut at the row's width.
void append_to_row(std::string& row, std::string_view text) {
  row = vx::rt::fit(vx::rt::trim(row).append(" ").append(vx::rt::trim(text)), Row_Width);
}

bool finite(float x) { return std::isfinite(x); }

template <typename Array>
bool all_finite(const Array& a) {
  for (int i = 1; i <= a.size(); ++i)
    if (!finite(a(i))) return false;
  return true;
}

bool cell_finite(const Cell_Type& cell) {
  return all_finite(cell.Lengths) && all_finite(cell.Angles) && all_finite(cell.Length_Sigmas) &&
         all_finite(cell.Angle_Sigmas) && finite(cell.Volume);
}

// The U tensor and its standard deviations of an anisotropic atom, from the tensor of the kind the atom names.
void u_tensor(const ORVL_Atoms::Atom_Record& atom, const Cell_Type& cell, Tensor6& u, Tensor6& su) {
  const std::string kind = vx::rt::trim(atom.Displacement_Kind.view());
  if (kind == "beta") {
    u = ORVL_Cell_Metrics::Convert_Beta_To_U(atom.Displacement_Tensor, cell);
    su = ORVL_Cell_Metrics::Convert_Beta_To_U(atom.Displacement_Tensor_Sigma, cell);
  } else if (kind == "b_ij") {
    u = ORVL_Cell_Metrics::Convert_B_To_U(atom.Displacement_Tensor);
    su = ORVL_Cell_Metrics::Convert_B_To_U(atom.Displacement_Tensor_Sigma);
  } else {
    u = atom.Displacement_Tensor;
    su = atom.Displacement_Tensor_Sigma;
  }
}

// The standard deviation of Ueq from those of the six components, taken as independent: Ueq is linear in them.
float u_equiv_sigma(const Cell_Type& cell, const Tensor6& su) {
  double sum = 0.0;
  for (int k = 1; k <= 6; ++k) {
    Tensor6 unit{};
    unit(k) = 1.0f;
    const double c = static_cast<double>(ORVL_Cell_Metrics::Equivalent_Uiso(cell, unit) * su(k));
    sum += c * c;
  }
  return static_cast<float>(std::sqrt(sum));
}

// What an atom's rows show, worked out before anything is written.
struct Atom_Values {
  std::string label;
  std::string symbol;
  float u = 0.0f, su = 0.0f;
  float occupancy = 0.0f, occupancy_sigma = 0.0f;
  bool aniso = false;
  std::string adp_type;
  Tensor6 u_ij{}, u_ij_sigma{};
};

bool atom_values(const ORVL_Atoms::Atom_Record& atom, const Cell_Type& cell, const Space_Group& group,
                 Atom_Values& v) {
  v.label = cif_word(atom.Label.view());
  // The symbol keeps its four characters, trailing blanks included.
  v.symbol = vx::rt::trim(atom.Scattering_Symbol.view()).empty() ? std::string("?   ")
                                                                  : std::string(atom.Scattering_Symbol.view());
  const std::string thermal = vx::rt::trim(atom.Thermal_Kind.view());
  if (thermal == "aniso") {
    v.aniso = true;
    v.adp_type = "Uani";
    u_tensor(atom, cell, v.u_ij, v.u_ij_sigma);
    v.u = ORVL_Cell_Metrics::Equivalent_Uiso(cell, v.u_ij);
    v.su = u_equiv_sigma(cell, v.u_ij_sigma);
  } else {
    // An atom of no known thermal type still has its B: it is given as U, its type left open.
    v.adp_type = thermal == "isotr" ? "Uiso" : ".";
    v.u = static_cast<float>(static_cast<double>(atom.B_Iso) / Eight_Pi_Squared);
    v.su = static_cast<float>(static_cast<double>(atom.B_Iso_Sigma) / Eight_Pi_Squared);
  }
  // The occupancy of the site as a whole: the atom's share of the general position over the site's.
  int m = atom.Multiplicity;
  if (m == 0) m = ORVL_Crystallographic_Symmetry::Position_Multiplicity(atom.Position, group);
  v.occupancy = atom.Occupancy;
  v.occupancy_sigma = atom.Occupancy_Sigma;
  if (m > 0 && group.Multiplicity > 0) {
    const float ratio = static_cast<float>(group.Multiplicity) / static_cast<float>(m);
    v.occupancy *= ratio;
    v.occupancy_sigma *= ratio;
  }
  return all_finite(atom.Position) && all_finite(atom.Position_Sigma) && finite(v.u) && finite(v.su) &&
         finite(v.occupancy) && finite(v.occupancy_sigma) && all_finite(v.u_ij) && all_finite(v.u_ij_sigma);
}

void put_block(std::vector<std::string>& out, int k) {
  for (std::string_view line : detail::CIF_Template_Block(k)) out.emplace_back(line);
}

void put_symmetry(std::vector<std::string>& out, const Space_Group& group) {
  out.push_back(unknown_item("_symmetry_cell_setting", 38));
  out.push_back(vx::rt::fit("_symmetry_space_group_name_H-M", 37) + "'" + group.HM_Symbol.trimmed() + "'");
  out.push_back(vx::rt::fit("_symmetry_space_group_name_Hall", 37) + "'" + group.Hall_Symbol.trimmed() + "'");
  out.push_back(blank_line());
  out.emplace_back("loop_");
  out.emplace_back("    _symmetry_equiv_pos_as_xyz   #<--must include 'x,y,z'");
  const int held = group.Operator_Texts.allocated() ? group.Operator_Texts.ubound() : 0;
  const int n = group.Multiplicity < held ? group.Multiplicity : held;
  for (int i = 1; i <= n; ++i)
    out.push_back(vx::rt::trim(vx::rt::fit(std::string("'").append(group.Operator_Texts(i).trimmed()).append("'"), Row_Width)));
  out.push_back(blank_line());
}

void put_cell(std::vector<std::string>& out, const Cell_Type& cell) {
  static constexpr std::string_view names[6] = {"_cell_length_a",    "_cell_length_b",   "_cell_length_c",
                                                "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
  for (int k = 1; k <= 6; ++k) {
    const std::string text = k <= 3 ? value_sigma(cell.Lengths(k), cell.Length_Sigmas(k))
                                    : value_sigma(cell.Angles(k - 3), cell.Angle_Sigmas(k - 3));
    out.push_back(vx::rt::fit(names[k - 1], 37) + vx::rt::trim(vx::rt::adjustl(text)));
  }
  out.push_back(vx::rt::fit("_cell_volume", 31) + vx::rt::sformat_fitted("(f14.4)", cell.Volume));
}

void put_atoms(std::vector<std::string>& out, const Atom_List& atoms, const std::vector<Atom_Values>& values) {
  out.push_back(blank_line());
  out.push_back(Rule);
  out.push_back(blank_line());
  out.emplace_back("# 9. ATOMIC COORDINATES AND DISPLACEMENT PARAMETERS");
  out.push_back(blank_line());
  out.emplace_back("loop_");
  for (std::string_view h : {"    _atom_site_label", "    _atom_site_fract_x", "    _atom_site_fract_y",
                             "    _atom_site_fract_z", "    _atom_site_U_iso_or_equiv", "    _atom_site_occupancy",
                             "    _atom_site_adp_type              # Not in version 2.0.1",
                             "    _atom_site_type_symbol"})
    out.emplace_back(h);
  bool any_aniso = false;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const ORVL_Atoms::Atom_Record& atom = atoms.Atoms(static_cast<int>(i) + 1);
    const Atom_Values& v = values[i];
    std::string row = vx::rt::fit(std::string(" ").append(v.label), Row_Width);
    for (int k = 1; k <= 3; ++k) append_to_row(row, value_sigma(atom.Position(k), atom.Position_Sigma(k)));
    append_to_row(row, value_sigma(v.u, v.su));
    append_to_row(row, value_sigma(v.occupancy, v.occupancy_sigma));
    out.push_back(vx::rt::trim(row).append(" ").append(v.adp_type).append(" ").append(v.symbol));
    any_aniso = any_aniso || v.aniso;
  }
  if (!any_aniso) return;

  out.push_back(blank_line());
  out.emplace_back("loop_");
  for (std::string_view h : {"    _atom_site_aniso_label", "    _atom_site_aniso_U_11", "    _atom_site_aniso_U_22",
                             "    _atom_site_aniso_U_33", "    _atom_site_aniso_U_12", "    _atom_site_aniso_U_13",
                             "    _atom_site_aniso_U_23"})
    out.push_back(vx::rt::fit(h, 27));
  out.emplace_back("    _atom_site_aniso_type_symbol");
  for (const Atom_Values& v : values) {
    if (!v.aniso) continue;
    std::string row = vx::rt::fit(std::string(" ").append(v.label), Row_Width);
    for (int k = 1; k <= 6; ++k) append_to_row(row, value_sigma(v.u_ij(k), v.u_ij_sigma(k)));
    out.push_back(vx::rt::trim(row).append("  ").append(v.symbol));
  }
}

}  // namespace

void Write_Structure_Cif(std::string_view file_name, int mode, std::string_view code, const Cell_Type& cell,
                         const Space_Group& group, const Atom_List& atoms) {
  Init_Format_Error();
  const std::string name = vx::rt::trim(file_name);
  if (!cell_finite(cell)) {
    Set_Format_Error("Not a finite number in the cell; nothing written to " + name);
    return;
  }
  const int n = atoms.Atoms.allocated() && atoms.Atom_Count > 0
                    ? (atoms.Atom_Count < atoms.Atoms.ubound() ? atoms.Atom_Count : atoms.Atoms.ubound())
                    : 0;
  std::vector<Atom_Values> values(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i)
    if (!atom_values(atoms.Atoms(i), cell, group, values[static_cast<std::size_t>(i - 1)])) {
      Set_Format_Error(std::string("Not a finite number in the atom ")
                           .append(atoms.Atoms(i).Label.trimmed())
                           .append("; nothing written to ")
                           .append(name));
      return;
    }

  const bool submission = mode < 2;
  std::vector<std::string> out;
  if (mode == 0) put_block(out, 1);
  if (mode >= 2) put_block(out, 2);
  if (submission) {
    // Every item stands in a data block: the forms without the banner open the global block themselves.
    if (mode != 0) {
      const auto banner = detail::CIF_Template_Block(1);
      for (std::size_t k = 4; k < banner.size(); ++k) out.emplace_back(banner[k]);
    }
    put_block(out, 3);
  }
  out.push_back(blank_line());
  out.push_back(std::string("data_").append(cif_word(code)));
  out.push_back(blank_line());
  if (submission) put_block(out, 4);

  out.push_back(blank_line());
  out.push_back(Rule);
  out.push_back(blank_line());
  if (mode == 0 || mode == 2) out.emplace_back("# 6. CRYSTAL DATA");
  if (mode == 1) out.emplace_back("# 6. POWDER SPECIMEN AND CRYSTAL DATA");
  out.push_back(blank_line());
  put_symmetry(out, group);
  put_cell(out, cell);

  if (submission) {
    put_block(out, 5);
    if (mode == 0) put_block(out, 6);
    if (mode == 1) put_block(out, 7);
    put_block(out, 8);
    if (mode == 1) put_block(out, 9);
    put_block(out, 10);
    if (mode == 1) put_block(out, 11);
    if (mode == 0) put_block(out, 12);
    if (mode == 1) put_block(out, 13);
    put_block(out, 14);
    if (mode == 1) put_block(out, 15);
    if (mode == 0) put_block(out, 16);
    if (mode == 1) put_block(out, 17);
    put_block(out, 18);
  }
  put_atoms(out, atoms, values);
  if (submission) put_block(out, 19);

  (void)detail::Write_Lines_To_File(name, out);
}

}  // namespace ORVL_Structure_Files
