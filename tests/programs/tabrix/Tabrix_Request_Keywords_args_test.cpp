// The argument keyword files: every form of the keywords of one family, its option words and its broken forms, with
// the screen lines and what each line recorded, against golden listings.
#include "app/shell/Tabrix_Start_Values.hpp"
#include "model/Tabrix_Settings.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "tabrix_args_support.hpp"
#include "tabrix_request_support.hpp"

#include "geometry/Tabrix_Cell.hpp"
#include "keywords/Tabrix_Generation_Requests.hpp"
#include "keywords/Tabrix_Geometry_Requests.hpp"
#include "keywords/Tabrix_Keyword_Vocabulary.hpp"
#include "keywords/Tabrix_Matrix_Requests.hpp"
#include "keywords/Tabrix_Output_Requests.hpp"
#include "keywords/Tabrix_Request_Dispatch.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "keywords/Tabrix_Search_Requests.hpp"
#include "keywords/Tabrix_Value_Requests.hpp"
#include "rt/io.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

using vxtest::Lines;

// Runs the three rows of the matrix into one text, with " /" closing each row, so a listing line
// shows where a row ends. Entries take eight columns with four decimals; differences below that
// precision do not show in the golden listing.
std::string rows(const Tabrix_Reference_Tables::Matrix3& m) {
  std::string s;
  for (const auto& r : m) s += vx::rt::sformat("(3f8.4)", r[0], r[1], r[2]) + " /";
  return s;
}

// The matrix records: the transformation with its table number and determinant, the user matrix named, the
// translation, and the UB matrix row by row when it is known.
void dump_matrices(Lines& out) {
  // Bound by reference, so the dump reads the record as the last argument line left it. The matrix
  // and translation lines are written without a condition, which means a keyword that changes
  // neither still lists the values in force.
  const Tabrix_Matrix_Requests::Matrix_Requests& m = Tabrix_Matrix_Requests::Test_Writes::matrix_requests;
  out.push_back("  = matrix #" + std::to_string(m.transformation.number) + ":" + rows(m.transformation.m) +
                vx::rt::sformat("(a,f8.3)", " det", m.determinant) + " user " + m.user_matrix_name);
  out.push_back("  = translation" + vx::rt::sformat("(3f8.4,a,f5.1)", m.translation.t[0], m.translation.t[1],
                                                   m.translation.t[2], " sign", m.translation.sign));
  // The flag decides, not the matrix itself. The Matrices test clears only this flag between
  // lines, so numbers from an earlier line may still stand in the record and must not be listed.
  if (Tabrix_Test_Access::cell_record.UB_matrix_known) {
    std::string ub = "  = UB:";
    // UB_matrix is read through its call operator with indices from 1, unlike the zero-based
    // arrays elsewhere in these dumps.
    for (int i = 1; i <= 3; ++i) {
      ub += vx::rt::sformat("(3f8.4)", Tabrix_Test_Access::cell_record.UB_matrix(i, 1), Tabrix_Test_Access::cell_record.UB_matrix(i, 2),
                            Tabrix_Test_Access::cell_record.UB_matrix(i, 3)) + " /";
    }
    out.push_back(ub);
  }
}

// Takes a vector so that callers can pass a stored list, a braced group of fields or an iterator
// range alike. An empty list gives an empty text, leaving just the caller's heading.
std::string numbers(const std::vector<float>& v) {
  std::string s;
  for (float x : v) s += vx::rt::sformat("(f9.4)", x);
  return s;
}

