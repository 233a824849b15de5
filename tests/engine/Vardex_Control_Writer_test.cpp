// Tests of the control-file writer: round trip through the reader, the layouts, the rules that change what is
// written, and the checked replacement of the file.
#include "controlfile/Vardex_Control_Writer.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "dimensions_test_access.hpp"
#include "update/Vardex_Refinement_Cycles.hpp"
#include "cycle_test_support.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "engine_test_support.hpp"
#include "reader_test_support.hpp"
#include "rt/io.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"
#include "support/listing_support.hpp"
#include "test_access.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace FE = Vardex_Front_End;
namespace CW = Vardex_Control_Writer;
using engine_test::Data_Dir;
using engine_test::file_lines;
using engine_test::read_text;
using engine_test::Scratch_Folder;

// ---------------------------------------------------------------- run data snapshots and their comparison

// Everything the reader fills, copied out of the run data.
struct Snapshot {
  RD::Run_Record run;
  vx::rt::FVec<RD::Pattern_Record, D::NPATT> pattern;
  vx::rt::FVec<RD::Phase_Record, D::NPHT> phase;
  vx::rt::FMat<RD::Phase_Pattern_Record, D::NPHT, D::NPATT> phase_pattern;
  vx::rt::FVec<RD::Control_Atom_Record, D::NATS> atoms;
  vx::rt::FVec<vx::rt::Text<512>, FE::NPATT_FILES> data_name;
  vx::rt::FVec<vx::rt::Text<6>, FE::NPATT_FILES> data_ext;
};

std::unique_ptr<Snapshot> take_snapshot() {
  // Each record copied as it is made: a phase record is not assigned, its cell being its owners'.
  return std::make_unique<Snapshot>(RD::Run, RD::Pattern, RD::Phase, RD::Phase_Pattern, RD::Atoms, FE::Data_File_Name,
                                    FE::Data_File_Ext);
}

// Collects the fields that differ; a float agrees when it is within the precision its line carries.
class Comparison {
 public:
  void same(const std::string& what, int a, int b) {
    if (a != b) add(what, std::to_string(a), std::to_string(b));
  }
  void same(const std::string& what, float a, float b, float decimals_tol = 6.0e-6f) {
    const float tol = decimals_tol + 6.0e-5f * std::fabs(a);
    if (!(std::fabs(a - b) <= tol)) add(what, fmt(a), fmt(b));
  }
  void same(const std::string& what, std::string_view a, std::string_view b) {
    if (vx::rt::trim(a) != vx::rt::trim(b)) add(what, "[" + vx::rt::trim(a) + "]", "[" + vx::rt::trim(b) + "]");
  }
  const std::vector<std::string>& differences() const { return diffs_; }

 private:
  static std::string fmt(float x) {
    std::ostringstream o;
    o.precision(9);
    o << x;
    return o.str();
  }
  void add(const std::string& what, const std::string& a, const std::string& b) {
    diffs_.push_back(what + ": " + a + " then " + b);
  }
  std::vector<std::string> diffs_;
};

std::string at(const std::string& base, int i) { return base + "(" + std::to_string(i) + ")"; }
std::string at(const std::string& base, int i, int j) {
  return base + "(" + std::to_string(i) + "," + std::to_string(j) + ")";
}

// Every field the reader fills, in the precision the file carries it.
std::vector<std::string> compare(const Snapshot& a, const Snapshot& b) {
  Comparison c;
  const RD::Run_Record& r = a.run;
  const RD::Run_Record& s = b.run;
  c.same("Run.Title", r.Title.view(), s.Title.view());
  c.same("Run.NPATT", r.NPATT, s.NPATT);
  // The layout the file is written in: one pattern without NPATT and W_PAT lines under a title of comments.
  const auto classic = [](const RD::Run_Record& q) {
    return q.NPATT == 1 && RD::is_true(q.Single_Pattern_Form) && q.Title.view().substr(0, 4) == "COMM";
  };
  c.same("Run.Single_Pattern_Form", classic(r), classic(s));
  c.same("Run.Opt", r.Opt, s.Opt);
  c.same("Run.Aut", r.Aut, s.Aut);
  c.same("Run.Nph", r.Nph, s.Nph);
  c.same("Run.Pcr", r.Pcr, s.Pcr);
  c.same("Run.NCY", r.NCY, s.NCY);
  c.same("Run.Dum", r.Dum, s.Dum);
  c.same("Run.Ias", r.Ias, s.Ias);
  c.same("Run.Cry", r.Cry, s.Cry);
  c.same("Run.Nre", r.Nre, s.Nre);
  c.same("Run.NLI", r.NLI, s.NLI);
  c.same("Run.Sym", r.Sym, s.Sym);
  c.same("Run.Sho", r.Sho, s.Sho);
  c.same("Run.Rpa", r.Rpa, s.Rpa);
  c.same("Run.Mat", r.Mat, s.Mat);
  c.same("Run.Eps", r.Eps, s.Eps, 5.0e-3f);
  c.same("Run.R_at", r.R_at, s.R_at, 5.0e-3f);
  c.same("Run.R_an", r.R_an, s.R_an, 5.0e-3f);
  c.same("Run.R_pr", r.R_pr, s.R_pr, 5.0e-3f);
  c.same("Run.R_gl", r.R_gl, s.R_gl, 5.0e-3f);
  c.same("Run.Pattern_To_Plot", r.Pattern_To_Plot, s.Pattern_To_Plot);
  c.same("Run.N_Refined", r.N_Refined, s.N_Refined);
  const int npatt = r.NPATT;
  for (int n = 1; n <= npatt; ++n) {
    c.same(at("Run.Refine_Pattern", n), r.Refine_Pattern(n), s.Refine_Pattern(n));
    c.same(at("Run.W_PAT", n), r.W_PAT(n), s.W_PAT(n), 5.0e-4f);
    c.same(at("Data_File_Name", n), a.data_name(n).view(), b.data_name(n).view());
    c.same(at("Data_File_Ext", n), a.data_ext(n).view(), b.data_ext(n).view());

    const RD::Pattern_Record& p = a.pattern(n);
    const RD::Pattern_Record& q = b.pattern(n);
    const std::string P = at("Pattern", n) + ".";
    for (auto [name, x, y] : {std::tuple{"Job", p.Job, q.Job}, {"Npr", p.Npr, q.Npr}, {"Prf", p.Prf, q.Prf},
                              {"Ioc", p.Ioc, q.Ioc}, {"Iabscor", p.Iabscor, q.Iabscor}, {"Nor", p.Nor, q.Nor},
                              {"Iwg", p.Iwg, q.Iwg}, {"Ilo", p.Ilo, q.Ilo}, {"Res", p.Res, q.Res},
                              {"Ste", p.Ste, q.Ste}, {"More", p.More, q.More}, {"Uni", p.Uni, q.Uni},
                              {"Cor", p.Cor, q.Cor}, {"Nba", p.Nba, q.Nba}, {"Nba_Sign", p.Nba_Sign, q.Nba_Sign},
                              {"Nex", p.Nex, q.Nex}, {"Ins", p.Ins, q.Ins}, {"Nsc", p.Nsc, q.Nsc},
                              {"Anm", p.Anm, q.Anm}, {"Int", p.Int, q.Int}, {"Ipr", p.Ipr, q.Ipr},
                              {"Ppl", p.Ppl, q.Ppl}, {"Ls1", p.Ls1, q.Ls1}, {"Ls2", p.Ls2, q.Ls2},
                              {"Ls3", p.Ls3, q.Ls3}, {"Hkl", p.Hkl, q.Hkl}, {"Fou", p.Fou, q.Fou},
                              {"Ana", p.Ana, q.Ana}, {"Negative_Ratio", p.Negative_Ratio, q.Negative_Ratio},
                              {"Shift_Model", p.Shift_Model, q.Shift_Model},
                              {"VARY_Present", p.VARY_Present, q.VARY_Present},
                              {"FIX_Present", p.FIX_Present, q.FIX_Present}, {"Nsc_Abs", p.Nsc_Abs, q.Nsc_Abs}})
      c.same(P + name, x, y);
    c.same(P + "Thmin", p.Thmin, q.Thmin, 5.0e-5f);
    c.same(P + "Step", p.Step, q.Step);
    c.same(P + "Thmax", p.Thmax, q.Thmax, 5.0e-5f);
    c.same(P + "PSD", p.PSD, q.PSD, 5.0e-4f);
    c.same(P + "Sent0", p.Sent0, q.Sent0, 5.0e-4f);
    c.same(P + "Lambda1", p.Lambda1, q.Lambda1);
    c.same(P + "Lambda2", p.Lambda2, q.Lambda2);
    c.same(P + "Weights(1)", p.Weights(1), q.Weights(1));
    c.same(P + "Weights(2)", p.Weights(2), q.Weights(2));
    c.same(P + "Bkpos", p.Bkpos, q.Bkpos, 5.0e-4f);
    c.same(P + "Wdt", p.Wdt, q.Wdt, 5.0e-5f);
    c.same(P + "Cthm", p.Cthm, q.Cthm, 5.0e-5f);
    c.same(P + "muR", p.muR(1), q.muR(1), 5.0e-5f);
    c.same(P + "AsyLim", p.AsyLim, q.AsyLim, 5.0e-3f);
    c.same(P + "Rpolarz", p.Rpolarz, q.Rpolarz, 5.0e-5f);
    c.same(P + "muR2", p.muR2(1), q.muR2(1), 5.0e-5f);
    c.same(P + "Plot_Min", p.Plot_Min, q.Plot_Min, 5.0e-4f);
    c.same(P + "Plot_Max", p.Plot_Max, q.Plot_Max, 5.0e-4f);
    c.same(P + "Fourier_Window", p.Fourier_Window, q.Fourier_Window, 5.0e-3f);
    c.same(P + "VARY_Line", p.VARY_Line.view(), q.VARY_Line.view());
    c.same(P + "FIX_Line", p.FIX_Line.view(), q.FIX_Line.view());
    for (int i = 1; i <= D::NGL; ++i) {
      c.same(P + at("Glb", i), p.Glb(i), q.Glb(i), 5.0e-4f);
      c.same(P + at("Glb_Code", i), p.Glb_Code(i), q.Glb_Code(i), 5.0e-2f);
    }
    for (int i = 1; i <= std::abs(p.Nba); ++i) c.same(P + at("Back_Pos", i), p.Back_Pos(i), q.Back_Pos(i), 5.0e-5f);
    for (int i = 1; i <= p.Nex; ++i) {
      c.same(P + at("Excl_Low", i), p.Excl_Low(i), q.Excl_Low(i), 5.0e-3f);
      c.same(P + at("Excl_High", i), p.Excl_High(i), q.Excl_High(i), 5.0e-3f);
    }
    for (int t = 1; t <= p.Nsc_Abs; ++t) {
      const RD::Scattering_Entry& e = p.Scat(t);
      const RD::Scattering_Entry& f = q.Scat(t);
      c.same(P + at("Scat", t) + ".Symbol", e.Symbol.view(), f.Symbol.view());
      c.same(P + at("Scat", t) + ".Kind", e.Kind, f.Kind);
      c.same(P + at("Scat", t) + ".Value1", e.Value1, f.Value1);
      c.same(P + at("Scat", t) + ".Value2", e.Value2, f.Value2);
      c.same(P + at("Scat", t) + ".N_Table", e.N_Table, f.N_Table);
      for (int i = 1; i <= D::N_FORM; ++i) {
        c.same(P + at("Scat", t) + at(".Table", i), e.Table(i), f.Table(i));
        c.same(P + at("Scat", t) + at(".Abscissa", i), e.Abscissa(i), f.Abscissa(i), 5.0e-4f);
      }
    }
  }

  int row = 0;
  for (int k = 1; k <= r.Nph; ++k) {
    const RD::Phase_Record& p = a.phase(k);
    const RD::Phase_Record& q = b.phase(k);
    const std::string P = at("Phase", k) + ".";
    for (auto [name, x, y] :
         {std::tuple{"Nat", p.Nat, q.Nat}, {"Jbt", p.Jbt, q.Jbt}, {"Isy", p.Isy, q.Isy}, {"Jvi", p.Jvi, q.Jvi},
          {"Jdi", p.Jdi, q.Jdi}, {"Hel", p.Hel, q.Hel}, {"Dis", p.Dis, q.Dis}, {"Mom", p.Mom, q.Mom},
          {"Ter", p.Ter, q.Ter}, {"Str", p.Str, q.Str}, {"Furth", p.Furth, q.Furth}, {"Nvk", p.Nvk, q.Nvk},
          {"Sol", p.Sol, q.Sol}, {"More", p.More, q.More}, {"N_Domains", p.N_Domains, q.N_Domains},
          {"Ang", p.Ang, q.Ang}, {"Nsym", p.Nsym, q.Nsym}, {"Cen", p.Cen, q.Cen}, {"Laue", p.Laue, q.Laue},
          {"Hall_Flag", p.Hall_Flag, q.Hall_Flag}, {"Magnetic_Symbol", p.Magnetic_Symbol, q.Magnetic_Symbol},
          {"N_Commands", p.N_Commands, q.N_Commands}, {"Strain_Model", p.Strain_Model, q.Strain_Model},
          {"Size_Model", p.Size_Model, q.Size_Model}, {"Multiplicity", p.Multiplicity, q.Multiplicity},
          {"Layer_Axis", p.Layer_Axis, q.Layer_Axis}})
      c.same(P + name, x, y);
    c.same(P + "ATZ", p.ATZ, q.ATZ, 5.0e-4f);
    c.same(P + "Name", p.Name.view(), q.Name.view());
    c.same(P + "SpaceGroup_Symbol", p.SpaceGroup_Symbol.view(), q.SpaceGroup_Symbol.view());
    c.same(P + "Nvk_Sign", p.Nvk_Sign.view(), q.Nvk_Sign.view());
    c.same(P + "Cell_Info", p.Cell_Info.view(), q.Cell_Info.view());
    for (int i = 1; i <= p.N_Commands; ++i) c.same(P + at("Commands", i), p.Commands(i).view(), q.Commands(i).view());
    for (int i = 1; i <= p.Nsym; ++i) {
      c.same(P + at("Op", i) + ".Rot", p.Op(i).Rot, q.Op(i).Rot);
      for (int j = 1; j <= 3; ++j) c.same(P + at("Op", i) + at(".Tr", j), p.Op(i).Tr(j), q.Op(i).Tr(j));
    }
    for (int i = 1; i <= 3; ++i) {
      c.same(P + at("Transf_T", i), p.Transf_T(i), q.Transf_T(i), 5.0e-5f);
      for (int j = 1; j <= 3; ++j) c.same(P + at("Transf_M", i, j), p.Transf_M(i, j), q.Transf_M(i, j), 5.0e-2f);
    }
    for (int n = 1; n <= npatt; ++n) {
      const RD::Phase_Pattern_Record& u = a.phase_pattern(k, n);
      const RD::Phase_Pattern_Record& v = b.phase_pattern(k, n);
      const std::string Q = at("Phase_Pattern", k, n) + ".";
      for (auto [name, x, y] : {std::tuple{"Contributes", u.Contributes, v.Contributes}, {"Irf", u.Irf, v.Irf},
                                {"Npr", u.Npr, v.Npr}, {"Nsp_Ref", u.Nsp_Ref, v.Nsp_Ref},
                                {"Ph_Shift", u.Ph_Shift, v.Ph_Shift}, {"Num_ScaleFact", u.Num_ScaleFact, v.Num_ScaleFact},
                                {"Jtyp", u.Jtyp, v.Jtyp}, {"naxes", u.naxes, v.naxes},
                                {"N_Int_steps", u.N_Int_steps, v.N_Int_steps}})
        c.same(Q + name, x, y);
      c.same(Q + "Brind", u.Brind, v.Brind, 5.0e-4f);
      c.same(Q + "Rmua", u.Rmua, v.Rmua, 5.0e-4f);
      c.same(Q + "Rmub", u.Rmub, v.Rmub, 5.0e-4f);
      c.same(Q + "Rmuc", u.Rmuc, v.Rmuc, 5.0e-4f);
      for (int i = 1; i <= 6; ++i) c.same(Q + at("Cell", i), u.Cell(i), v.Cell(i));
      for (int i = 1; i <= RD::N_PRO; ++i)
        for (int j = 1; j <= 4; ++j) c.same(Q + at("Pref", j, i), u.Pref(j, i), v.Pref(j, i), 5.0e-3f);
      for (int i = 1; i <= D::MPAR; ++i) {
        c.same(Q + at("Val", i), u.Val(i), v.Val(i));
        c.same(Q + at("Code", i), u.Code(i), v.Code(i), 5.0e-3f);
      }
    }
    for (int i = 1; i <= p.Nat; ++i) {
      const RD::Control_Atom_Record& x = a.atoms(row + i);
      const RD::Control_Atom_Record& y = b.atoms(row + i);
      const std::string A = at("Atoms", row + i) + ".";
      c.same(A + "Atom", x.Atom.view(), y.Atom.view());
      c.same(A + "Typ", x.Typ.view(), y.Typ.view());
      c.same(A + "Comment", x.Comment.view(), y.Comment.view());
      for (auto [name, m, o] : {std::tuple{"N_t", x.N_t, y.N_t}, {"In", x.In, y.In}, {"Fin", x.Fin, y.Fin},
                                {"Spc", x.Spc, y.Spc}, {"Mag", x.Mag, y.Mag}, {"Vek", x.Vek, y.Vek}})
        c.same(A + name, m, o);
      for (int s = 1; s <= D::NAT_P; ++s) {
        c.same(A + at("Val", s), x.Val(s), y.Val(s));
        c.same(A + at("Code", s), x.Code(s), y.Code(s), 5.0e-3f);
      }
    }
    row += p.Nat;
  }
  return c.differences();
}

