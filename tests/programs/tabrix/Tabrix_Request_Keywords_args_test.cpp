// The argument keyword files: every form of the keywords of one family, its option words and its broken forms, with
// the screen lines and what each line recorded, against golden listings.
#include "tabrix_args_support.hpp"
#include "tabrix_request_support.hpp"

#include "geometry/Tabrix_Cell.hpp"
#include "keywords/Tabrix_Matrix_Requests.hpp"
#include "keywords/Tabrix_Output_Requests.hpp"
#include "keywords/Tabrix_Crystal_Data.hpp"
#include "keywords/Tabrix_Generation_Requests.hpp"
#include "keywords/Tabrix_Geometry_Requests.hpp"
#include "keywords/Tabrix_Search_Requests.hpp"
#include "keywords/Tabrix_Value_Requests.hpp"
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

std::string numbers(const std::vector<float>& v) {
  std::string s;
  for (float x : v) s += vx::rt::sformat("(f9.4)", x);
  return s;
}

// The value records: the lists that hold values, the displacement kind and values, the switches and the command.
void dump_values(Lines& out) {
  const Tabrix_Value_Requests::Value_Requests& v = Tabrix_Value_Requests::value_requests;
  const char* lists[6] = {"STL", "D_HKL", "D_STAR", "Q_HKL", "THETA", "TWO_THETA"};
  for (std::size_t i = 0; i < v.values.size(); ++i) {
    if (!v.values[i].empty()) out.push_back(std::string("  = ") + lists[i] + ":" + numbers(v.values[i]));
  }
  const Tabrix_Value_Requests::ADP_Kind& k = v.ADP_kind;
  if (!v.ADP_values.empty() || k.U_iso || k.B_iso || k.U_ij || k.B_ij || k.beta_ij) {
    out.push_back(std::string("  = ADP:") + (k.U_iso ? " U_iso" : "") + (k.B_iso ? " B_iso" : "") +
                  (k.U_ij ? " U_ij" : "") + (k.B_ij ? " B_ij" : "") + (k.beta_ij ? " beta_ij" : "") +
                  (k.anisotropic ? " aniso" : "") + (k.SHELX_convention ? " SHELX" : "") + numbers(v.ADP_values));
  }
  if (!v.transmission_values.empty()) out.push_back("  = transmission:" + numbers(v.transmission_values));
  if (v.SG_INFO_full) out.push_back("  = SG_INFO full");
  if (v.SHELX_form || v.one_line_form) {
    out.push_back(std::string("  = symmetry operators:") + (v.SHELX_form ? " SHELX" : "") +
                  (v.one_line_form ? " one line" : ""));
  }
  if (!v.site_info_labels.empty() || v.site_all_atoms || v.site_PCR || v.site_PCR_MAG) {
    std::string s = "  = sites:";
    for (const std::string& l : v.site_info_labels) s += " " + l;
    out.push_back(s + (v.site_all_atoms ? " (all)" : "") + (v.site_PCR ? " (PCR)" : "") +
                  (v.site_PCR_MAG ? " (PCR MAG)" : ""));
  }
  if (v.shift_2theta != std::array<float, 3>{}) {
    out.push_back("  = 2theta shift:" + numbers({v.shift_2theta[0], v.shift_2theta[1], v.shift_2theta[2]}));
  }
  if (!v.system_command.empty()) out.push_back("  = command: [" + v.system_command + "]");
}