// The value records: the lists that hold values, the displacement kind and values, the switches and the command.
void dump_values(Lines& out) {
  const Tabrix_Value_Requests::Value_Requests& v = Tabrix_Value_Requests::value_requests;
  // Names are matched to the value lists by position. The order must follow that of v.values, and
  // a further list there needs a further name here, or the loop below reads past the end.
  const char* lists[6] = {"STL", "D_HKL", "D_STAR", "Q_HKL", "THETA", "TWO_THETA"};
  for (std::size_t i = 0; i < v.values.size(); ++i) {
    if (!v.values[i].empty()) out.push_back(std::string("  = ") + lists[i] + ":" + numbers(v.values[i]));
  }
  const Tabrix_Value_Requests::ADP_Kind& k = v.ADP_kind;
  // Either a value or a kind is enough for the line, so a keyword that recorded a kind without
  // values is still seen. The anisotropic and SHELX_convention flags merely qualify the line;
  // neither brings it out alone.
  if (!v.ADP_values.empty() || k.U_iso || k.B_iso || k.U_ij || k.B_ij || k.beta_ij) {
    out.push_back(std::string("  = ADP:") + (k.U_iso ? " U_iso" : "") + (k.B_iso ? " B_iso" : "") +
                  (k.U_ij ? " U_ij" : "") + (k.B_ij ? " B_ij" : "") + (k.beta_ij ? " beta_ij" : "") +
                  (k.anisotropic ? " aniso" : "") + (k.SHELX_convention ? " SHELX" : "") + numbers(v.ADP_values));
  }
  if (!v.transmission_values.empty()) out.push_back("  = transmission:" + numbers(v.transmission_values));
  if (v.SG_INFO_full) out.push_back("  = SG_INFO full");
  // The two forms are independent: with both set the line ends in " SHELX one line", with neither
  // set it is left out.
  if (v.SHELX_form || v.one_line_form) {
    out.push_back(std::string("  = symmetry operators:") + (v.SHELX_form ? " SHELX" : "") +
                  (v.one_line_form ? " one line" : ""));
  }
  // The switches count as well as the labels, so a request without any label still gives a line,
  // for example "  = sites: (all)".
  if (!v.site_info_labels.empty() || v.site_all_atoms || v.site_PCR || v.site_PCR_MAG) {
    std::string s = "  = sites:";
    for (const std::string& l : v.site_info_labels) s += " " + l;
    out.push_back(s + (v.site_all_atoms ? " (all)" : "") + (v.site_PCR ? " (PCR)" : "") +
                  (v.site_PCR_MAG ? " (PCR MAG)" : ""));
  }
  // Compared with an array of three zeros. One non-zero part is enough to list all three: a shift
  // of 0, 0.1, 0 is written in full, which keeps the positions readable.
  if (v.shift_2theta != std::array<float, 3>{}) {
    out.push_back("  = 2theta shift:" + numbers({v.shift_2theta[0], v.shift_2theta[1], v.shift_2theta[2]}));
  }
  // The square brackets make leading and trailing blanks of the recorded text visible in the
  // listing.
  if (!v.system_command.empty()) out.push_back("  = command: [" + v.system_command + "]");
}

