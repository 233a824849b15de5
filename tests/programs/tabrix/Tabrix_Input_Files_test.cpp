// The record of the structure files the calculator has read.
#include "readers/Tabrix_Input_Files.hpp"

#include <gtest/gtest.h>

#include "programs/tabrix/model_test_access.hpp"

namespace {

namespace IF = Tabrix_Input_Files::Test_Writes;

// The "res" and "INS" kinds share one entry, so d.ins replaces a.res. Kinds match in either case,
// and the blank after "c.pcr" is dropped. The record is global, hence emptied at both ends.
TEST(TabrixInputFiles, EachKindKeepsItsLastFile) {
  IF::input_files = {};
  IF::note_structure_file("a.res", "res");
  IF::note_structure_file("b.cif", "CIF");
  IF::note_structure_file("c.pcr ", "pcr");
  IF::note_structure_file("d.ins", "INS");
  EXPECT_TRUE(IF::input_files.ins_file_read && IF::input_files.cif_file_read && IF::input_files.pcr_file_read);
  EXPECT_EQ(IF::input_files.ins_file_name, "d.ins");
  EXPECT_EQ(IF::input_files.cif_file_name, "b.cif");
  EXPECT_EQ(IF::input_files.pcr_file_name, "c.pcr");
  IF::input_files = {};
}

}  // namespace
