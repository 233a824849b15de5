// The control file written for the engine's pattern calculation: its lines for X-rays (golden) and neutrons, its
// names, the file read back by the calculator's own control-file reader, and the file run by the console engine.
#include "cif_writers/Tabrix_PCR_Writer.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/shell/Tabrix_Shell.hpp"
#include "app/shell/Tabrix_Start_Values.hpp"
#include "geometry/Tabrix_Cell.hpp"
#include "model/Tabrix_Settings.hpp"
#include "model/Tabrix_Space_Group.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "readers/Tabrix_Input_Files.hpp"
#include "readers/Tabrix_PCR_CEL_Readers.hpp"
#include "support/listing_support.hpp"
#include "support/program_run_support.hpp"
#include "tabrix_geometry_support.hpp"

namespace W = Tabrix_PCR_Writer;
namespace CD = Tabrix_Crystal_Data::Test_Writes;
namespace fs = std::filesystem;
using vxtest::Lines;

namespace {

// Puts a two-atom structure into the global crystal data, cell and space group, and has the writer
// turn it into control-file lines or files. The results are compared with a stored file, with
// fixed line positions, with what the control-file reader gets back, and with a run of the engine.
// Structure() fills the globals, so it has to come after Reset() and before any writer call. The
// files have relative names and land in the current folder.
class TabrixPCRWriter : public tabrix_test::ClearedFolderListingTest {
 protected:
  TabrixPCRWriter() : ClearedFolderListingTest("tabrix_pcr_writer_") {}
  // Also called in the middle of the read-back test, where it empties the globals so that the
  // values checked afterwards can only come from the file.
  void Reset() override {
    Tabrix_Shell::reset_shell();
    Tabrix_Start_Values::set_global_defaults();
    CD::reset_crystal_data();
    Tabrix_Cell::reset_cell();
    Tabrix_Space_Group::forget_current_space_group();
    Tabrix_Input_Files::Test_Writes::input_files = Tabrix_Input_Files::Input_Files{};
  }
  // Iron oxide in P 21/c: a general position and an inversion centre (Occ m/M = 0.5).
  static void Structure() {
    CD::Crystal_Data& d = CD::crystal_data;
    d.job_title = "Fe oxide";
    d.current_space_group_symbol = "P 21/c";
    d.space_group_defined = true;
    Tabrix_Cell::set_cell({5.034f, 6.125f, 13.752f, 90.f, 95.f, 90.f});
    // The list is empty after Reset(), so the two new atoms start with default values in the
    // fields not set here.
    d.atoms.resize(2);
    d.atoms[0].label = "Fe1";
    d.atoms[0].type = "FE3+";
    d.atoms[0].coord = {0.1f, 0.2f, 0.3f};
    d.atoms[0].Biso = 0.5f;
    d.atoms[0].occ_factor = 1.f;
    d.atoms[1].label = "O1";
    d.atoms[1].type = "O";
    d.atoms[1].coord = {0.f, 0.f, 0.f};
    d.atoms[1].Biso = 0.8f;
    d.atoms[1].occ_factor = 0.5f;
  }
};

TEST_F(TabrixPCRWriter, XrayLinesOfTheCurrentStructure) {
  Structure();
  // The comparison is with a stored file, so a deliberate change of the layout must be made in
  // that file too.
  vxtest::ExpectSameLines(W::PCR_file_lines(), vxtest::Fixture("tabrix/structure_files", "fe_oxide_xray.PCR"));
}

TEST_F(TabrixPCRWriter, NeutronsTakeTheirProfileAndABlankTitleANeutralPhaseName) {
  Structure();
  // The beam is held in two separate flags, so both are changed together.
  Tabrix_Test_Access::beam.beam_is_X_rays = false;
  Tabrix_Test_Access::beam.beam_is_neutrons = true;
  CD::crystal_data.job_title = "   ";
  const std::vector<std::string> l = W::PCR_file_lines();
  // Stops the test here if the count differs, because the fixed indices below, up to 36, would
  // otherwise read the wrong line or run past the end.
  ASSERT_EQ(l.size(), 47u);
  EXPECT_EQ(l[2].substr(0, 8), "   3   5");
  EXPECT_EQ(l[11], "  1  0.10  1.00  1.00  1.00  1.00    0.0000    0.0250  140.0000   0.000   0.000");
  EXPECT_EQ(l[24], "Phase #1:");
  EXPECT_EQ(l[36].substr(0, 20), "100.000000   0.01000");
  // The profile chosen stays as the pattern simulation's.
  EXPECT_FLOAT_EQ(Tabrix_Settings::pattern_profile[1].scale, 100.f);
}

TEST_F(TabrixPCRWriter, NamesFromTheFileReadAndItsKind) {
  // The name is cut at the first dot of its last path part, then the kind is added:
  // data.v2/a.b.res with INS gives data.v2/a_INS.PCR, and the dot in the folder name is left
  // alone. With an empty kind the name is returned unchanged.
  const std::vector<std::array<std::string, 3>> cases = {{"struct.cif", "CIF", "struct_CIF.PCR"},
                                                         {"mono.ins", "INS", "mono_INS.PCR"},
                                                         {"data.v2/a.b.res", "INS", "data.v2/a_INS.PCR"},
                                                         {"tabrix.pcr", "", "tabrix.pcr"}};
  for (const auto& [input, kind, name] : cases) EXPECT_EQ(W::PCR_file_name(input, kind), name) << input;
}

TEST_F(TabrixPCRWriter, TheFileReadsBackAndTheEngineCalculatesIt) {
  Structure();
  CD::crystal_data.atoms[0].type = "Fe";  // the engine's X-ray tables name ions otherwise
  const Lines report = Capture(6, [] { W::create_PCR_file("struct.cif", "CIF"); });
  EXPECT_EQ(report, (Lines{"   ", "     >> struct_CIF.PCR file has been created.", "   "}));
  std::vector<std::string> lines;
  ASSERT_TRUE(Tabrix_PCR_CEL_Readers::read_text_lines("struct_CIF.PCR", lines));
  // This has to be a copy: a reference would follow the global record, which Reset() empties two
  // lines further on.
  const CD::Crystal_Data written = CD::crystal_data;
  const std::array<float, 6> cell = {5.034f, 6.125f, 13.752f, 90.f, 95.f, 90.f};
  Reset();
  Capture(6, [&] { Tabrix_PCR_CEL_Readers::read_PCR_input_file(lines); });
  const CD::Crystal_Data& d = CD::crystal_data;
  // The title read back is the fixed comment line of the file, not the "Fe oxide" of the
  // structure; the blank after the COMM word stays in it.
  EXPECT_EQ(d.job_title, " PCR FILE CREATED BY TABRIX");
  EXPECT_FLOAT_EQ(d.wavelength, 1.5406f);
  EXPECT_EQ(d.current_space_group_symbol, "P 21/c");
  const Tabrix_Cell::Current_Cell& k = Tabrix_Cell::current_cell;
  // Compared exactly, without a tolerance: cell values with up to three decimals must pass through
  // the text unchanged.
  EXPECT_EQ((std::array<float, 6>{k.a, k.b, k.c, k.alpha, k.beta, k.gamma}), cell);
  // The loop indexes both lists with one counter, so unequal sizes must end the test first.
  ASSERT_EQ(d.atoms.size(), written.atoms.size());
  for (std::size_t i = 0; i < d.atoms.size(); ++i) {
    EXPECT_EQ(d.atoms[i].label, written.atoms[i].label);
    EXPECT_EQ(d.atoms[i].type, written.atoms[i].type);
    EXPECT_EQ(d.atoms[i].coord, written.atoms[i].coord);
    EXPECT_FLOAT_EQ(d.atoms[i].Biso, written.atoms[i].Biso);
    EXPECT_FLOAT_EQ(d.atoms[i].occ_factor, written.atoms[i].occ_factor);
    // The reader turns the file's Occ into a share of the site: for O1, 0.5 times the general
    // multiplicity 4 over its own 2 gives 1.
    EXPECT_FLOAT_EQ(d.atoms[i].occupancy, 1.f);  // both sites full
  }
  // The engine is started with the bare name sim, and its result is looked for as sim.prf.
  fs::copy_file("struct_CIF.PCR", "sim.pcr");
  const vxtest::program::Outcome run = vxtest::program::Start(VX_VARDEXC_PATH, fs::current_path(), "sim");
  EXPECT_EQ(run.status, 0) << run.screen;
  EXPECT_TRUE(vxtest::program::Has(run.screen, "=> Normal end")) << run.screen;
  // A zero status and the normal end line could still come with an error message on the way, so
  // the screen is searched too, in capitals to catch any spelling.
  for (const std::string& line : vxtest::program::Lines(run.screen)) {
    EXPECT_EQ(vx::rt::upper(line).find("ERROR"), std::string::npos) << line;
  }
  EXPECT_TRUE(fs::exists("sim.prf"));
}

TEST_F(TabrixPCRWriter, ThePromptWritesOneFilePerSourceOrTheFixedOne) {
  Structure();
  // No structure file has been noted yet, so the fixed name tabrix.pcr is used.
  Capture(6, [] { W::run_create_PCR(); });
  EXPECT_TRUE(fs::exists("tabrix.pcr"));
  // The test creates neither of these files; the noted names and kinds are enough, because the
  // lines come from the structure in memory.
  Tabrix_Input_Files::note_structure_file("p21c.cif", "CIF");
  Tabrix_Input_Files::note_structure_file("job.res", "INS");
  const Lines report = Capture(6, [] { W::run_create_PCR(); });
  EXPECT_EQ(report[1], "     >> p21c_CIF.PCR file has been created.");
  // Each report takes three lines with its text in the middle, so the second file's text is at
  // index 3 + 1 = 4.
  EXPECT_EQ(report[4], "     >> job_INS.PCR file has been created.");
  // Both files describe the same structure, so the source name must not find its way into their
  // contents.
  EXPECT_EQ(vxtest::ReadLines("p21c_CIF.PCR"), vxtest::ReadLines("job_INS.PCR"));
}

}  // namespace
