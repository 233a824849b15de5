// Whole runs of the calculator with one of its output files on a full device or with a folder in its way: the run
// ends with status 1 after one line that names the file and the system's cause, says no success for the file, and
// leaves neither a part of it nor a changed earlier file behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tabrix_run_support.hpp"

namespace fs = std::filesystem;
using tabrix_test::count_containing;
using vxtest::Lines;

namespace {

const std::string Full = "No space left on device";
const std::string Folder = "Is a directory";

// Where the failure is put: the target itself a link to /dev/full (nothing earlier under the name), its work file a
// link to /dev/full (an earlier file under the name; none for a file that is shown and removed, which is never
// there afterwards), or a folder under the target's name.
enum class Block { Target_On_Full, Work_File_On_Full, Scratch_Work_File_On_Full, Folder_In_The_Way };

struct Case {
  std::string target;
  Block block;
  std::vector<std::string> args;
  std::string keyboard;
  std::string error;    // the one line that says the failure, the cause in it
  std::string success;  // what the run says of the file when it is written (if it says anything); never said here
  std::function<void(const fs::path&)> setup = nullptr;
};

class TabrixFullDiskRun : public tabrix_test::RunTest {
 protected:
  TabrixFullDiskRun() : RunTest("tabrix_full_disk_run_", true) {}
  void Fixture(const std::string& from, const std::string& name) {
    fs::copy_file(fs::path(VX_TEST_DATA_DIR) / from, work_ / name, fs::copy_options::overwrite_existing);
  }
  // A link left under the name (to the device) is not followed: it reads without end.
  static std::string Text(const fs::path& file) {
    if (!fs::is_regular_file(fs::symlink_status(file))) return "(no regular file)";
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void Check(const Case& c) {
    fs::remove_all(work_);
    fs::create_directories(work_);
    if (c.setup) c.setup(work_);
    const fs::path target = work_ / c.target, part = work_ / (c.target + ".part");
    const std::string earlier = "an earlier " + c.target + "\n";
    switch (c.block) {
      case Block::Target_On_Full: fs::create_symlink("/dev/full", target); break;
      case Block::Work_File_On_Full:
        std::ofstream(target) << earlier;
        fs::create_symlink("/dev/full", part);
        break;
      case Block::Scratch_Work_File_On_Full: fs::create_symlink("/dev/full", part); break;
      case Block::Folder_In_The_Way: fs::create_directories(target); break;
    }
    const tabrix_test::Run r = Tabrix(c.args, c.keyboard);
    const std::string cause = c.block == Block::Folder_In_The_Way ? Folder : Full;
    EXPECT_EQ(r.status, 1) << c.target;
    EXPECT_EQ(count_containing(r.screen, c.error), 1) << c.target << ": " << c.error;
    EXPECT_NE(c.error.find(cause), std::string::npos) << c.target;
    EXPECT_EQ(count_containing(r.screen, cause), 1) << c.target;  // the one line, and no other failure
    if (!c.success.empty()) {
      EXPECT_EQ(count_containing(r.screen, c.success), 0) << c.target;
    }
    EXPECT_EQ(count_containing(r.screen, "Please check permissions"), 0) << c.target;
    EXPECT_FALSE(fs::exists(fs::symlink_status(part))) << c.target;
    switch (c.block) {
      case Block::Target_On_Full: EXPECT_TRUE(fs::is_symlink(fs::symlink_status(target))) << c.target; break;
      case Block::Work_File_On_Full: EXPECT_EQ(Text(target), earlier) << c.target; break;
      case Block::Scratch_Work_File_On_Full: EXPECT_FALSE(fs::exists(fs::symlink_status(target))) << c.target; break;
      case Block::Folder_In_The_Way: EXPECT_TRUE(fs::is_directory(target) && fs::is_empty(target)) << c.target; break;
    }
  }
};

TEST_F(TabrixFullDiskRun, EveryWriterSaysItsFailureWithItsCause) {
  const auto atoms = [this](const fs::path&) { Fixture("tabrix/symmetry/atoms.qvl", "atoms.qvl"); };
  const auto sg = [this](const fs::path&) { Fixture("tabrix/symmetry/sg.qvl", "sg.qvl"); };
  const std::string two_atoms = "cell 5\nsg p 1\natom c1 c 0 0 0\natom c2 c 0.2 0 0\n";
  std::ifstream in(fs::path(VX_TEST_DATA_DIR) / "tabrix/physdata/session_gen_hkl_nacl.txt");
  const std::string nacl((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::vector<Case> cases = {
      // The SHAPE inputs of ATOM_LIST CART and of CONN ... SHAPE.
      {"tabrix_shape.dat", Block::Work_File_On_Full, {"atoms.qvl"}, "",
       "   ! tabrix_shape.dat for SHAPE could not be written (" + Full + ") !", "tabrix_shape.dat for SHAPE has been created",
       atoms},
      {"tabrix_shape.dat", Block::Folder_In_The_Way, {"atoms.qvl"}, "",
       "   ! tabrix_shape.dat for SHAPE could not be written (" + Folder + ") !", "tabrix_shape.dat for SHAPE has been created",
       atoms},
      {"shape_NA1.dat", Block::Work_File_On_Full, {"atoms.qvl"}, "",
       "   > shape_NA1.dat for SHAPE could not be written (" + Full + ").", "shape_NA1.dat for SHAPE has been created", atoms},
      // The files the calculator writes and reads back to show them: none is shown cut short.
      {"distangle.out", Block::Scratch_Work_File_On_Full, {}, two_atoms + "conn c1\nxx\n",
       "Error writing the file: distangle.out (" + Full + ")", "Distances less than"},
      {"sg.out", Block::Scratch_Work_File_On_Full, {"sg.qvl"}, "", "Error writing the file: sg.out (" + Full + ")", "", sg},
      {"orvl_cell.out", Block::Scratch_Work_File_On_Full, {}, "cell 4 4 6\nwrite_cell cart\nxx\n",
       "Error writing the file: orvl_cell.out (" + Full + ")", "Metric information:"},
      {"sfac.txt", Block::Scratch_Work_File_On_Full, {}, nacl + "xx\n", "Error writing the file: sfac.txt (" + Full + ")",
       "INFORMATION FROM TABULATED X-RAY SCATTERING FACTORS"},
      // The guide, the documentation files, the trace and the record of the typed lines.
      {"tabrix.html", Block::Work_File_On_Full, {"HTML"}, "",
       "   The Tabrix user's guide (tabrix.html) could not be written completely (" + Full + ").",
       "in HTML format has been created"},
      {"tabrix.html", Block::Folder_In_The_Way, {"HTML"}, "",
       "   The Tabrix user's guide (tabrix.html) could not be created (" + Folder + ").", "in HTML format has been created"},
      {"tabrix_manual.txt", Block::Work_File_On_Full, {"MAN"}, "",
       " Unable to write in tabrix_manual.txt file. " + Full + " !", "manual stored in"},
      {"tabrix_manual.txt", Block::Work_File_On_Full, {}, "x\n3\nXX\n",
       " Unable to write in tabrix_manual.txt file. " + Full + " !", "manual stored in"},
      {"tabrix_manual.txt", Block::Folder_In_The_Way, {}, "x\n3\nXX\n",
       "  Error opening the file: tabrix_manual.txt (" + Folder + ")", "manual stored in"},
      {"tabrix_keys.txt", Block::Target_On_Full, {"KEYS"}, "", " Unable to write in tabrix_keys.txt file. " + Full + " !",
       "keys stored in"},
      {"tabrix_cla.txt", Block::Work_File_On_Full, {}, "x\n5\nXX\n",
       " Unable to write in tabrix_cla.txt file. " + Full + " !", "arguments stored in"},
      {"tabrix_news.txt", Block::Work_File_On_Full, {"NEWS"}, "", " Unable to write in tabrix_news.txt file. " + Full + " !",
       "news are stored in"},
      {"tabrix_debug.txt", Block::Work_File_On_Full, {"DEBUG_2"}, "cell 5\nxx\n",
       "  Error writing the file: tabrix_debug.txt (" + Full + ")", ""},
      {"tabrix.qvl", Block::Work_File_On_Full, {}, "cell 5\nxx\n",
       " => The record file tabrix.qvl lost lines (" + Full + ").", ""},
  };
  for (const Case& c : cases) Check(c);
}

// The CIF files of a Bruker collection: P4P.cif, import.cif and the archive.
TEST_F(TabrixFullDiskRun, TheCollectionFilesSayTheirFailureWithItsCause) {
  const auto collection = [](const fs::path& work) {
    fs::copy(fs::path(VX_TEST_DATA_DIR) / "tabrix/archive/abc12_nov16", work, fs::copy_options::recursive);
  };
  const std::string p4p = "P4P abc12_0m.p4p\nxx\n";
  const std::vector<Case> cases = {
      {"P4P.cif", Block::Work_File_On_Full, {}, p4p, "  Error writing the file: P4P.cif (" + Full + ")", "", collection},
      {"P4P.cif", Block::Folder_In_The_Way, {}, p4p,
       " => P4P.cif cannot be created (" + Folder + "). Program will be stopped.", "", collection},
      // The head is made under import.cif.part, whose own work file a link there leads to /dev/full.
      {"import.cif", Block::Work_File_On_Full, {"abc12_0m.p4p"}, "",
       "  !! The CIF file does not take its lines: import.cif is not written (" + Full + "). !!",
       "import.cif file has been created", collection},
      {"import.cif", Block::Target_On_Full, {"abc12_0m.p4p"}, "",
       "  !! The file could not take its name: import.cif is not written (" + Full + "). !!",
       "import.cif file has been created", collection},
      {"tabrix_archive.cif", Block::Work_File_On_Full, {"CREATE_ARCHIVE", "abc12", "import"}, "",
       "  !! The archive does not take its lines (" + Full + "). The archive CIF is not written. !!",
       "TABRIX_ARCHIVE.cif file has been created",
       [this, collection](const fs::path& work) {
         collection(work);
         ASSERT_EQ(Tabrix({"abc12_0m.p4p"}).status, 0);
       }},
  };
  for (const Case& c : cases) Check(c);
}

// The PyMOL CIF that the settings ask for beside the structure CIF.
TEST_F(TabrixFullDiskRun, ThePymolCifSaysItsFailureWithItsCause) {
  std::ofstream(settings_ / "tabrix.ini", std::ios::app) << "\n[COMMAND LINE ARGUMENTS]\ncreate_CIF_PYMOL = 1\n";
  const auto cif = [this](const fs::path&) { Fixture("tabrix/readers/p21c.cif", "p21c.cif"); };
  for (const Block b : {Block::Work_File_On_Full, Block::Target_On_Full}) {
    Check({"p21c_cif_pml.CIF", b, {"p21c.cif"}, "", "  Error writing the file: p21c_cif_pml.CIF (" + Full + ")",
           "CIF file for Pymol has been created", cif});
  }
}

}  // namespace
