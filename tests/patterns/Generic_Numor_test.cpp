/*
 * Reads stored instrument runs into a Generic_Numor record and checks its values, the printed
 * listing and what refused files leave behind. Reading reports through the shared Instrm_Error and
 * Instrm_Error_Message. The listing goes to a numbered unit, and Capture hands back the lines
 * written there. One record passes through several reads and is then altered by hand, so the order
 * of the steps within a test matters.
 */
#include <gtest/gtest.h>

#include <string>

#include "patterns/ORVL_Instrument_Runs.hpp"
#include "support/listing_support.hpp"

namespace IR = ORVL_Instrument_Runs;

namespace {

std::string run_file(const std::string& name) { return std::string(VX_TEST_DATA_DIR) + "/patterns/runs/" + name; }

class GenericNumor : public vxtest::UnitListingTest {
 protected:
  GenericNumor() : UnitListingTest("vx_generic_numor_") {}
};

TEST_F(GenericNumor, ReadAndListed) {
  IR::Generic_Numor g;
  IR::Read_Generic_Numor_V35(run_file("v35_generic.dat"), g);
  ASSERT_FALSE(IR::Instrm_Error) << IR::Instrm_Error_Message.trimmed();
  EXPECT_EQ(g.numor, 4242);
  // The name is held as four characters filled with blanks: str() shows the filling, trimmed()
  // takes it off.
  EXPECT_EQ(g.instrument.str(), "V35 ");
  EXPECT_EQ(g.experiment_name.str(), "EXPGENERIC");
  EXPECT_EQ(g.date.trimmed(), "27-Dec-26 14:00:00");
  EXPECT_TRUE(g.title.blank());
  // 250 characters give 250 div 80 + 250 mod 80 entries; the last text has no closing tab and is not taken.
  ASSERT_EQ(g.sample_information.count, 13);
  // The 3 + 10 = 13 entries are room, not content: entry 3 already has neither name nor text.
  EXPECT_EQ(g.sample_information.names(2).trimmed(), "Local Contact");
  EXPECT_EQ(g.sample_information.texts(2).trimmed(), " A. Smith");
  EXPECT_TRUE(g.sample_information.names(3).blank() && g.sample_information.texts(3).blank());
  ASSERT_EQ(g.optics_reactor_parameters.count, 7);
  // Names are 40 characters wide: 13 for the words and 27 blanks.
  EXPECT_EQ(g.optics_reactor_parameters.names(5).str(), std::string("Reactor power").append(27, ' '));
  EXPECT_EQ(g.optics_reactor_parameters.names(7).trimmed(), "Beam size");
  EXPECT_FLOAT_EQ(g.optics_reactor_parameters.values(4), -12.5f);
  ASSERT_EQ(g.monochromator_motors.count, 3);
  EXPECT_TRUE(g.monochromator_motors.names(1).blank());
  EXPECT_FLOAT_EQ(g.sample_status.values(1), 60.25f);
  ASSERT_EQ(g.counts_information.count, 20);
  // The names array has one element for 20 values, so the count must not be used to index the
  // names here.
  EXPECT_EQ(g.counts_information.names.size(), 1);
  EXPECT_EQ(g.counts_information.values(20), 20);
  EXPECT_EQ(g.acquisition_flags.count, 0);
  vxtest::ExpectSameLines(Capture(35, [&] { IR::Write_Generic_Numor(g, 35); }),
                          vxtest::Fixture("patterns", "runs/v35_generic.list"));
  // Another instrument's name, V35 in lower case among them, stops the listing after the sample information.
  g.instrument = "v35";
  const vxtest::Lines got = Capture(35, [&] { IR::Write_Generic_Numor(g, 35); });
  ASSERT_EQ(got.size(), 20u);
  EXPECT_EQ(got.back(), " ");
}

TEST_F(GenericNumor, ShortSampleTextAndRefusals) {
  IR::Generic_Numor g;
  IR::Read_Generic_Numor_V35(run_file("v35_generic_short.dat"), g);
  ASSERT_FALSE(IR::Instrm_Error) << IR::Instrm_Error_Message.trimmed();
  ASSERT_EQ(g.sample_information.count, 4);
  EXPECT_EQ(g.sample_information.names(4).trimmed(), "Proposal Number");
  EXPECT_EQ(g.sample_information.texts(1).trimmed(), "Vanadium can");
  EXPECT_EQ(g.title.trimmed(), "Vanadium can");
  // The record still holds the good run when the first of these files is read. Number and sample
  // count back at 0 show that a refusal clears the old data.
  for (const char* bad : {"v35_generic_five_f.dat", "v35_generic_i_block.dat"}) {
    IR::Read_Generic_Numor_V35(run_file(bad), g);
    EXPECT_TRUE(IR::Instrm_Error) << bad;
    EXPECT_EQ(IR::Instrm_Error_Message.trimmed(), "This numor: " + run_file(bad) + " does not correspond with V35 Format");
    EXPECT_EQ(g.numor, 0);
    EXPECT_EQ(g.sample_information.count, 0);
  }
  // A file that cannot be opened gets a message of its own, different from the one for a wrong
  // format.
  IR::Read_Generic_Numor_V35(run_file("absent.dat"), g);
  EXPECT_EQ(IR::Instrm_Error_Message.trimmed(),
            " Problems trying to read the numor for V35 Instrument in file " + run_file("absent.dat"));
  // A P8T record lists its flags and the three scaled counts, missing ones as empty names and zeros.
  g.instrument = "P8T";
  // Count, names and values are set separately, so both arrays need their length before element 1
  // is assigned.
  g.acquisition_flags.count = 1;
  g.acquisition_flags.names.allocate(1);
  g.acquisition_flags.values.allocate(1);
  g.acquisition_flags.names(1) = "Flag";
  g.acquisition_flags.values(1) = 3;
  const vxtest::Lines got = Capture(36, [&] { IR::Write_Generic_Numor(g, 36); });
  ASSERT_GE(got.size(), 5u);
  EXPECT_EQ(got[got.size() - 9], "Flag:      3");
  EXPECT_EQ(got[got.size() - 2], ":       0.000    ");
}

}  // namespace
