// Prepares each structure-solution program's input from the one cell, group and content the calculator holds.
#include "cif_writers/Tabrix_Solve_Inputs.hpp"

#include <array>

#include "cif_writers/Tabrix_INS_Writer.hpp"
#include "cif_writers/Tabrix_Structure_CIF.hpp"
#include "geometry/Tabrix_Cell.hpp"
#include "geometry/Tabrix_Chemistry.hpp"
#include "keywords/Tabrix_Request_Helpers.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_File_Names.hpp"
#include "model/Tabrix_Settings.hpp"
#include "model/Tabrix_Space_Group.hpp"
#include "reflections/Tabrix_Reflection_Links.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"
#include "symmetry/Tabrix_Operator_Listing.hpp"
#include "tables/Tabrix_Data_Stores.hpp"

namespace Tabrix_Solve_Inputs {

namespace {

namespace CD = Tabrix_Crystal_Data;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace IW = Tabrix_INS_Writer;
using Tabrix_Screen::write_info;
using vx::rt::sformat;
using vx::rt::trim;

using Tabrix_Request_Helpers::framed;

// The group of the current symbol, or nullptr while none is set or it gives no group.
const CS::Space_Group* current_group() {
  // set_current_space_group leaves its result in one shared object, and the pointer returned here
  // goes to that object. A later change of group therefore shows through a pointer a caller still
  // holds. Number 0 marks a symbol that gave no group and is treated like no symbol at all.
  if (!Tabrix_Space_Group::set_current_space_group()) return nullptr;
  return Tabrix_Space_Group::current_space_group.Number != 0 ? &Tabrix_Space_Group::current_space_group : nullptr;
}

// Stops at the first item that is missing, so a program with neither cell nor group gets the CELL
// message alone. Once it returns true, current_group() is not null, which the create functions
// count on when they dereference it without a test.
bool all_checks(std::string_view program) {
  for (const char* k : {"CELL", "SPGR", "FILE", "CHEM"}) {
    if (!check_mandatory_keyword(k, program)) return false;
  }
  return true;
}

// The order a, b, c, alpha, beta, gamma is the one in which the loops below print the values, so
// it must stay as it is.
std::array<float, 6> cell() {
  const Tabrix_Cell::Current_Cell& k = Tabrix_Cell::current_cell;
  return {k.a, k.b, k.c, k.alpha, k.beta, k.gamma};
}

// The reflection file's folder and name up to the first "." of its file-name part.
std::string reflection_stem() {
  // The "." is looked for in the file-name part only, so a dot in a folder name does not cut the
  // path: "run.1/abc.x.hkl" gives "run.1/abc". A name without a dot is kept whole, since substr
  // takes the npos of find as "to the end".
  const std::string name = trim(vx::rt::adjustl(Tabrix_Reflection_Links::reflection_file_name()));
  const std::string part = Tabrix_File_Names::file_part(name);
  return Tabrix_File_Names::folder_part(name).append(part.substr(0, part.find('.')));
}

// The reflections in the SHELX layout: the copy the reader wrote, else the FILE keyword's file, already in it.
std::string shelx_reflection_file() {
  // The name of the copy counts only together with reflection_file_read(); a name without a file
  // read falls through to the FILE keyword's file.
  const std::string copy = trim(Tabrix_Data_Stores::HKL_file_state.out_name);
  if (!copy.empty() && Tabrix_Reflection_Links::reflection_file_read()) return copy;
  return trim(Tabrix_Reflection_Links::reflection_file_name());
}

std::string chemical_formula() {
  const CD::Crystal_Data& d = CD::crystal_data;
  // "?" is the CIF sign for an unknown value, so it counts as no formula. The empty string
  // returned then tells create_SUPERFLIP_file to write its composition line as a remark.
  const std::string f = trim(vx::rt::adjustl(d.molecule_formula));
  return d.CHEM_defined && f != "?" ? f : std::string();
}

// The success message is framed only after the file has been written, and the false of a failed
// write goes back to the caller unchanged.
bool write_and_report(const std::string& name, const std::vector<std::string>& lines, const std::string& report) {
  if (!Tabrix_Screen::write_result_file(name, lines)) return false;
  framed(report);
  return true;
}

}  // namespace

bool check_mandatory_keyword(std::string_view keyword, std::string_view program) {
  const CD::Crystal_Data& d = CD::crystal_data;
  const std::string k = trim(keyword), p = trim(program);
  const std::string tail = std::string(" keyword is mandatory to create an input file for ").append(p).append(" <<<");
  if (k == "CELL") {
    if (Tabrix_Cell::cell_known) return true;
    framed(std::string("  >>> CELL").append(tail));
  } else if (k == "SPGR") {
    // This test also sets the shared current group, so the create functions find it ready after
    // their checks.
    if (current_group() != nullptr) return true;
    framed(std::string("  >>> SPGR").append(tail));
  } else if (k == "FILE") {
    if (!trim(Tabrix_Reflection_Links::reflection_file_name()).empty()) return true;
    framed(std::string("  >>> FILE").append(tail));
  } else if (k == "CHEM") {
    // CONT or SFAC is enough by itself, but a formula needs Z as well, because the programs want
    // the content of the whole cell: C6 H6 with Z = 4 stands for C24 H24.
    if (d.CONT_defined || d.SFAC_defined || (d.CHEM_defined && d.Z_defined)) return true;
    framed(std::string("  >>> Atom content (keywords: CONT, SFAC/UNIT, CHEM/ZUNIT) is mandatory to create an input file ")
               .append(p).append(" <<<"));
  }
  return false;
}

// "x,y,z" becomes "x1  x2  x3" and "-x,y+1/2,-z" becomes "-x1  x2+1/2  -x3", each filled with
// blanks to 48 columns. Only small x, y and z are translated; signs, digits and fractions pass
// through as they are.
std::string SUPERFLIP_operator(std::string_view text) {
  std::string s;
  for (char c : vx::rt::fit(trim(text), 48)) {
    if (c == ',') {
      s.append("  ");
    } else if (c == 'x' || c == 'y' || c == 'z') {
      s.push_back('x');
      s.push_back(c == 'x' ? '1' : c == 'y' ? '2' : '3');
    } else {
      s.push_back(c);
    }
  }
  // The text has grown on the way, since each axis letter and each comma gives two characters, so
  // it is brought to 48 columns a second time.
  return vx::rt::fit(s, 48);
}

std::vector<std::string> SUPERFLIP_symmetry_lines(const CS::Space_Group& group) {
  std::vector<std::string> lines;
  // Operator_Texts is counted from 1. The second bound keeps the loop inside the list of texts if
  // the multiplicity is larger than it.
  for (int i = 1; i <= group.Multiplicity && i <= group.Operator_Texts.size(); ++i) {
    lines.push_back(SUPERFLIP_operator(group.Operator_Texts(i).view()));
  }
  return lines;
}

bool create_SIR_file() {
  Tabrix_Debug::trace_routine("create_SIR_file");
  // The checks come before anything is built, so current_group() below can be dereferenced and a
  // refused request writes nothing.
  if (!all_checks("SIR97")) return false;
  const CD::Crystal_Data& d = CD::crystal_data;
  const std::string stem = reflection_stem();
  const std::string symbol = trim(current_group()->HM_Symbol.view());
  std::string cell_line = "      Cell         ";
  for (float v : cell()) cell_line.append(sformat("(f12.5)", v));
  // The Format line describes the SHELX layout, three indices of 4 columns and two values of 8,
  // and Fosquare says that they are squared amplitudes. That is why the Reflections line names
  // shelx_reflection_file() and not simply the file the user gave.
  const std::vector<std::string> lines = {
      "%window", std::string("%structure ").append(stem), "%init",
      std::string("%job ").append(stem).append("   in ").append(symbol), "%data", cell_line,
      std::string("      Space        ").append(symbol),
      std::string("      Content      ").append(vx::rt::fit(d.cell_content_text, 256)),
      std::string("      Reflections  ").append(shelx_reflection_file()), "      Format (3i4,2F8.2)", "      Fosquare",
      "%normal", "%invariants", "%phase", "%fourier", "%menu", std::string("      shelx  ").append(stem).append(".res"),
      "%end"};
  return write_and_report("tabrix_SIR97.in", lines, "   >> tabrix_SIR97.in input file for SIR97 has been created");
}

bool create_SHELXS_file() {
  Tabrix_Debug::trace_routine("create_SHELXS_file");
  if (!all_checks("SHELXS")) return false;
  const CD::Crystal_Data& d = CD::crystal_data;
  const Tabrix_Cell::Current_Cell& k = Tabrix_Cell::current_cell;
  const CS::Space_Group& g = *current_group();
  std::vector<std::string> lines;
  lines.push_back(std::string("TITL ").append(trim(d.job_title)));
  lines.push_back(IW::CELL_line(d.wavelength, cell()));
  // Z_unit is used only when Z was given; otherwise the integer count stands in for it on the ZERR
  // card.
  const float Z = d.Z_defined ? d.Z_unit : static_cast<float>(d.Z_unit_integer);
  lines.push_back(IW::ZERR_line(Z, {k.sig_a, k.sig_b, k.sig_c, k.sig_alpha, k.sig_beta, k.sig_gamma}));
  lines.push_back(IW::LATT_line(Tabrix_Operator_Listing::get_SHELX_nlatt(g)));
  // SHELX reads its header in a fixed order: TITL, CELL, ZERR, LATT, SYMM, SFAC, UNIT. The pushes
  // follow it and cannot be rearranged freely.
  for (const std::string& l : IW::SYMM_lines(g)) lines.push_back(l);
  for (const std::string& card : IW::species_lines(d.species))
    for (const std::string& l : IW::continued_card(card)) lines.push_back(l);
  lines.push_back(std::string("TEMP ").append(sformat("(f8.0)", Tabrix_Settings::settings.INS_temperature)));
  // The SIZE card is left out when no crystal size is known, rather than written with zeros.
  if (d.size_defined) {
    std::string size = "SIZE  ";
    for (float v : d.crystal_size) size.append(" ").append(sformat("(f6.3)", v));
    lines.push_back(size);
  }
  // HKLF 4 announces squared amplitudes, and END has to be the last card.
  for (const char* l : {"PATT", "HKLF  4", "END"}) lines.emplace_back(l);
  return write_and_report("tabrix_SHELXS.ins", lines,
                          "   >> tabrix_SHELXS.ins input file for SHELXS/T has been created");
}

bool create_SUPERFLIP_file() {
  if (!all_checks("SUPERFLIP")) return false;
  const CD::Crystal_Data& d = CD::crystal_data;
  const CS::Space_Group& g = *current_group();
  std::string cell_line = "cell ";
  for (float v : cell()) cell_line.append(sformat("(f10.4)", v));
  std::vector<std::string> lines = {"# Superflip input file from Tabrix", "",
                                    std::string("title ").append(trim(d.job_title)), "perform CF", "terminal yes", "",
                                    "# keywords describing the file output", "", "outputfile superflip.xplor",
                                    "outputformat xplor", "", "# keywords describing crystallographic data", "",
                                    "dimension 3", "realdimension 3", "voxel  AUTO", cell_line,
                                    std::string("lambda ").append(sformat("(f10.5)", d.wavelength)), "",
                                    std::string("# Space group  ").append(trim(g.HM_Symbol.view())), "", "symmetry"};
  // These lines belong between "symmetry" above and "endsymmetry" below. They already contain the
  // centred operators, so the centers block that follows lists the zero vector alone.
  for (const std::string& l : SUPERFLIP_symmetry_lines(g)) lines.push_back(l);
  const std::string formula = chemical_formula();
  // Without a formula the composition line starts with "#", which SUPERFLIP takes as a remark. The
  // reflection file is named between fbegin and endf, with dataformat shelx set before it.
  for (const std::string& l :
       {std::string("endsymmetry"), std::string("centers"), std::string(" 0.00000 0.00000 0.00000"),
        std::string("endcenters"), std::string(), std::string("# keywords influencing the algorithm"), std::string(),
        std::string("derivesymmetry yes"), std::string("searchsymmetry average"), std::string("delta AUTO"),
        std::string("weakratio   0.00"), std::string("biso        2.500"), std::string("randomseed  AUTO"),
        std::string("maxcycles 10000"), std::string("normalize no"),
        formula.empty() ? std::string("#composition C62 H46 N14 (cell content !)")
                        : std::string("composition ").append(formula),
        std::string("polish yes"), std::string("coverage yes"), std::string("convergencemode normal       0.80"),
        std::string("expandedlog no"), std::string("bestdensities 1"), std::string("repeatmode  1"), std::string(),
        std::string("# Reflection list, as intensities (F**2)"), std::string(), std::string("dataformat shelx"),
        std::string("fbegin  ").append(shelx_reflection_file()), std::string("endf")}) {
    lines.push_back(l);
  }
  return write_and_report("tabrix_SUPERFLIP.in", lines,
                          "   >> tabrix_SUPERFLIP.in input file for SUPERFLIP has been created");
}

// The results are not looked at, so a program whose checks fail or whose file cannot be written
// does not keep the others from getting theirs.
void create_solve_input_files() {
  create_SIR_file();
  create_SHELXS_file();
  create_SUPERFLIP_file();
}

void run_create_solve() {
  const CD::Crystal_Data& d = CD::crystal_data;
  if (!d.CHEM_defined) {
    framed("  !! Chemical formula is missing !!");
    return;
  }
  // A formula with one unit per cell is the CHEM keyword's guess: the cell volume gives a better one.
  if (d.Z_unit_integer == 1 && Tabrix_Cell::cell_known) Tabrix_Chemistry::estimate_Z_and_cell_content();
  // The estimate of Z has to come before this call, because the input files take Z and the cell
  // content from the crystal data at the moment they are written.
  create_solve_input_files();
  Tabrix_Structure_CIF::create_struct_CIF();
}

}  // namespace Tabrix_Solve_Inputs
