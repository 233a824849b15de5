// Peaks that a refined cell moves take their Lorentz factor along: a pattern calculated at the model's values and
// refined from cells up to 0.3 % off ends at the same scale, displacement factor and moment from every start, on a
// constant-wavelength pattern and on a time-of-flight bank whose tetragonal cell the scale cannot follow.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "cycle_test_support.hpp"
#include "engine_test_support.hpp"
#include "run_data/Vardex_Parameter_Slots.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace {

namespace RD = Vardex_Run_Data;
using engine_test::Data_Dir;
using engine_test::dbl;
using engine_test::read_text;
using engine_test::Edits;
using engine_test::edited;
using engine_test::write_calculated_pattern;

struct Refined {
  double a = 0.0, c = 0.0, scale = 0.0, biso = 0.0, moment = 0.0;
};

Refined refine(const std::string& control) {
  engine_test::write_file("job.pcr", control);
  Refined v;
  EXPECT_EQ(engine_test::read_and_set_up_job("job"), 0);
  const engine_test::Cycle_Run r = engine_test::run_cycles();
  engine_test::close_job();
  EXPECT_EQ(r.status, -1);
  EXPECT_GE(engine_test::convergence_cycle(r.lines), 1);
  v.a = dbl(RD::Phase(1).Cell->Lengths(1));
  v.c = dbl(RD::Phase(1).Cell->Lengths(3));
  v.scale = dbl(RD::Phase_Pattern(1, 1).Val(RD::slot::Scale));
  v.biso = dbl(RD::Atoms(1).Val(RD::atom::Biso));
  v.moment = dbl(RD::Atoms(1).Val(RD::atom::Rz));
  return v;
}

}  // namespace

// NaCl at a = 5.635 in 2theta, Q, 1/d and energy, its cell and scale refined from 5.625, 5.635 and 5.650: in 2theta
// the factor of the (111) alone moves by 0.34 % between 5.635 and 5.650, which the scale took up while the factor
// stayed at the start (d^2 in the other units).
TEST(Moving_Peaks, ScaleDoesNotDependOnTheStartingCell) {
  // The control files of the neutron patterns share one layout: every code but the cell's and the scale's cleared.
  const Edits neutron = {{"   11    !Number", "    2    !Number"},
                         {"  0.00000  11.00  0.00000", "  0.00000   0.00  0.00000"},
                         {"    21.00      31.00", "     0.00       0.00"},
                         {"    41.00      0.00\n", "     0.00      0.00\n"},
                         {"    51.00      0.00\n", "     0.00      0.00\n"},
                         {"     61.000", "     11.000"},
                         {"     71.000     81.000     91.000      0.000    101.000",
                          "      0.000      0.000      0.000      0.000      0.000"},
                         {"    111.000", "     21.000"}};
  const Edits energy = {{"   11    !Number", "    2    !Number"},
                        {"0.03600  11.00", "0.03600   0.00"},
                        {"-0.04500  21.00", "-0.04500   0.00"},
                        {"    31.00      41.00", "     0.00       0.00"},
                        {"    51.00      0.00\n", "     0.00      0.00\n"},
                        {"    61.00      0.00\n", "     0.00      0.00\n"},
                        {"     71.000", "     11.000"},
                        {"     81.000      0.000     91.000    101.000",
                         "      0.000      0.000      0.000      0.000"},
                        {"    111.000", "     21.000"}};
  struct Case {
    const char* job;
    const char* data;
    Edits calculation;
    const Edits& refinement;
    double scale;
  };
  const Case cases[] = {{"nacl_n", "nacl_n.dat", {{"\n   1   7   0", "\n   3   7   0"}}, neutron, 2.0},
                        {"nacl_q", "nacl_q.dat", {{"\n   1   7   0", "\n   3   7   0"}}, neutron, 2.0},
                        {"nacl_s", "nacl_s.dat", {{"\n   1   7   0", "\n   3   7   0"}}, neutron, 2.0},
                        {"nacl_edx", "nacl_edx.dat", {{"\n   0   7   0", "\n   2   7   0"}}, energy, 0.021}};
  for (const Case& c : cases) {
    engine_test::Scratch_Folder folder(std::string("moving_peaks_") + c.job);
    const std::string model = read_text(Data_Dir + c.job + ".pcr");
    write_calculated_pattern(edited(model, c.calculation), c.data);
    for (const char* start : {"5.625000", "5.635000", "5.650000"}) {
      const std::string s = std::string("   ") + start;
      const Refined v = refine(edited(edited(model, c.refinement), {{"   5.635000   5.635000   5.635000", s + s + s}}));
      EXPECT_NEAR(v.a, 5.635, 1e-5) << c.job << " from " << start;
      EXPECT_NEAR(v.scale, c.scale, 1e-5 * c.scale) << c.job << " from " << start;
    }
  }
}

// MnF2 on a time-of-flight bank, calculated at a 4.8734, c 3.3103, B(Mn) 0.30 and Mz 3.0, refined with its cell,
// scale, B(Mn) and moment from a 4.880, c 3.305: with the factor d^4 left at the start, B(Mn) ended 14 % high.
TEST(Moving_Peaks, TimeOfFlightDisplacementAndMomentDoNotDependOnTheStartingCell) {
  engine_test::Scratch_Folder folder("moving_peaks_tof");
  const std::string model = read_text(Data_Dir + "mnf2_tof.pcr");
  write_calculated_pattern(edited(model, {{"\n  -1   9   0", "\n  -3   9   0"}}), "mnf2_tof.dat");
  const std::string cell = "   4.873400   4.873400   3.310300  90.000000  90.000000  90.000000\n"
                           "      0.000      0.000      0.000      0.000      0.000      0.000";
  const std::string refined_cell = "     61.000     61.000     71.000      0.000      0.000      0.000";
  // Shifts below 0.05 su leave B(Mn) a few 1e-4 short: the cycles go on to 0.01 su.
  const Edits cell_b_and_moment = {
      {"    5    !Number", "    8    !Number"},
      {"  20  0.05", "  40  0.01"},
      {"0.30000   0.12500   1   0\n                 0.00      0.00      0.00      0.00      0.00",
       "0.30000   0.12500   1   0\n                 0.00      0.00      0.00     81.00      0.00"}};
  for (const char* start : {"   4.873400   4.873400   3.310300", "   4.880000   4.880000   3.305000"}) {
    const std::string job =
        edited(edited(model, cell_b_and_moment),
               {{cell, std::string(start) + "  90.000000  90.000000  90.000000\n" + refined_cell}});
    const Refined v = refine(job);
    EXPECT_NEAR(v.a, 4.8734, 1e-4) << start;
    EXPECT_NEAR(v.c, 3.3103, 1e-4) << start;
    EXPECT_NEAR(v.scale, 4.0, 4.0e-5) << start;
    EXPECT_NEAR(v.biso, 0.30, 1e-4) << start;
    EXPECT_NEAR(v.moment, 3.0, 1e-4) << start;
  }
}