// The search records: the parameters, the space-group search, the query, the three selections, the rule and the
// file names.
void dump_searches(Lines& out) {
  const Tabrix_Search_Requests::Search_Requests& s = Tabrix_Search_Requests::Test_Writes::search_requests;
  const auto& p = s.parameters;
  // Written for every dump, changed or not, so that a keyword which alters a threshold by accident
  // shows up as a difference in the listing.
  out.push_back("  = parameters:" + numbers({p.exti_threshold, p.mono_delta_max, p.mono_ratio_rint,
                                             p.tetra_delta_parameters, p.tetra_delta_angles, p.tetra_ratio_rint}) +
                (p.all_reflections ? " all" : ""));
  const auto& g = s.space_group;
  // The crystal system is trimmed before the test, so a text of blanks only counts as no system
  // given.
  if (!vx::rt::trim(g.crystal_system).empty() || g.get || g.all_groups || g.test_centred || g.only_centred) {
    out.push_back("  = group search: [" + vx::rt::trim(g.crystal_system) + "]" + (g.get ? " get" : "") +
                  (g.all_groups ? " all" : "") + (g.test_centred ? " centred" : "") +
                  (g.only_centred ? " only centred" : ""));
  }
  const auto& q = s.query;
  // Indices 0 0 0 stand for no query unless a flag is set. With letter_mode on, for instance, the
  // line appears even when all three numbers are zero.
  if (q.h != 0 || q.k != 0 || q.l != 0 || q.letter_mode || q.equiv || q.friedel) {
    // Lists the index texts beside the numbers, so the listing shows both what was recorded as
    // text and which integers go with it.
    out.push_back("  = hkl: [" + q.index_texts[0] + " " + q.index_texts[1] + " " + q.index_texts[2] + "] " +
                  std::to_string(q.h) + " " + std::to_string(q.k) + " " + std::to_string(q.l) +
                  (q.letter_mode ? " letters" : "") + (q.equiv ? " equiv" : "") + (q.friedel ? " friedel" : ""));
  }
  // The order must be that of s.selection, since the loop takes the name and the selection by the
  // same index.
  const char* kinds[3] = {"ABSENT_HKL", "HKL_NEG", "HKL_POS"};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& k = s.selection[i];
    if (k.all || k.out || k.write) {
      out.push_back(std::string("  = ") + kinds[i] + ":" + (k.all ? " all" : "") + (k.out ? " out" : "") +
                    (k.write ? " write" : ""));
    }
  }
  // Rule number 0 means no rule. Its out, write and suppress flags are listed only together with a
  // rule, so a flag set while the number is 0 leaves no trace here.
  if (s.rule.rule != 0) {
    out.push_back("  = rule " + std::to_string(s.rule.rule) + (s.rule.out ? " out" : "") +
                  (s.rule.write ? " write" : "") + (s.rule.suppress ? " suppress" : ""));
  }
  if (!s.hkl_output_file_name.empty()) out.push_back("  = output file: " + s.hkl_output_file_name);
  if (!s.hkl_suppress_file_name.empty()) out.push_back("  = suppress file: " + s.hkl_suppress_file_name);
  // This record belongs to another module than the search requests, which is why the Searches test
  // resets both before a line.
  const auto& h = Tabrix_Generation_Requests::hkl_generation;
  // One of the five variables must be chosen for the line to appear. Limits, out or pattern
  // recorded without a variable are not listed.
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
  // Holds the addresses of the names rather than copies. They point into the module's own record,
  // which outlives this function, so the loop below reads the current texts.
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
  const Tabrix_Geometry_Requests::Geometry_Requests& g = Tabrix_Geometry_Requests::Test_Writes::geometry_requests;
  // Generic because the lists hold entries of different kinds; it needs only that an entry can be
  // walked label by label. An entry of C1 and C2 becomes " [ C1 C2 ]", so the brackets show how
  // the labels were grouped.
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
  // Each entry gets a line of its own here, whereas the label lists above put all their entries on
  // one line.
  for (const auto& v : g.dir_ang) out.push_back("  = dir_ang:" + numbers({v.begin(), v.end()}));
  for (const auto& v : g.rec_ang) out.push_back("  = rec_ang:" + numbers({v.begin(), v.end()}));
  // The factors are listed unconditionally, as is the connectivity line after them, so start
  // values appear in the golden listing too and a changed default would alter it.
  out.push_back("  = factors:" + numbers({g.DIST_X_factor, g.DIST_PLUS_length, g.DHA_d_H}));
  const auto& c = g.conn;
  // The two distance limits at the end come from the settings, not from the geometry record. The
  // Geometry test therefore has to put them back separately.
  out.push_back("  = conn: " + c.atom + " " + c.species + " no " + c.excluded + (c.all ? " all" : "") +
                (c.all_species ? " all_species" : "") + (c.exclude ? " exclude" : "") +
                vx::rt::sformat("(2f7.3)", Tabrix_Settings::settings.CONNECTIVITY_dmin,
                                Tabrix_Settings::settings.CONNECTIVITY_dmax));
}

