// The keyword file and the TIDY input of the current structure: golden files of the P 21/c structure, the
// keyword file read back through the keyword reader, the names after the structure file, long labels and the
// coordinates brought into the cell.
#include "cif_writers/Tabrix_QVL_TIDY_Files.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "app/keywords/Tabrix_Batch.hpp"
#include "cif_writers/Tabrix_INS_Writer.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "rt/units.hpp"
#include "tabrix_writer_support.hpp"

namespace {

namespace QT = Tabrix_QVL_TIDY_Files;
namespace CD = Tabrix_Crystal_Data::Test_Writes;
using vxtest::Lines;

class TabrixQVLTIDYFiles : public tabrix_test::WriterTest {
 protected:
  TabrixQVLTIDYFiles() : WriterTest("tabrix_qvl_tidy_") {}
};

TEST_F(TabrixQVLTIDYFiles, GoldenFilesOfTheP21cStructure) {
  P21c();
  Tabrix_Crystal_Data::Test_Writes::crystal_data.crystal_size = {0.3f, 0.2f, 0.1f};
  Tabrix_Crystal_Data::Test_Writes::crystal_data.size_defined = true;
  Tabrix_Input_Files::note_structure_file("p21c.cif", "CIF");
  std::string name, kind;
  QT::prompt_structure_file(name, kind);
  const Lines screen = Capture(6, [&] { QT::create_QVL_file(name, kind); });
  EXPECT_EQ(screen, (Lines{"   ", "     >> p21c_CIF.QVL file has been created.", "   "}));
  EXPECT_EQ(vxtest::ReadLines("p21c_CIF.QVL"), vxtest::ReadLines(Golden("p21c_CIF.QVL").string()));
  Capture(6, [&] { QT::create_TIDY_file(name, kind); });
  EXPECT_EQ(vxtest::ReadLines("p21c_CIF_tidy.dat"), vxtest::ReadLines(Golden("p21c_CIF_tidy.dat").string()));
}

TEST_F(TabrixQVLTIDYFiles, TheKeywordFileReadsBackIntoTheSameStructure) {
  P21c();
  // WAVE takes a wavelength near an anode's as that anode's K-alpha1 (0.71073 reads back as 0.70932): a
  // synchrotron wavelength shows the value itself going through.
  Tabrix_Crystal_Data::Test_Writes::crystal_data.wavelength = 0.6889f;
  Capture(6, [] { QT::create_QVL_file("", ""); });
  ASSERT_TRUE(std::filesystem::exists("tabrix_.QVL"));
  const CD::Crystal_Data written = CD::crystal_data;
  Reset();
  const int unit = vx::rt::free_unit();
  ASSERT_TRUE(vx::rt::open(unit, "tabrix_.QVL", {.status = "old", .action = "read"}).ok());
  Capture(6, [&] { EXPECT_TRUE(Tabrix_Batch::read_qvl_input_file(unit)); });
  const CD::Crystal_Data& d = CD::crystal_data;
  for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(d.cell_parameters[i], written.cell_parameters[i], 5e-4f) << i;
  EXPECT_TRUE(d.wavelength_defined && d.Z_defined && d.SFAC_defined && d.space_group_defined);
  EXPECT_FLOAT_EQ(d.wavelength, written.wavelength);
  EXPECT_FLOAT_EQ(d.Z_unit, written.Z_unit);
  EXPECT_EQ(d.current_space_group_symbol, vx::rt::upper(written.current_space_group_symbol));
  ASSERT_EQ(d.species.size(), written.species.size());
  for (std::size_t i = 0; i < d.species.size(); ++i) {
    EXPECT_EQ(vx::rt::trim(d.species[i].symbol), written.species[i].symbol);
    EXPECT_FLOAT_EQ(d.species[i].cell_content, written.species[i].cell_content);
  }
  ASSERT_EQ(d.atoms.size(), written.atoms.size());
  for (std::size_t i = 0; i < d.atoms.size(); ++i) {
    const CD::Atom &a = d.atoms[i], &w = written.atoms[i];
    EXPECT_EQ(vx::rt::upper(vx::rt::trim(a.label)), vx::rt::upper(w.label));
    EXPECT_EQ(vx::rt::upper(vx::rt::trim(a.type)), vx::rt::upper(w.type));
    for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(a.coord[k], w.coord[k], 5e-6f);
    EXPECT_NEAR(a.Biso, w.Biso, 5e-6f) << w.label;
    EXPECT_NEAR(a.occupancy, w.occupancy, 5e-6f) << w.label;
  }
}

// Values of real crystals wider than their fields (Z 192 of a cubic cell, a cell edge of a thousand angstrom, a B of
// a hundred): the keyword file and the SHELX file widen the field, never a field of asterisks, and the keyword file
// reads back into the same values.
TEST_F(TabrixQVLTIDYFiles, WideValuesWidenTheirFieldsAndReadBack) {
  P21c();
  CD::crystal_data.Z_unit = 192.f;
  Cell({1234.5678f, 7.3011f, 8.1002f, 90.f, 101.52f, 90.f}, {0.0012f, 0.0015f, 0.0020f, 0.f, 0.010f, 0.f});
  CD::crystal_data.atoms[1].Biso = 123.456f;
  CD::crystal_data.species[2].cell_content = 12000.f;
  Capture(6, [] { QT::create_QVL_file("", ""); });
  Capture(6, [] { Tabrix_INS_Writer::create_INS_file("", ""); });
  for (const char* file : {"tabrix_.QVL", "tabrix.ins"}) {
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    for (const std::string& l : vxtest::ReadLines(file)) EXPECT_EQ(l.find('*'), std::string::npos) << file << ": " << l;
  }
  const Lines qvl = vxtest::ReadLines("tabrix_.QVL");
  EXPECT_NE(std::find(qvl.begin(), qvl.end(), "ZUNIT 192.0"), qvl.end());
  Reset();
  const int unit = vx::rt::free_unit();
  ASSERT_TRUE(vx::rt::open(unit, "tabrix_.QVL", {.status = "old", .action = "read"}).ok());
  Capture(6, [&] { EXPECT_TRUE(Tabrix_Batch::read_qvl_input_file(unit)); });
  EXPECT_FLOAT_EQ(CD::crystal_data.Z_unit, 192.f);
  EXPECT_NEAR(CD::crystal_data.cell_parameters[0], 1234.5678f, 1e-3f);
  ASSERT_GE(CD::crystal_data.atoms.size(), 2u);
  EXPECT_NEAR(CD::crystal_data.atoms[1].Biso, 123.456f, 1e-4f);
}

TEST_F(TabrixQVLTIDYFiles, NamesLabelsAndCoordinatesIntoTheCell) {
  // With a CIF and a SHELX file both read, the CIF names the files.
  Tabrix_Input_Files::note_structure_file("x.res", "INS");
  Tabrix_Input_Files::note_structure_file("struct.cif", "CIF");
  std::string name, kind;
  QT::prompt_structure_file(name, kind);
  EXPECT_EQ(name + " " + kind, "struct.cif CIF");
  Tabrix_Input_Files::Test_Writes::input_files = {};
  QT::prompt_structure_file(name, kind);
  EXPECT_TRUE(name.empty() && kind.empty());

  Cell({5.f, 5.f, 5.f, 90.f, 90.f, 90.f});
  Atom("C12A_b1", "Fe3+", {-1.5f, 1.f, 0.f}, 0.f);
  Atom("Fe12a", "Fe", {-0.25f, 0.25f, 0.5f}, 1.f);
  Capture(6, [] {
    QT::create_QVL_file("", "");
    QT::create_TIDY_file("", "");
  });
  const Lines qvl = vxtest::ReadLines("tabrix_.QVL");
  ASSERT_EQ(qvl.size(), 4u);  // title, cell and the atoms: nothing else is known
  EXPECT_EQ(qvl[2], "ATOM C12A_b  Fe3+ -1.50000  1.00000  0.00000  0.00000  1.00000");
  EXPECT_EQ(vxtest::ReadLines("tabrix_tidy.dat"),
            (Lines{" ", "    5.0000    5.0000    5.0000   90.0000   90.0000   90.0000", "",
                   "C12A   0.50000   0.00000   0.00000   1.00000", "Fe12   0.75000   0.25000   0.50000   1.00000",
                   "END"}));
}

}  // namespace