// The search records: the parameters, the space-group search, the query, the three selections, the rule and the
// file names.
void dump_searches(Lines& out) {
  const Tabrix_Search_Requests::Search_Requests& s = Tabrix_Search_Requests::search_requests;
  const auto& p = s.parameters;
  out.push_back("  = parameters:" + numbers({p.exti_threshold, p.mono_delta_max, p.mono_ratio_rint,
                                             p.tetra_delta_parameters, p.tetra_delta_angles, p.tetra_ratio_rint}) +
                (p.all_reflections ? " all" : ""));
  const auto& g = s.space_group;
  if (!vx::rt::trim(g.crystal_system).empty() || g.get || g.all_groups || g.test_centred || g.only_centred) {
    out.push_back("  = group search: [" + vx::rt::trim(g.crystal_system) + "]" + (g.get ? " get" : "") +
                  (g.all_groups ? " all" : "") + (g.test_centred ? " centred" : "") +
                  (g.only_centred ? " only centred" : ""));
  }
  const auto& q = s.query;
  if (q.h != 0 || q.k != 0 || q.l != 0 || q.letter_mode || q.equiv || q.friedel) {
    out.push_back("  = hkl: [" + q.index_texts[0] + " " + q.index_texts[1] + " " + q.index_texts[2] + "] " +
                  std::to_string(q.h) + " " + std::to_string(q.k) + " " + std::to_string(q.l) +
                  (q.letter_mode ? " letters" : "") + (q.equiv ? " equiv" : "") + (q.friedel ? " friedel" : ""));
  }
  const char* kinds[3] = {"ABSENT_HKL", "HKL_NEG", "HKL_POS"};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& k = s.selection[i];
    if (k.all || k.out || k.write) {
      out.push_back(std::string("  = ") + kinds[i] + ":" + (k.all ? " all" : "") + (k.out ? " out" : "") +
                    (k.write ? " write" : ""));
    }
  }
  if (s.rule.rule != 0) {
    out.push_back("  = rule " + std::to_string(s.rule.rule) + (s.rule.out ? " out" : "") +
                  (s.rule.write ? " write" : "") + (s.rule.suppress ? " suppress" : ""));
  }
  if (!s.hkl_output_file_name.empty()) out.push_back("  = output file: " + s.hkl_output_file_name);
  if (!s.hkl_suppress_file_name.empty()) out.push_back("  = suppress file: " + s.hkl_suppress_file_name);
  const auto& h = Tabrix_Generation_Requests::hkl_generation;
  if (h.two_theta || h.theta || h.stl || h.d || h.q) {
    out.push_back(std::string("  = generation:") + (h.two_theta ? " 2theta" : "") + (h.theta ? " theta" : "") +
                  (h.stl ? " stl" : "") + (h.d ? " d" : "") + (h.q ? " Q" : "") + numbers({h.minimum, h.maximum}) +
                  (h.out ? " out" : "") + (h.pattern ? " pattern" : ""));
  }
}

// The output records: the address to open and the names of the files to read.
void dump_outputs(Lines& out) {
  const Tabrix_Output_Requests::Output_Requests& o = Tabrix_Output_Requests::output_requests;
  if (!o.web_address.empty()) out.push_back("  = address: [" + o.web_address + "]");
  const std::pair<const char*, const std::string*> names[] = {
      {"CEL", &o.CEL_input_name},     {"CIF", &o.CIF_input_name}, {"FACES", &o.FACES_input_name},
      {"INS", &o.INS_input_name},     {"PCR", &o.PCR_input_name}, {"TIDY", &o.TIDY_out_input_name},
      {"PyMOL", &o.PYMOL_CIF_name}};
  for (const auto& [kind, name] : names) {
    if (!name->empty()) out.push_back(std::string("  = ") + kind + " file: " + *name);
  }
  if (o.NREPORT_browse || o.Q_peaks) {
    out.push_back(std::string("  =") + (o.NREPORT_browse ? " browse" : "") + (o.Q_peaks ? " Q peaks" : ""));
  }
}

