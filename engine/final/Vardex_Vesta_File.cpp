/*
 * Builds the text of a VESTA file and writes it for the whole job or for one phase. Both public
 * writers go through write_vesta, which chooses the file names, gathers the cell and atom texts of
 * one phase into a Vesta_Input and passes it to Vesta_Lines. Vesta_Lines works from its argument
 * alone and returns the lines in file order. They then go to a staged file, whose Commit gives the
 * result.
 */
#include "final/Vardex_Vesta_File.hpp"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "final/Vardex_Result_Files.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace Vardex_Vesta_File {

namespace {

namespace RD = Vardex_Run_Data;

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string left(std::string_view s) {
  const size_t b = s.find_first_not_of(' ');
  return b == std::string_view::npos ? std::string() : std::string(s.substr(b));
}

std::string right_trim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

}  // namespace

std::vector<std::string> Vesta_Lines(const Vesta_Input& in) {
  std::vector<std::string> out = {"#VESTA_FORMAT_VERSION 3.1.9", " ", " ", "CRYSTAL", "TITLE",
                                  "  " + right_trim(in.Title), " ", "IMPORT_STRUCTURE", in.Structure_File, " ",
                                  "IMPORT_DENSITY 1", "+1.000000E+000 " + in.Density_File, " ", "BOUND"};
  const std::string cell = vx::rt::fit(in.Cell_Text, 80);
  // The search runs on an upper-case copy, so the word is found in either case; the copy has the
  // same length, so the position also holds in cell. The text after the word is copied unchanged,
  // and without the word the default limits are written.
  const size_t box = upper(cell).find("BOX");
  if (box != std::string::npos && box + 3 < cell.size())
    out.push_back(cell.substr(box + 3));
  else
    out.emplace_back("    -0.1      1.1      -0.1      1.1      -0.1     1.1 ");
  out.emplace_back("  0   0   0   0  0");
  out.emplace_back("SBOND");
  std::vector<std::string> bonds, firsts, polys;
  int poly_flag = 0;
  for (const std::string& raw : in.Atom_Texts) {
    const std::string t = vx::rt::fit(raw, 80);
    if (right_trim(t).empty()) continue;
    const std::string u = upper(t);
    const size_t conn = u.find("CONN");
    if (conn != std::string::npos) {
      const std::string rest = left(t.substr(conn + 4));
      const size_t b1 = rest.find(' ');
      // For "CONN Fe O 0.0 2.5" first is "Fe", second is "O " and remainder is "0.0 2.5", which
      // gives "Fe  O   0.0 2.5". The first name is cut to two characters.
      const std::string first = vx::rt::fit(rest.substr(0, std::min<size_t>(2, b1 == std::string::npos ? rest.size() : b1)), 2);
      const std::string after = b1 == std::string::npos ? std::string() : left(rest.substr(b1));
      const size_t b2 = after.find(' ');
      const std::string second = b2 == std::string::npos ? after : after.substr(0, b2 + 1);
      const std::string remainder = b2 == std::string::npos ? std::string() : after.substr(b2 + 1);
      bonds.push_back(first + "  " + second + "  " + remainder);
      // Kept parallel to bonds, so firsts[n] belongs to bonds[n] in the loop below.
      firsts.push_back(right_trim(left(first)));
    }
    const size_t poly = u.find("POLY");
    if (poly != std::string::npos) {
      polys.push_back(right_trim(vx::rt::fit(left(t.substr(poly + 4)), 2)));
      poly_flag = 1;
    }
  }
  for (size_t n = 0; n < bonds.size(); ++n) {
    // The marks are set after all the texts are read, so a POLY on a later atom still marks an
    // earlier CONN. The comparison is case-sensitive.
    const int mark = std::find(polys.begin(), polys.end(), firsts[n]) != polys.end() ? 1 : 0;
    out.push_back(vx::rt::sformat("(i3)", static_cast<int>(n) + 1) + "  " + right_trim(bonds[n]) +
                  vx::rt::sformat("(5i3)", 0, 1, mark, 0, 1));
  }
  out.insert(out.end(), {"  0 0 0 0", " ", "STYLE", "MODEL   2  1  0", "SURFS   0  1  1", "SECTS  96  0",
                         "POLYS  " + std::to_string(poly_flag)});
  return out;
}

namespace {

// The file of the job (phase 0: the structure CIF and phase 1's texts) or of one phase (its magnetic CIF).
bool write_vesta(int phase) {
  const RD::Run_Record& run = RD::Run;
  const std::string job = vx::rt::trim(Vardex_Front_End::Job_Code.view());
  const int npatt = RD::Pattern_Count();
  const int plot = std::clamp(run.Pattern_To_Plot, 1, std::max(1, npatt));
  // The structure the viewer imports is the CIF of the run under the name its writer gives it.
  const std::string code =
      run.Rpa == -1 || run.Cry != 0 ? job : vx::rt::trim(Vardex_Front_End::Data_File_Name(npatt == 1 ? 1 : plot).view());
  Vesta_Input in;
  in.Title = run.Title.trimmed();
  if (phase > 0)
    in.Structure_File = job + std::to_string(phase) + ".mcif";
  else
    in.Structure_File = run.Cry != 0 || npatt == 1 ? code + ".cif" : code + "_" + std::to_string(plot) + ".cif";
  // With three patterns and pattern 2 plotted the name is the job code followed by _2.pgrid; itypd
  // 2 takes precedence over the pattern count.
  in.Density_File = run.itypd == 2 ? job + "_dens.pgrid"
                    : npatt == 1  ? job + ".pgrid"
                                  : job + "_" + std::to_string(plot) + ".pgrid";
  const int f = phase > 0 ? phase : 1;
  // Without such a phase the texts stay empty, so the default box and no bonds are written.
  if (RD::Phase_Count() >= f) {
    const RD::Phase_Record& ph = RD::Phase(f);
    in.Cell_Text = ph.Cell_Info.view();
    const int first = RD::Atom_Offset(f);
    for (int i = 1; i <= std::clamp(ph.Nat, 0, std::max(0, Vardex_Dimensions::NATS - first)); ++i)
      in.Atom_Texts.emplace_back(RD::Atoms(first + i).Comment.view());
  }
  Vardex_Result_Files::Staged_File out(phase > 0 ? job + std::to_string(phase) + ".vesta" : job + ".vesta", false);
  for (const std::string& l : Vesta_Lines(in)) out.Line(l);
  return out.Commit();
}

}  // namespace

bool Write_Vesta_File() { return write_vesta(0); }

// The range test comes first because write_vesta takes 0 as the whole job; a phase out of range
// returns false and writes nothing.
bool Write_Phase_Vesta_File(int phase) { return phase >= 1 && phase <= RD::Phase_Count() && write_vesta(phase); }

}  // namespace Vardex_Vesta_File
