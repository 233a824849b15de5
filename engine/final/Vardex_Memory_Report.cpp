/*
 * Prints a block of array dimensions and program limits to an output unit that the caller has
 * already opened for formatted writing. The block has two tables, one for the dimensions of this
 * run and one for the fixed limits, both read from Vardex_Dimensions. For each table the function
 * fills a local array of Limit_Line rows and prints it with one loop, so the rows share a format
 * and line up. It keeps no state of its own and returns nothing.
 */
#include "final/Vardex_Memory_Report.hpp"

#include "dimensions/Vardex_Dimensions.hpp"
#include "rt/io.hpp"

namespace Vardex_Memory_Report {

namespace D = Vardex_Dimensions;

namespace {

// One table row. The texts are string literals, so the pointers own nothing. The name carries its
// own indent, padding and equals sign, 14 characters in these tables, and the numbers align only
// while new labels keep that width.
struct Limit_Line {
  const char* name;
  int value;
  const char* description;
};

}  // namespace

void Write_Memory_Report(int unit) {
  const char* const wide_rule = " ------------------------------------------------------------------";
  const char* const narrow_rule = " ----------------------------------------------------------";
  vx::rt::write(unit, "(/,a)", wide_rule);
  // The size 4 is typed in here and again above the fixed-limit table, so a change of the floating
  // point kind needs both lines edited.
  vx::rt::write(unit, "(a,i2)", " => Number of bytes for floating point variables:", 4);
  vx::rt::write(unit, "(a)", " => Dimensions of dynamic allocated arrays in this run of Vardex:");
  vx::rt::write(unit, "(a,/)", wide_rule);
  // Allocated_Bytes is read at the moment of the call, so a report written before the arrays are
  // allocated shows an earlier total. The i9 field has room for nine digits, up to 999999999
  // bytes.
  vx::rt::write(unit, "(a,i9,a,/)", " => Total approximate array memory (dynamic + static): ", D::Allocated_Bytes,
                " bytes");
  const Limit_Line dynamic[] = {
      {"    MaxPOINT= ", D::MaxPOINT, " Max.num. of points(+int. Inten.)/diffraction pattern       "},
      {"    MaxREFLT= ", D::MaxREFLX, " Max.num. of reflections/diffraction pattern               "},
      {"    MaxPARAM= ", D::MaxPARAM, " Max.num. of refinable parameters                          "},
      {"    MaxOVERL= ", D::MaxOVERL, " Max.num. of overlapping reflections                       "},
  };
  // After the 14-character label the i8 field puts the last digit in column 22: 5000 comes out as
  // four blanks and 5000.
  for (const Limit_Line& l : dynamic) vx::rt::write(unit, "(a,i8,a)", l.name, l.value, l.description);
  vx::rt::write(unit, "(/,a)", narrow_rule);
  vx::rt::write(unit, "(a,i2)", " => Number of bytes for floating point arrays:", 4);
  vx::rt::write(unit, "(a)", " => Dimensions of fixed arrays in this release of Vardex:");
  vx::rt::write(unit, "(a,/)", narrow_rule);
  const Limit_Line fixed[] = {
      {"    NPATT   = ", D::NPATT, " Max.num. of powder diffraction patterns                    "},
      {"    NATS    = ", D::NATS, " Max.num. of atoms (all kind) in asymmetric unit            "},
      {"    MPAR    = ", D::MPAR, " Max.num. of non atomic parameters/phase                    "},
      {"    IEXCL   = ", D::IEXCL, " Max.num. of excluded regions                               "},
      {"    IBACP   = ", D::IBACP, " Max.num. of background points for interpolation            "},
      {"    NPHT    = ", D::NPHT, " Max.num. of phases                                         "},
      {"    NMAGM   = ", D::NMAGM, " Max.num. of rotation-matrices sets for magnetic structure  "},
      {"    NBASIS  = ", D::NBASIS, " Max.num. of basis functions associated to a single atom    "},
      {"    NIREPS  = ", D::NIREPS, " Max.num. of irreducible representations to be combined     "},
      {"    N_EQ    = ", D::N_EQ, " Max.num. of user-supplied symmetry operators/propagation vectors"},
      {"    NGL     = ", D::NGL, " Max.num. of global parameters/diffraction pattern          "},
      {"    N_LINC  = ", D::N_LINC, " Max.num. of global linear restraints                        "},
      {"    NAT_P   = ", D::NAT_P, " Max.num. of atomic parameters per atom                     "},
      {"    NCONST  = ", D::NCONST, " Max.num. of slack constraints per phase                    "},
      {"    N_SPE   = ", D::N_SPE, " Max.num. of different chemical species                     "},
      {"    N_FORM  = ", D::N_FORM, " Max.num. of scattering factor values in a table            "},
      {"    NPR     = ", D::NPR, " Max.num. of points defining a numerical profile            "},
      {"    INPR    = ", D::INPR, " Max.num. of different numerical peak shapes                "},
      {"    NPRC    = ", D::NPRC, " Max.num. of terms in the table for correcting intensities  "},
      {"    NSOL    = ", D::NSOL, " Max.num. of solutions to be stored in Montecarlo searchs   "},
  };
  for (const Limit_Line& l : fixed) vx::rt::write(unit, "(a,i8,a)", l.name, l.value, l.description);
}

}  // namespace Vardex_Memory_Report
