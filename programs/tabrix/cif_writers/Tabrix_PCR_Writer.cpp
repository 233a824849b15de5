// Lets the refinement engine calculate the powder pattern of the structure the calculator holds.
#include "cif_writers/Tabrix_PCR_Writer.hpp"

#include "geometry/Tabrix_Cell.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_File_Names.hpp"
#include "model/Tabrix_Settings.hpp"
#include "model/Tabrix_Space_Group.hpp"
#include "physdata/Tabrix_Powder_Pattern.hpp"
#include "readers/Tabrix_Input_Files.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"

namespace Tabrix_PCR_Writer {

namespace {

namespace CD = Tabrix_Crystal_Data;

// Composes the input file for a calculated powder pattern from the current structure, cell, space
// group and pattern profile, and writes it to disk. run_create_PCR chooses the input names, and
// create_PCR_file derives the file name and writes the lines that PCR_file_lines has built in
// memory. The values are laid out by position under headings that begin with "!", so the order of
// the lines and the columns within them have to be kept. Building the lines also sets the working
// profile and the current space group, which other modules share.
std::string F(std::string_view format, float value) { return vx::rt::sformat(format, value); }

}  // namespace

// Kind "CIF" gives the ending "_CIF.PCR", put on the input name cut at its first point.
// "tabrix.pcr" is returned unchanged, since it is already the output name run_create_PCR passes
// when no input was read; it is also the fallback when no name can be derived.
std::string PCR_file_name(std::string_view input_name, std::string_view input_type) {
  const std::string input = vx::rt::trim(input_name);
  if (input == "tabrix.pcr") return input;
  std::string ending = "_";
  ending.append(vx::rt::trim(input_type)).append(".PCR");
  const std::string name = Tabrix_File_Names::derived_name(input, Tabrix_File_Names::Point::First, ending);
  return name.empty() ? std::string("tabrix.pcr") : name;
}

std::vector<std::string> PCR_file_lines() {
  const Tabrix_Settings::Beam_State& beam = Tabrix_Settings::beam;
  // Entry 0 is the profile for X-rays and entry 1 the one for the other beam; it is made the
  // working profile as well, so the pattern module and this file agree.
  const Tabrix_Settings::Pattern_Simulation_Profile& p = Tabrix_Settings::pattern_profile[beam.beam_is_X_rays ? 0 : 1];
  Tabrix_Powder_Pattern::set_working_profile(p);
  const CD::Crystal_Data& d = CD::crystal_data;
  const float wave = Tabrix_Settings::settings.pdp_wave;
  std::vector<std::string> l;
  l.emplace_back("COMM PCR file created by TABRIX");
  l.emplace_back("!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut");
  // profile_kind fills the Job column; the rest of the line is fixed, with Npr 5 and Nph 1, the
  // single phase described further down.
  l.push_back(vx::rt::sformat("(i4)", p.profile_kind)
                  .append("   5   1   0   0   0   0   1   0   0   0   0   0   0   0   0   0   1   1"));
  l.emplace_back("!");
  l.emplace_back("!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana");
  l.emplace_back("   0   0   1   0   1   0   4   0   0   1   6   1   1   0   0   1   1");
  l.emplace_back("!");
  l.emplace_back("! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR -> Patt# 1");
  // The one wavelength stands for both Lambda1 and Lambda2, with ratio 1. In F9.6 a value such as
  // 1.540600 takes 8 characters, and the leading blank keeps the two fields apart.
  l.push_back(F("(f9.6)", wave).append(F("(f9.6)", wave))
                  .append("  1.00000   70.000  6.0000  0.7899  0.0000  160.00    0.0000  0.0000"));
  l.emplace_back("!");
  l.emplace_back("!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0");
  l.push_back(std::string("  1  0.10  1.00  1.00  1.00  1.00")
                  .append(F("(f10.4)", p.xmin)).append(F("(f10.4)", p.step)).append(F("(f10.4)", p.xmax))
                  .append("   0.000   0.000"));
  l.emplace_back("!");
  l.emplace_back("!");
  // Nothing is refined, the pattern is only calculated; the code lines under the values below are
  // therefore all zero and have to stay so while this count is 0.
  l.emplace_back("   0    !Number of refined parameters");
  l.emplace_back("!");
  l.emplace_back("!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# 1");
  l.emplace_back(" 0.00000   00.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0");
  l.emplace_back("!   Background coefficients/codes  for Pattern#  1  (Polynomial of 6th degree)");
  // Only the first coefficient is set, which makes the background a constant.
  l.push_back(F("(f12.3)", p.background).append("    0.000       0.000       0.000       0.000       0.000"));
  l.emplace_back("       00.00       00.00       00.00       00.00       00.00       00.00");
  l.emplace_back("!-------------------------------------------------------------------------------");
  l.emplace_back("!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00");
  l.emplace_back("!-------------------------------------------------------------------------------");
  const std::string title = vx::rt::trim(d.job_title);
  // The phase title has a line of its own, so an empty job title is replaced by a fixed text to
  // keep that line filled.
  l.push_back(title.empty() ? std::string("Phase #1:") : title);
  l.emplace_back("!");
  l.emplace_back("!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More");
  // Nat must equal the number of atom entries that follow; both come from d.atoms, and the loop
  // below skips no atom.
  l.push_back(vx::rt::sformat("(i4)", static_cast<int>(d.atoms.size()))
                  .append("   0   0 0.0 0.0 1.0   0   0   0   0   0          0.000   0   5   0"));
  std::string symbol;
  // The symbol is read only after the group was set successfully; otherwise the line carries just
  // its label.
  if (Tabrix_Space_Group::set_current_space_group()) symbol = vx::rt::trim(Tabrix_Space_Group::current_space_group.HM_Symbol.view());
  l.push_back(symbol.append("             <--Space group symbol"));
  l.emplace_back("!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes");
  // Each atom takes two lines, its values and then their codes, so a change to one has to keep the
  // pair together.
  for (const CD::Atom& a : d.atoms) {
    std::string line = vx::rt::fit(a.label, 8).append(vx::rt::fit(a.type, 4));
    // The blank before each number is needed: -0.12345 fills all 8 columns of F8.5 and would
    // otherwise touch the number before it.
    for (float v : {a.coord[0], a.coord[1], a.coord[2], a.Biso, a.occ_factor}) line.append(" ").append(F("(f8.5)", v));
    l.push_back(line.append("   0   0   0    0"));
    l.emplace_back("                 0.00     0.00     0.00     0.00     0.00");
  }
  l.emplace_back("!-------> Profile Parameters for Pattern #  1");
  l.emplace_back("!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model");
  // The profile's mixing terms are split over two lines: eta0 goes here under Shape1, eta1 further
  // down under X, after U, V and W.
  l.push_back(F("(f10.6)", p.scale).append(F("(f10.5)", p.eta0))
                  .append("   0.00000   0.00000   0.00000   0.00000       0"));
  l.emplace_back("     0.000     0.000     0.000     0.000     0.000     0.000");
  l.emplace_back("!       U         V          W           X          Y        GauSiz   LorSiz Size-Model");
  {
    std::string line;
    for (float v : {p.U, p.V, p.W, p.eta1}) line.append(" ").append(F("(f10.6)", v));
    l.push_back(line.append("   0.000000   0.000000   0.000000    0"));
  }
  l.emplace_back("      0.000      0.000      0.000      0.000      0.000      0.000      0.000");
  l.emplace_back("!     a          b         c        alpha      beta       gamma");
  {
    const Tabrix_Cell::Current_Cell& k = Tabrix_Cell::current_cell;
    std::string line;
    // An angle of 120.000000 fills the whole F10.6 field, so the added blank is what separates it
    // from its neighbour.
    for (float v : {k.a, k.b, k.c, k.alpha, k.beta, k.gamma}) line.append(" ").append(F("(f10.6)", v));
    l.push_back(line);
  }
  l.emplace_back("    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000");
  l.emplace_back("!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L");
  l.emplace_back("0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000");
  l.emplace_back("   0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00");
  return l;
}

void create_PCR_file(std::string_view input_name, std::string_view input_type) {
  Tabrix_Debug::trace_routine("create_PCR_file");
  const std::string name = PCR_file_name(input_name, input_type);
  // The success message depends on the write: when write_result_file answers false the function
  // ends without it.
  if (!Tabrix_Screen::write_result_file(name, PCR_file_lines())) return;
  Tabrix_Screen::write_info("");
  Tabrix_Screen::write_info(std::string("   >> ").append(name).append(" file has been created."));
  Tabrix_Screen::write_info("");
}

void run_create_PCR() {
  const Tabrix_Input_Files::Input_Files& f = Tabrix_Input_Files::input_files;
  const std::string cif = vx::rt::trim(f.cif_file_name), ins = vx::rt::trim(f.ins_file_name);
  // Both files are written when both inputs were read. The kind in the name keeps them apart:
  // "ab1.cif" and "ab1.ins" lead to "ab1_CIF.PCR" and "ab1_INS.PCR". Both describe the same
  // current structure, as the input gives only the name.
  if (!cif.empty()) create_PCR_file(cif, "CIF");
  if (!ins.empty()) create_PCR_file(ins, "INS");
  if (cif.empty() && ins.empty()) create_PCR_file("tabrix.pcr", "");
}

}  // namespace Tabrix_PCR_Writer
