// The CIF converter run in the test's process: command lines, lists, the copy of each structure and the file written.
#include "Cif_Converter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "controlfile/Vardex_Control_Writer.hpp"
#include "engine/test_access.hpp"
#include "rt/stop.hpp"
#include "rt/system.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "support/listing_support.hpp"

namespace RD = Vardex_Run_Data;
namespace fs = std::filesystem;

namespace {

const std::string Data = std::string(VX_TEST_DATA_DIR) + "/programs/cifconv/";

struct Outcome {
  int status = 0;
  vxtest::Lines screen;
};

// The values an independent program gives for one fixture (its .ref file).
struct Reference {
  std::vector<float> cell;
  std::string symbol;
  struct Atom {
    std::string label, element;
    float x = 0, y = 0, z = 0, occ = 0;
    std::vector<double> beta;
  };
  std::vector<Atom> atoms;
};

Reference load_reference(const std::string& name) {
  Reference r;
  std::ifstream in(Data + name + ".ref");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key == "cell") {
      for (float v; s >> v;) r.cell.push_back(v);
    } else if (key == "symbol") {
      std::getline(s >> std::ws, r.symbol);
    } else if (key != "operators" && key != "atoms") {
      Reference::Atom a;
      a.label = key;
      s >> a.element >> a.x >> a.y >> a.z >> a.occ;
      for (double b; s >> b;) a.beta.push_back(b);
      r.atoms.push_back(a);
    }
  }
  return r;
}

