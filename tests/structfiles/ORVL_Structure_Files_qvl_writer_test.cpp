/*
 * Writes crystal structures as .qvl text and checks the bytes, the refusals and what the
 * structure-file reader makes of the text. Atoms are described by Atom_Spec, turned into records
 * by make_atom and make_atoms, and joined with a cell and a space group in a Structure. The
 * QvlWriter fixture sends the writer's output through a runtime unit to a file in a folder of its
 * own and hands the bytes back; the file stays there, so a test can then give it to the reader.
 * Round trips end in expect_same_structure, whose tolerances follow from the digits the writer
 * leaves. Success and failure show in the shared flag SF::Format_Error and its message, so both
 * must be looked at before the next call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "rt/units.hpp"
#include "structfiles/ORVL_Structure_Files.hpp"
#include "support/listing_support.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace {

namespace SF = ORVL_Structure_Files;
namespace CM = ORVL_Cell_Metrics;
namespace CS = ORVL_Crystallographic_Symmetry;
using ORVL_Atoms::Atom_List;
using ORVL_Atoms::Atom_Record;
using CM::Tensor6;

// Ends in a slash because golden_bytes appends the bare file name.
const std::string Golden = std::string(VX_TEST_DATA_DIR) + "/structfiles/golden/";
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

// Trimming must leave leading blanks alone: the refusal messages expected below begin with one.
std::string message() { return SF::Format_Error_Message.trimmed(); }

// A value read back differs from the one written by at most half a unit of its last written digit: a tenth of
// ten to the minus decimals, which are at most a quarter of its deviation, or the fifth decimal without one.
float written_digits(float value, float sigma) {
  // A length of 5.4321 with deviation 0.0003 is written 5.4321(3), good to 0.00005, and gets
  // 0.0003 / 4 = 0.000075. The relative term makes room for single precision: for an angle of 90
  // without a deviation it adds 0.00009 to the 0.000005.
  return (sigma >= 1.0e-7f ? sigma / 4.0f : 0.5e-5f) + 1.0e-6f * std::fabs(value);
}

// The deviation is written with one or two digits, so it comes back to within a quarter of itself.
float written_sigma(float sigma) { return 0.26f * sigma + 1.0e-9f; }

// The three parts that Write_QVL takes and Read_Structure_File fills. Round-trip tests hold two of
// them, w as written and r as read.
struct Structure {
  CM::Cell_Type cell;
  CS::Space_Group group;
  Atom_List atoms;
};

// Meant for designated initializers, which must follow the order of the fields here. A field left
// out keeps its default, so a spec with just label, symbol and xyz is a fully occupied isotropic
// atom without deviations.
struct Atom_Spec {
  const char* label;
  const char* symbol;
  vx::rt::V3<float> xyz;
  vx::rt::V3<float> sxyz{};
  float biso = 0, sbiso = 0, occ = 1, socc = 0, moment = 0, charge = 0;
  const char* info = "None";
  const char* kind = "none";  // the displacement type of an anisotropic atom, "none" for an isotropic one
  // Both tensors are copied only when kind names a displacement type; with "none" they are
  // ignored.
  Tensor6 tensor{};
  Tensor6 stensor{};
};

Atom_Record make_atom(const Atom_Spec& s) {
  Atom_Record a;
  // Has to come before the assignments: it gives a starting value to the record's fields that the
  // spec does not cover, such as the thermal kind of an isotropic atom.
  ORVL_Atoms::Init_Atom(a);
  a.Label = s.label;
  a.Chemical_Symbol = s.symbol;
  a.Scattering_Symbol = s.symbol;
  a.Position = s.xyz;
  a.Position_Sigma = s.sxyz;
  a.B_Iso = s.biso;
  a.B_Iso_Sigma = s.sbiso;
  a.Occupancy = s.occ;
  a.Occupancy_Sigma = s.socc;
  a.Moment = s.moment;
  a.Charge = s.charge;
  a.Information = s.info;
  // The conversion to std::string compares the characters; comparing the two const char* directly
  // would compare addresses.
  if (std::string(s.kind) != "none") {
    a.Thermal_Kind = "aniso";
    a.Displacement_Kind = s.kind;
    a.Displacement_Tensor = s.tensor;
    a.Displacement_Tensor_Sigma = s.stensor;
  }
  return a;
}

Atom_List make_atoms(const std::vector<Atom_Spec>& specs) {
  Atom_List list;
  ORVL_Atoms::Allocate_Atom_List(static_cast<int>(specs.size()), list);
  // Atoms counts from 1 and the vector from 0, hence n - 1. The bound is the list's own count, so
  // the allocation above has to set it first.
  for (int n = 1; n <= list.Atom_Count; ++n) list.Atoms(n) = make_atom(specs[static_cast<std::size_t>(n - 1)]);
  return list;
}

void set_cell(CM::Cell_Type& cell, vx::rt::V3<float> lengths, vx::rt::V3<float> angles, vx::rt::V3<float> sl = {},
              vx::rt::V3<float> sa = {}) {
  CM::Set_Cell_Metrics(lengths, angles, cell, "A", sl, sa);
}

// The structure of the golden file qvl_fe1_p21c.golden (tools/structfiles/gen_qvl_golden.py builds the same).
void fe1_p21c(Structure& s) {
  // The three forms of a written cell value are covered: 0.0003 gives the one-digit 5.4321(3),
  // 0.02 gives the two-digit 100.250(20), and a zero deviation gives 90.00000 with five decimals.
  set_cell(s.cell, {5.4321f, 6.1230f, 7.0000f}, {90.0f, 100.25f, 90.0f}, {0.0003f, 0.0004f, 0.0005f},
           {0.0f, 0.02f, 0.0f});
  CS::Set_SpaceGroup("P 1 21/c 1", s.group);
  // ASSERT_FALSE leaves through a plain return, so this function must return void and fill its
  // argument. It ends only this function: the calling test goes on, with the atoms not yet set.
  ASSERT_FALSE(CS::Symmetry_Error) << CS::Symmetry_Error_Message.trimmed();
  // The order matters to the refusal test, which spoils the second atom and expects "atom 2, O1"
  // in the message.
  s.atoms = make_atoms({
      {.label = "Fe1", .symbol = "Fe", .xyz = {0.125f, 0.125f, 0.125f}, .biso = 0.35f, .sbiso = 0.02f,
       .charge = 3.0f, .info = "iron site"},
      {.label = "O1", .symbol = "O", .xyz = {0.0f, 0.0f, 0.0f}, .biso = 0.5f, .occ = 0.5f, .socc = 0.01f},
  });
}

// The five atoms of the golden file qvl_atom_block.golden.
Atom_List five_atoms() {
  // Together the atoms cover coordinates whose deviations sit in the sixth and seventh decimal, a
  // negative coordinate, a label of 20 characters, the three displacement types, and a tensor
  // without deviations (Mn3).
  Atom_List list = make_atoms({
      {.label = "Fe1", .symbol = "Fe", .xyz = {0.1234567f, -0.123456f, 0.12345678f},
       .sxyz = {0.0000012f, 0.0000012f, 0.00000012f}, .biso = 0.35f, .sbiso = 0.02f, .charge = 3.0f,
       .info = "a value text of 15 characters"},
      {.label = "O1_apical_site_ABCDE", .symbol = "O", .xyz = {0.25f, 0.0f, -0.0625f},
       .sxyz = {0.0003f, 0.0f, 0.00012f},
       .occ = 0.5f, .kind = "beta", .tensor = {0.0069f, 0.0063f, 0.0062f, 0.0f, 0.00107f, -0.0004f},
       .stensor = {0.0002f, 0.0002f, 0.0003f, 0.0f, 0.00005f, 0.0001f}},
      {.label = "Cu2", .symbol = "Cu", .xyz = {0.5f, 0.5f, 0.0f}, .occ = 0.25f, .moment = 4.5f, .charge = 2.0f,
       .kind = "u_ij", .tensor = {0.01f, 0.02f, 0.03f, 0.0f, 0.005f, 0.0f},
       .stensor = {0.001f, 0.002f, 0.003f, 0.0f, 0.0005f, 0.0f}},
      {.label = "Mn3", .symbol = "Mn", .xyz = {0.75f, 0.25f, 0.5f}, .kind = "b_ij",
       .tensor = {0.8f, 1.6f, 2.4f, 0.0f, 0.4f, 0.0f}},
      {.label = "S4", .symbol = "S", .xyz = {0.1f, 0.2f, 0.3f}, .sxyz = {0.001f, 0.002f, 0.003f}, .biso = 1.25f,
       .sbiso = 0.15f, .info = "isotropic, u_ij kind"},
  });
  // Set after the atoms are built, because make_atom turns an atom with any kind but "none" into
  // an anisotropic one. S4 thus names a tensor type while staying isotropic, and it must be
  // written with its Biso and read back as isotropic.
  list.Atoms(5).Displacement_Kind = "u_ij";
  return list;
}

std::string file_bytes(const std::string& path) {
  // Binary mode keeps the line ends as they are in the file. A file that cannot be opened gives an
  // empty string, the same as an empty file.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The golden file's bytes after its banner line.
std::string golden_bytes(const std::string& name) {
  const std::string all = file_bytes(Golden + name);
  const std::size_t nl = all.find('\n');
  EXPECT_NE(nl, std::string::npos) << name;
  // Without the test for npos, nl + 1 would wrap round to 0 and the whole text would be returned
  // as if it had no banner.
  return nl == std::string::npos ? std::string() : all.substr(nl + 1);
}

// The line ends are dropped, and a final one adds no empty line: "a\nb\n" gives two lines. Whether
// the last line is ended therefore shows in a comparison of bytes, not of lines.
std::vector<std::string> split_lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::istringstream in(bytes);
  for (std::string s; std::getline(in, s);) lines.push_back(s);
  return lines;
}

// Gives a test an empty folder and the means to catch what the writer puts on a unit. Tests reuse
// file names freely, since the folder goes after each test and a unit is opened with status
// "replace".
class QvlWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number keeps test programs that run at the same time out of each other's
    // folders.
    dir_ = std::filesystem::temp_directory_path() / ("vx_qvl_writer_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  // Google Test calls this after a failed ASSERT as well, so the folder does not outlive the test.
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // What the call writes on a unit connected to the file name in the test's folder, as bytes.
  std::string written(const std::string& name, const std::function<void(int)>& call) {
    const int unit = vx::rt::free_unit();
    EXPECT_TRUE(vx::rt::open(unit, path(name), {.status = "replace", .action = "write"}).ok());
    call(unit);
    // The unit has to be closed before the file is read, or text still held in a buffer could be
    // missing from the bytes.
    EXPECT_TRUE(vx::rt::close(unit).ok());
    return file_bytes(path(name));
  }

  std::string write_structure(const std::string& name, const Structure& s,
                              std::optional<std::string_view> title = std::nullopt) {
    // A title of nullopt makes the writer leave out the TITLE line, which moves the lines after it
    // up by one; tests that index into the lines depend on this.
    return written(name, [&](int unit) { SF::Write_QVL(unit, s.cell, s.group, s.atoms, title); });
  }

  std::filesystem::path dir_;
};

TEST_F(QvlWriter, StructureMatchesGoldenFile) {
  Structure s;
  fe1_p21c(s);
  const std::string got = write_structure("fe1.qvl", s, "Fe1 and O1 in P 1 21/c 1");
  // Checked ahead of the bytes: a refused write leaves an empty text, and the message tells why,
  // where a comparison with the golden file would not.
  ASSERT_FALSE(SF::Format_Error) << message();
  EXPECT_EQ(got, golden_bytes("qvl_fe1_p21c.golden"));
  const std::vector<std::string> lines = split_lines(got);
  // Title, two comment lines, Cell, the comment with the group number, Spgr, the column header and
  // two atoms make nine. Index 3 is thus the cell and index 7 the first atom, Fe1.
  ASSERT_EQ(lines.size(), 9u);
  // After "Cell " come six fields of 16 characters, each starting with a blank, as in " 5.4321(3)
  // ". The blanks that fill the last field are part of the line.
  EXPECT_EQ(lines[3],
            "Cell  5.4321(3)       6.1230(4)       7.0000(5)       90.00000        100.250(20)     90.00000       ");
  EXPECT_EQ(lines[7].size(), 150u);
  // The Biso field of Fe1, 0.35 with deviation 0.02: 14 characters, a blank in front and the rest
  // filled on the right.
  EXPECT_EQ(lines[7].substr(61, 14), " 0.350(20)    ");
}

TEST_F(QvlWriter, AtomBlockMatchesGoldenFile) {
  const Atom_List atoms = five_atoms();
  // No cell is passed, so the tensors of O1 and Cu2 get no converted comment line here.
  const std::string got = written("atoms.qvl", [&](int unit) { SF::Write_QVL_Atoms(atoms, unit); });
  ASSERT_FALSE(SF::Format_Error) << message();
  EXPECT_EQ(got, golden_bytes("qvl_atom_block.golden"));
}

TEST_F(QvlWriter, HeaderAndEmptyListForms) {
  Structure s;
  fe1_p21c(s);
  // Cell and group stay filled, so the text still has its full head and just the atom block
  // shrinks to one comment line.
  ORVL_Atoms::Release_Atom_List(s.atoms);
  s.atoms.Atom_Count = 0;
  struct Case {
    // The head holds the lines expected before those common to the cases, which is the TITLE line
    // or nothing.
    const char* what;
    std::optional<std::string_view> title;
    std::vector<std::string> head;
  };
  // A missing title and a blank one differ: nullopt writes no line, while blanks still give "TITLE
  // " with its single blank. Trailing blanks of a title are cut.
  const std::vector<Case> cases = {
      {"no title", std::nullopt, {}},
      {"blank title", "   ", {"TITLE "}},
      {"title with trailing blanks", "Spinel test   ", {"TITLE Spinel test"}},
  };
  const std::vector<std::string> rest = {
      "!  Automatically generated QVL file (Write_QVL)",
      "!         a               b               c            alpha           beta            gamma",
      "Cell  5.4321(3)       6.1230(4)       7.0000(5)       90.00000        100.250(20)     90.00000       ",
      "!     Space Group #  14",
      "Spgr  P 1 21/c 1          ",
      "!  No atoms ...",
  };
  for (const Case& c : cases) {
    std::vector<std::string> expected = c.head;
    expected.insert(expected.end(), rest.begin(), rest.end());
    const std::string got = write_structure("empty.qvl", s, c.title);
    EXPECT_FALSE(SF::Format_Error) << c.what << ": " << message();
    vxtest::ExpectSameLines(split_lines(got), expected, c.what);
  }
  // The atom block called on its own gives the same single line for an empty list, with its line
  // end.
  EXPECT_EQ(written("none.qvl", [&](int unit) { SF::Write_QVL_Atoms(s.atoms, unit); }), "!  No atoms ...\n");
}

TEST_F(QvlWriter, LabelFieldFollowsTheLongestLabel) {
  struct Case {
    std::vector<const char*> labels;
    int header_blanks;  // blanks between "!" and "Atom" of the column header
  };
  // The label field is one wider than the longest label, 13 for 12 characters and 21 for 20, but
  // the three-character labels still get 5. The header has one blank more than that width.
  const std::vector<Case> cases = {
      {{"O1", "Fe1", "Si2"}, 6},
      {{"O1", "Fe12_site_ab"}, 14},
      {{"O1", "ABCDEFGHIJKLMNOPQRST"}, 22},
  };
  for (const Case& c : cases) {
    std::vector<Atom_Spec> specs;
    for (const char* l : c.labels) specs.push_back({.label = l, .symbol = "O", .xyz = {0.1f, 0.2f, 0.3f}});
    const Atom_List atoms = make_atoms(specs);
    const std::vector<std::string> lines =
        split_lines(written("labels.qvl", [&](int unit) { SF::Write_QVL_Atoms(atoms, unit); }));
    ASSERT_EQ(lines.size(), c.labels.size() + 1);
    // The "!" stands at index 0, so after 6 blanks "Atom" is found at index 7.
    EXPECT_EQ(lines[0].find("Atom"), static_cast<std::size_t>(c.header_blanks + 1)) << lines[0];
    const std::size_t width = static_cast<std::size_t>(c.header_blanks - 1);  // the label field
    for (std::size_t k = 0; k < c.labels.size(); ++k) {
      const std::string field = lines[k + 1].substr(7, width);
      // Labels are set to the right of their field: with a width of 5, "O1" is preceded by three
      // blanks. The field starts after the first seven characters of the line.
      EXPECT_EQ(field, std::string(width - std::string(c.labels[k]).size(), ' ') + c.labels[k]) << lines[k + 1];
      EXPECT_EQ(lines[k + 1].substr(7 + width, 4), "  O ") << lines[k + 1];
    }
  }
}

// The tensor line of each displacement type, and the converted comment line when a cell is at hand.
TEST_F(QvlWriter, TensorLinesAndTheirConversions) {
  Structure s;
  fe1_p21c(s);
  const Tensor6 t{0.0069f, 0.0063f, 0.0062f, 0.0f, 0.00107f, -0.0004f};
  const Tensor6 st{0.0002f, 0.0002f, 0.0003f, 0.0f, 0.00005f, 0.0001f};
  struct Case {
    const char* kind;
    const char* line;     // the tensor line's first characters before its fields
    const char* comment;  // the converted comment line's, empty when there is none
    // Turns the written tensor into the one expected on the comment line. It is null for b_ij,
    // which has no such line, and the loop moves on before it would be called.
    std::function<Tensor6(const Tensor6&)> convert;
  };
  // The writer offers the other form of a beta or u_ij tensor, using the cell; b_ij gets none. The
  // lead of a beta line is seven characters long, one more than that of the other two types.
  const std::vector<Case> cases = {
      {"beta", "Beta   ", "!U_ij  ", [&](const Tensor6& v) { return CM::Convert_Beta_To_U(v, s.cell); }},
      {"u_ij", "U_ij  ", "!Beta  ", [&](const Tensor6& v) { return CM::Convert_U_To_Beta(v, s.cell); }},
      {"b_ij", "B_ij  ", "", nullptr},
  };
  for (const Case& c : cases) {
    const Atom_List atoms = make_atoms({{.label = "Fe1", .symbol = "Fe", .xyz = {0.1f, 0.2f, 0.3f}, .kind = c.kind,
                                         .tensor = t, .stensor = st}});
    // The same atom goes through both overloads, because a conversion needs the cell: without one,
    // even beta and u_ij must come out without the comment line.
    for (const bool with_cell : {false, true}) {
      const std::vector<std::string> lines = split_lines(written("tensor.qvl", [&](int unit) {
        if (with_cell)
          SF::Write_QVL_Atoms(atoms, unit, s.cell);
        else
          SF::Write_QVL_Atoms(atoms, unit);
      }));
      ASSERT_FALSE(SF::Format_Error) << c.kind << ": " << message();
      const bool comment = with_cell && *c.comment != '\0';
      // Column header, atom line and tensor line make three; the converted comment line is the
      // fourth. The count is asserted because the lines are indexed right after.
      ASSERT_EQ(lines.size(), comment ? 4u : 3u) << c.kind << (with_cell ? " with cell" : "");
      const std::string head(c.line);
      ASSERT_EQ(lines[2].substr(0, head.size()), head);
      EXPECT_EQ(lines[2].substr(head.size(), 2), " 0") << lines[2];  // the first field with its own blank
      if (!comment) continue;
      const std::string chead(c.comment);
      ASSERT_EQ(lines[3].substr(0, chead.size()), chead) << lines[3];
      vx::rt::FVec<float, 6> v{}, sv{};
      int n = 0;
      // Takes the text after the lead apart into values and the deviations in brackets, so that
      // the comparison is of numbers and not of a layout. Six values must be found for the loop
      // below to mean anything.
      ORVL_Text_Tools::Read_Values_Sigma(lines[3].substr(chead.size()), v, sv, n);
      ASSERT_EQ(n, 6) << lines[3];
      // The deviations are expected to go through the same conversion as the values.
      const Tensor6 expected = c.convert(t), expected_sigma = c.convert(st);
      for (int k = 1; k <= 6; ++k) {
        EXPECT_NEAR(v(k), expected(k), written_digits(expected(k), expected_sigma(k))) << c.kind << " " << k;
        EXPECT_NEAR(sv(k), expected_sigma(k), written_sigma(expected_sigma(k))) << c.kind << " " << k;
      }
    }
  }
}

TEST_F(QvlWriter, NonFiniteValuesAreRefusedBeforeWriting) {
  struct Case {
    const char* what;
    // Puts one value that is not finite into an otherwise good structure.
    std::function<void(Structure&)> spoil;
    const char* message;
  };
  // The atom is named by its number, counted from 1, and its label.
  const char* atom2 = " A value of atom 2, O1, is not a finite number: nothing is written";
  const char* cell = " A cell value is not a finite number: nothing is written";
  const std::vector<Case> cases = {
      {"a length", [](Structure& s) { s.cell.Lengths(2) = NaN; }, cell},
      {"an angle's deviation", [](Structure& s) { s.cell.Angle_Sigmas(3) = Inf; }, cell},
      {"a coordinate", [](Structure& s) { s.atoms.Atoms(2).Position(3) = NaN; }, atom2},
      {"a coordinate's deviation", [](Structure& s) { s.atoms.Atoms(2).Position_Sigma(1) = -Inf; }, atom2},
      {"Biso", [](Structure& s) { s.atoms.Atoms(2).B_Iso = Inf; }, atom2},
      {"the occupancy's deviation", [](Structure& s) { s.atoms.Atoms(2).Occupancy_Sigma = NaN; }, atom2},
      {"the moment", [](Structure& s) { s.atoms.Atoms(2).Moment = NaN; }, atom2},
      {"the charge", [](Structure& s) { s.atoms.Atoms(2).Charge = -Inf; }, atom2},
      {"a tensor value",
       [](Structure& s) {
         Atom_Record& a = s.atoms.Atoms(2);
         a.Thermal_Kind = "aniso";
         a.Displacement_Kind = "u_ij";
         // The other tensor values are finite, so the one NaN has to be found among the six. The
         // kind is set too, since the tensor of an isotropic atom is not examined.
         a.Displacement_Tensor = {0.01f, 0.01f, NaN, 0.0f, 0.0f, 0.0f};
       },
       atom2},
      {"a tensor deviation",
       [](Structure& s) {
         Atom_Record& a = s.atoms.Atoms(2);
         a.Thermal_Kind = "aniso";
         a.Displacement_Kind = "b_ij";
         a.Displacement_Tensor_Sigma(6) = Inf;
       },
       atom2},
  };
  for (const Case& c : cases) {
    // Built anew for each case, so the spoiled value is the only one that can cause the refusal.
    Structure s;
    fe1_p21c(s);
    c.spoil(s);
    // Clears what the case before left; otherwise a raised flag and an old message could satisfy
    // the expectations of a case that was not refused.
    SF::Init_Format_Error();
    // The empty text shows that the values are examined before the first line goes out: a bad
    // value in the second atom leaves not even the cell line behind.
    EXPECT_EQ(write_structure("spoiled.qvl", s), "") << c.what;
    EXPECT_TRUE(SF::Format_Error) << c.what;
    EXPECT_EQ(message(), c.message) << c.what;
  }

  // The tensor of an isotropic atom is not written, so it is not looked at.
  Structure s;
  fe1_p21c(s);
  s.atoms.Atoms(1).Displacement_Tensor(1) = NaN;
  EXPECT_NE(write_structure("unused.qvl", s), "");
  // The flag was last raised by the loop above and is not cleared here, so this holds only if a
  // successful Write_QVL clears it itself.
  EXPECT_FALSE(SF::Format_Error) << message();

  // A cell given to the atom block that gives the tensor no finite conversion (a cell never set up).
  const Atom_List atoms = make_atoms({{.label = "Cu2", .symbol = "Cu", .xyz = {0.5f, 0.5f, 0.0f}, .kind = "beta",
                                       .tensor = {0.01f, 0.02f, 0.03f, 0.0f, 0.005f, 0.0f}}});
  const CM::Cell_Type unset;
  // The tensor itself is finite; it is the conversion to u_ij for the comment line that fails. The
  // converted values therefore have to be examined before any output, like the stored ones.
  EXPECT_EQ(written("unset_cell.qvl", [&](int unit) { SF::Write_QVL_Atoms(atoms, unit, unset); }), "");
  EXPECT_TRUE(SF::Format_Error);
  EXPECT_EQ(message(),
            " The cell gives the tensor of atom 1, Cu2, values that are not finite numbers: nothing is written");
}

TEST_F(QvlWriter, FailedWriteIsReported) {
  Structure s;
  fe1_p21c(s);
  const int unit = vx::rt::free_unit();
  // On Linux this device can be opened, but writing to it fails with "No space left on device".
  // Status "old" fits because the device exists already.
  ASSERT_TRUE(vx::rt::open(unit, "/dev/full", {.status = "old", .action = "write"}).ok());
  SF::Write_QVL(unit, s.cell, s.group, s.atoms);
  // Output may be buffered, so the failure can come as late as the flush. The flag is expected
  // here, before the test closes the unit, which means the writer has to notice it itself.
  EXPECT_TRUE(SF::Format_Error);
  EXPECT_NE(message().find("No space left on device"), std::string::npos) << message();
  vx::rt::close(unit);

  // The number is free and is not opened, so the writer meets a unit with no file behind it and
  // must report that with a message.
  const int closed = vx::rt::free_unit();
  SF::Write_QVL_Atoms(s.atoms, closed);
  EXPECT_TRUE(SF::Format_Error) << "a unit that is not open";
  EXPECT_FALSE(message().empty());
}

// Texts written here read back through the structure-file entry: the values to their written digits, tensors as
// betas, labels cut to five characters by the reader.
void expect_same_structure(const Structure& w, const Structure& r, bool check_labels, const std::string& what) {
  for (int k = 1; k <= 3; ++k) {
    EXPECT_NEAR(r.cell.Lengths(k), w.cell.Lengths(k), written_digits(w.cell.Lengths(k), w.cell.Length_Sigmas(k)))
        << what;
    EXPECT_NEAR(r.cell.Angles(k), w.cell.Angles(k), written_digits(w.cell.Angles(k), w.cell.Angle_Sigmas(k))) << what;
    EXPECT_NEAR(r.cell.Length_Sigmas(k), w.cell.Length_Sigmas(k), written_sigma(w.cell.Length_Sigmas(k))) << what;
    EXPECT_NEAR(r.cell.Angle_Sigmas(k), w.cell.Angle_Sigmas(k), written_sigma(w.cell.Angle_Sigmas(k))) << what;
  }
  // The number alone does not tell settings of a group apart; the Hall symbol does.
  EXPECT_EQ(r.group.Number, w.group.Number) << what;
  EXPECT_EQ(r.group.Hall_Symbol.trimmed(), w.group.Hall_Symbol.trimmed()) << what;
  EXPECT_EQ(r.group.Multiplicity, w.group.Multiplicity) << what;
  // Asserted, since the loop below indexes both lists up to this count. The assertion leaves only
  // this function, so a caller that goes on to compare atoms has to guard its own indices.
  ASSERT_EQ(r.atoms.Atom_Count, w.atoms.Atom_Count) << what;
  for (int n = 1; n <= w.atoms.Atom_Count; ++n) {
    const Atom_Record& a = w.atoms.Atoms(n);
    const Atom_Record& b = r.atoms.Atoms(n);
    const std::string at = what + " atom " + a.Label.trimmed();
    auto same = [&](float got, float value, float sigma, const std::string& item) {
      EXPECT_NEAR(got, value, written_digits(value, sigma)) << at << " " << item;
    };
    auto same_sigma = [&](float got, float sigma, const std::string& item) {
      EXPECT_NEAR(got, sigma, written_sigma(sigma)) << at << " deviation of " << item;
    };
    if (check_labels) {
      EXPECT_EQ(b.Label.trimmed(), a.Label.trimmed().substr(0, 5)) << at;
    }
    EXPECT_EQ(b.Chemical_Symbol.view(), a.Chemical_Symbol.view()) << at;
    for (int k = 1; k <= 3; ++k) {
      same(b.Position(k), a.Position(k), a.Position_Sigma(k), "x");
      same_sigma(b.Position_Sigma(k), a.Position_Sigma(k), "x");
    }
    same(b.B_Iso, a.B_Iso, a.B_Iso_Sigma, "Biso");
    same_sigma(b.B_Iso_Sigma, a.B_Iso_Sigma, "Biso");
    // An occupancy of 0 is read as that of the site.
    if (a.Occupancy >= 1.0e-5f) same(b.Occupancy, a.Occupancy, a.Occupancy_Sigma, "occupancy");
    same_sigma(b.Occupancy_Sigma, a.Occupancy_Sigma, "occupancy");
    // Moment and charge have no deviation to go by; the fixed tolerance is half a unit of the
    // second decimal.
    EXPECT_NEAR(b.Moment, a.Moment, 0.005f) << at;
    // A charge of 0 is read from the species word, here the chemical symbol, which has none.
    EXPECT_NEAR(b.Charge, a.Charge, 0.005f) << at;
    const bool aniso = a.Thermal_Kind.trimmed() == "aniso";
    EXPECT_EQ(b.Thermal_Kind.trimmed(), aniso ? "aniso" : "isotr") << at;
    if (!aniso) continue;
    const std::string kind = a.Displacement_Kind.trimmed();
    const Tensor6& t = a.Displacement_Tensor;
    const Tensor6& st = a.Displacement_Tensor_Sigma;
    // A beta tensor is compared as it stands, so these starting values serve when neither branch
    // below applies.
    Tensor6 beta = t, beta_sigma = st;
    if (kind == "u_ij") {
      // The cell that was read is used, not the one written, because it is the cell the reader had
      // for its own conversion. The rounding of the cell values then does not add to the
      // difference.
      beta = CM::Convert_U_To_Beta(t, r.cell);
      beta_sigma = CM::Convert_U_To_Beta(st, r.cell);
    } else if (kind == "b_ij") {
      beta = CM::Convert_B_To_Beta(t, r.cell);
      beta_sigma = CM::Convert_B_To_Beta(st, r.cell);
    }
    EXPECT_EQ(b.Displacement_Kind.trimmed(), "beta") << at;
    for (int k = 1; k <= 6; ++k) {
      // The rounding of the written value, carried through the conversion.
      const float scale = t(k) != 0.0f ? std::fabs(beta(k) / t(k)) : 1.0f;
      // For a u_ij value of 0.01 with deviation 0.001 the written digits allow 0.00025, and that
      // times the scale is the room for its beta. The scale is 1 for a beta tensor, and for a zero
      // component, where the quotient would divide by zero. The last term covers rounding in the
      // conversion.
      EXPECT_NEAR(b.Displacement_Tensor(k), beta(k), scale * written_digits(t(k), st(k)) + 1.0e-6f * std::fabs(beta(k)))
          << at << " tensor " << k;
      EXPECT_NEAR(b.Displacement_Tensor_Sigma(k), beta_sigma(k), written_sigma(beta_sigma(k)) + 1.0e-9f)
          << at << " tensor deviation " << k;
    }
  }
}

TEST_F(QvlWriter, WrittenTextsReadBack) {
  Structure w;
  fe1_p21c(w);
  w.atoms = five_atoms();
  const std::string text = write_structure("round.qvl", w, "Round trip");
  ASSERT_FALSE(SF::Format_Error) << message();
  Structure r;
  SF::Job_Record job;
  // The argument after the atoms is the format, given as "cif" elsewhere; with nullopt the reader
  // has to find out by itself that this is .qvl text.
  SF::Read_Structure_File(path("round.qvl"), r.cell, r.group, r.atoms, std::nullopt, std::nullopt, &job);
  ASSERT_FALSE(SF::Format_Error) << message();
  expect_same_structure(w, r, true, "five atoms");
  // The reader returns the title in capitals.
  EXPECT_EQ(job.Title.trimmed(), "ROUND TRIP");
  // The 20-character label is written whole; the reader keeps its first five characters.
  EXPECT_NE(text.find(" O1_apical_site_ABCDE  O "), std::string::npos);
  EXPECT_EQ(r.atoms.Atoms(2).Label.trimmed(), "O1_ap");
  // The reader sees 132 columns: with the widest label field the information text starts in column 129.
  EXPECT_EQ(r.atoms.Atoms(1).Information.trimmed(), " a va");
  EXPECT_EQ(r.atoms.Atoms(1).Scattering_Symbol.trimmed(), "Fe");
}

// A group made from its operators alone has no symbol that builds it: its operators are written, one SYMM line each.
TEST_F(QvlWriter, GroupWithoutUsableSymbolIsWrittenAsOperators) {
  Structure w;
  fe1_p21c(w);
  // The four operators of P 1 21/c 1, the group fe1_p21c sets by symbol, written in the form the
  // writer is expected to repeat.
  const std::vector<std::string> ops = {"x,y,z", "-x,y+1/2,-z+1/2", "-x,-y,-z", "x,-y+1/2,z+1/2"};
  // The group still holds the symbol set by fe1_p21c; it has to go first, or the writer could find
  // a usable symbol.
  CS::Reset_Space_Group(w.group);
  CS::Set_SpaceGroup(" ", w.group, &ops, 4, "fix");
  ASSERT_FALSE(CS::Symmetry_Error) << CS::Symmetry_Error_Message.trimmed();
  const std::vector<std::string> lines = split_lines(write_structure("ops.qvl", w));
  ASSERT_GE(lines.size(), 8u);
  // Without a title, two comment lines, Cell and the group comment take indices 0 to 3, so the
  // operators start at 4.
  for (std::size_t k = 0; k < ops.size(); ++k) EXPECT_EQ(lines[4 + k], "SYMM " + ops[k]);
  // Finding the word at position 0 tests for a line that begins with it. No Spgr line may stand
  // beside the operators.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("Spgr", 0) == 0; }), 0);
  Structure r;
  SF::Read_Structure_File(path("ops.qvl"), r.cell, r.group, r.atoms);
  ASSERT_FALSE(SF::Format_Error) << message();
  expect_same_structure(w, r, true, "operators");
  for (int k = 1; k <= r.group.Multiplicity; ++k)
    EXPECT_EQ(r.group.Operator_Texts(k).trimmed(), w.group.Operator_Texts(k).trimmed()) << k;
}

// Every real CIF fixture, and the hand-written ones whose group comes from a symbol, a rejected symbol or operators
// alone, written as .qvl text and read back: the same cell, group, atoms, deviations and tensors, labels aside.
TEST_F(QvlWriter, CifStructuresReadBack) {
  const std::string data = std::string(VX_TEST_DATA_DIR) + "/structfiles/";
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(data + "real"))
    if (entry.path().extension() == ".cif") files.push_back(entry.path().string());
  // A directory is listed in no particular order; sorting makes the sequence of cases the same on
  // every run.
  std::sort(files.begin(), files.end());
  // Guards against a folder with few or no fixtures, with which the loop below would pass while
  // checking little.
  EXPECT_GE(files.size(), 6u);
  for (const char* name : {"fe1_p21c_aniso.cif", "operators_only.cif", "symbol_rejected_ops_used.cif"})
    files.push_back(data + "cif/" + name);
  for (const std::string& file : files) {
    const std::string name = std::filesystem::path(file).filename().string();
    Structure w;
    SF::Read_Structure_File(file, w.cell, w.group, w.atoms, "cif");
    ASSERT_FALSE(SF::Format_Error) << name << ": " << message();
    // With no atoms, the comparison after the round trip would have nothing to compare.
    ASSERT_GT(w.atoms.Atom_Count, 0) << name;
    write_structure("cif.qvl", w, name);
    ASSERT_FALSE(SF::Format_Error) << name << ": " << message();
    Structure r;
    SF::Read_Structure_File(path("cif.qvl"), r.cell, r.group, r.atoms);
    ASSERT_FALSE(SF::Format_Error) << name << ": " << message();
    expect_same_structure(w, r, false, name);
    // A count that differs ends expect_same_structure but not this test, so the smaller of the two
    // keeps the index inside both lists.
    for (int n = 1; n <= std::min(w.atoms.Atom_Count, r.atoms.Atom_Count); ++n)
      EXPECT_EQ(r.atoms.Atoms(n).Multiplicity, w.atoms.Atoms(n).Multiplicity) << name << " atom " << n;
    for (int k = 1; k <= std::min(w.group.Multiplicity, r.group.Multiplicity); ++k)
      EXPECT_EQ(r.group.Operator_Texts(k).trimmed(), w.group.Operator_Texts(k).trimmed()) << name << " " << k;
  }
}

// A title holding a word the reader searches for its cell or space group goes after the Spgr line.
TEST_F(QvlWriter, TitleWithReaderKeywordsStillReadsBack) {
  Structure w;
  fe1_p21c(w);
  // The case of the letters makes no difference: "cell" and "SPGR" both move the title, though the
  // writer's own lines begin with Cell and Spgr.
  for (const char* title : {"Unit cell of Fe1", "SPGR test", "Fe1 plain"}) {
    const std::vector<std::string> lines = split_lines(write_structure("title.qvl", w, title));
    ASSERT_GE(lines.size(), 6u);
    const bool moved = std::string(title) != "Fe1 plain";
    EXPECT_EQ(lines[moved ? 5 : 0], std::string("TITLE ") + title) << title;
    EXPECT_EQ(lines[moved ? 4 : 5].substr(0, 6), "Spgr  ") << title;
    Structure r;
    SF::Job_Record job;
    SF::Read_Structure_File(path("title.qvl"), r.cell, r.group, r.atoms, std::nullopt, std::nullopt, &job);
    ASSERT_FALSE(SF::Format_Error) << title << ": " << message();
    expect_same_structure(w, r, true, title);
    EXPECT_EQ(job.Title.trimmed(), vx::rt::upper(title));
    // The atom lines after the moved title must still be read whole, up to the information text at
    // their end.
    EXPECT_EQ(r.atoms.Atoms(1).Information.trimmed(), " iron site");
  }
}

}  // namespace
