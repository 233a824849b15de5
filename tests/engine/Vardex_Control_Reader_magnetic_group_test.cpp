// Magnetic groups given as text in a combined phase (Jbt 10, Isy 2): the templates mcifconv writes for three
// magnetic CIFs are read by the engine's control-file reader, which rebuilds each CIF's operators with their
// time reversal and moment matrices and takes the moments of the atoms; broken group texts give error lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/engine_main_support.hpp"
#include "engine/reader_test_support.hpp"
#include "math/ORVL_Vector_Geometry.hpp"
#include "rt/text.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace TT = ORVL_Text_Tools;
using engine_test::Scratch_Folder;

const std::string Mcif_Dir = std::string(VX_TEST_DATA_DIR) + "/programs/mcifconv/";

// One element of a magnetic group: rotation, translation reduced to [0, 1) in 1/1000, time reversal and the
// moment matrix; the set of them is the group modulo the lattice.
using Element = std::tuple<std::vector<int>, std::vector<int>, int, std::vector<int>>;

Element element(const vx::rt::M3<int>& r, const vx::rt::V3<float>& t, int tr, const vx::rt::M3<int>& m) {
  std::vector<int> rot, mag, tra;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      rot.push_back(r(i, j));
      mag.push_back(m(i, j));
    }
  for (int i = 1; i <= 3; ++i) {
    double x = static_cast<double>(t(i));
    x -= std::floor(x + 1.0e-5);
    tra.push_back(static_cast<int>(std::lround(1000.0 * x)) % 1000);
  }
  return {rot, tra, tr, mag};
}

