// Compressed runs: folder names passed literally to the archiver, a user's own files kept, a failing archiver reported.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Runpull.hpp"
#include "rt/system.hpp"
#include "rt/units.hpp"
#include "support/program_run_support.hpp"

namespace fs = std::filesystem;

namespace {

using vxtest::program::Read;
using vxtest::program::Write;

// A stand-in for the archiver: "e -y archive" copies archive, less its ".Z", into the current folder, with a
// second extracted file beside it; exit status 3 when the archive is absent.
fs::path Fake_Archiver(const fs::path& dir) {
  const fs::path p = dir / "fake7z";
  // Exit status 4 marks a call whose first two words are not e and -y. The copy goes to a bare
  // file name, so /data/012345.Z leaves 012345 and 012345.log in whatever folder the caller is in.
  Write(p, "#!/bin/sh\n[ \"$1\" = e ] && [ \"$2\" = -y ] || exit 4\n[ -f \"$3\" ] || exit 3\n"
           "b=$(basename \"$3\" .Z)\ncp \"$3\" \"$b\" && echo x > \"$b.log\"\n");
  fs::permissions(p, fs::perms::owner_all);
  return p;
}

// The current folder belongs to the whole process; the destructor puts it back even when a failed
// ASSERT leaves the test early.
struct In_Folder {
  // Initialised before the constructor body runs, so it holds the folder from before the change.
  fs::path old = fs::current_path();
  explicit In_Folder(const fs::path& d) { fs::current_path(d); }
  ~In_Folder() { fs::current_path(old); }
};

}  // namespace

TEST(RunpullUnpack, FolderNamesLiterallyAndOnlyTheExtractedFilesRemoved) {
  const fs::path root = vxtest::program::Work("runpull_unpack", "literal");
  const fs::path work = root / "work";
  fs::create_directories(work);
  Runpull::set_unpack_command(Fake_Archiver(root).string() + " e -y");
  // A shell would split the first name at its spaces and ampersands, and would run the touch
  // inside the second.
  for (const std::string folder : {"x & calc &", "say \"hi\" $(touch pwned)"}) {
    const fs::path data = root / folder;
    fs::create_directories(data);
    Write(data / "012345.Z", "run 12345\n");
    // Shares the stem 012345 with the extracted files, so removing by stem instead of by the
    // created list would delete it.
    Write(work / "012345.dat", "the user's own\n");
    In_Folder here(work);
    std::vector<std::string> created;
    ASSERT_TRUE(Runpull::unpack_numor((data / "012345.Z").string(), "012345", created)) << folder;
    EXPECT_EQ(Read(work / "012345"), "run 12345\n");
    EXPECT_EQ(created, (std::vector<std::string>{"012345", "012345.log"}));
    Runpull::remove_unpacked(created);
    EXPECT_FALSE(fs::exists(work / "012345"));
    EXPECT_FALSE(fs::exists(work / "012345.log"));
    EXPECT_EQ(Read(work / "012345.dat"), "the user's own\n");
    // A touch run by a shell would leave its file in the current folder, which is work here.
    EXPECT_FALSE(fs::exists(work / "pwned"));
    EXPECT_FALSE(fs::exists(data / "pwned"));
  }
  Runpull::set_unpack_command();
}

TEST(RunpullUnpack, FailingArchiverIsReported) {
  const fs::path root = vxtest::program::Work("runpull_unpack", "failing");
  const fs::path work = root / "work";
  fs::create_directories(work);
  Runpull::set_unpack_command(Fake_Archiver(root).string() + " e -y");
  In_Folder here(work);
  // The screen file lies in root, not in work, so that work can still be checked for being empty
  // at the end.
  vx::rt::open(6, (root / "screen.txt").string(), {"replace", "write", "asis", "formatted"});
  std::vector<std::string> created;
  // 000007.Z is never written, so the script ends with status 3.
  const bool ok = Runpull::unpack_numor((root / "000007.Z").string(), "000007", created);
  Runpull::set_unpack_command("/bin/true e -y");  // succeeds but extracts nothing
  // The status is 0 this time, so only the lack of extracted files can make the result false.
  const bool empty = Runpull::unpack_numor((root / "000008.Z").string(), "000008", created);
  // Closed before the file is read back, so that buffered messages are in it.
  vx::rt::close(6);
  Runpull::set_unpack_command();
  EXPECT_FALSE(ok);
  EXPECT_FALSE(empty);
  EXPECT_TRUE(created.empty());
  const std::string screen = Read(root / "screen.txt");
  EXPECT_NE(screen.find(" => Message Error:  => The Numor " + (root / "000007.Z").string() + " could not be unpacked"),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find("000008.Z could not be unpacked"), std::string::npos) << screen;
  EXPECT_TRUE(fs::is_empty(work));
}
