// The program's self-description kept apart from the banner code, as it changes with each release.
#include <string_view>

#include "help/Tabrix_Banner.hpp"
#include "help/Tabrix_Banner_internal.hpp"

namespace {
// Holds the program's description of itself as constant text and copies it, row by row, into the
// banner module's shared about_lines. set_about_lines writes through V, which needs the module's
// write key, while readers use the read-only names declared in the banner header. Nothing here
// runs at start-up, so the rows have to be filled by a call before they are shown.
auto& V = Tabrix_Banner::Banner_Access::values();
}  // namespace

namespace Tabrix_Banner {

// write_manual_header fills the banner and the CIF header lines but not these rows, so code that
// prints the description calls this function itself beforehand. The text is constant: a second
// call stores the same rows again.
void set_about_lines() {
  // The bound of 60 repeats the size of about_lines in the header. An extra row here is refused by
  // the compiler, while a row too few leaves an empty one at the end. Blank rows count as rows, so
  // adding a sentence means changing both sizes or giving up a blank.
  static constexpr std::string_view lines[60] = {
      " ",
      " ",
      "   Tabrix is a program for basic crystallographic computations and for",
      "   crystallographic information.",
      "   Tabrix uses the calculation facilities of the crystallographic library",
      "   Orvalib.",
      "   Credit: the Orvalib authors and their institutes (the Vardex Viduv",
      "   crystallography laboratories).",
      "    ",
      " ",
      "    Facilities implemented in Tabrix:",
      "     . unit cell volume calculation",
      "     . space group informations: space group features, Wyckoff positions,",
      "       symmetry operators, extinctions",
      "     . d_hkl, Q_hkl and 2theta_hkl calculations, also with a propagation",
      "       wave vector",
      "     . hkl generation for a given space group",
      "     . structure factor calculation (X-rays, neutrons, electrons)",
      "     . simulation of powder diffraction patterns (X-rays, neutrons)",
      "     . geometric calculations: interatomic distances, angles, connectivity,",
      "       bond valence sums, centroid coordinates, angles between two vectors",
      "       in direct and in reciprocal space",
      "     . atomic features: weight, density, electronic configuration, ionic and",
      "       Shannon radii, neutron data, X-ray data",
      "     . molecular informations: molecular weight, density",
      "     . absorption coefficient calculation (X-rays, neutrons) and",
      "       transmission",
      "     . transformation of the unit cell, of atomic coordinates and of hkl files",
      "     . statistics on hkl files and sorting of hkl data",
      "     . search for systematic extinctions and for the space group",
      "     . ADP conversion",
      "     . HTML report from a CIF file",
      "     ... ",
      "      ",
      "   Tabrix runs either from an input file holding a list of keywords that",
      "   define the calculations to be done, or interactively, the keywords being",
      "   entered at the program's prompt.",
      "      ",
      "   Crystallographic features can be read from different types of input files : ",
      "                                               .QVL",
      "                                               .INS/.RES file (SHELXL)",
      "                                               .CIF file",
      "                                               .PCR file (Vardex)",
      "                                               .CEL file (PowderCELL)",
      "    ",
      "   Particular jobs are run when special arguments are passed on the command",
      "   line of the program (see the section of the command line arguments",
      "   below).",
      "    ",
      "   On-line help is obtained by typing MAN or HELP at the input file prompt",
      "   or at the keyword prompt:",
      "      d:> tabrix",
      "          > Enter keyword : man",
      "   or by starting the program with MAN or HELP as argument:",
      "      d:> tabrix man",
      "   The details of a keyword are obtained by typing it after MAN at the",
      "   \"Enter keyword :\" prompt, or by starting the program with MAN and the",
      "   keyword(s) as argument(s):",
      "      d:> tabrix MAN CELL",
      ""};
  // The destination's size bounds the loop, from row 0 to row 59. Enlarging about_lines alone
  // would make it read beyond the end of lines.
  for (std::size_t i = 0; i < about_lines.size(); ++i) V.about_lines[i] = lines[i];
}

}  // namespace Tabrix_Banner