// The geometry records: the lists with their labels, the factors and the connectivity request.
void dump_geometry(Lines& out) {
  const Tabrix_Geometry_Requests::Geometry_Requests& g = Tabrix_Geometry_Requests::geometry_requests;
  const auto labels = [](const auto& list) {
    std::string s;
    for (const auto& entry : list) {
      s += " [";
      for (const auto& l : entry) s += " " + l;
      s += " ]";
    }
    return s;
  };
  if (!g.dist.empty()) out.push_back("  = dist:" + labels(g.dist));
  if (!g.diff.empty()) out.push_back("  = diff:" + labels(g.diff));
  if (!g.ang.empty()) out.push_back("  = ang:" + labels(g.ang));
  if (!g.plane.empty()) out.push_back("  = plane:" + labels(g.plane));
  if (!g.bary.empty()) out.push_back("  = bary:" + labels(g.bary));
  for (const auto& v : g.dir_ang) out.push_back("  = dir_ang:" + numbers({v.begin(), v.end()}));
  for (const auto& v : g.rec_ang) out.push_back("  = rec_ang:" + numbers({v.begin(), v.end()}));
  out.push_back("  = factors:" + numbers({g.DIST_X_factor, g.DIST_PLUS_length, g.DHA_d_H}));
  const auto& c = g.conn;
  out.push_back("  = conn: " + c.atom + " " + c.species + " no " + c.excluded + (c.all ? " all" : "") +
                (c.all_species ? " all_species" : "") + (c.exclude ? " exclude" : "") +
                vx::rt::sformat("(2f7.3)", Tabrix_Settings::settings.CONNECTIVITY_dmin,
                                Tabrix_Settings::settings.CONNECTIVITY_dmax));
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

TEST_F(TabrixArgumentFiles, Values) {
  const Lines out = run("args_values.qvl", [] { Tabrix_Value_Requests::reset_value_requests(); }, dump_values);
  vxtest::ExpectSameLines(out, vxtest::Fixture("tabrix/keywords", "args_values.out"));
}

TEST_F(TabrixArgumentFiles, Searches) {
  const Lines out = run("args_search.qvl", [] {
    Tabrix_Search_Requests::reset_search_requests();
    Tabrix_Generation_Requests::reset_generation_requests();
  }, dump_searches);
  vxtest::ExpectSameLines(out, vxtest::Fixture("tabrix/keywords", "args_search.out"));
}

TEST_F(TabrixArgumentFiles, OutputsAndReaders) {
  const Lines out = run("args_output.qvl", [] { Tabrix_Output_Requests::reset_output_requests(); }, dump_outputs);
  vxtest::ExpectSameLines(out, vxtest::Fixture("tabrix/keywords", "args_output.out"));
}

TEST_F(TabrixArgumentFiles, Geometry) {
  Tabrix_Cell::set_cell({5.f, 6.f, 7.f, 90.f, 90.f, 90.f});
  Tabrix_Cell::cell_known = true;
  Tabrix_Crystal_Data::crystal_data.cell_defined = true;
  Tabrix_Crystal_Data::crystal_data.current_space_group_symbol = "P 21/c";
  Tabrix_Crystal_Data::crystal_data.space_group_defined = true;
  Tabrix_Crystal_Data::crystal_data.atoms.clear();
  for (const char* a : {"C1", "C2", "C3", "C4", "C5", "O1", "H1"}) {
    Tabrix_Crystal_Data::Atom atom;
    atom.label = a;
    atom.type = std::string(1, a[0]);
    Tabrix_Crystal_Data::crystal_data.atoms.push_back(atom);
  }
  const Lines out = run("args_geometry.qvl", [] {
    Tabrix_Geometry_Requests::reset_geometry_requests();
    Tabrix_Settings::settings.CONNECTIVITY_dmin = Tabrix_Settings::settings.CONNECTIVITY_dmin_default;
    Tabrix_Settings::settings.CONNECTIVITY_dmax = Tabrix_Settings::settings.CONNECTIVITY_dmax_default;
  }, dump_geometry);
  Tabrix_Crystal_Data::reset_crystal_data();
  Tabrix_Cell::reset_cell();
  vxtest::ExpectSameLines(out, vxtest::Fixture("tabrix/keywords", "args_geometry.out"));
}

}  // namespace