// ---------------------------------------------------------------- jobs

// Reads the control text as the job "code" of the working folder (with the NaCl data file beside it).
int read_job(const std::string& control, const std::string& code) {
  engine_test::write_job_files(control, code);
  // The presets keep the split-codes mark of an earlier job of the process; this job has not been set up.
  RD::Run.Codes_Decoded = RD::L_False;
  return engine_test::read_job_control_file(code);
}

// The writer's call as the end of the run makes it, with a clean error state.
bool write_control_file() {
  FE::Init_Engine_Error();
  return CW::Write_Control_File();
}

struct Round_Trip_Case {
  const char* file;
  const char* title;  // replaces the file's title when not empty
  const char* after = nullptr;   // a line of the file after which
  const char* insert = nullptr;  // these lines are put in
  const char* from = nullptr;    // and a line replaced
  const char* to = nullptr;      // by this one
  const char* shows = nullptr;   // a line the written file has
  const char* extra = nullptr;   // a file of the test data that the job reads as well
};

std::string edited(const Round_Trip_Case& k) {
  std::string control = read_text(Data_Dir + k.file);
  if (*k.title) control = std::string(k.title) + control.substr(control.find('\n'));
  if (k.after) {
    const size_t at = control.find(std::string(k.after) + "\n");
    EXPECT_NE(at, std::string::npos) << k.after;
    if (at != std::string::npos) control.insert(at + std::string(k.after).size() + 1, k.insert);
  }
  if (k.from) {
    const size_t at = control.find(k.from);
    EXPECT_NE(at, std::string::npos) << k.from;
    if (at != std::string::npos) control.replace(at, std::string(k.from).size(), k.to);
  }
  return control;
}

class Control_Writer : public ::testing::Test {
 protected:
  void SetUp() override {
    Vardex_Refinement_Cycles::Reset_Cycle_Variables();
    CW::Reset_Control_Writer_Variables();
  }
  // A failure a test provoked must not stop the set-up of the next one.
  void TearDown() override {
    Vardex_Refinement_Cycles::Reset_Cycle_Variables();
    CW::Reset_Control_Writer_Variables();
    FE::Init_Engine_Error();
  }
};

