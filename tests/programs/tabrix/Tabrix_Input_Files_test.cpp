// The names that the calculator's writers derive from the structure file read last.
#include "readers/Tabrix_Input_Files.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace IF = Tabrix_Input_Files;

TEST(TabrixInputFiles, WritersNameTheirFilesAfterTheStructureFileReadLast) {
  struct Case {
    std::string name, kind, writer, cell;
  };
  for (const Case& c : {Case{"", "", "tabrix.INS", "tabrix.CEL"},
                        Case{"p21c.cif", "cif", "p21c_cif.INS", "p21c.CEL"},
                        Case{"data/struct.v2.res", "INS", "data/struct_INS.INS", "data/struct.v2.CEL"},
                        Case{"run.2/x.y_cif", "CIF", "run.2/x_CIF.INS", "run.2/x.CEL"}}) {
    IF::input_files = {};
    if (!c.name.empty()) IF::note_structure_file(c.name, c.kind);
    EXPECT_EQ(IF::writer_file_name(".INS", "tabrix.INS"), c.writer) << c.name;
    EXPECT_EQ(IF::cell_writer_file_name(".CEL", "tabrix.CEL"), c.cell) << c.name;
  }
  IF::input_files = {};
  IF::note_structure_file("a.res", "INS");
  IF::note_structure_file("b.cif", "CIF");
  EXPECT_TRUE(IF::input_files.ins_file_read && IF::input_files.cif_file_read);
  EXPECT_EQ(IF::input_files.ins_file_name, "a.res");
  EXPECT_EQ(IF::input_files.last_structure_file, "b.cif");
  IF::input_files = {};
}

}  // namespace