// Keeps the names whose switch is on, in the order given, each with a leading blank: plot on and
// out off gives " plot". With none on the result is empty, so it can be appended without a check.
std::string flags(std::initializer_list<std::pair<const char*, bool>> list) {
  std::string s;
  for (const auto& [name, on] : list) {
    if (on) s += std::string(" ") + name;
  }
  return s;
}

// The length is a template parameter so that filter arrays of different sizes share one function.
// Position carries the meaning: true, false, true becomes "101".
template <std::size_t N>
std::string bits(const std::array<bool, N>& a) {
  std::string s;
  for (const bool b : a) s += b ? '1' : '0';
  return s;
}

// The reflection-file records: the file, its kind and options, the settings FILE changes, the FCF file, the two
// files of HKL_DIFF, the P4P name, the shell and sorting lists, the outside programs of SET and the report.
void dump_files(Lines& out) {
  namespace RK = Tabrix_Request_Keywords;
  // The file name, options and lists come from the request data, while the format, the statistics
  // switch and the outside programs come from the settings; FILE can change both.
  const RK::Request_Data& r = RK::Test_Writes::requests;
  const Tabrix_Settings::Settings_Record& s = Tabrix_Settings::settings;
  const char* kinds[7] = {"HKL", "CIF", "RAW", "M91", "M95", "INT", "COL"};
  std::string kind;
  // The kinds are separate flags, so several names can follow one another. The names must stay in
  // the order of the kind array.
  for (std::size_t k = 0; k < 7; ++k) kind += r.hkl_file.kind[k] ? std::string(" ") + kinds[k] : "";
  // The line appears when a name or an output step was given, the format is no longer the SHELX
  // one, or the statistics are off. The plot, no_negative and free options are added to such a
  // line but do not bring it out alone.
  const bool file_changed = !r.hkl_file.name.empty() || r.hkl_output_step.given ||
                            s.hkl_format != Tabrix_Settings::settings.SHELX_hkl_format || !s.hkl_statistics;
  if (file_changed) out.push_back("  = file: [" + r.hkl_file.name + "]" + kind +
                flags({{"plot", r.hkl_file.plot}, {"no_negative", !r.hkl_file.keep_negative},
                       {"free", r.hkl_file.free_format}}) +
                (r.hkl_output_step.given ? " step " + std::to_string(r.hkl_output_step.n) : "") + " format " +
                s.hkl_format + (s.hkl_statistics ? " stat" : ""));
  if (!r.fcf_file.name.empty()) {
    out.push_back("  = fcf: [" + r.fcf_file.name + "]" +
                  flags({{"plot", r.fcf_file.plot}, {"plot_stl", r.fcf_file.plot_stl}}));
  }
  // The first name decides; the second is written beside it even when empty, which then shows as
  // "[]".
  if (!r.hkl_diff_files[0].empty()) out.push_back("  = diff: [" + r.hkl_diff_files[0] + "] [" + r.hkl_diff_files[1] + "]");
  if (!Tabrix_Settings::switches.p4p_file_name.empty()) out.push_back("  = p4p: [" + Tabrix_Settings::switches.p4p_file_name + "]");
  // The count, not the size of the array, limits what is read: entries beyond it are not part of
  // the list. Numbers in the listing start at 1, so entry 0 is "shell 1".
  for (int i = 0; i < r.shell_list.count; ++i) {
    const auto& e = r.shell_list.entry[static_cast<std::size_t>(i)];
    out.push_back("  = shell " + std::to_string(i + 1) + ": " + e.kind + numbers({e.minimum, e.maximum}) +
                  flags({{"plot", e.plot}}));
  }
  // The range and out marks belong to the whole shell list, not to one entry, and are listed even
  // when the list is empty.
  if (r.shell_list.range_given || r.shell_list.out) {
    out.push_back("  = shells:" + flags({{"range", r.shell_list.range_given}, {"out", r.shell_list.out}}));
  }
  for (int i = 0; i < r.sort_list.count; ++i) {
    const auto& e = r.sort_list.entry[static_cast<std::size_t>(i)];
    out.push_back("  = sort " + std::to_string(i + 1) + ": " + e.kind + flags({{"plot", e.plot}, {"out", e.out}}) +
                  " step " + std::to_string(e.out_step));
  }
  // The first pair spells out its type so that the compiler can deduce the element type of the
  // braced list; the two after it can then be plain braces. The applications are held by pointer
  // and not copied.
  for (const auto& [name, app] : {std::pair<const char*, const Tabrix_Settings::External_Application*>{"browser", &s.browser},
                                  {"editor", &s.editor}, {"pdflatex", &s.pdflatex}}) {
    if (!app->name.empty()) out.push_back(std::string("  = ") + name + ": [" + app->name + "]");
  }
  const RK::Report_Request& q = r.report_request;
  // "archive.cif" is the name that counts as no request. The line appears for another name or for
  // one of the three forms.
  if (q.archive_name != "archive.cif" || q.long_form || q.text_form || q.latex_form) {
    out.push_back("  = report: [" + q.archive_name + "]" +
                  flags({{"long", q.long_form}, {"txt", q.text_form}, {"latex", q.latex_form}}));
  }
}