// Reading the rewritten file gives back the run data field by field, in both layouts, and the written file
// read and written again is the same text.
TEST_F(Control_Writer, ReadingTheRewrittenFileReproducesTheRunData) {
  const Round_Trip_Case cases[] = {
      {"nacl_n.pcr", ""},
      {"nacl_n_single.pcr", ""},                                    // classic file, title not COMM: multi layout
      {"nacl_n_single.pcr", "COMM NaCl neutron, classic layout"},   // stays in the classic layout
      {"pbso4_pnma.pcr", ""},
      {"pbso4_pnma.pcr", "COMM PbSO4 classic layout"},
      {"nacl_e0.pcr", "", nullptr, nullptr, nullptr, nullptr, nullptr, "nacl_e.dat"},  // electrons: Job 4, Jtyp 4
      // a time-of-flight bank, and the same with its microabsorption line announced by More
      {"nacl_tof0.pcr", "", nullptr, nullptr, nullptr, nullptr,
       "     5.000   11.00  7000.000    0.00    -2.000   21.00    90.000    0.00   0", "nacl_tof.dat"},
      {"nacl_tof0.pcr", "", "  5.00000  11.00 7000.000   0.00 -2.00000  21.00  90.0000   0.00   0",
       "  0.1 0 0.2 0 0.3 0\n", "90.0000   0.00   0", "90.0000   0.00   1",
       "  0.1000    0.00  0.2000    0.00  0.3000    0.00", "nacl_tof.dat"},
      {"nacl_tof10.pcr", "", nullptr, nullptr, nullptr, nullptr,
       "    2.900000   30.000000    1.000000   10.000000", "nacl_tof_cross.dat"},
      // an energy-dispersive pattern (Zero, StE1, StE2 in the calibration line), and with More 1
      {"nacl_edx0.pcr", "", nullptr, nullptr, nullptr, nullptr,
       "   0.03000   11.00  62.00000    0.00  -0.05000   21.00   11.4783    0.00   0", "nacl_edx.dat"},
      {"nacl_edx0.pcr", "", "   0.03000  11.00  62.0000   0.00 -0.05000  21.00  11.4783   0.00   0",
       "  0.1 0 0.2 0 0.3 0\n", "11.4783   0.00   0", "11.4783   0.00   1",
       "  0.1000    0.00  0.2000    0.00  0.3000    0.00", "nacl_edx.dat"},
      // a command block, and the VARY and FIX lines of the pattern
      {"nacl_n.pcr", "", "NaCl", "COMMANDS\nNN_GRID 4 4 4\nEND COMMANDS\n", nullptr, nullptr, "NN_GRID 4 4 4"},
      {"nacl_n.pcr", "", " 1.540000 1.540000  0.00000   80.000  8.0000  0.0000  0.0000   0.00    0.0000  0.0000",
       "VARY sycos\nFIX zero\n", nullptr, nullptr, "FIX zero"},
      // anisotropic atoms
      {"nacl_n.pcr", "", "                 0.00     0.00     0.00    51.00      0.00",
       "  0.00100  0.00200  0.00300  0.00000  0.00000  0.00000\n    0.00     0.00     0.00     0.00     0.00     0.00\n",
       "Cl     CL     0.50000  0.50000  0.50000  1.00000  0.0208333   0   0   0", 
       "Cl     CL     0.50000  0.50000  0.50000  1.00000  0.0208333   0   0   2",
       "      0.00100  0.00200  0.00300  0.00000  0.00000   0.00000"},
      // two preferred-orientation axes of the March-Dollase multi-axial model
      {"nacl_n.pcr", "", "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00",
       "     2     0\n  1.00  0.00  0.00      1.1000    0.000      0.4000    0.000\n"
       "  0.00  1.00  1.00      0.9000    0.000      0.6000    0.000\n",
       "   1   7   0   0   0   0   0   0   0   0   0   0   0   0", "   1   7   0   0   0   2   0   0   0   0   0   0   0   0",
       "  0.00  1.00  1.00      0.9000    0.000      0.6000    0.000"},
      // a phase zero shift
      {"nacl_n.pcr", "", "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00",
       "!  Zero_ph\n  0.010000  0.000000  0.000000\n  0.00  0.00  0.00\n", "   0   7   0   0   0\n",
       "   0   7   0   0   1\n", "      0.010000      0.000000      0.000000"},
      // resolution files: a keyword file and a table
      {"nacl_n_irf1.pcr", "", nullptr, nullptr, nullptr, nullptr, "nacl_n_irf_res1.irf", "nacl_n_irf_res1.irf"},
      {"nacl_n_irf4.pcr", "", nullptr, nullptr, nullptr, nullptr, "nacl_n_irf_res4.irf", "nacl_n_irf_res4.irf"},
      // the series and the Debye-like terms of the background (their Eps of 0.002 has no place in the F5.2 field)
      {"nacl_n_chebychev.pcr", "", nullptr, nullptr, "  40  0.002", "  40  0.01 ", nullptr, "nacl_n_chebychev.dat"},
      {"nacl_n_cosine.pcr", "", nullptr, nullptr, "  40  0.002", "  40  0.01 ", nullptr, "nacl_n_cosine.dat"},
      {"nacl_n_debye.pcr", "", nullptr, nullptr, "  40  0.002", "  40  0.01 ", nullptr, "nacl_n_debye.dat"},
      // two additional background profiles with the codes of their files
      {"nacl_n_profiles.pcr", "", nullptr, nullptr, "  40  0.002", "  40  0.01 ", "      nacl_bp1  nacl_bp2",
       "nacl_n_profiles.dat"},
      // Pearson VII peaks: the exponent's three terms in Shape1, X and Y
      {"nacl_n_pearson7.pcr", "", nullptr, nullptr, nullptr, nullptr, nullptr, "nacl_n_pearson7.dat"},
      // the split pseudo-Voigt's right-side widths and the additional shape line of it and of the tripled one
      {"nacl_n_split.pcr", "", nullptr, nullptr, nullptr, nullptr, "   0.180000  -0.220000   0.130000   0.400000   0.002000",
       "nacl_n_split.dat"},
      {"nacl_n_triple.pcr", "", nullptr, nullptr, nullptr, nullptr,
       "   0.00280  141.00   0.00200    0.00            Shape: Shp1 CShp1 & Shp2 CShp2", "nacl_n_triple.dat"},
      // the phase's reflections read from a file
      {"nacl_n.pcr", "", nullptr, nullptr, "   0   7   0   0   0", "   1   7   0   0   0", "   1   7    1      0      0"},
      // fixed relative intensities from the FILE_HKL file, whose cell replaces the control file's
      {"nacl_n_jbt3.pcr", "", nullptr, nullptr, nullptr, nullptr, "FILE_HKL 1 nacl_jbt3.hkl", "nacl_jbt3.hkl"},
      // the axial-divergence pseudo-Voigt with its additional shape line
      {"nacl_n_axial.pcr", "", nullptr, nullptr, nullptr, nullptr, nullptr, "nacl_n.dat"},
      {"nacl_n_axial_asym.pcr", "", nullptr, nullptr, nullptr, nullptr, nullptr, "nacl_n_axial_asym.dat"},
      // the numerical profile, with its table beside the job
      {"nacl_n_numerical.pcr", "", nullptr, nullptr, nullptr, nullptr, nullptr, "nacl_n.dat"},
      // a single crystal (Cry 1): the scale, extinction, cell and x-Lambda/2 lines of its phase
      {"anglesite_sx.pcr", "", nullptr, nullptr, nullptr, nullptr,
       "!-------> Scale, Extinction and  Cell Parameters for Pattern #  1"},
      // and with Num_ScaleFact 8 and its further line
      {"anglesite_sx.pcr", "", "  11.00 0 0 0 0 0", "  1.1 1.2 0 0 0 0\n  0 21.0 0 0 0 0\n", "  1.0000 0.0 0.0 0.0 0.0 0.0  0",
       "  1.0000 0.0 0.0 0.0 0.0 0.0  8", "!   Sc7        Sc8         Sc9         Sc10        Sc11        Sc12  "},
      // twin domains: the scale and five fractions, then the further line up to the eighth, which the writer
      // computes from the others (given so here)
      {"anglesite_sx.pcr", "", "  11.00 0 0 0 0 0", " 0.1 0.1 0.8 0 0 0\n 0 0 0 0 0 0\n",
       "   0   4   0   0   0    1213.0000   0   0   0\n",
       "   0   4   0   0   0    1213.0000   0   0   1\n!Jvi Jdi Hel Sol Mom Ter  Brind   RMua    RMub    RMuc   Jtyp  Nsp_Ref "
       "Ph_Shift N_Domains\n   0   0   0   0   0   0  1.0000  1.0000  0.0000  0.0000    0      0       0       8\n",
       "!       Dom 6       Dom 7       Dom 8"},
  };
  for (const Round_Trip_Case& k : cases) {
    SCOPED_TRACE(std::string(k.file) + " " + k.title);
    Scratch_Folder folder("writer_round_trip");
    if (k.extra) engine_test::write_file(k.extra, read_text(Data_Dir + k.extra));
    const std::string control = edited(k);
    ASSERT_EQ(read_job(control, "job"), 0) << control;
    Vardex_Test_Access::values<Vardex_Refinement_Cycles::Cycle_Store>().Chi2_Current = 3.25f;
    ASSERT_TRUE(write_control_file()) << FE::Error_Message.trimmed() << "\n" << read_text("job.new");
    const std::unique_ptr<Snapshot> written = take_snapshot();
    const std::string first = read_text("job.pcr");
    if (k.shows) {
      EXPECT_NE(first.find(std::string("\n") + k.shows + "\n"), std::string::npos) << first;
    }

    ASSERT_EQ(engine_test::read_job_control_file("job"), 0) << first;
    EXPECT_FLOAT_EQ(RD::Run.Previous_Chi2, 3.25f);
    const std::unique_ptr<Snapshot> again = take_snapshot();
    for (const std::string& d : compare(*written, *again)) ADD_FAILURE() << d;
    // The comparison itself sees a changed atom value and a changed code.
    auto changed = take_snapshot();
    changed->atoms(1).Val(4) += 0.01f;
    changed->phase_pattern(1, 1).Code(1) += 10.0f;
    EXPECT_EQ(compare(*written, *changed).size(), RD::Phase(1).Nat > 0 ? 2u : 1u);  // no atom without atoms

    ASSERT_TRUE(write_control_file());
    EXPECT_EQ(read_text("job.pcr"), first);
    EXPECT_FALSE(std::filesystem::exists("job.pcr.tmp"));
  }
}

// A setting of more decimals than its field's format (Eps in F5.2) is written with the decimals it needs, as far as
// the field's width holds, and the run ends with the file replaced; a value that no field of that width holds is
// refused as the job is read, by its name, before anything is written.
TEST_F(Control_Writer, SmallSettingsKeepTheirDecimals) {
  struct Case {
    const char* line;     // the cycle line of the job
    const char* written;  // as the rewritten file has it; nullptr: the job is refused
    const char* message = nullptr;
  };
  const Case cases[] = {
      {"  20 0.001  1.00  1.00  1.00  1.00", " 20 0.001  1.00  1.00  1.00  1.00"},
      {"  20 0.0015 0.005 1.00  1.00  1.00", " 20 .0015 0.005  1.00  1.00  1.00"},
      {"  20 0.10  1.00  1.00  1.00  12.5", " 20  0.10  1.00  1.00  1.00 12.50"},
      {"  20 0.00123  1.00  1.00  1.00  1.00", nullptr,
       " => Eps = 0.00123 has more decimals than its field of 5 columns in the control file holds"},
      {"  20 0.10  1.00  1.00  -0.00015  1.00", nullptr,
       " => R_pr = -0.00015 has more decimals than its field of 5 columns in the control file holds"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.line);
    Scratch_Folder folder("writer_small_settings");
    const std::string control =
        edited({"nacl_n.pcr", "", nullptr, nullptr, "  20  0.10  1.00  1.00  1.00  1.00", k.line});
    if (!k.written) {
      EXPECT_EQ(read_job(control, "job"), 100);
      EXPECT_EQ(ORVL_Text_Tools::Input_Error_Lines.lines(1).trimmed(), k.message);
      EXPECT_FALSE(std::filesystem::exists("job.new"));
      continue;
    }
    ASSERT_EQ(read_job(control, "job"), 0) << FE::Error_Message.trimmed();
    const std::unique_ptr<Snapshot> as_read = take_snapshot();
    ASSERT_TRUE(write_control_file()) << FE::Error_Message.trimmed();
    EXPECT_FALSE(std::filesystem::exists("job.new"));
    const std::vector<std::string> lines = file_lines("job.pcr");
    EXPECT_NE(std::find(lines.begin(), lines.end(), k.written), lines.end()) << read_text("job.pcr");
    ASSERT_EQ(engine_test::read_job_control_file("job"), 0);
    EXPECT_EQ(RD::Run.Eps, as_read->run.Eps);
    EXPECT_EQ(RD::Run.R_at, as_read->run.R_at);
    EXPECT_EQ(RD::Run.R_gl, as_read->run.R_gl);
  }
}

// Every real number of a job's data lines, given a small and a large value in turn: where the job takes the value,
// the file written gives back the run data as they were read, each field within the precision its line carries.
// (The comparison is the writer's own read-back check made field by field, which the test leaves out for speed.)
TEST_F(Control_Writer, EveryFieldTakesSmallAndLargeValuesBack) {
  struct Job {
    const char* file;
    const char* extra;
  };
  const Job jobs[] = {{"nacl_n.pcr", nullptr}, {"nacl_tof0.pcr", "nacl_tof.dat"}, {"anglesite_sx.pcr", nullptr}};
  const char* const values[] = {"0.0013", "-9876.5"};
  for (const Job& job : jobs) {
    const std::vector<std::string> lines = file_lines(Data_Dir + job.file);
    int tried = 0, taken = 0;
    // True when the job takes the lines; then the written file must give back what they gave.
    const auto round_trip = [&](const std::vector<std::string>& changed) {
      std::string control;
      for (const std::string& l : changed) control += l + "\n";
      Scratch_Folder folder("writer_field_sweep");
      if (job.extra) engine_test::write_file(job.extra, read_text(Data_Dir + job.extra));
      ++tried;
      if (read_job(control, "job") != 0) return false;  // a value the job cannot take, refused as it is read
      ++taken;
      const std::unique_ptr<Snapshot> as_read = take_snapshot();
      Vardex_Test_Access::values<CW::Control_Writer_Store>().Read_Back_Check = false;
      EXPECT_TRUE(write_control_file()) << FE::Error_Message.trimmed();
      EXPECT_EQ(engine_test::read_job_control_file("job"), 0) << read_text("job.pcr");
      const std::unique_ptr<Snapshot> again = take_snapshot();
      for (const std::string& d : compare(*as_read, *again)) ADD_FAILURE() << d;
      return true;
    };
    for (size_t row = 1; row < lines.size(); ++row) {  // the title is no number
      const std::string& line = lines[row];
      if (line.empty() || line[0] == '!') continue;
      std::vector<std::pair<size_t, size_t>> reals;  // where each real number of the line stands, and its length
      for (size_t at = line.find_first_not_of(' '); at != std::string::npos; at = line.find_first_not_of(' ', at)) {
        const size_t end = std::min(line.find(' ', at), line.size());
        const std::string token = line.substr(at, end - at);
        char* stop = nullptr;
        (void)std::strtod(token.c_str(), &stop);
        if (token.find('.') != std::string::npos && *stop == '\0') reals.emplace_back(at, end - at);
        at = end;
      }
      if (reals.empty()) continue;
      // The whole line at once; field by field where the job refuses one of them.
      for (const char* value : values) {
        SCOPED_TRACE(std::string(job.file) + " line " + std::to_string(row + 1) + ": " + value);
        std::vector<std::string> changed = lines;
        for (auto r = reals.rbegin(); r != reals.rend(); ++r) changed[row].replace(r->first, r->second, value);
        if (round_trip(changed) || reals.size() == 1) continue;
        for (const auto& [from, length] : reals) {
          SCOPED_TRACE("field at column " + std::to_string(from + 1));
          changed = lines;
          changed[row].replace(from, length, value);
          round_trip(changed);
        }
      }
    }
    EXPECT_GT(taken, tried / 3) << job.file;
  }
}

