// Lists the element table column by column, for users who look a value up rather than compute with it.
#include "physdata/Tabrix_Data_Tables.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "keywords/Tabrix_Request_Keywords.hpp"
#include "model/Tabrix_Settings.hpp"
#include "physdata/Tabrix_Element_Features.hpp"
#include "reflections/Tabrix_Plot_Files.hpp"
#include "reflections/Tabrix_Reflection_Reader.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"
#include "tables/Tabrix_Data_Stores.hpp"
#include "tables/Tabrix_Data_Stores_fill.hpp"
#include "tables/Tabrix_Element_Table.hpp"
#include "tables/Tabrix_Resonant_Table.hpp"

// This file's writes, bound here: no header gives a writable reference.
namespace Tabrix_Data_Stores::Fill_Writes {
// The reference is an alias of the shared plot arrays, not a copy. With plain auto the points
// would be written to a private object that no other user of the store could see.
static auto& PGF_data = Data_Stores_Access::values().PGF_data;
}  // namespace Tabrix_Data_Stores::Fill_Writes

namespace Tabrix_Data_Tables {

namespace {

using Tabrix_Screen::write_info;
namespace ET = Tabrix_Element_Table;
namespace RT = Tabrix_Resonant_Table;

// The bound for the listings and the plotted points. The Y range in xray_plot_file is the
// exception, as it scans the table to ET::Element_Rows.
constexpr int Listed_Elements = 96;

// Rows are numbered from 1, and for the listed elements the row is the atomic number. The columns
// have to be loaded first, which write_data does before it calls any of the listings.
const ET::Element_Data_Record& row(int i) { return ET::element_data_table(i); }

std::string row_head(int i) {
  return std::string("  ").append(vx::rt::sformat("(i3)", i)).append("     ").append(row(i).symbol.view());
}

// A path that is empty or all blanks counts as no plotting program.
bool plotvane_installed() { return !vx::rt::trim(Tabrix_Settings::settings.Plotvane_exe).empty(); }

// The plot step: the first file of a row says when the plotting program is missing, the later ones pass quietly.
void plot_step(const std::string& file, bool first) {
  if (first || plotvane_installed()) Tabrix_Plot_Files::start_plotvane(file);
}

// One column of the elements 1 to 96 as a plot; rows holding the table's missing-value mark stay out of it.
template <typename Value, typename Keep>
bool plot_column(const std::string& file, std::string_view kind, Value value, Keep keep) {
  // X, Y and labels grow together: a row refused by keep adds to none of them, so one index means
  // the same element in all three.
  std::vector<float> X, Y;
  std::vector<std::string> labels;
  auto& P = Tabrix_Data_Stores::Fill_Writes::PGF_data;
  for (int i = 1; i <= Listed_Elements; ++i) {
    if (!keep(i)) continue;
    const float v = value(i);
    X.push_back(static_cast<float>(i));
    Y.push_back(v);
    labels.push_back(std::string(row(i).symbol.view()).append(": ").append(vx::rt::sformat("(f15.5)", v)));
    // n counts the points kept so far and is not the atomic number. If rows 1 and 3 are kept and
    // row 2 is not, element 3 is stored at n = 2 with X = 3.
    const int n = static_cast<int>(X.size());
    // write_data asks for 100 places and at most 96 points arise, so the points normally fit. The
    // test keeps the write inside the array should the store be smaller; the plot file is made
    // from the local vectors and does not depend on it.
    if (n <= P.PGF_data_X.size()) {
      P.PGF_data_X(n) = X.back();
      P.PGF_data_string(n) = labels.back();
    }
  }
  // The result tells the caller whether there is a file to show; plot_step follows only on true.
  return Tabrix_Plot_Files::create_PGF_file(file, X, Y, labels, static_cast<int>(X.size()), kind);
}

// The pointer to member picks the column, so density and weight share this code. The list prints
// all 96 rows, whatever the value, while the plot takes only values above 0.
void single_column(std::string_view heading, float ET::Element_Data_Record::*field, bool plot, const char* file,
                   const char* kind) {
  write_info(heading);
  write_info("");
  for (int i = 1; i <= Listed_Elements; ++i) {
    write_info(std::string(row_head(i)).append(10, ' ').append(vx::rt::sformat("(f15.5)", row(i).*field)));
  }
  // The plot flag decides on the file alone; the list has been printed by now.
  if (!plot) return;
  const auto value = [field](int i) { return row(i).*field; };
  if (plot_column(file, kind, value, [&](int i) { return value(i) > 0.f; })) plot_step(file, true);
}

// Rows without a radius in this build are left out of the list and the plot and named in one refusal line.
void radius_table(bool plot) {
  write_info("     Element        atomic radius");
  write_info("");
  std::string missing;
  for (int i = 1; i <= Listed_Elements; ++i) {
    // The same test, radius above 0, serves the list here and the keep function of the plot below,
    // so both show the same elements. Change them together.
    if (row(i).radius > 0.f) {
      write_info(std::string(row_head(i)).append(10, ' ').append(vx::rt::sformat("(f15.5)", row(i).radius)));
    } else {
      if (!missing.empty()) missing.append(", ");
      // format_element_symbol fills the symbol up to four places; without the trim the blanks
      // would stand before each comma.
      missing.append(vx::rt::trim(Tabrix_Element_Features::format_element_symbol(row(i).symbol.view())));
    }
  }
  // Called once after the loop with all the names joined, so the refusal does not break into the
  // list.
  if (!missing.empty()) Tabrix_Element_Features::refuse_missing_radius(missing);
  if (!plot) return;
  const auto value = [](int i) { return row(i).radius; };
  if (plot_column("atomic_radius.pgf", "radius", value, [&](int i) { return value(i) > 0.f; })) {
    plot_step("atomic_radius.pgf", true);
  }
}

void neutron_table(bool plot) {
  write_info("     Element        coherent scattering length (10-12 cm)");
  write_info("                    incoherent scattering cross section (in barns)");
  write_info("                    absorption cross section (in barns) for v=2200m/s");
  write_info("");
  for (int i = 1; i <= Listed_Elements; ++i) {
    const ET::Element_Data_Record& e = row(i);
    // The three values follow the order of the three heading lines: coherent length, incoherent
    // cross section, absorption cross section. Rows without neutron data are listed too, with
    // their zeros.
    write_info(std::string(row_head(i)).append(10, ' ').append(vx::rt::sformat("(3f15.5)", e.bcoh, e.sedinc, e.sea)));
  }
  if (!plot) return;
  // A row with all three values 0 has no neutron data; bcoh 0 alone is its missing mark too.
  const auto has_data = [](int i) { return row(i).bcoh != 0.f || row(i).sedinc != 0.f || row(i).sea != 0.f; };
  // One plot file of the set: its name, the kind passed to create_PGF_file and the column it
  // shows.
  struct File {
    const char *name, *kind;
    float ET::Element_Data_Record::*field;
  };
  static constexpr File files[] = {{"neutrons_bcoh.pgf", "bcoh", &ET::Element_Data_Record::bcoh},
                                   {"neutrons_sedinc.pgf", "sedinc", &ET::Element_Data_Record::sedinc},
                                   {"neutrons_sea.pgf", "sea", &ET::Element_Data_Record::sea}};
  bool first = true;
  for (const File& f : files) {
    const auto value = [&f](int i) { return row(i).*f.field; };
    // Only the coherent length needs the extra test. A row with bcoh 0.5, sedinc 0 and sea 0.1 is
    // plotted in all three files, sedinc at 0, whereas a row with bcoh 0 and sea 0.1 is missing
    // from the bcoh file only. The comparison is with 0 and not for positive values, because
    // coherent lengths can be negative.
    const bool bcoh = f.field == &ET::Element_Data_Record::bcoh;
    if (plot_column(f.name, f.kind, value, [&](int i) { return has_data(i) && (!bcoh || value(i) != 0.f); })) {
      plot_step(f.name, first);
    }
    // Cleared after the first entry whether or not its file could be made, so the flag marks the
    // first place in the list and not the first success.
    first = false;
  }
}

// The seven anode curves of one X-ray quantity in one plot file.
bool xray_plot_file(const std::string& file, bool tics) {
  // Both quantities share this function; tics chooses the column here and the legend and unit
  // below, and these have to stay in step.
  const auto value = [tics](int i, int k) { return tics ? row(i).tics(k) : row(i).mac(k); };
  std::vector<std::string> L;
  L.push_back(tics ? "# MAIN LEGEND TEXT: Total X-rays interaction cross section"
                   : "# MAIN LEGEND TEXT: Mass attenuation coefficient");
  L.push_back("# X LEGEND TEXT   : Atomic number");
  L.push_back(tics ? "# Y LEGEND TEXT   : barns" : "# Y LEGEND TEXT   : cm2/g");
  L.push_back(vx::rt::sformat("(A,2(1X,F6.2))", "#   XMIN XMAX     : ", 0.0f, 96.1f));
  // The range of the Cr line over the whole table, the -1 marks of missing values left out.
  float ymin = std::numeric_limits<float>::max(), ymax = -ymin;
  for (int i = 1; i <= ET::Element_Rows; ++i) {
    const float v = value(i, ET::Xray_Lines);
    if (v <= 0.f) continue;
    ymin = std::min(ymin, v);
    ymax = std::max(ymax, v);
  }
  // Without this, a column with no positive value would send the largest float and its negative to
  // the file as the axis range.
  if (ymin > ymax) ymin = ymax = 0.f;
  L.push_back(vx::rt::sformat("(A,2(1X,F15.5))", "#   YMIN YMAX     : ", ymin, ymax));
  L.push_back(vx::rt::sformat("(A,I6)", "# NUMBER OF PATTERNS: ", ET::Xray_Lines));
  // k counts the X-ray lines from 1 and also picks the title from X_anode_table at k - 1, so the
  // anode table has to keep the order of the columns.
  for (int k = 1; k <= ET::Xray_Lines; ++k) {
    std::vector<float> X, Y;
    std::vector<std::string> labels;
    // The points are gathered before the header lines of the pattern are written, because the
    // header states how many there are and skipped values make that fewer than 96.
    for (int i = 1; i <= Listed_Elements; ++i) {
      const float v = value(i, k);
      if (v <= 0.f) continue;
      X.push_back(static_cast<float>(i));
      Y.push_back(v);
      labels.push_back(std::string(row(i).symbol.view()).append(": ").append(vx::rt::sformat("(f15.5)", v)));
    }
    L.push_back(std::string("#").append(70, '-'));
    L.push_back(vx::rt::sformat("(A,I6)", "# >>>>>>>> PATTERN #: ", k));
    L.push_back(std::string("#             TITLE : ").append(Tabrix_Settings::X_anode_table[static_cast<std::size_t>(k - 1)].symbol));
    L.push_back(vx::rt::sformat("(A,I8)", "#  NUMBER OF POINTS : ", static_cast<int>(X.size())));
    for (const char* s : {"#            MARKER : 4", "#              SIZE : 1.5", "#             STYLE : 1", "#   DATA: X Y COMM"}) {
      L.push_back(s);
    }
    for (std::string& p : Tabrix_Plot_Files::PGF_points(X, Y, labels, static_cast<int>(X.size()))) L.push_back(std::move(p));
  }
  L.push_back("# END OF FILE");
  return Tabrix_Reflection_Reader::write_text_file(file, L);
}

// Each of the two lists is followed at once by its own plot file. Both calls of plot_step pass
// true, so each file is handed to start_plotvane even when no plotting program is set.
void xray_tables(bool plot) {
  write_info("                    total interaction cross section (in barns)");
  write_info(std::string("     Element               Ag             Mo             Cu             Ni")
                 .append(1, '\t').append("   Co             Fe             Cr"));
  write_info("");
  for (int i = 1; i <= Listed_Elements; ++i) {
    std::string line = row_head(i);
    for (int k = 1; k <= ET::Xray_Lines; ++k) line.append(vx::rt::sformat("(f15.5)", row(i).tics(k)));
    write_info(line);
  }
  if (plot && xray_plot_file("X_rays_tics.pgf", true)) plot_step("X_rays_tics.pgf", true);
  write_info("");
  write_info("                    Mass attenuation coefficient (cm2/g)");
  write_info("     Element               Ag             Mo             Cu             Ni             Co             Fe             Cr");
  write_info("");
  for (int i = 1; i <= Listed_Elements; ++i) {
    std::string line = row_head(i);
    for (int k = 1; k <= ET::Xray_Lines; ++k) line.append(vx::rt::sformat("(f15.5)", row(i).mac(k)));
    write_info(line);
  }
  if (plot && xray_plot_file("X_rays_mac.pgf", false)) plot_step("X_rays_mac.pgf", true);
}

// The data of one nuclide, copied out of the resonant table. The four vectors each hold n_points
// entries, and index j is the same energy in all of them. The lengths stay in table units; the
// factor 0.1 is applied where they are written.
struct RE_Selection {
  int index = 0, n_points = 0;
  std::string name;
  std::vector<float> E, Re_b, Im_b, mod_b;
};

// value has to be scaled by 0.1 already, since the text gives it the unit 10^-12cm. The wavelength
// is worked out from E here, so the caller passes the energy only.
std::string RE_label(float E, std::string_view what, float value) {
  return vx::rt::sformat("(a,f8.3,a,f8.3,a,f8.3,a)", "E(ev)= ", E, ", l(A)= ", RE_wavelength(E), what, value,
                         " 10^-12cm");
}

// The three patterns (Re, Im, |b|) of one nuclide in one plot file.
bool RE_all_file(const std::string& file, const RE_Selection& s) {
  std::vector<std::string> L = {"# .PGF (Plotvane Graphics file) created by TABRIX:", "#",
                                "# DATA FROM:  Atomic data and nuclear data tables 44, 191-207 (1990)",
                                "#             Resonance effects in neutron scattering lengths or rare-earth nuclides",
                                "#             J.E. Lynn and P.A. Seeger, Los Alamos National Laboratory"};
  L.push_back(std::string("# MAIN LEGEND TEXT: Neutron coherent scattering length for ").append(s.name));
  L.push_back("# X LEGEND TEXT   : Energy (ev)");
  L.push_back("# Y LEGEND TEXT   : b (10^-12 cm) [Re, Im, Mod]");
  // One range is taken over Re, Im and the modulus together, as the three curves share one Y axis.
  float lo = std::numeric_limits<float>::max(), hi = -lo;
  for (const std::vector<float>* c : {&s.Re_b, &s.Im_b, &s.mod_b}) {
    for (float v : *c) {
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  }
  // With no points the loop leaves the starting extremes in place, so both limits are set to 0.
  if (s.n_points == 0) lo = hi = 0.f;
  // The table holds lengths in units of 10^-13 cm, and 0.1 turns them into the 10^-12 cm of the
  // axis legend: 8.0 becomes 0.8. The range needs the same factor as the points below.
  L.push_back(vx::rt::sformat("(A,2(1X,F15.5))", "#   YMIN YMAX     : ", 0.1f * lo, 0.1f * hi));
  L.push_back("# NUMBER OF PATTERNS: 3");
  struct Pattern {
    const char *title, *what;
    const std::vector<float>* values;
  };
  const Pattern patterns[] = {{"#             TITLE : Re_b = f(energy)", ", Re(b)= ", &s.Re_b},
                              {"#             TITLE : Im_b = f(energy)", ", Im(b)= ", &s.Im_b},
                              {"#             TITLE : Mod(b) = f(energy)", ", |b|= ", &s.mod_b}};
  for (int p = 1; p <= 3; ++p) {
    const Pattern& q = patterns[p - 1];
    L.push_back(std::string("#").append(80, '-'));
    L.push_back(vx::rt::sformat("(A,I6)", "# >>>>>>>> PATTERN #: ", p));
    L.push_back(q.title);
    L.push_back(vx::rt::sformat("(A,I8)", "#  NUMBER OF POINTS : ", s.n_points));
    for (const char* t : {"#            MARKER : 4", "#              SIZE : 1.5", "#             STYLE : 1", "#   DATA: X Y COMM"}) {
      L.push_back(t);
    }
    std::vector<float> Y;
    std::vector<std::string> labels;
    for (int j = 0; j < s.n_points; ++j) {
      const auto u = static_cast<std::size_t>(j);
      // The scaled value is stored first and the label reads it back from Y, so the text and the
      // plotted point cannot differ.
      Y.push_back(0.1f * (*q.values)[u]);
      labels.push_back(RE_label(s.E[u], q.what, Y.back()));
    }
    for (std::string& l : Tabrix_Plot_Files::PGF_points(s.E, Y, labels, s.n_points)) L.push_back(std::move(l));
  }
  L.push_back("# END OF FILE");
  return Tabrix_Reflection_Reader::write_text_file(file, L);
}

void resonant_nuclide(bool all) {
  const Tabrix_Request_Keywords::Request_Data& r = Tabrix_Request_Keywords::requests;
  const int k = r.current_resonant_nuclide.number;
  // A number outside the table returns without any output. The test has to stay ahead of the
  // directory access, where k - 1 is used as an index without a check.
  if (k < 1 || k > RT::Nuclides) return;
  RE_Selection s;
  s.index = k;
  s.n_points = RT::RE_nuclide_directory[static_cast<std::size_t>(k - 1)].n_points;
  s.name = RT::RE_nuclide_directory[static_cast<std::size_t>(k - 1)].name;
  // The block is asked for with k itself and its entries count from 1, while the directory above
  // is indexed with k - 1.
  const RT::RE_Block& b = RT::neutron_RE_table(k);
  for (int i = 1; i <= s.n_points; ++i) {
    s.E.push_back(b.E(i));
    s.Re_b.push_back(b.Re_b(i));
    s.Im_b.push_back(b.Im_b(i));
    s.mod_b.push_back(b.mod_b(i));
  }
  write_info(std::string("     Element : ").append(s.name));
  write_info("");
  write_info("       b : neutrons scattering length (10^-12cm)");
  write_info("");
  write_info("            E(ev)     l(A)     Re(b)     Im(b)       |b|");
  write_info("");
  for (int j = 1; j <= s.n_points; ++j) {
    const auto u = static_cast<std::size_t>(j - 1);
    // The energy is printed as stored, the wavelength is derived from it, and the three lengths
    // take the factor 0.1 that the heading's unit calls for.
    write_info(vx::rt::sformat("(2x,i4,5(2x,f8.3))", j, s.E[u], RE_wavelength(s.E[u]), 0.1f * s.Re_b[u],
                               0.1f * s.Im_b[u], 0.1f * s.mod_b[u]));
  }
  if (!r.neutron_data_options.plot) return;
  // The ALL kind puts the three curves into one file and is done; otherwise each curve gets a file
  // of its own below.
  if (all) {
    const std::string file = std::string("neutrons_").append(s.name).append(".pgf");
    if (RE_all_file(file, s)) plot_step(file, true);
    return;
  }
  // The name is set before the three files are created, as the kinds passed with them name only
  // the quantity and not the nuclide.
  Tabrix_Plot_Files::set_rare_earth_name(s.name);
  struct File {
    const char *suffix, *kind, *what;
    const std::vector<float>* values;
  };
  // The modulus comes first, and so its file is the one that reports a missing plotting program.
  const File files[] = {{"_mod.pgf", "RE_data_mod", ", b= ", &s.mod_b},
                        {"_Re.pgf", "RE_data_Re", ", b= ", &s.Re_b},
                        {"_Im.pgf", "RE_data_Im", ", b= ", &s.Im_b}};
  bool first = true;
  for (const File& f : files) {
    std::vector<float> Y;
    std::vector<std::string> labels;
    for (int j = 0; j < s.n_points; ++j) {
      const auto u = static_cast<std::size_t>(j);
      Y.push_back(0.1f * (*f.values)[u]);
      labels.push_back(RE_label(s.E[u], f.what, Y.back()));
    }
    const std::string file = std::string("neutrons_").append(s.name).append(f.suffix);
    if (Tabrix_Plot_Files::create_PGF_file(file, s.E, Y, labels, s.n_points, f.kind)) plot_step(file, first);
    first = false;
  }
}

}  // namespace

// The factor 1000 turns eV into meV, for which the wavelength is 9.045 / sqrt(E). An energy of
// 0.0253 eV is 25.3 meV and gives about 1.80 Angstrom. E has to be above 0: zero gives infinity
// and a negative energy NaN.
float RE_wavelength(float E) { return 9.045f / std::sqrt(1000.f * E); }

// The kind is trimmed and then compared letter by letter, so its case matters. The arrays and
// tables are prepared ahead of the choice, and the helpers rely on that, as they load nothing
// themselves.
void write_data(std::string_view kind) {
  const std::string k = vx::rt::trim(kind);
  if (Tabrix_Debug::switches.debug_level_2) Tabrix_Debug::trace_routine(std::string("write_data (").append(k).append(")"));
  // Room for the 96 listed elements; it has to precede plot_column, which copies its points into
  // these arrays.
  Tabrix_Data_Stores::allocate_PGF_data_arrays(100);
  // The four groups are loaded for each kind alike: the row heads need the names whichever column
  // is listed.
  ET::use_element_names();
  ET::use_element_properties();
  ET::use_neutron_data();
  ET::use_xray_data();
  const Tabrix_Request_Keywords::Request_Data& r = Tabrix_Request_Keywords::requests;
  if (k == "neutrons") {
    neutron_table(r.neutron_data_options.plot);
  } else if (k == "neutrons_RE" || k == "neutrons_RE_ALL") {
    resonant_nuclide(k == "neutrons_RE_ALL");
  } else if (k == "xrays") {
    // The entries of data_plot are fixed by position: 0 for X-rays, 1 for density, 2 for radius
    // and 3 for weight. The neutron kinds use their own option instead.
    xray_tables(r.data_plot[0]);
  } else if (k == "density") {
    single_column("     Element        density", &ET::Element_Data_Record::density, r.data_plot[1], "atomic_density.pgf",
                  "density");
  } else if (k == "radius") {
    radius_table(r.data_plot[2]);
  } else if (k == "weight") {
    single_column("     Element        weight", &ET::Element_Data_Record::weight, r.data_plot[3], "atomic_weight.pgf",
                  "weight");
  }
}

}  // namespace Tabrix_Data_Tables