// The help and list records: the keywords MAN and KEYS ask for, the guide's browse switch, the news year, the
// space-group filters, and what the transformation and data-table keywords keep.
void dump_lists(Lines& out) {
  namespace RK = Tabrix_Request_Keywords;
  namespace KV = Tabrix_Keyword_Vocabulary;
  const RK::Request_Data& r = RK::Test_Writes::requests;
  const KV::Keyword_Table& t = KV::keyword_table;
  // A count equal to Keyword_Count means all keywords and is not listed, which keeps the long full
  // list out of the output. A count of 0 does differ and gives a line without names.
  if (t.requested_count != KV::Keyword_Count) {
    std::string names;
    for (int i = 0; i < t.requested_count; ++i) names += " " + t.requested_names[static_cast<std::size_t>(i)].trimmed();
    out.push_back("  = man " + std::to_string(t.requested_count) + ":" + names);
  }
  // Counted first because the selection is kept as one flag per keyword. As with MAN, the full
  // selection stays silent; otherwise the names are gathered in table order, not in the order they
  // were asked for.
  const auto selected = std::count(t.keys_selected.begin(), t.keys_selected.end(), true);
  if (selected != KV::Keyword_Count) {
    std::string names;
    for (std::size_t k = 0; k < t.name.size(); ++k) names += t.keys_selected[k] ? " " + t.name[k].trimmed() : "";
    out.push_back("  = keys " + std::to_string(selected) + ":" + names);
  }
  if (r.MAN_HTML_browse) out.push_back("  = browse");
  if (r.news_choice != "all") out.push_back("  = news: [" + r.news_choice + "]");
  const RK::Space_Group_Filters& f = r.space_group_filters;
  // A freshly built filter set serves as the yardstick, so the start patterns need not be repeated
  // here and the test follows them if they change.
  const RK::Space_Group_Filters start;
  if (f.crystal_systems != start.crystal_systems || f.lattices != start.lattices ||
      f.Laue_classes != start.Laue_classes || f.centric || f.acentric || f.enantiomorphic || f.chiral || f.polar ||
      f.multiplicity) {
    // Once one filter differs, all three patterns are written whole, so the listing also shows
    // which arrays stayed as they were.
    out.push_back("  = groups: systems " + bits(f.crystal_systems) + " lattices " + bits(f.lattices) + " Laue " +
                  bits(f.Laue_classes) +
                  flags({{"centric", f.centric}, {"acentric", f.acentric}, {"enantio", f.enantiomorphic},
                         {"chiral", f.chiral}, {"polar", f.polar}, {"mult", f.multiplicity}}));
  }
  if (!r.MONOCLINIC_output) out.push_back("  = monoclinic: no output");
  // Choice 1 is the silent one; other numbers are listed.
  if (r.obv_rev_choice != 1) out.push_back("  = obverse/reverse " + std::to_string(r.obv_rev_choice));
  if (!r.Shannon_element.empty()) out.push_back("  = Shannon: [" + r.Shannon_element + "]");
  if (!r.magnetic_ion.empty()) out.push_back("  = magnetic ion: [" + r.magnetic_ion + "]");
  // Plot alone is enough for the line, which then reads "mendel 0:" followed by the mark. The
  // elements are read up to the count only.
  if (r.mendel_count != 0 || r.mendel_plot) {
    std::string e;
    for (int i = 0; i < r.mendel_count; ++i) e += " [" + r.mendel_elements[static_cast<std::size_t>(i)] + "]";
    out.push_back("  = mendel " + std::to_string(r.mendel_count) + ":" + e + flags({{"plot", r.mendel_plot}}));
  }
  const RK::Neutron_Data_Options& n = r.neutron_data_options;
  if (n.plot || n.plot_all || n.resonant_nuclide) {
    // The nuclide's number, label and energies are added only when the option is on, so whatever
    // current_resonant_nuclide holds otherwise stays out of the listing.
    out.push_back("  = neutrons:" + flags({{"plot", n.plot}, {"plot_all", n.plot_all}}) +
                  (n.resonant_nuclide ? " nuclide " + std::to_string(r.current_resonant_nuclide.number) + " " +
                                            r.current_resonant_nuclide.label + " " +
                                            std::to_string(r.current_resonant_nuclide.energies)
                                      : std::string()));
  }
  // The names must keep the order of data_plot, which is read by the same index.
  const char* tables[4] = {"DATA_XRAYS", "DATA_ATOMIC_DENSITY", "DATA_ATOMIC_RADIUS", "DATA_ATOMIC_WEIGHT"};
  for (std::size_t k = 0; k < 4; ++k) {
    if (r.data_plot[k]) out.push_back(std::string("  = plot ") + tables[k]);
  }
}