// Values a refinement changed (atom, profile, cell and global slots) come back from the rewritten file.
TEST_F(Control_Writer, RefinedValuesComeBack) {
  Scratch_Folder folder("writer_refined");
  ASSERT_EQ(read_job(read_text(Data_Dir + "pbso4_pnma.pcr"), "job"), 0);
  struct Slot {
    const char* what;
    float* value;
    float next;
    float tol;
  };
  const Slot slots[] = {
      {"Atoms(1).Val(1)", &RD::Atoms(1).Val(1), 0.18831f, 5.0e-6f},
      {"Atoms(3).Val(4)", &RD::Atoms(3).Val(4), 0.87654f, 5.0e-6f},
      {"Atoms(5).Val(5)", &RD::Atoms(5).Val(5), 0.98765f, 5.0e-6f},
      {"Phase_Pattern(1,1).Val(1)", &RD::Phase_Pattern(1, 1).Val(1), 1.2345e-3f, 5.0e-8f},
      {"Phase_Pattern(1,1).Val(3)", &RD::Phase_Pattern(1, 1).Val(3), 0.031234f, 5.0e-7f},
      {"Phase_Pattern(1,1).Val(16)", &RD::Phase_Pattern(1, 1).Val(16), 0.045678f, 5.0e-7f},
      {"Phase_Pattern(1,1).Val(14)", &RD::Phase_Pattern(1, 1).Val(14), 0.01234f, 5.0e-6f},
      {"Pattern(1).Glb(1)", &RD::Pattern(1).Glb(1), -0.01876f, 5.0e-6f},
      {"Pattern(1).Glb(15)", &RD::Pattern(1).Glb(15), -11.876f, 5.0e-4f},
  };
  // The cell constants are set as a whole record, its volume with them.
  const std::pair<int, float> cell[] = {{1, 8.478123f}, {3, 6.958765f}};
  for (const Slot& s : slots) *s.value = s.next;
  for (const auto& [k, v] : cell) RD::Set_Cell(RD::Phase_Pattern(1, 1).Cell, k, v);
  ASSERT_TRUE(write_control_file());
  ASSERT_EQ(engine_test::read_job_control_file("job"), 0);
  for (const Slot& s : slots) EXPECT_NEAR(*s.value, s.next, s.tol) << s.what;
  for (const auto& [k, v] : cell) EXPECT_NEAR(RD::Phase_Pattern(1, 1).Cell(k), v, 5.0e-6f) << "Phase_Pattern(1,1).Cell(" << k << ")";
}

// After the set-up the codes are split into parameter numbers and multipliers; the file gets the code words
// back. After refinement cycles the refined values are what the file carries.
TEST_F(Control_Writer, CodeWordsAndValuesAfterTheCycles) {
  for (bool cycles : {false, true}) {
    SCOPED_TRACE(cycles ? "after the cycles" : "after the set-up");
    Scratch_Folder folder("writer_cycles");
    ASSERT_EQ(read_job(read_text(Data_Dir + "nacl_n.pcr"), "nacl_n"), 0);
    const std::unique_ptr<Snapshot> as_read = take_snapshot();
    engine_test::set_up_job("nacl_n.pcr", "nacl_n");
    ASSERT_TRUE(RD::is_true(RD::Run.Codes_Decoded));
    if (cycles) {
      const engine_test::Cycle_Run r = engine_test::run_cycles();
      ASSERT_EQ(r.status, -1);
    }
    engine_test::close_job();
    ASSERT_TRUE(write_control_file()) << FE::Error_Message.trimmed();
    EXPECT_FALSE(RD::is_true(RD::Run.Codes_Decoded));
    const std::unique_ptr<Snapshot> written = take_snapshot();
    ASSERT_EQ(engine_test::read_job_control_file("nacl_n"), 0);
    const std::unique_ptr<Snapshot> again = take_snapshot();
    for (int s = 1; s <= 5; ++s)
      for (int row = 1; row <= 2; ++row) {
        EXPECT_FLOAT_EQ(again->atoms(row).Code(s), as_read->atoms(row).Code(s)) << row << " " << s;
        EXPECT_NEAR(again->atoms(row).Val(s), written->atoms(row).Val(s), 6.0e-6f) << row << " " << s;
      }
    for (int s : {1, 2, 3, 4, 5, 12, 13, 14, 15, 16, 17}) {
      EXPECT_FLOAT_EQ(again->phase_pattern(1, 1).Code(s), as_read->phase_pattern(1, 1).Code(s)) << s;
      EXPECT_NEAR(again->phase_pattern(1, 1).Val(s), written->phase_pattern(1, 1).Val(s),
                  6.0e-6f + 6.0e-5f * std::fabs(written->phase_pattern(1, 1).Val(s)))
          << s;
    }
    for (int s = 1; s <= 6; ++s) {
      EXPECT_FLOAT_EQ(again->phase_pattern(1, 1).Code(5 + s), as_read->phase_pattern(1, 1).Code(5 + s)) << s;
      EXPECT_NEAR(again->phase_pattern(1, 1).Cell(s), written->phase_pattern(1, 1).Cell(s), 6.0e-6f) << s;
    }
    for (int s = 1; s <= 19; ++s) {
      EXPECT_FLOAT_EQ(again->pattern(1).Glb_Code(s), as_read->pattern(1).Glb_Code(s)) << s;
      EXPECT_NEAR(again->pattern(1).Glb(s), written->pattern(1).Glb(s), 5.0e-4f) << s;
    }
    if (cycles) {
      EXPECT_NE(written->phase_pattern(1, 1).Val(1), as_read->phase_pattern(1, 1).Val(1));
    }
  }
}

// The cycle at which the screen reports convergence, 0 when it does not.
int convergence_cycle(const std::vector<std::string>& lines) {
  const std::string tag = "Convergence reached at this CYCLE !!!!: CYCLE No.";
  for (const std::string& l : lines)
    if (const size_t at = l.find(tag); at != std::string::npos) return std::stoi(l.substr(at + tag.size()));
  return 0;
}

// A refinement whose control file was rewritten starts the next run at its converged point: the second run
// converges within two cycles, at the same chi-square and values well inside their standard deviations.
TEST_F(Control_Writer, SecondRunStartsAtTheConvergedPoint) {
  Scratch_Folder folder("writer_second_run");
  std::string text = read_text(Data_Dir + "nacl_n0.pcr");
  const std::string flags = "   1   7   0   0   0   0   0   0   0   0   0   0   0   0\n";
  const size_t at = text.find(flags);
  ASSERT_NE(at, std::string::npos);
  text.replace(at + 24, 4, "   1");  // weights from the calculated counts, as for counting noise
  engine_test::set_up_job_text(text, "nacl_n0", "nacl_n_noisy.dat");
  const engine_test::Cycle_Run first = engine_test::run_cycles();
  engine_test::close_job();
  ASSERT_EQ(first.status, -1);
  ASSERT_GE(convergence_cycle(first.lines), 1);
  const float first_chi2 = Vardex_Refinement_Cycles::Chi2_Current;
  const std::unique_ptr<Snapshot> refined = take_snapshot();
  std::vector<float> sigma;
  for (int i = 1; i <= RD::Run.N_Refined; ++i) sigma.push_back(D::SVALX(i));
  ASSERT_TRUE(write_control_file());

  engine_test::set_up_job_text(read_text("nacl_n0.pcr"), "nacl_n0", "nacl_n_noisy.dat");
  EXPECT_FLOAT_EQ(RD::Run.Previous_Chi2, std::stof(vx::rt::sformat("(g14.4)", first_chi2)));
  const engine_test::Cycle_Run second = engine_test::run_cycles();
  engine_test::close_job();
  ASSERT_EQ(second.status, -1);
  const int c = convergence_cycle(second.lines);
  EXPECT_GE(c, 1);
  EXPECT_LE(c, 2);
  EXPECT_NEAR(Vardex_Refinement_Cycles::Chi2_Current, first_chi2, 1.0e-3f * first_chi2);
  struct Value {
    const char* name;
    int parameter;
    float before;
    float after;
  };
  const Value values[] = {
      {"Zero", 1, refined->pattern(1).Glb(1), RD::Pattern(1).Glb(1)},
      {"B(Na)", 4, refined->atoms(1).Val(4), RD::Atoms(1).Val(4)},
      {"B(Cl)", 5, refined->atoms(2).Val(4), RD::Atoms(2).Val(4)},
      {"Scale", 6, refined->phase_pattern(1, 1).Val(1), RD::Phase_Pattern(1, 1).Val(1)},
      {"U", 7, refined->phase_pattern(1, 1).Val(3), RD::Phase_Pattern(1, 1).Val(3)},
      {"a", 11, refined->phase_pattern(1, 1).Cell(1), RD::Phase_Pattern(1, 1).Cell(1)},
  };
  for (const Value& v : values) {
    ASSERT_LE(v.parameter, static_cast<int>(sigma.size()));
    EXPECT_LE(std::fabs(v.after - v.before), 0.1f * sigma[static_cast<size_t>(v.parameter - 1)]) << v.name;
  }
}

// The rewritten nacl_n job, line by line. The golden was checked by hand against the line formats: title (A);
// "! Current global Chi2 (Bragg contrib.) = " with G14.4; "NPATT  " (A,I5,6X,90I2) trimmed + the flags text;
// "W_PAT  " (A,90F6.3); the 17I4 global line; the 14I4 job line with "  !-> Patt#:" I2; the "!" and file-name
// lines; the 6I4 and 11I4 output-flag lines; the wavelength header (A,A,I2) and its
// (2F9.6,F9.5,F9.3,3F8.4,F8.2,1X,F9.4,F8.4) line; the (I3,1X,5(F5.2,1X)) cycle line and the
// (F11.4,F11.6,F11.4,2F8.3) range line; "(I8,A)" parameter count; the "(3(F9.5,f7.1),f9.6,f8.2,i4)" zero line;
// the polynomial background header (A,I3,A) and (6F12.3,/,6F12.2); the phase banner (A,79A1) with the
// (A,I3,A,I3,A,F8.2) R_Bragg line; the (7I4,F16.4,2I4) phase line; the contributions (A,I3,A) and (90I2); the
// (2I4,I5,2I7) and (7F7.3) per-pattern lines; the (A20,'     <--Space group symbol') line; the atom lines
// "(a,1x,a,2x,4f9.5,f10.5,3i4,i5,2x,a/13x,4f9.2,f10.2)"; the (G12.5,5F10.5,I8,/,F12.5,5F10.3) scale lines; the
// (7F11.6,I5,/,7F11.3) width lines; the (6F11.6,3X,A,/,6F11.5) cell lines; the (8F9.5,/,8F9.2) Npr 7 lines; and
// the (2F12.3,I8) plot line.
TEST_F(Control_Writer, RewrittenNaClMatchesTheGolden) {
  Scratch_Folder folder("writer_golden");
  ASSERT_EQ(read_job(read_text(Data_Dir + "nacl_n.pcr"), "nacl_n"), 0);
  Vardex_Test_Access::values<Vardex_Refinement_Cycles::Cycle_Store>().Chi2_Current = 1.234f;
  Vardex_Test_Access::tables<CW::Control_Writer_Store>().R_Bragg(1, 1) = 4.56f;
  ASSERT_TRUE(write_control_file());
  vxtest::ExpectSameLines(file_lines("nacl_n.pcr"), vxtest::Fixture("engine/writer", "nacl_n_rewritten.pcr"));
}

// ---------------------------------------------------------------- lines of the written file