// "x+1/2,-y,z,-1" and "mx,-my,mz" of the CIF: the operator, its time reversal and its moment matrix.
vx::rt::M3<int> product(const vx::rt::M3<int>& a, const vx::rt::M3<int>& b) {
  vx::rt::M3<int> p{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      for (int k = 1; k <= 3; ++k) p(i, j) += a(i, k) * b(k, j);
  return p;
}

std::string clean(std::string_view text) { return vx::rt::trim(vx::rt::adjustl(text)); }

struct Cif_Operator {
  vx::rt::M3<int> r{}, m{};
  vx::rt::V3<float> t{};
  int tr = 1;
};

Cif_Operator cif_operator(const std::string& xyz, const std::string& mxmymz) {
  Cif_Operator op;
  const size_t c = xyz.rfind(',');
  CS::Read_Operator_Text(xyz.substr(0, c), 1, op.r, op.t);
  op.tr = std::stoi(xyz.substr(c + 1));
  std::string moment;
  for (char ch : mxmymz)
    if (ch != 'm') moment += ch;
  vx::rt::V3<float> none{};
  CS::Read_Operator_Text(moment, 1, op.m, none);
  return op;
}

// The whole group of the magnetic CIF: every operator combined with every centring and anti-centring.
std::set<Element> cif_group(const std::string& path) {
  std::vector<Cif_Operator> ops, centrings;
  std::vector<Cif_Operator>* into = nullptr;
  for (const std::string& line : engine_test::file_lines(path)) {
    if (line.find("magn_operation_mxmymz") != std::string::npos) {
      into = &ops;
      continue;
    }
    if (line.find("magn_centering_mxmymz") != std::string::npos) {
      into = &centrings;
      continue;
    }
    std::istringstream in(line);
    std::string id, xyz, m, extra;
    if (into == nullptr || !(in >> id >> xyz >> m) || (in >> extra)) {
      into = nullptr;
      continue;
    }
    into->push_back(cif_operator(xyz, m));
  }
  std::set<Element> group;
  for (const Cif_Operator& g : ops)
    for (const Cif_Operator& c : centrings) {
      vx::rt::V3<float> t{};
      for (int i = 1; i <= 3; ++i) t(i) = g.t(i) + c.t(i);
      group.insert(element(g.r, t, g.tr * c.tr, product(g.m, c.m)));
    }
  return group;
}

struct Template_Case {
  std::string name, bns, number, parent;
  int parent_number, centrings, anti, multiplicity;
  int moment_row;
  float mx, my, mz;
};

// The golden template without its banner, as mcifconv writes it, under name.pcr of the working folder.
void place_template(const std::string& name) {
  const std::vector<std::string> lines = engine_test::file_lines(Mcif_Dir + name + ".pcr");
  ASSERT_FALSE(lines.empty());
  std::vector<std::string> body(lines.begin() + 1, lines.end());
  engine_test::write_file(name + ".pcr", engine_test::join_lines(body));
}

TEST(Read_Magnetic_Group_Text, McifconvTemplatesRebuildTheirCifGroups) {
  const std::vector<Template_Case> cases = {
      {"LaMnO3_magnetic", "Pn'ma'", "62.448", "Pnma", 62, 1, 0, 8, 2, 3.87f, 0.0f, 0.0f},
      {"NiO_magnetic", "C_c2/c", "15.90", "Fm-3m", 225, 2, 2, 16, 1, 1.9f, 0.0f, 0.0f},
      {"Mn3Ge_magnetic", "P6_3/m'm'c'", "194.271", "P63/mmc", 194, 1, 0, 24, 1, 2.7f, 0.0f, 0.0f},
  };
  for (const Template_Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch_Folder folder("mgroup_" + c.name);
    place_template(c.name);
    ASSERT_EQ(engine_test::read_job_control_file(c.name), 0)
        << (TT::Input_Error_Lines.count > 0 ? TT::Input_Error_Lines.lines(1).trimmed() : std::string());
    const RD::Phase_Record& ph = RD::Phase(1);
    ASSERT_TRUE(RD::is_true(ph.Magnetic_Group));
    const auto& g = ph.MGp;
    EXPECT_EQ(clean(g.BNS_Symbol_Text.view()), c.bns);
    EXPECT_EQ(clean(g.BNS_Number_Text.view()), c.number);
    EXPECT_EQ(clean(g.Parent_Group_Symbol.view()), c.parent);
    EXPECT_EQ(g.Parent_Group_Number, c.parent_number);
    EXPECT_EQ(g.Centring_Count, c.centrings);
    EXPECT_EQ(g.Anti_Translation_Count, c.anti);
    ASSERT_EQ(g.Multiplicity, c.multiplicity);

    // The group read back is the CIF's, element by element, with the time reversal and moment matrix of each.
    std::set<Element> read;
    for (int k = 1; k <= g.Multiplicity; ++k) {
      const int tr = g.Magnetic_Operators(k).Time_Reversal > 0.0f ? 1 : -1;
      const vx::rt::M3<int>& r = g.Operators(k).Rotation;
      EXPECT_EQ(r * (tr * ORVL_Vector_Geometry::Determinant_I3(r)),
                g.Magnetic_Operators(k).Moment_Rotation)
          << k;
      read.insert(element(r, g.Operators(k).Translation, tr, g.Magnetic_Operators(k).Moment_Rotation));
    }
    const std::set<Element> cif = cif_group(Mcif_Dir + c.name + ".mcif");
    EXPECT_EQ(static_cast<int>(read.size()), g.Multiplicity);
    EXPECT_EQ(read, cif);

    // The phase's space group and multiplicity factors follow from the group.
    const int t = c.centrings + c.anti;
    EXPECT_EQ(ph.Cen, std::max(g.Centre_Code, 1));
    EXPECT_EQ(ph.Multiplicity_R, static_cast<float>(ph.Cen * t));
    EXPECT_EQ(ph.Multiplicity, ph.Cen * t * ph.Cen * t);
    EXPECT_EQ(RD::Run.Magnetic_Translations, t);
    EXPECT_EQ(ph.SpG.Number, c.parent_number);
    EXPECT_EQ(ph.SpG.Centring_Count, t);
    EXPECT_EQ(ph.SpG.Multiplicity, g.Multiplicity);

    // The moment of the magnetic atom, and none on the others.
    const int r0 = 0;
    EXPECT_EQ(RD::Atoms(r0 + c.moment_row).Mag, 1);
    EXPECT_FLOAT_EQ(RD::Atoms(r0 + c.moment_row).Val(RD::atom::Rx), c.mx);
    EXPECT_FLOAT_EQ(RD::Atoms(r0 + c.moment_row).Val(RD::atom::Ry), c.my);
    EXPECT_FLOAT_EQ(RD::Atoms(r0 + c.moment_row).Val(RD::atom::Rz), c.mz);
    for (int a = 1; a <= ph.Nat; ++a) {
      if (a != c.moment_row) {
        EXPECT_EQ(RD::Atoms(r0 + a).N_t, 0) << a;
      }
    }

    // The template's calculation runs to its end, and the control file it rewrites (Pcr 1) reads back to the same
    // group.
    const engine_test::Main_Result run = engine_test::run_main_program({c.name});
    EXPECT_EQ(run.code, 0);
    for (const std::string& l : run.console) EXPECT_EQ(l.find(" => Not available in this build: "), std::string::npos) << l;
    ASSERT_EQ(engine_test::read_job_control_file(c.name), 0);
    EXPECT_EQ(clean(RD::Phase(1).MGp.BNS_Symbol_Text.view()), c.bns);
    EXPECT_EQ(RD::Phase(1).MGp.Multiplicity, c.multiplicity);
  }
}

// Group texts the library cannot build, and a text that never reaches the atom line, stop the read with one line.
TEST(Read_Magnetic_Group_Text, BrokenGroupTextsGiveTheirErrorLines) {
  struct Case {
    std::string from, to, error;
  };
  const std::vector<Case> cases = {
      {"     4     2     0     0", "     6     2     0     0",
       " Only 4 of the 6 symmetry operators are given in the PCR file!"},
      {"  2 -x,y+1/2,-z,+1", "  2 -x,y+1/2,-z,+q", " Error reading the time inversion in line: 2 -x,y+1/2,-z,+q"},
      {"Pn'ma'  number:62.448     <--Magnetic Space group symbol (BNS symbol & number)", "Pn'ma'",
       " The Magnetic Space Group symbol is not provided in the PCR file!"},
      // A number of the transformation that is no finite one.
      {"Transform from Parent: ", "Transform from Parent: a,b,c;1e39,0,0   <--Basis transformation",
       " Error in the transformation from the parent group: a,b,c;1e39,0,0"},
      {"Transform from Parent: ", "Transform from Parent: a,b,c;0,nan,0",
       " Error in the transformation from the parent group: a,b,c;0,nan,0"},
  };
  const std::vector<std::string> lines = engine_test::file_lines(Mcif_Dir + "LaMnO3_magnetic.pcr");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    Scratch_Folder folder("mgroup_bad");
    std::vector<std::string> body(lines.begin() + 1, lines.end());
    auto at = std::find(body.begin(), body.end(), c.from);
    ASSERT_NE(at, body.end());
    *at = c.to;
    engine_test::write_file("bad.pcr", engine_test::join_lines(body));
    EXPECT_EQ(engine_test::read_job_control_file("bad"), 100);
    ASSERT_GE(TT::Input_Error_Lines.count, 1);
    EXPECT_EQ(TT::Input_Error_Lines.lines(1).trimmed(), c.error);
  }
  // No atom comment line after the group: the whole rest of the file is read and the end reported.
  Scratch_Folder folder("mgroup_cut");
  std::vector<std::string> body;
  for (size_t i = 1; i < lines.size() && lines[i].find("Atom") == std::string::npos; ++i) body.push_back(lines[i]);
  engine_test::write_file("cut.pcr", engine_test::join_lines(body));
  EXPECT_EQ(engine_test::read_job_control_file("cut"), 100);
  ASSERT_GE(TT::Input_Error_Lines.count, 1);
  EXPECT_EQ(TT::Input_Error_Lines.lines(1).trimmed(), "Error trying to read Shubnikov Group information");
}

}  // namespace