// Gives the tests below one common path: run hands an argument file to the support code with a
// reset that restores the records and a dump that lists them. A dump shows only what its reset
// controls, so a record newly read by a dump needs its start state in the matching reset as well.
class TabrixArgumentFiles : public vxtest::RequestKeywordTest {
 protected:
  TabrixArgumentFiles() : RequestKeywordTest("tabrix_args_") {}
  Lines run(const std::string& name, const std::function<void()>& reset, const std::function<void(Lines&)>& dump) {
    return tabrix_test::run_argument_file(dir_.string(), std::string(VX_TEST_DATA_DIR) + "/tabrix/keywords/" + name,
                                          reset, dump);
  }
};

TEST_F(TabrixArgumentFiles, ReflectionFilesShellsSettingsAndReports) {
  // The working folder belongs to the whole process, so it is remembered here and put back after
  // the run; otherwise later tests would start in this test's folder.
  const fs::path home = fs::current_path();
  fs::current_path(dir_);
  // Makes the five files, each holding one empty line, so that these names exist in the folder the
  // run works in.
  for (const char* name : {"data.hkl", "x.hkl", "obs.fcf", "a.hkl", "b.hkl"}) std::ofstream(dir_ / name) << "\n";
  // Every line starts from the start values but for the shell and sorting lists, which grow from line to line as in
  // a keyword file until the next FILE.
  Tabrix_Request_Dispatch::reset_request_data();
  const Lines out = run("args_files.qvl", [] {
    namespace RK = Tabrix_Request_Keywords;
    // Real copies, not references: the reset that follows clears the request data, and a reference
    // would then see the emptied lists. The order is save, reset, restore.
    const RK::Shell_List shells = RK::Test_Writes::requests.shell_list;
    const RK::Sort_List sorts = RK::Test_Writes::requests.sort_list;
    Tabrix_Request_Dispatch::reset_request_data();
    Tabrix_Start_Values::set_global_defaults();
    // The P4P name is kept with the switches and not in the request data, so it is cleared on its
    // own.
    Tabrix_Test_Access::switches.p4p_file_name.clear();
    RK::Test_Writes::requests.shell_list = shells;
    RK::Test_Writes::requests.sort_list = sorts;
  }, dump_files);
  fs::current_path(home);
  // The lambda carries the shell and sorting lists over from line to line, so they may still be
  // filled after the last one. This empties them for the tests that follow.
  Tabrix_Request_Dispatch::reset_request_data();
  vxtest::ExpectSameLines(out, vxtest::Fixture("tabrix/keywords", "args_files.out"));
}