std::vector<std::string> lines_of(const std::string& path) { return file_lines(path); }

// The line after the first line that begins with the head; empty when there is none.
std::string line_after(const std::vector<std::string>& lines, const std::string& head) {
  for (size_t i = 0; i + 1 < lines.size(); ++i)
    if (lines[i].rfind(head, 0) == 0) return lines[i + 1];
  return "";
}

bool has_line_beginning(const std::vector<std::string>& lines, const std::string& head) {
  for (const std::string& l : lines)
    if (l.rfind(head, 0) == 0) return true;
  return false;
}

std::vector<int> ints_of(const std::string& line) {
  std::istringstream in(line);
  std::vector<int> v;
  for (int x; in >> x;) v.push_back(x);
  return v;
}

// Pcr 1 replaces the job's control file; any other value but 0 writes the ".new" file and leaves the control
// file as it was; 0 writes nothing.
TEST_F(Control_Writer, PcrChoosesTheFile) {
  struct Case {
    int pcr;
    bool pcr_rewritten;
    bool new_written;
  };
  for (const Case& k : {Case{0, false, false}, Case{1, true, false}, Case{2, false, true}, Case{3, false, true}}) {
    SCOPED_TRACE("Pcr " + std::to_string(k.pcr));
    Scratch_Folder folder("writer_pcr");
    const std::string original = read_text(Data_Dir + "nacl_n.pcr");
    ASSERT_EQ(read_job(original, "job"), 0);
    RD::Run.Pcr = k.pcr;
    EXPECT_TRUE(write_control_file());
    EXPECT_FALSE(FE::Error_Flag);
    EXPECT_EQ(read_text("job.pcr") != original, k.pcr_rewritten);
    EXPECT_EQ(std::filesystem::exists("job.new"), k.new_written);
    if (k.new_written) {
      // The Pcr written is the run's own at the time of writing.
      EXPECT_EQ(ints_of(line_after(lines_of("job.new"), "!Mat Pcr NLI Rpa Sym Sho")).at(1), k.pcr);
      EXPECT_FALSE(std::filesystem::exists("job.new.tmp"));
    }
  }
}