class CifConverter : public vxtest::UnitListingTest {
 protected:
  CifConverter() : UnitListingTest("cifconv_test_") {}
  void SetUp() override {
    UnitListingTest::SetUp();
    // The engine of this build reads no Ins 10 data, so its reader cannot read these files back; the layout is
    // what is checked here.
    Vardex_Test_Access::values<Vardex_Control_Writer::Control_Writer_Store>().Read_Back_Check = false;
    std::ofstream(dir_ / "empty_input").close();
  }
  void TearDown() override {
    Vardex_Control_Writer::Reset_Control_Writer_Variables();
    UnitListingTest::TearDown();
  }
  // Copies a fixture into the test's folder and gives its path there.
  std::string copy(const std::string& name, const std::string& as = "") {
    const fs::path to = dir_ / (as.empty() ? name : as);
    fs::copy_file(Data + name, to, fs::copy_options::overwrite_existing);
    return to.string();
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  std::string list(const std::string& name, const std::vector<std::string>& lines) {
    std::ofstream out(dir_ / name);
    for (const std::string& l : lines) out << l << '\n';
    return path(name);
  }
  Outcome run(const std::vector<std::string>& args) {
    std::vector<std::string> argv{"cifconv"};
    argv.insert(argv.end(), args.begin(), args.end());
    vx::rt::set_command_arguments(argv);
    Outcome o;
    EXPECT_TRUE(vx::rt::open(5, path("empty_input"), {.status = "old", .action = "read"}).ok());
    o.screen = Capture(6, [&] {
      try {
        o.status = Cif_Converter::Cifconv_Main();
      } catch (const vx::rt::Stop_Request& s) {
        o.status = s.code();
      }
    });
    vx::rt::close(5);
    return o;
  }
};

bool has_line(const vxtest::Lines& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The phase slot ph of the run data equals the reference structure.
void expect_phase(int ph, const Reference& ref, const std::string& what) {
  const RD::Phase_Record& phase = RD::Phase(ph);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, 1);
  ASSERT_EQ(phase.Nat, static_cast<int>(ref.atoms.size())) << what;
  for (int k = 1; k <= 6; ++k) EXPECT_NEAR(pp.Cell(k), ref.cell[k - 1], 1e-4) << what << " cell " << k;
  std::string symbol = ref.symbol;
  if (symbol.size() > 3 && symbol.substr(symbol.size() - 3) == " :H") symbol.resize(symbol.size() - 3);
  EXPECT_EQ(phase.SpaceGroup_Symbol.trimmed(), symbol) << what;
  const int row0 = RD::Atom_Offset(ph);
  for (int i = 1; i <= phase.Nat; ++i) {
    const RD::Control_Atom_Record& a = RD::Atoms(row0 + i);
    const Reference::Atom& e = ref.atoms[static_cast<std::size_t>(i - 1)];
    const std::string at = what + " atom " + e.label;
    EXPECT_EQ(a.Atom.trimmed(), e.label) << at;
    EXPECT_EQ(a.Typ.trimmed(), e.element) << at;
    EXPECT_NEAR(a.Val(RD::atom::X), e.x, 1e-5) << at;
    EXPECT_NEAR(a.Val(RD::atom::Y), e.y, 1e-5) << at;
    EXPECT_NEAR(a.Val(RD::atom::Z), e.z, 1e-5) << at;
    EXPECT_NEAR(a.Val(RD::atom::Occ), e.occ, 1e-5) << at;
    if (e.beta.empty()) {
      EXPECT_EQ(a.N_t, 0) << at;
      EXPECT_GT(a.Val(RD::atom::Biso), 0.0f) << at;
    } else {
      EXPECT_EQ(a.N_t, 2) << at;
      EXPECT_EQ(a.Val(RD::atom::Biso), 0.0f) << at;
      for (int k = 1; k <= 6; ++k)
        EXPECT_NEAR(a.Val(RD::atom::Beta_First - 1 + k), e.beta[static_cast<std::size_t>(k - 1)], 1e-6)
            << at << " beta " << k;
    }
  }
}

TEST_F(CifConverter, SixteenAtomCellGivesTheGoldenControlFile) {
  const std::string cif = copy("cucl_p1.cif");
  const Outcome o = run({cif});
  EXPECT_EQ(o.status, 0);
  EXPECT_TRUE(o.screen.empty()) << o.screen.front();
  vxtest::Lines got = vxtest::ReadLines(path("cucl_p1.pcr"));
  // The title and the file line name the folder of the test: the golden file has the stem alone.
  const std::string stem = path("cucl_p1");
  for (std::string& l : got)
    for (std::size_t at; (at = l.find(stem)) != std::string::npos;) l.replace(at, stem.size(), "cucl_p1");
  vxtest::ExpectSameLines(got, vxtest::Fixture("programs/cifconv", "golden/cucl_p1.pcr"));
  EXPECT_FALSE(fs::exists(path("cucl_p1.new")));
}

TEST_F(CifConverter, CommandLinesOfTheResolutionFunction) {
  struct Case {
    std::vector<std::string> extra;
    int status;
    std::string line;  // expected on the screen; empty: nothing
    bool written;
  };
  const Case cases[] = {
      {{"0"}, 0, "", true},
      {{"x"}, 1, " => Bad number for the IRF file !", false},
      {{"10", "inst.irf"}, 1, " => Not available in this build: the instrumental resolution file (Res 10)", false},
  };
  for (const Case& c : cases) {
    const std::string cif = copy("cucl_p1.cif");
    fs::remove(path("cucl_p1.pcr"));
    std::vector<std::string> args{cif};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const Outcome o = run(args);
    const std::string what = "argument " + c.extra.front();
    EXPECT_EQ(o.status, c.status) << what;
    EXPECT_EQ(fs::exists(path("cucl_p1.pcr")), c.written) << what;
    if (c.line.empty()) {
      EXPECT_TRUE(o.screen.empty()) << what;
      EXPECT_EQ(RD::Pattern(1).Res, 0);
      EXPECT_FLOAT_EQ(RD::Phase_Pattern(1, 1).Val(RD::slot::U), 0.004133f);
      EXPECT_FLOAT_EQ(RD::Phase_Pattern(1, 1).Val(RD::slot::X), 0.018961f);
    } else {
      EXPECT_TRUE(has_line(o.screen, c.line)) << what;
    }
    if (c.line.find("Bad number") != std::string::npos) {
      EXPECT_TRUE(has_line(o.screen, " => Press <enter> to finish ")) << what;
    }
  }
}

TEST_F(CifConverter, NamesWithoutAStructureKindEndAtTheUsageMessage) {
  const std::string usage = " => The program should be invoked with the name of a CIF file or a buffer file!";
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{}, {"a.txt"}, {"a.CIF"}}) {
    const Outcome o = run(args);
    EXPECT_EQ(o.status, 1);
    ASSERT_EQ(o.screen.size(), 3u);
    EXPECT_EQ(o.screen[0], usage);
    EXPECT_EQ(o.screen[1], "");
    EXPECT_EQ(o.screen[2], " => Press <enter> to finish ");
  }
}

TEST_F(CifConverter, ListOfSixStructuresAndAMissingFile) {
  const std::vector<std::string> names{"nacl", "anglesite", "li2o", "corundum", "quartz", "monoclinic"};
  std::vector<std::string> lines;
  for (const std::string& n : names) lines.push_back(copy(n + ".cif"));
  lines.push_back(path("missing.cif"));
  const Outcome o = run({list("set.buf", lines)});
  EXPECT_EQ(o.status, 0);
  ASSERT_GE(o.screen.size(), 9u);
  EXPECT_EQ(o.screen[0], " => Phase #  1  file: " + lines[0]);
  EXPECT_EQ(o.screen[6], " => Phase #  7  file: " + lines[6]);
  EXPECT_EQ(o.screen[7], " => TOTAL number of phases:   7");
  EXPECT_EQ(o.screen[8], " => ERROR: The file " + lines[6] + " contains nothing");
  EXPECT_EQ(o.screen.size(), 9u);
  EXPECT_EQ(RD::Run.Nph, 7);
  EXPECT_EQ(RD::Run.Title.trimmed(), "COMM  Phases extracted from file: " + path("set.buf"));
  for (std::size_t i = 0; i < names.size(); ++i) expect_phase(static_cast<int>(i + 1), load_reference(names[i]), names[i]);
  EXPECT_EQ(RD::Phase(7).Nat, 0);
  EXPECT_EQ(RD::Phase_Pattern(7, 1).Contributes, 1);
  const vxtest::Lines file = vxtest::ReadLines(path("set.pcr"));
  ASSERT_GE(file.size(), 3u);
  EXPECT_EQ(file[2], "! Files => DAT-file: " + path("set.dat") + ",  PCR-file: " + path("set"));
}

