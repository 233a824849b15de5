/*
 * Compares the lines Vesta_Lines builds from a Vesta_Input with the exact text expected, once with
 * bonds, a polyhedron and a typed box, and once with only blank atom texts and no box set.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "final/Vardex_Vesta_File.hpp"

namespace {

namespace VF = Vardex_Vesta_File;
using Lines = std::vector<std::string>;

TEST(VestaFile, BondsPolyhedraAndTheTypedBox) {
  VF::Vesta_Input in;
  in.Title = "Hematite, pattern 2 of 3   ";
  in.Structure_File = "run_2.cif";
  in.Density_File = "run_2.pgrid";
  in.Cell_Text = "# box -0.2 1.2 -0.2 1.2 0 1";
  // The blank text takes no bond number, so the third text becomes bond 2. The keyword counts in
  // either case, and the POLY of the first text leads to the closing "POLYS  1".
  in.Atom_Texts = {"# conn Fe O 0.0 2.2  POLY Fe", "", "# CONN O O 0.0 1.5"};
  // The typed box keeps its leading blank and is padded to 75 characters: 22 of text and 53
  // blanks.
  const Lines expected = {"#VESTA_FORMAT_VERSION 3.1.9", " ", " ", "CRYSTAL", "TITLE", "  Hematite, pattern 2 of 3", " ",
                          "IMPORT_STRUCTURE", "run_2.cif", " ", "IMPORT_DENSITY 1", "+1.000000E+000 run_2.pgrid", " ",
                          "BOUND", std::string(" -0.2 1.2 -0.2 1.2 0 1").append(53, ' '), "  0   0   0   0  0", "SBOND",
                          "  1  Fe  O   0.0 2.2  POLY Fe  0  1  1  0  1", "  2  O   O   0.0 1.5  0  1  0  0  1",
                          "  0 0 0 0", " ", "STYLE", "MODEL   2  1  0", "SURFS   0  1  1", "SECTS  96  0", "POLYS  1"};
  EXPECT_EQ(VF::Vesta_Lines(in), expected);
}

TEST(VestaFile, NoAtomTextsGiveNoBondsAndTheStandardBox) {
  VF::Vesta_Input in;
  in.Structure_File = "nacl.cif";
  in.Atom_Texts = {"", "  "};
  const Lines l = VF::Vesta_Lines(in);
  // Two lines fewer than with two bonds; the assertion stops the test before the indexing below
  // could run past the end.
  ASSERT_EQ(l.size(), 24u);
  EXPECT_EQ(l[14], "    -0.1      1.1      -0.1      1.1      -0.1     1.1 ");
  EXPECT_EQ(l[16], "SBOND");
  EXPECT_EQ(l[17], "  0 0 0 0");
  EXPECT_EQ(l.back(), "POLYS  0");
}

}  // namespace