TEST_F(TabrixArgumentFiles, HelpListsTransformationsAndDataTables) {
  const Lines out = run("args_lists.qvl", [] {
    Tabrix_Request_Dispatch::reset_request_data();
    // dump_lists compares the keyword table with its full state, so the table is set anew before a
    // line along with the request data. Without this, a choice made by one MAN or KEYS line would
    // be listed again under the next.
    Tabrix_Keyword_Vocabulary::set_keyword_table();
  }, dump_lists);
  // The table is shared by the whole program; set once more so that the last line's choice does
  // not reach later tests.
  Tabrix_Keyword_Vocabulary::set_keyword_table();
  vxtest::ExpectSameLines(out, vxtest::Fixture("tabrix/keywords", "args_lists.out"));
}

TEST_F(TabrixArgumentFiles, Matrices) {
  const Lines out = run("args_matrix.qvl", [] {
    Tabrix_Matrix_Requests::reset_matrix_requests();
    // The UB matrix is kept in the cell record, outside the matrix requests, so its flag needs a
    // reset of its own.
    Tabrix_Test_Access::cell_record.UB_matrix_known = false;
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
  // The geometry keywords run against a small known structure: a right-angled cell of 5, 6 and 7,
  // a space group and seven atoms. The labels in the argument file have to be matched to these.
  Tabrix_Cell::set_cell({5.f, 6.f, 7.f, 90.f, 90.f, 90.f});
  // The cell record and the crystal data each carry their own mark for a known cell, and both are
  // set here.
  Tabrix_Test_Access::cell_record.cell_known = true;
  Tabrix_Crystal_Data::Test_Writes::crystal_data.cell_defined = true;
  Tabrix_Crystal_Data::Test_Writes::crystal_data.current_space_group_symbol = "P 21/c";
  Tabrix_Crystal_Data::Test_Writes::crystal_data.space_group_defined = true;
  Tabrix_Crystal_Data::Test_Writes::crystal_data.atoms.clear();
  for (const char* a : {"C1", "C2", "C3", "C4", "C5", "O1", "H1"}) {
    Tabrix_Crystal_Data::Atom atom;
    atom.label = a;
    // The type is the first letter of the label, so "C1" gives "C". That holds for the one-letter
    // elements used here; a label such as "Cl1" would need its type given separately.
    atom.type = std::string(1, a[0]);
    Tabrix_Crystal_Data::Test_Writes::crystal_data.atoms.push_back(atom);
  }
  const Lines out = run("args_geometry.qvl", [] {
    Tabrix_Geometry_Requests::reset_geometry_requests();
    // The limits are taken from their stored defaults rather than written as numbers, so a line
    // that narrows them does not affect the next.
    Tabrix_Test_Access::settings.CONNECTIVITY_dmin = Tabrix_Test_Access::settings.CONNECTIVITY_dmin_default;
    Tabrix_Test_Access::settings.CONNECTIVITY_dmax = Tabrix_Test_Access::settings.CONNECTIVITY_dmax_default;
  }, dump_geometry);
  // Removes the test structure before the comparison, because the crystal data and the cell are
  // shared with the other tests of the program.
  Tabrix_Crystal_Data::reset_crystal_data();
  Tabrix_Cell::reset_cell();
  vxtest::ExpectSameLines(out, vxtest::Fixture("tabrix/keywords", "args_geometry.out"));
}

}  // namespace