// Whatever stops the file from being written completely, the target keeps its content, no temporary file is
// left, and the failure is reported, never announced as a success.
TEST_F(Control_Writer, AFailedWriteLeavesTheTargetUntouched) {
  const std::string original = read_text(Data_Dir + "nacl_n.pcr");
  struct Case {
    const char* what;
    int pcr;
    const char* blocker;  // a non-empty folder put in the way
    bool limit_size;      // the process may not write files past a few bytes
    const char* message;
  };
  const Case cases[] = {
      {"temporary file cannot be made", 1, "job.pcr.tmp", false, "Error opening file: job.pcr.tmp"},
      {".new cannot be opened", 2, "job.new.tmp", false, "Error opening file: job.new"},
      {".new cannot be replaced", 2, "job.new", false, "Error replacing file: job.new by job.new.tmp (job.new left unchanged)"},
      {"disk full while writing", 1, nullptr, true, "Error writing file: job.pcr.tmp (job.pcr left unchanged)"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Scratch_Folder folder("writer_failure");
    ASSERT_EQ(read_job(original, "job"), 0);
    RD::Run.Pcr = k.pcr;
    if (k.blocker) {
      std::filesystem::create_directories(std::string(k.blocker) + "/inside");
    }
    bool ok = true;
    if (k.limit_size) {
      rlimit old{};
      getrlimit(RLIMIT_FSIZE, &old);
      rlimit small = old;
      small.rlim_cur = 512;
      auto previous = signal(SIGXFSZ, SIG_IGN);
      setrlimit(RLIMIT_FSIZE, &small);
      ok = write_control_file();
      setrlimit(RLIMIT_FSIZE, &old);
      signal(SIGXFSZ, previous);
    } else {
      ok = write_control_file();
    }
    EXPECT_FALSE(ok);
    EXPECT_TRUE(FE::Error_Flag);
    EXPECT_EQ(FE::Error_Message.trimmed(), k.message);
    EXPECT_EQ(read_text("job.pcr"), original);
    if (!k.blocker) {
      EXPECT_FALSE(std::filesystem::exists("job.pcr.tmp"));
    }
    if (k.pcr != 1 && std::string(k.blocker) != "job.new") {
      EXPECT_FALSE(std::filesystem::exists("job.new"));
    }
  }
}

// Before it replaces the control file the file written is read back through the control-file reader, in a copy
// of the process: a file the reader refuses (a limit on parameter 0, which no run has) or one whose
// run data give other lines (an Eps of 0.004 written as 0.00, which the reader takes as 0.01) leaves the control
// file as it was and goes to .new, and the screen says why. The run keeps its own data.
TEST_F(Control_Writer, AFileThatDoesNotReadBackGoesToTheNewFile) {
  struct Case {
    const char* what;
    std::function<void()> change;
    std::vector<std::string> screen;
  };
  const Case cases[] = {
      {"refused", [] { RD::Run.Nre = 1; },
       {" => Control file job.pcr not replaced: the file written does not read back: the reader refuses it:",
        " =>  Limit line   1: parameter number     0 outside 1 to   500"}},
      // an Eps below the reader's least, which it takes as its default
      {"read as other values", [] { RD::Run.Eps = 0.0004f; },
       {" => Control file job.pcr not replaced: the file written does not read back: line 21 reads back as other "
        "values:",
        " =>  ' 20 .0004  1.00  1.00  1.00  1.00'", " =>  ' 20  0.01  1.00  1.00  1.00  1.00'"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Scratch_Folder folder("writer_read_back");
    const std::string original = read_text(Data_Dir + "nacl_n.pcr");
    ASSERT_EQ(read_job(original, "job"), 0);
    k.change();
    const RD::Run_Record run = RD::Run;
    // Marks a reading in this process would clear.
    ASSERT_TRUE(D::Y.allocated() && D::Y.size() > 0);
    D::Y(1, 1) = 123.5f;
    RD::Phase_Pattern(1, 1).N_Refl = 77;
    engine_test::Screen_Capture screen;
    EXPECT_FALSE(write_control_file());
    EXPECT_EQ(screen.lines(), k.screen);
    EXPECT_EQ(FE::Error_Message.trimmed(), "job.pcr left unchanged; the values of the run are in job.new");
    EXPECT_EQ(read_text("job.pcr"), original);
    EXPECT_TRUE(std::filesystem::exists("job.new"));
    EXPECT_FALSE(std::filesystem::exists("job.pcr.tmp"));
    // The reading of the copy left this process's run data alone.
    EXPECT_EQ(RD::Run.Nre, run.Nre);
    EXPECT_EQ(RD::Run.Eps, run.Eps);
    EXPECT_EQ(RD::Run.Title.view(), run.Title.view());
    EXPECT_EQ(D::Y(1, 1), 123.5f);
    EXPECT_EQ(RD::Phase_Pattern(1, 1).N_Refl, 77);
    EXPECT_TRUE(vx::rt::is_open(6));
  }
}

// An existing control file that cannot be opened for writing is not replaced either: the values go to .new.
// (The administrator can write any file: there the check is that the file is replaced.)
TEST_F(Control_Writer, AReadOnlyControlFileIsNotReplaced) {
  Scratch_Folder folder("writer_read_only");
  const std::string original = read_text(Data_Dir + "nacl_n.pcr");
  ASSERT_EQ(read_job(original, "job"), 0);
  std::filesystem::permissions("job.pcr", std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                              std::filesystem::perms::others_read);
  const bool writable_anyway = ::access("job.pcr", W_OK) == 0;
  engine_test::Screen_Capture screen;
  const bool ok = write_control_file();
  if (writable_anyway) {
    EXPECT_TRUE(ok);
    EXPECT_NE(read_text("job.pcr"), original);
    GTEST_SKIP() << "this user can write a read-only file";
  }
  EXPECT_FALSE(ok);
  EXPECT_EQ(screen.lines(),
            (std::vector<std::string>{" => Control file job.pcr not replaced: it cannot be opened for writing"}));
  EXPECT_EQ(read_text("job.pcr"), original);
  EXPECT_TRUE(std::filesystem::exists("job.new"));
}

// Automatic numbering is written off, with 0 refined parameters, when a profile-matching phase has Irf 0 in some
// pattern; the run keeps its own count.
TEST_F(Control_Writer, AutomaticNumberingRule) {
  // Run data no control file of this build gives: automatic numbering (Aut 1) and profile-matching phases are refused by the reader of this build.
  Vardex_Test_Access::values<CW::Control_Writer_Store>().Read_Back_Check = false;
  struct Case {
    bool aut;
    int jbt;
    int irf;
    int aut_written;
    int npar_written;
  };
  for (const Case& k : {Case{false, 0, 0, 0, 11}, Case{true, 0, 0, 1, 11}, Case{true, 2, 0, 0, 0},
                        Case{true, 2, 2, 1, 11}, Case{true, -2, 0, 1, 11}}) {
    SCOPED_TRACE("Aut " + std::to_string(k.aut) + " Jbt " + std::to_string(k.jbt) + " Irf " + std::to_string(k.irf));
    Scratch_Folder folder("writer_aut");
    ASSERT_EQ(read_job(read_text(Data_Dir + "nacl_n.pcr"), "job"), 0);
    RD::Run.Aut = k.aut ? RD::L_True : RD::L_False;
    RD::Phase(1).Jbt = k.jbt;
    RD::Phase_Pattern(1, 1).Irf = k.irf;
    ASSERT_TRUE(write_control_file());
    const auto lines = lines_of("job.pcr");
    EXPECT_EQ(ints_of(line_after(lines, "!Nph Dum Ias Nre Cry Opt Aut")).at(6), k.aut_written);
    bool found = false;
    for (const std::string& l : lines)
      if (l.find("    !Number of refined parameters") != std::string::npos) {
        EXPECT_EQ(l, vx::rt::sformat("(I8,A)", k.npar_written, "    !Number of refined parameters"));
        found = true;
      }
    EXPECT_TRUE(found);
    EXPECT_EQ(RD::Run.N_Refined, 11);
  }
}

// The head of the file: the chi-square line only for a positive chi-square, the file-name line only in the
// classic layout.
TEST_F(Control_Writer, HeadLines) {
  struct Case {
    const char* title;
    float chi2;
    std::vector<std::string> head;
  };
  const Case cases[] = {
      {"COMM classic", 0.0f, {"COMM classic", "! Files => DAT-file: job.dat,  PCR-file: job", "!Job Npr Nph Nba"}},
      {"COMM classic", -1.0f, {"COMM classic", "! Files => DAT-file: job.dat,  PCR-file: job", "!Job Npr Nph Nba"}},
      {"COMM classic", 1234.4f,
       {"COMM classic", "! Current global Chi2 (Bragg contrib.) =      1234.    ",
        "! Files => DAT-file: job.dat,  PCR-file: job", "!Job Npr Nph Nba"}},
      {"COMM classic", 12345.6f,
       {"COMM classic", "! Current global Chi2 (Bragg contrib.) =     0.1235E+05",
        "! Files => DAT-file: job.dat,  PCR-file: job", "!Job Npr Nph Nba"}},
      {"Comm is not COMM", 0.5f,
       {"Comm is not COMM", "! Current global Chi2 (Bragg contrib.) =     0.5000    ", "NPATT      1       1 <- "}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.title);
    Scratch_Folder folder("writer_head");
    std::string control = read_text(Data_Dir + "nacl_n_single.pcr");
    control = std::string(k.title) + control.substr(control.find('\n'));
    ASSERT_EQ(read_job(control, "job"), 0);
    Vardex_Test_Access::values<Vardex_Refinement_Cycles::Cycle_Store>().Chi2_Current = k.chi2;
    ASSERT_TRUE(write_control_file());
    const auto lines = lines_of("job.pcr");
    ASSERT_GE(lines.size(), k.head.size());
    for (size_t i = 0; i < k.head.size(); ++i) EXPECT_EQ(lines[i].substr(0, k.head[i].size()), k.head[i]) << i;
  }
}

// Signs the reader took off go back into the file, the run data keeping them apart (the same after a second call):
// a negative Nba, Ratio and muR; the second-wavelength widths come with the negative Ratio.
TEST_F(Control_Writer, SignsComeBack) {
  Scratch_Folder folder("writer_signs");
  ASSERT_EQ(read_job(read_text(Data_Dir + "nacl_n.pcr"), "job"), 0);
  RD::Pattern_Record& p = RD::Pattern(1);
  p.Nba = 3;
  p.Nba_Sign = -1;
  for (int i = 14; i <= 25; ++i) {
    p.Glb(i) = 0.5f * static_cast<float>(i);
    p.Glb_Code(i) = 0.0f;
  }
  p.Negative_Ratio = 1;
  p.Weights(2) = 0.5f;
  p.Iabscor = 4;
  p.muR(1) = 0.25f;
  p.muR2(1) = 0.25f;  // as the reader takes it for a Ratio below 1 without its own
  RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(1, 1);
  pp.Val(43) = 0.01f;
  pp.Val(44) = -0.02f;
  pp.Val(45) = 0.03f;
  pp.Code(43) = 121.0f;
  for (int call = 1; call <= 2; ++call) {
    SCOPED_TRACE("call " + std::to_string(call));
    ASSERT_TRUE(write_control_file());
    EXPECT_EQ(p.Nba, 3);
    EXPECT_FLOAT_EQ(p.Weights(2), 0.5f);
    EXPECT_FLOAT_EQ(p.muR(1), 0.25f);
    const auto lines = lines_of("job.pcr");
    EXPECT_EQ(ints_of(line_after(lines, "!Job Npr Nba")).at(2), -3);
    EXPECT_EQ(line_after(lines, "! Lambda1  Lambda2    Ratio"),
              " 1.540000 1.540000 -0.50000   80.000  8.0000  0.0000 -0.2500    0.00    0.0000  0.2500");
    EXPECT_EQ(line_after(lines, "!Additional U,V,W parameters for Lambda2"),
              "   0.010000  -0.020000   0.030000   <--  U2,V2,W2 for lambda(2) ");
    EXPECT_TRUE(has_line_beginning(lines, "!   Background coefficients/codes  for Pattern#  1  (Polynomial of 9th"));
  }
  ASSERT_EQ(engine_test::read_job_control_file("job"), 0);
  EXPECT_EQ(p.Nba, 3);
  EXPECT_EQ(p.Nba_Sign, -1);
  EXPECT_EQ(p.Negative_Ratio, 1);
  EXPECT_FLOAT_EQ(p.Weights(2), 0.5f);
  EXPECT_EQ(p.Iabscor, 4);
  EXPECT_FLOAT_EQ(p.muR(1), 0.25f);
  for (int i = 14; i <= 25; ++i) EXPECT_FLOAT_EQ(p.Glb(i), 0.5f * static_cast<float>(i)) << i;
  EXPECT_FLOAT_EQ(pp.Val(44), -0.02f);
  EXPECT_FLOAT_EQ(pp.Code(43), 121.0f);
}

// Background points, interpolated (Nba 2 or more) or through a spline (Nba below -5), are written and read back
// with their codes, refined and fixed.
TEST_F(Control_Writer, BackgroundPoints) {
  for (int nba : {10, -10}) {
    SCOPED_TRACE("Nba " + std::to_string(nba));
    Scratch_Folder folder("writer_points");
    ASSERT_EQ(read_job(read_text(Data_Dir + "nacl_n.pcr"), "job"), 0);
    RD::Pattern_Record& p = RD::Pattern(1);
    p.Nba = std::abs(nba);
    p.Nba_Sign = nba < 0 ? -1 : 1;
    for (int i = 1; i <= 10; ++i) {
      p.Back_Pos(i) = 10.0f + 13.0f * static_cast<float>(i);
      p.Glb(13 + i) = 100.0f + static_cast<float>(i);
      p.Glb_Code(13 + i) = i == 10 ? 0.0f : 10.0f * static_cast<float>(i + 20) + 1.0f;
    }
    ASSERT_TRUE(write_control_file());
    const auto lines = lines_of("job.pcr");
    EXPECT_EQ(line_after(lines, "!2Theta/TOF/E(Kev)   Background  for Pattern#  1"),
              "        23.0000       101.0000        211.00");
    ASSERT_EQ(engine_test::read_job_control_file("job"), 0) << read_text("job.pcr");
    EXPECT_EQ(p.Nba, 10);
    EXPECT_EQ(p.Nba_Sign, nba < 0 ? -1 : 1);
    for (int i = 1; i <= 10; ++i) {
      EXPECT_FLOAT_EQ(p.Back_Pos(i), 10.0f + 13.0f * static_cast<float>(i)) << i;
      EXPECT_FLOAT_EQ(p.Glb(13 + i), 100.0f + static_cast<float>(i)) << i;
      EXPECT_FLOAT_EQ(p.Glb_Code(13 + i), i == 10 ? 0.0f : 10.0f * static_cast<float>(i + 20) + 1.0f) << i;
    }
  }
}

// Rpa -5 and -3 are written -2; every other value as it is.
TEST_F(Control_Writer, RpaAsWritten) {
  for (auto [rpa, written] : {std::pair{-5, -2}, {-3, -2}, {-2, -2}, {-1, -1}, {0, 0}, {1, 1}, {2, 2}}) {
    SCOPED_TRACE("Rpa " + std::to_string(rpa));
    Scratch_Folder folder("writer_rpa");
    ASSERT_EQ(read_job(read_text(Data_Dir + "nacl_n.pcr"), "job"), 0);
    RD::Run.Rpa = rpa;
    ASSERT_TRUE(write_control_file());
    EXPECT_EQ(ints_of(line_after(lines_of("job.pcr"), "!Mat Pcr NLI Rpa Sym Sho")).at(3), written);
  }
}

TEST(Sequence_Number_Format, DigitsOfTheNumber) {
  for (auto [n, text, digits] :
       {std::tuple{7, "(a,i1)", 1}, {10, "(a,i2)", 2}, {99, "(a,i2)", 2}, {100, "(a,i3)", 3}, {99999999, "(a,i8)", 8},
        {100000000, "(a,i9)", 9}, {1000000000, "(a,i10)", 10}, {0, "(a,i1)", 1}, {-5, "(a,i2)", 2}}) {
    vx::rt::Text<7> f;
    int d = 0;
    CW::Sequence_Number_Format(n, f, &d);
    EXPECT_EQ(f.trimmed(), text) << n;
    EXPECT_EQ(d, digits) << n;
  }
  vx::rt::Text<4> cut;
  CW::Sequence_Number_Format(12, cut);
  EXPECT_EQ(cut.view(), "(a,i");
}

// In the sequential multi-pattern mode each data file of the written file moves on to the next of its numbered
// sequence.
TEST_F(Control_Writer, SequentialNamesMoveOn) {
  // Run data no control file of this build gives: the next data files of the sequence are not there.
  Vardex_Test_Access::values<CW::Control_Writer_Store>().Read_Back_Check = false;
  struct Case {
    const char* name;
    const char* next;
  };
  for (const Case& k : {Case{"scan_12", "scan_13"}, Case{"scan_9", "scan_10"}, Case{"a_b_099", "a_b_100"},
                        Case{"plain", "plain"}, Case{"scan_x", "scan_x"}}) {
    SCOPED_TRACE(k.name);
    Scratch_Folder folder("writer_sequence");
    ASSERT_EQ(read_job(read_text(Data_Dir + "nacl_n.pcr"), "job"), 0);
    Vardex_Test_Access::values<FE::Front_End_Store>().Data_File_Name(1) = k.name;
    RD::Run.Sequential_Flag = 1;
    RD::Run.Multi_Pattern_Sequential = true;
    const bool ok = write_control_file();
    RD::Run.Sequential_Flag = 0;
    RD::Run.Multi_Pattern_Sequential = false;
    ASSERT_TRUE(ok);
    EXPECT_EQ(line_after(lines_of("job.pcr"), "!File names of data(patterns) files"), std::string(k.next) + ".dat");
    // The run data keep this job's name for its own result files.
    EXPECT_EQ(FE::Data_File_Name(1).trimmed(), k.name);
  }
}

// A profile-matching phase gets Irf 2 in the multi-pattern layout of the file; the run data keep theirs.
TEST_F(Control_Writer, ProfileMatchingPhaseGetsIrf2) {
  // Run data no control file of this build gives: a profile-matching phase set after the reading, without the flags its reading sets.
  Vardex_Test_Access::values<CW::Control_Writer_Store>().Read_Back_Check = false;
  Scratch_Folder folder("writer_irf");
  ASSERT_EQ(read_job(read_text(Data_Dir + "nacl_n.pcr"), "job"), 0);
  RD::Phase(1).Jbt = -2;
  RD::Phase_Pattern(1, 1).Irf = 0;
  ASSERT_TRUE(write_control_file());
  EXPECT_EQ(RD::Phase_Pattern(1, 1).Irf, 0);
  EXPECT_EQ(line_after(lines_of("job.pcr"), "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1"), "   2   7    1      0      0");
}

// Additional scattering factors: tabulated entries get their table and the end mark, except neutron entries
// of type 0 and entries of type 2; coefficient entries get their nine coefficients.
TEST_F(Control_Writer, ScatteringFactorEntries) {
  // Run data no control file of this build gives: entries set by hand, not as the reader leaves them (X-ray symbols in lower case).
  Vardex_Test_Access::values<CW::Control_Writer_Store>().Read_Back_Check = false;
  struct Case {
    int nsc;
    int job;
    int kind;
    int n_table;
    std::vector<std::string> after_entry;
  };
  const Case cases[] = {
      {-2, 1, 0, 0, {"Fe      1.00000    2.00000   0", "Fe      1.00000    2.00000   0", "!"}},
      {-1, 1, 1, 0, {"Fe      1.00000    2.00000   1", "  -100.0", "!"}},
      {-1, 1, 1, 2, {"Fe      1.00000    2.00000   1", "   0.000      1.50000", "   0.100      2.50000", "  -100.0"}},
      {1, 1, 1, 0,
       {"Fe      1.00000    2.00000   1",
        "     0.10000      0.20000      0.30000      0.40000      0.50000      0.60000      0.70000      0.80000      0.90000"}},
      {1, 1, 0, 0, {"Fe      1.00000    2.00000   0", "!"}},
      {1, 0, 0, 0, {"Fe      1.00000    2.00000   0", "     0.10000      0.20000"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("Nsc " + std::to_string(k.nsc) + " kind " + std::to_string(k.kind));
    Scratch_Folder folder("writer_scat");
    ASSERT_EQ(read_job(read_text(Data_Dir + "nacl_n.pcr"), "job"), 0);
    RD::Pattern_Record& p = RD::Pattern(1);
    p.Nsc = k.nsc;
    p.Job = k.job;
    for (int t = 1; t <= std::abs(k.nsc); ++t) {
      RD::Scattering_Entry& e = p.Scat(t);
      e.Symbol = "Fe";
      e.Value1 = 1.0f;
      e.Value2 = 2.0f;
      e.Kind = k.kind;
      e.N_Table = k.n_table;
      for (int i = 1; i <= 9; ++i) e.Table(i) = static_cast<float>(0.1 * i);  // as read from 0.1 ... 0.9
      for (int i = 1; i <= k.n_table; ++i) {
        e.Abscissa(i) = 0.1f * static_cast<float>(i - 1);
        e.Table(i) = 0.5f + static_cast<float>(i);
      }
    }
    ASSERT_TRUE(write_control_file());
    const auto lines = lines_of("job.pcr");
    size_t i = 0;
    while (i < lines.size() && lines[i] != "! Additional scattering factors for Pattern#  1") ++i;
    ASSERT_LT(i, lines.size());
    for (size_t j = 0; j < k.after_entry.size(); ++j) {
      ASSERT_LT(i + 1 + j, lines.size());
      EXPECT_EQ(lines[i + 1 + j].substr(0, k.after_entry[j].size()), k.after_entry[j]) << j;
    }
  }
}

// The limits block: the limits of each limited parameter, its step and boundary condition as the line gave them
// in every run (a step given negative written as minus the larger of it and 0.001), and the cell limits the
// control file gave.
TEST_F(Control_Writer, LimitsLines) {
  Vardex_Test_Access::values<CW::Control_Writer_Store>().Read_Back_Check = false;
  struct Case {
    int cry;
    float dvx;
    float negative;  // the step-sign flag of the line
    std::string line;
  };
  const Case cases[] = {
      {0, 0.2f, 0.0f, "   3      0.1000      0.9000      0.2000   1  Biso_Na             "},
      {0, 0.02f, 1.0f, "   3      0.1000      0.9000     -0.0200   1  Biso_Na             "},
      {3, 0.2f, 0.0f, "   3      0.1000      0.9000      0.2000   1  Biso_Na             "},
      {3, 0.0005f, 1.0f, "   3      0.1000      0.9000     -0.0010   1  Biso_Na             "},
      {3, 0.02f, 1.0f, "   3      0.1000      0.9000     -0.0200   1  Biso_Na             "},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("Cry " + std::to_string(k.cry) + " step " + std::to_string(k.dvx));
    Scratch_Folder folder("writer_limits");
    ASSERT_EQ(read_job(read_text(Data_Dir + "nacl_n.pcr"), "job"), 0);
    RD::Run.Cry = k.cry;
    RD::Run.Nre = 2;
    D::ILI(1) = 3;
    D::ILI(2) = 7;
    D::VLIM1(3) = 0.1f;
    D::VLIM2(3) = 0.9f;
    D::NAMPAR(3) = "Biso_Na";
    RD::Run.Limit_Lines.allocate(2);
    RD::Run.Limit_Lines(1) = {k.dvx, k.negative, 1};
    // The cycle's tables by parameter number take no part.
    D::DVX(1) = 5.0f;
    D::JPOUT(1) = 7;
    // Parameter 7 is the cell length a: its limits are the ones the control file gave.
    RD::Phase_Pattern(1, 1).Num(6) = 7;
    Vardex_Test_Access::tables<CW::Control_Writer_Store>().Saved_Cell_Limits(1)(1, 1) = 5.5f;
    Vardex_Test_Access::tables<CW::Control_Writer_Store>().Saved_Cell_Limits(1)(2, 1) = 5.8f;
    D::VLIM1(7) = 0.01f;
    D::VLIM2(7) = 0.02f;
    ASSERT_TRUE(write_control_file());
    const auto lines = lines_of("job.pcr");
    const std::string head = k.cry == 3 ? "! Limits for selected parameters (+ steps & BoundCond for SA):"
                                        : "! Limits for selected parameters :";
    EXPECT_EQ(line_after(lines, head), k.line);
    const auto at = std::find(lines.begin(), lines.end(), head);
    ASSERT_LT(at + 2, lines.end());
    EXPECT_EQ(at[2].substr(0, 28), "   7      5.5000      5.8000");
    // The file carries the given limits; the run keeps the ones it refined with.
    EXPECT_FLOAT_EQ(D::VLIM1(7), 0.01f);
    EXPECT_FLOAT_EQ(D::VLIM2(7), 0.02f);
    Vardex_Test_Access::tables<CW::Control_Writer_Store>().Saved_Cell_Limits = {};
  }
}

// Cell limits are restored only for limited parameters that are cell parameters of a phase in a refined
// pattern, whichever pattern's number matches.
TEST(Restore_Cell_Parameter_Limits, OnlyCellParametersOfRefinedPatterns) {
  struct Case {
    const char* what;
    int slot;        // slot of phase 2 that carries parameter 5
    int pattern;     // the pattern of that slot
    int flag;        // NPATT flag of that pattern
    float lower;     // VLIM1(5) afterwards
  };
  const Case cases[] = {
      {"cell a of phase 2 in pattern 2", 6, 2, 1, 3.0f},
      {"cell gamma of phase 2 in pattern 1", 11, 1, 1, 80.0f},
      {"not a cell slot", 12, 1, 1, 0.5f},
      {"pattern left out", 6, 2, 0, 0.5f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    RD::Set_Control_Defaults();
    Vardex_Test_Access::values<D::Dimensions_Store>().N_PATT = 2;
    D::Deallocate_Arrays();
    D::Allocate_Arrays();
    RD::Run.NPATT = 2;
    RD::Run.Nph = 2;
    RD::Run.Nre = 1;
    RD::Run.Refine_Pattern(1) = 1;
    RD::Run.Refine_Pattern(2) = 1;
    RD::Run.Refine_Pattern(k.pattern) = k.flag;
    for (int n = 1; n <= 2; ++n)
      for (int ph = 1; ph <= 2; ++ph) RD::Phase_Pattern(ph, n).Num.fill(0);
    RD::Phase_Pattern(2, k.pattern).Num(k.slot) = 5;
    D::ILI(1) = 5;
    D::VLIM1(5) = 0.5f;
    D::VLIM2(5) = 0.6f;
    Vardex_Test_Access::tables<CW::Control_Writer_Store>().Saved_Cell_Limits = {};
    Vardex_Test_Access::tables<CW::Control_Writer_Store>().Saved_Cell_Limits(2)(1, 1) = 3.0f;
    Vardex_Test_Access::tables<CW::Control_Writer_Store>().Saved_Cell_Limits(2)(2, 1) = 4.0f;
    Vardex_Test_Access::tables<CW::Control_Writer_Store>().Saved_Cell_Limits(2)(1, 6) = 80.0f;
    Vardex_Test_Access::tables<CW::Control_Writer_Store>().Saved_Cell_Limits(2)(2, 6) = 100.0f;
    vx::rt::Vec<float> lower = D::VLIM1;
    vx::rt::Vec<float> upper = D::VLIM2;
    CW::Restore_Cell_Parameter_Limits(lower, upper);
    EXPECT_FLOAT_EQ(lower(5), k.lower);
    Vardex_Test_Access::tables<CW::Control_Writer_Store>().Saved_Cell_Limits = {};
  }
}

// A linear restraint without coefficients is followed by an empty line; with coefficients, by its pairs.
TEST_F(Control_Writer, LinearRestraintLines) {
  // A restraint without coefficients is refused by the reader, so the file is not read back.
  Vardex_Test_Access::values<CW::Control_Writer_Store>().Read_Back_Check = false;
  Scratch_Folder folder("writer_restraints");
  ASSERT_EQ(read_job(read_text(Data_Dir + "nacl_n.pcr"), "job"), 0);
  RD::Run.NLI = 2;
  RD::Linear_Restraint& a = RD::Run.Linear_Restraints(1);
  a.Identifier = "empty";
  a.N_Coeff = 0;
  RD::Linear_Restraint& b = RD::Run.Linear_Restraints(2);
  b.Identifier = "occsum";
  b.N_Coeff = 2;
  b.Value = 1.0f;
  b.Sigma = 0.01f;
  b.Coeff(1) = 1.0f;
  b.Param(1) = 4;
  b.Coeff(2) = -0.5f;
  b.Param(2) = 12;
  D::VALX(4) = 0.75f;
  D::VALX(12) = 0.5f;
  ASSERT_TRUE(write_control_file());
  const auto lines = lines_of("job.pcr");
  EXPECT_EQ(line_after(lines, "!  Set of  2 linear restraints:"),
            "!  Identifier, number of coeff., value, sigma / List of coeff & Parameters ");
  EXPECT_EQ(line_after(lines, "empty   "), "");
  EXPECT_EQ(line_after(lines, "occsum  "), "  1.0000  4  -0.5000 12");
  bool found = false;
  for (const std::string& l : lines)
    if (l.rfind("occsum  ", 0) == 0) {
      found = true;
      EXPECT_EQ(l, "occsum    2        1.000000        0.010000          -> Current calculated value:         0.500000");
    }
  EXPECT_TRUE(found);
}

// Every analytical background comes back with all its coefficients; micro-absorption and the Fourier window too.
TEST_F(Control_Writer, BackgroundKindsComeBack) {
  struct Case {
    int nba;       // as the control file gives it
    int last;      // last coefficient slot written (Nba -1 leaves out 20 to 25)
    int more;
  };
  for (const Case& k : {Case{0, 19, 0}, Case{-1, 37, 1}, Case{-3, 25, 0}, Case{-4, 31, 3}, Case{-5, 37, 0},
                        Case{1, 17, 1}, Case{-2, 13, 0}}) {
    SCOPED_TRACE("Nba " + std::to_string(k.nba));
    Scratch_Folder folder("writer_background");
    ASSERT_EQ(read_job(read_text(Data_Dir + "nacl_n.pcr"), "job"), 0);
    RD::Pattern_Record& p = RD::Pattern(1);
    p.Nba = std::abs(k.nba);
    p.Nba_Sign = k.nba < 0 ? -1 : 1;
    p.More = k.more == 3 ? 1 : k.more;  // background profiles: the round trip of nacl_n_profiles.pcr
    p.Fourier_Window = 12.5f;
    for (int i = 10; i <= 40; ++i) {
      p.Glb(i) = 1.0f + 0.25f * static_cast<float>(i);
      p.Glb_Code(i) = i <= k.last ? 10.0f * static_cast<float>(i) + 1.0f : 0.0f;
    }
    const std::unique_ptr<Snapshot> before = take_snapshot();
    ASSERT_TRUE(write_control_file());
    ASSERT_EQ(engine_test::read_job_control_file("job"), 0) << read_text("job.pcr");
    EXPECT_EQ(p.Nba, std::abs(k.nba));
    EXPECT_EQ(p.Nba_Sign, k.nba < 0 ? -1 : 1);
    const int first = p.More != 0 ? 10 : 14;
    for (int i = first; i <= k.last; ++i) {
      if (i == 13 || (k.nba == -1 && i >= 20 && i <= 25)) continue;  // -1 has no second group
      EXPECT_NEAR(p.Glb(i), before->pattern(1).Glb(i), 5.0e-3f) << i;
      EXPECT_FLOAT_EQ(p.Glb_Code(i), before->pattern(1).Glb_Code(i)) << i;
    }
    if (k.nba == -2) {
      EXPECT_FLOAT_EQ(p.Fourier_Window, 12.5f);
    }
  }
}

// MAGDOM command lines get the populations of their domains after the colon; the last domain's code is 0.
TEST_F(Control_Writer, DomainCommandLines) {
  // Run data no control file of this build gives: magnetic domains are refused by the reader of this build.
  Vardex_Test_Access::values<CW::Control_Writer_Store>().Read_Back_Check = false;
  Scratch_Folder folder("writer_magdom");
  ASSERT_EQ(read_job(read_text(Data_Dir + "nacl_n.pcr"), "job"), 0);
  RD::Phase_Record& ph = RD::Phase(1);
  ph.N_Commands = 4;
  ph.Commands(1) = "MAGDOM  -x,y,-z,-1 : 0.1 11.0";
  ph.Commands(2) = "magdom  x,-y,z,1 : 0.2 21.0";
  ph.Commands(3) = "MAGDOM  without colon";
  ph.Commands(4) = "MAGDOM  x,y,z,1 : old";
  ph.Domain_Set = 1;
  RD::Magnetic_Domain_Set& set = RD::Run.Domain_Sets(1);
  set.N_Domains = 3;
  set.Phase_Flag = RD::L_True;
  set.Twin_Flag = RD::L_True;
  for (int d = 1; d <= 3; ++d) {
    set.Population(1, d) = 0.25f * static_cast<float>(d);
    set.Population(2, d) = 0.5f;
    set.Code(1, d) = 10.0f * static_cast<float>(d) + 1.0f;
    set.Code(2, d) = 10.0f * static_cast<float>(d) + 1.0f;
  }
  ASSERT_TRUE(write_control_file());
  EXPECT_FLOAT_EQ(set.Code(2, 3), 31.0f);  // written as 0, kept in the run data
  EXPECT_FLOAT_EQ(set.Code(1, 3), 31.0f);
  const auto lines = lines_of("job.pcr");
  EXPECT_EQ(line_after(lines, "COMMANDS"), "MAGDOM  -x,y,-z,-1 :   0.25000   0.50000   11.00   11.00    TWIN");
  EXPECT_EQ(line_after(lines, "MAGDOM  -x,y,-z,-1 :"), "magdom  x,-y,z,1 :   0.50000   0.50000   21.00   21.00    TWIN");
  EXPECT_EQ(line_after(lines, "magdom  x,-y,z,1 :"), "MAGDOM  without colon");
  EXPECT_EQ(line_after(lines, "MAGDOM  without colon"), "MAGDOM  x,y,z,1 :   0.75000   0.50000   31.00    0.00    TWIN");
  EXPECT_EQ(line_after(lines, "MAGDOM  x,y,z,1 :"), "END COMMANDS");
}

// The atom block: coordinates scaled along the layer axis, the form-factor block of N_t 4 and 5 with the
// harmonic sets of SASH atoms numbered over the whole file, and the multiple-cell transformation.
TEST_F(Control_Writer, AtomBlockVariants) {
  // Run data no control file of this build gives: form-factor and transformation paths are refused by the reader of this build.
  Vardex_Test_Access::values<CW::Control_Writer_Store>().Read_Back_Check = false;
  Scratch_Folder folder("writer_atoms");
  ASSERT_EQ(read_job(read_text(Data_Dir + "nacl_n.pcr"), "job"), 0);
  RD::Phase_Record& ph = RD::Phase(1);
  ph.Layer_Axis = 3;
  RD::Phase_Cell(ph).Lengths(3) = 20.0f;
  ph.Jdi = -2;
  ph.Transf_M = {2.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
  ph.Transf_T(1) = 0.5f;
  RD::Control_Atom_Record& na = RD::Atoms(1);
  na.Val(3) = 0.05f;
  RD::Control_Atom_Record& cl = RD::Atoms(2);
  cl.N_t = 5;
  cl.Typ = "SASH";
  // The floats a reader gives for 0.13 ... 0.32 (a product in float misses some by a unit, which the file keeps).
  for (int s = 13; s <= 32; ++s) cl.Val(s) = static_cast<float>(0.01 * s);
  RD::SASH(1).Type = "klj";
  RD::SASH(1).N_Terms = 2;
  RD::SASH(1).Terms(1, 1) = 4;
  RD::SASH(1).Terms(2, 1) = 1;
  RD::SASH(1).Terms(1, 2) = 6;
  RD::SASH(1).Terms(2, 2) = 2;
  RD::SASH(1).Matrix = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
  ASSERT_TRUE(write_control_file());
  const auto lines = lines_of("job.pcr");
  // An atom with form-factor lines asks for the line of the extra atom lines' heading.
  EXPECT_EQ(line_after(lines, "!Atom   Typ       X        Y        Z     Biso").substr(0, 40),
            "!    beta11   beta22   beta33   beta12  ");
  EXPECT_EQ(line_after(lines, "!    beta11   beta22   beta33   beta12").substr(0, 40),
            "Na     NA      0.00000  0.00000  1.00000");
  EXPECT_EQ(line_after(lines, "! Form-factor refinable parameters"),
            "    0.1900    0.2000    0.2100    0.2200    0.2300    0.2400    0.2500");
  EXPECT_EQ(line_after(lines, "      0.00      0.00      0.00      0.00      0.00      0.00      0.00"),
            "    0.2600    0.2700    0.2800    0.2900    0.3000    0.3100    0.3200");
  EXPECT_TRUE(has_line_beginning(lines, "klj   2  1.0000  0.0000  0.0000  0.0000  1.0000"));
  EXPECT_EQ(line_after(lines, "klj   2"), "    4  1    6  2");
  EXPECT_EQ(line_after(lines, "    4  1    6  2"),
            "      0.13000  0.14000  0.15000  0.16000  0.17000   0.18000 <- Betas 11,22,33,12,13,21");
  EXPECT_EQ(line_after(lines, "! Multiple Cell Transformation (origin in old cell)"),
            "! Transpose of IT convention : (a',b',c')t = M . (a, b, c)t  ");
  EXPECT_EQ(line_after(lines, "! Transpose of IT convention"), "   2.0   0.0   0.0   0.5000");
}

// Three harmonic objects: each SASH atom writes its own set in file order, the N_t 5 atom its betas after its
// set, and the written file reads back to the same objects and parameters (the writer's own read-back check on).
TEST_F(Control_Writer, HarmonicObjectsWriteTheirSetsInOrderAndReadBack) {
  Scratch_Folder folder("writer_harmonics");
  std::string text = read_text(Data_Dir + "nacl_n.pcr");
  const std::string nat = "   2   0   0   0   0   0   0       0.0000   0   0";
  ASSERT_NE(text.find(nat), std::string::npos);
  text.replace(text.find(nat), nat.size(), "   3   0   0   0   0   0   0       0.0000   0   0");
  const size_t from = text.find("Na     NA"), to = text.find("!-------> Profile");
  const std::string ff = "    1.5000    2.0000    0.3000   -0.2000    0.1000    0.0000    0.0000\n"
                         "      0.00      0.00      0.00      0.00      0.00      0.00      0.00\n"
                         "    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000\n"
                         "      0.00      0.00      0.00      0.00      0.00      0.00      0.00\n";
  const std::string codes = "                 0.00     0.00     0.00     0.00      0.00\n";
  text.replace(from, to - from,
               "O1     SASH   0.10000  0.20000  0.30000  1.00000   0.50000   0   0   4    0\n" + codes + ff +
                   "ylmp   2  1.0000  0.0000  0.0000  0.0000  0.8000  0.6000  0.0000 -0.6000  0.8000\n"
                   "  0  0  1  2  1  0\n"
                   "O2     SASH   0.40000  0.20000  0.30000  1.00000   0.50000   0   0   5    0\n" + codes + ff +
                   "klj    3  1.0000  0.0000  0.0000  0.0000  1.0000  0.0000  0.0000  0.0000  1.0000\n"
                   "  0  1  4  1  6  1\n"
                   "  0.00100   0.00200   0.00300   0.00040   0.00050   0.00060\n"
                   "     0.00      0.00      0.00      0.00      0.00      0.00\n"
                   "O3     SASH   0.70000  0.20000  0.30000  1.00000   0.50000   0   0   4    0\n" + codes + ff +
                   "ylmp   1  0.0000  0.0000  0.0000  0.0000  0.0000  0.0000  0.0000  0.0000  0.0000\n"
                   "  3  2  0\n");
  ASSERT_EQ(read_job(text, "job"), 0);
  ASSERT_TRUE(write_control_file()) << FE::Error_Message.trimmed();
  const auto lines = lines_of("job.pcr");
  std::vector<std::string> sets;
  for (const std::string& l : lines)
    if (l.rfind("ylmp", 0) == 0 || l.rfind("klj", 0) == 0) sets.push_back(l.substr(0, 7));
  EXPECT_EQ(sets, (std::vector<std::string>{"ylmp  2", "klj   3", "ylmp  1"}));
  EXPECT_EQ(line_after(lines, "klj   3"), "    0  1    4  1    6  1");
  EXPECT_EQ(line_after(lines, "    0  1    4  1    6  1"),
            "      0.00100  0.00200  0.00300  0.00040  0.00050   0.00060 <- Betas 11,22,33,12,13,21");
  // The third set was a frame of zeros: it is written as the unit matrix it became.
  EXPECT_TRUE(has_line_beginning(lines, "ylmp  1  1.0000  0.0000  0.0000  0.0000  1.0000  0.0000  0.0000  0.0000  1.0000"));

  ASSERT_EQ(read_job(vx::rt::trim(read_text("job.pcr")) + "\n", "again"), 0);
  EXPECT_EQ(RD::Run.N_SASH, 3);
  for (int a = 1; a <= 3; ++a) {
    EXPECT_EQ(RD::Atoms(a).Spc, a);
    EXPECT_FLOAT_EQ(RD::Atoms(a).Val(19), 1.5f);
    EXPECT_FLOAT_EQ(RD::Atoms(a).Val(22), -0.2f);
  }
  EXPECT_EQ(RD::SASH(1).Terms(1, 2), 2);
  EXPECT_FLOAT_EQ(RD::SASH(1).Matrix(2, 3), -0.6f);
  EXPECT_EQ(RD::SASH(2).Type.view(), "klj ");
  EXPECT_EQ(RD::SASH(2).Terms(1, 3), 6);
  EXPECT_FLOAT_EQ(RD::Atoms(2).Val(18), 0.0006f);
  EXPECT_EQ(RD::SASH(3).Terms(2, 1), 2);
}

// The search and calculation blocks by Cry, and the plot line only when Rpa is 2 or the plotted pattern asks
// for it.
TEST_F(Control_Writer, ClosingBlocks) {
  // Run data no control file of this build gives: the searches and calculations by Cry are refused by the reader of this build.
  Vardex_Test_Access::values<CW::Control_Writer_Store>().Read_Back_Check = false;
  struct Case {
    int cry;
    int rpa;
    int ls2;
    std::vector<std::string> tail;
  };
  const Case cases[] = {
      {1, 0, 4, {"!  2Th1/TOF1    2Th2/TOF2  Pattern to plot", "      10.000     145.000       1"}},
      {0, 0, 0, {"     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00"}},
      {0, 2, 0, {"!  2Th1/TOF1    2Th2/TOF2  Pattern to plot", "      10.000     145.000       1"}},
      {2, 0, 0, {"! Nconfg   Nsolu  Num_Ref  Nscalef", "      50       2     300       1"}},
      {3, 0, 0,
       {"!  T_ini    Anneal   Accept  NumTemps NumThCyc InitConf", "  5.00000   0.9000 -0.01000        9        8        0",
        "! NCyclM   Nsolu Num_Ref Nscalef  NAlgor", "      50       2     300       1       2", "! ISwap     Var-Real/Imag",
        "       0       0"}},
      {4, 0, 0,
       {"! Parameters for Single X-tal calculations", "! Lambda   itypd    ipow    Polarp    Polarm  UB_mat",
        "  0.8400       1       0   0.10000   0.20000    1", "! UB_matrix", "    1.000000    0.000000    0.000000",
        "    0.000000    2.000000    0.000000", "    0.000000    0.000000    3.000000"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("Cry " + std::to_string(k.cry) + " Rpa " + std::to_string(k.rpa));
    Scratch_Folder folder("writer_closing");
    ASSERT_EQ(read_job(read_text(Data_Dir + "nacl_n.pcr"), "job"), 0);
    RD::Run_Record& run = RD::Run;
    run.Cry = k.cry;
    run.Rpa = k.rpa;
    RD::Pattern(1).Ls2 = k.ls2;
    run.Nconfg = 50;
    run.Nsolu = 2;
    run.Num_Ref = 300;
    run.Nscalef = 1;
    run.NAlgor = 2;
    run.T_ini = 5.0f;
    run.Anneal = 0.9f;
    run.Accept = 0.01f;
    run.Accept_Sign = 1;
    run.NumTemps = 9;
    run.NumThCyc = 8;
    run.SC_Lambda = 0.84f;
    run.itypd = 1;
    run.Polarp = 0.1f;
    run.Polarm = 0.2f;
    run.UB_Given = 1;
    run.UB = {1.0f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.0f, 0.0f, 3.0f};
    // The phase section of integrated-intensity runs is not built; the closing blocks are what is looked at.
    ASSERT_TRUE(write_control_file());
    const auto lines = lines_of("job.pcr");
    ASSERT_GE(lines.size(), k.tail.size());
    for (size_t i = 0; i < k.tail.size(); ++i)
      EXPECT_EQ(lines[lines.size() - k.tail.size() + i], k.tail[i]) << i;
  }
}

}  // namespace