// Every fixture as a single file: the phase equals the independent values, or the reader's refusal is told and
// the phase stays empty; never a wrong phase.
TEST_F(CifConverter, EveryWriterStyleGivesTheStructureOrAnError) {
  const std::vector<std::string> names{"nacl", "anglesite", "li2o", "corundum", "quartz", "monoclinic", "cucl_p1"};
  int converted = 0;
  for (const std::string& n : names)
    for (const std::string style : {"", "_symop", "_cctbx"}) {
      const std::string cif = copy(n + style + ".cif");
      const Outcome o = run({cif});
      const std::string what = n + style;
      EXPECT_EQ(o.status, 0) << what;
      if (o.screen.empty()) {
        expect_phase(1, load_reference(n), what);
        ++converted;
      } else {
        ASSERT_EQ(o.screen.size(), 1u) << what;
        EXPECT_EQ(o.screen[0].rfind(" => ERROR: ", 0), 0u) << what << ": " << o.screen[0];
        EXPECT_EQ(RD::Phase(1).Nat, 0) << what;
      }
    }
  EXPECT_GE(converted, static_cast<int>(names.size()));  // the classic items at least are read
}

TEST_F(CifConverter, ListLinesBeyondSixteenBlankLinesAndUnknownKinds) {
  const std::string nacl = copy("nacl.cif", "NACL.CIF");
  std::vector<std::string> lines{nacl, "", path("cell.xyz"), copy("quartz.cif")};
  while (lines.size() < 20) lines.push_back(nacl);
  const Outcome o = run({list("many.buf", lines)});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(RD::Run.Nph, 16);
  EXPECT_TRUE(has_line(o.screen, " => TOTAL number of phases:  16"));
  EXPECT_TRUE(has_line(o.screen, " => ERROR: Impossible to detect the type of atoms data"));
  EXPECT_TRUE(has_line(o.screen, " => ERROR: Unknown kind of atoms data: xyz"));
  EXPECT_EQ(RD::Phase(1).Nat, 2);  // upper-case extension read as CIF
  for (int ph : {2, 3}) {
    // Nothing inherited from the phase before: no atoms, cell or group.
    EXPECT_EQ(RD::Phase(ph).Nat, 0) << ph;
    EXPECT_TRUE(RD::Phase(ph).SpaceGroup_Symbol.blank()) << ph;
    EXPECT_EQ(RD::Phase_Pattern(ph, 1).Cell(1), 0.0f) << ph;
  }
  EXPECT_EQ(RD::Phase(4).SpaceGroup_Symbol.trimmed(), "P 32 2 1");
  EXPECT_EQ(RD::Phase(16).Nat, 2);
  EXPECT_EQ(RD::Atom_Offset(16), 2 + 2 + 11 * 2);  // phases 1 and 4, then 5 to 15
}

TEST_F(CifConverter, MoreAtomsThanTheEngineHoldsWriteNoControlFile) {
  // 16 phases of 60 atoms: 960 atoms for 830 slots.
  {
    std::ofstream cif(dir_ / "big.cif");
    cif << "data_big\n_cell_length_a 10\n_cell_length_b 10\n_cell_length_c 10\n_cell_angle_alpha 90\n"
           "_cell_angle_beta 90\n_cell_angle_gamma 90\n_symmetry_space_group_name_H-M 'P 1'\n"
           "loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n"
           "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
           "_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n";
    for (int i = 1; i <= 60; ++i) cif << "C" << i << " C " << 0.01 * i << " 0.5 0.25 0.01\n";
  }
  const Outcome o = run({list("big.buf", std::vector<std::string>(16, path("big.cif")))});
  EXPECT_EQ(o.status, 1);
  EXPECT_TRUE(has_line(o.screen, " => ERROR: The phases hold   960 atoms, more than the   830 atoms a control file "
                                 "takes: no control file written"))
      << o.screen.back();
  EXPECT_FALSE(fs::exists(path("big.pcr")));
}

TEST_F(CifConverter, ListThatCannotBeOpened) {
  const Outcome o = run({path("absent.buf")});
  EXPECT_EQ(o.status, 1);
  ASSERT_FALSE(o.screen.empty());
  EXPECT_EQ(o.screen[0], " => ERROR: The list of structure files " + path("absent.buf") + " cannot be opened");
  EXPECT_EQ(o.screen.back(), " => Press <enter> to finish ");
}

}  // namespace
