/*
 * Checks numbered file units with Fortran-like behaviour: opening by status, action and position,
 * transferring records, stepping back, and reporting output failures that show late because of
 * buffering. Tests prepare or inspect files with plain binary streams and drive the unit in
 * between, so the bytes on disk are judged independently of the unit functions. The units belong
 * to the whole process, so the fixture closes what a test left open before it removes the folder.
 * Units 5 and 6 are the standard input and output; a test that sends 6 to a file gives it back by
 * closing it. Failures come back as status values, which the tests compare by code and often by
 * message.
 */
#include "rt/units.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "rt/listio.hpp"

namespace {
using namespace vx::rt;
namespace fs = std::filesystem;

// Binary mode keeps carriage returns and NUL bytes, so contents compare byte for byte. A missing
// file gives "".
std::string slurp(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream o;
  o << in.rdbuf();
  return o.str();
}
// Earlier content is replaced. The stream closes on return, so the bytes are in the file before a
// unit opens it.
void spit(const std::string& p, const std::string& s) {
  std::ofstream out(p, std::ios::binary);
  out << s;
}

class Units : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number keeps test programs running side by side apart; tests within one program
    // use the same name in turn, which is why TearDown removes it.
    dir_ = fs::temp_directory_path() / ("vx_units_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // A test stopped by an ASSERT skips its own closes, and a unit left open would disturb later
    // tests, such as the one expecting free_unit() to give 1. Closing a unit that is not open
    // succeeds, so the whole range can be walked.
    for (int u = 1; u <= 120; ++u)
      if (u != 5 && u != 6) vx::rt::close(u);
    fs::remove_all(dir_);
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  static OpenOptions with(std::string status, std::string action = "", std::string position = "asis") {
    return OpenOptions{std::move(status), std::move(action), std::move(position), "formatted"};
  }
  // Reading starts where the unit stands and stops at the first status that is not ok. After a
  // normal run the unit is therefore past the end of file, which the backspace test builds on.
  std::vector<std::string> all_records(int u) {
    std::vector<std::string> r;
    std::string s;
    while (read_line(u, s).ok()) r.push_back(s);
    return r;
  }
  fs::path dir_;
};

TEST_F(Units, OpenStatuses) {
  std::string present = path("present.txt");
  spit(present, "old line\n");
  // The status word is taken in either case, "new" refuses an existing file and "old" a missing
  // one, while "replace" empties and "unknown" keeps what is there.
  struct Case {
    const char* status;
    bool file_there;
    int code;
    const char* content_after;  // what a read of the file gives, "" when it fails to open
  } cases[] = {
      {"old", true, 0, "old line"},      {"old", false, IOERR_OS, ""},
      {"new", true, IOERR_OS, ""},       {"new", false, 0, "<eof>"},
      {"replace", true, 0, "<eof>"},     {"replace", false, 0, "<eof>"},
      {"unknown", true, 0, "old line"},  {"unknown", false, 0, "<eof>"},
      {"OLD", true, 0, "old line"},      {"sideways", true, IOERR_BAD_OPTION, ""},
  };
  for (const Case& c : cases) {
    std::string p = path("f.txt");
    // Every case uses the same name, so the file left by the one before has to go first.
    fs::remove(p);
    if (c.file_there) fs::copy_file(present, p);
    IoStatus st = open(10, p, with(c.status));
    EXPECT_EQ(st.code, c.code) << c.status << (c.file_there ? " on a file" : " without a file") << ": " << st.message;
    if (st.ok()) {
      std::string r;
      IoStatus rs = read_line(10, r);
      EXPECT_EQ(rs.end_of_file() ? "<eof>" : r, c.content_after) << c.status;
      EXPECT_TRUE(vx::rt::close(10).ok());
    } else {
      EXPECT_FALSE(is_open(10));
      // An operating system failure must name the file; a bad option must name the word that was
      // refused, here "sideways".
      EXPECT_NE(st.message.find(c.code == IOERR_OS ? "f.txt" : c.status), std::string::npos) << st.message;
    }
  }
}

// A file rewritten in place (status "unknown", not emptied on opening) ends where the new records end.
TEST_F(Units, RewriteInPlaceCutsTheOldTail) {
  std::string p = path("scene.txt");
  spit(p, "a longer first line\nand a second one\n");
  ASSERT_TRUE(open(14, p, with("unknown", "write")).ok());
  ASSERT_TRUE(write_line(14, "short").ok());
  ASSERT_TRUE(vx::rt::close(14).ok());
  // The new record has 6 bytes and the old content 37. Without the cut, the file would go on with
  // "er first line" after the first newline.
  EXPECT_EQ(slurp(p), "short\n");
}

TEST_F(Units, MissingOldFileSaysSoClearly) {
  IoStatus st = open(11, path("nothere.dat"), with("old"));
  EXPECT_EQ(st.code, IOERR_OS);
  // The text after the colon is the system's own wording for the error, so the reason has to be
  // taken before another call can change errno.
  EXPECT_EQ(st.message, "Cannot open file '" + path("nothere.dat") + "': No such file or directory");
}

TEST_F(Units, AppendScratchAndCloseDelete) {
  std::string p = path("log.txt");
  spit(p, "one\n");
  ASSERT_TRUE(open(12, p, with("old", "write", "append")).ok());
  ASSERT_TRUE(write_line(12, "two").ok());
  ASSERT_TRUE(vx::rt::close(12).ok());
  EXPECT_EQ(slurp(p), "one\ntwo\n");

  // A scratch unit takes no name and reports none, whereas an ordinary open with a blank name is
  // refused.
  ASSERT_TRUE(open(13, "", with("scratch")).ok());
  EXPECT_EQ(unit_file(13), "");
  ASSERT_TRUE(write_line(13, "tmp").ok());
  // The unit stands behind the record just written, so it has to go back before the record can be
  // read.
  ASSERT_TRUE(rewind(13).ok());
  std::string r;
  ASSERT_TRUE(read_line(13, r).ok());
  EXPECT_EQ(r, "tmp");
  EXPECT_TRUE(vx::rt::close(13).ok());

  ASSERT_TRUE(open(14, p, with("old")).ok());
  EXPECT_EQ(unit_file(14), p);
  EXPECT_TRUE(vx::rt::close(14, "delete").ok());
  EXPECT_FALSE(fs::exists(p));
  EXPECT_FALSE(is_open(14));
  // The unit is already closed, and closing it again would succeed, yet a wrong close status is
  // still refused.
  EXPECT_EQ(vx::rt::close(14, "forget").code, IOERR_BAD_OPTION);
}

TEST_F(Units, FreeUnitSkipsTheStandardOnes) {
  EXPECT_TRUE(is_open(0));
  EXPECT_TRUE(is_open(5));
  EXPECT_TRUE(is_open(6));
  EXPECT_EQ(free_unit(), 1);
  for (int u = 1; u <= 4; ++u) ASSERT_TRUE(open(u, path(std::string("u").append(std::to_string(u))), with("replace")).ok());
  // Units 1 to 4 are taken here and 5 and 6 always count as open, so the next free number is 7.
  EXPECT_EQ(free_unit(), 7);
  for (int u = 7; u <= 9; ++u) ASSERT_TRUE(open(u, path(std::string("u").append(std::to_string(u))), with("replace")).ok());
  vx::rt::close(2);
  // The lowest gap is given, not the number after the highest one in use: closing 2 makes it the
  // answer although 10 is free too.
  EXPECT_EQ(free_unit(), 2);
}

TEST_F(Units, BackspaceAfterEndOfFileAndAfterAFailedRead) {
  std::string p = path("bs.txt");
  spit(p, "a\nb\n");
  ASSERT_TRUE(open(20, p, with("old")).ok());
  std::string r;
  EXPECT_EQ(all_records(20), (std::vector<std::string>{"a", "b"}));
  // The end of file counts as a record of its own once a read has met it. This step goes back over
  // it alone, so the next read meets it again.
  ASSERT_TRUE(backspace(20).ok());
  EXPECT_EQ(read_line(20, r).code, IOSTAT_END);  // back before the end of file only
  ASSERT_TRUE(backspace(20).ok());
  // Two steps are needed: the first goes over the end of file, the second over "b".
  ASSERT_TRUE(backspace(20).ok());
  ASSERT_TRUE(read_line(20, r).ok());
  EXPECT_EQ(r, "b");

  ASSERT_TRUE(rewind(20).ok());
  int i = 0;
  // The failed conversion still uses up its record. If the unit stayed on "a", the next read would
  // give "a" instead of "b".
  EXPECT_EQ(read_list(20, i).code, IOERR_BAD_VALUE);  // "a" is no integer; the unit is past it
  ASSERT_TRUE(read_line(20, r).ok());
  EXPECT_EQ(r, "b");
  ASSERT_TRUE(backspace(20).ok());
  ASSERT_TRUE(backspace(20).ok());
  ASSERT_TRUE(read_line(20, r).ok());
  EXPECT_EQ(r, "a");

  // Read to the end, step back over the end of file and add a record.
  EXPECT_EQ(read_line(20, r).code, 0);
  EXPECT_EQ(read_line(20, r).code, IOSTAT_END);
  // The step back leaves the unit behind "b" and before the end of file, so the write adds "c" and
  // cuts nothing.
  ASSERT_TRUE(backspace(20).ok());
  ASSERT_TRUE(write_line(20, "c").ok());
  vx::rt::close(20);
  EXPECT_EQ(slurp(p), "a\nb\nc\n");
}

TEST_F(Units, RecordEndings) {
  // The record is long enough to need many reads of an ordinary stream buffer, and the second copy
  // has no newline at its end.
  const std::string long_record(100000, 'x');
  // A carriage return is dropped directly before a newline or at the very end of the file, and
  // kept inside a record. A final newline starts no further record, so "\n\n" gives two and an
  // empty file none. The texts with NUL bytes carry their lengths because a bare literal would
  // stop at the first NUL.
  struct Case {
    std::string content;
    std::vector<std::string> records;
  } cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {std::string("nul\0inside\n\0\n", 13), {std::string("nul\0inside", 10), std::string(1, '\0')}},
      {long_record + "\n" + long_record, {long_record, long_record}},
      {"\r\n\r", {"", ""}},
      {"a\nlast without newline", {"a", "last without newline"}},
      {"\n\n", {"", ""}},
      {"", {}},
      {"keep\rinner\r\n", {"keep\rinner"}},
      {"  trailing  \n", {"  trailing  "}},
  };
  for (const Case& c : cases) {
    std::string p = path("rec.txt");
    spit(p, c.content);
    ASSERT_TRUE(open(21, p, with("old", "read")).ok());
    EXPECT_EQ(all_records(21), c.records) << c.content;
    vx::rt::close(21);
  }
  // Backspace over a last record that has no newline.
  spit(path("nonl.txt"), "x\ny");
  ASSERT_TRUE(open(22, path("nonl.txt"), with("old")).ok());
  std::string r;
  read_line(22, r);
  read_line(22, r);
  // The second read took "y" without meeting the end of file, so one step back is enough. It must
  // find the start of the record although no newline closes it.
  ASSERT_TRUE(backspace(22).ok());
  ASSERT_TRUE(read_line(22, r).ok());
  EXPECT_EQ(r, "y");
}

TEST_F(Units, PartialRecordsAndWritesThatEndTheFile) {
  std::string p = path("w.txt");
  ASSERT_TRUE(open(30, p, with("replace")).ok());
  // The record stays open, so the next write goes on in the same line.
  ASSERT_TRUE(write_partial(30, "Give a value: ").ok());
  ASSERT_TRUE(write_line(30, "42").ok());
  // The close ends an open record with a newline, as the last bytes of the file show.
  ASSERT_TRUE(write_partial(30, "open at close").ok());
  ASSERT_TRUE(vx::rt::close(30).ok());
  EXPECT_EQ(slurp(p), "Give a value: 42\nopen at close\n");

  // A write makes the record written the last one of the file.
  ASSERT_TRUE(open(31, p, with("old")).ok());
  // The unit stands at the start of a file with two records. Writing there makes this the last
  // record, so both old ones are gone.
  ASSERT_TRUE(write_line(31, "new first").ok());
  ASSERT_TRUE(rewind(31).ok());
  EXPECT_EQ(all_records(31), (std::vector<std::string>{"new first"}));
  vx::rt::close(31);
}

TEST_F(Units, RefusedTransfers) {
  fs::path here = fs::current_path();
  // The test works inside its own folder, still empty at this point, so a file created for an
  // unconnected unit would be noticed by the check below. That check must come before ro.txt is
  // written.
  fs::current_path(dir_);
  IoStatus st = write_line(99, "stray");
  EXPECT_EQ(st.code, IOERR_BAD_UNIT);
  EXPECT_NE(st.message.find("99"), std::string::npos) << st.message;
  EXPECT_EQ(write_partial(98, "x").code, IOERR_BAD_UNIT);
  std::string r;
  EXPECT_EQ(read_line(97, r).code, IOERR_BAD_UNIT);
  EXPECT_EQ(rewind(97).code, IOERR_BAD_UNIT);
  EXPECT_EQ(backspace(97).code, IOERR_BAD_UNIT);
  EXPECT_TRUE(fs::is_empty(dir_)) << "no fort.N file may appear";
  // The process has to leave the folder before TearDown removes it.
  fs::current_path(here);

  spit(path("ro.txt"), "x\n");
  ASSERT_TRUE(open(40, path("ro.txt"), with("old", "read")).ok());
  EXPECT_EQ(write_line(40, "y").code, IOERR_BAD_ACTION);
  // The file is still open on unit 40, and one file may not be connected to two units at once,
  // even for reading.
  EXPECT_EQ(open(41, path("ro.txt"), with("old")).code, IOERR_ALREADY_OPEN);
  ASSERT_TRUE(open(42, path("wo.txt"), with("replace", "write")).ok());
  EXPECT_EQ(read_line(42, r).code, IOERR_BAD_ACTION);
  EXPECT_EQ(open(-1, path("neg.txt")).code, IOERR_BAD_UNIT);
  EXPECT_EQ(open(43, "   ").code, IOERR_BAD_OPTION);
  EXPECT_EQ(open(43, dir_.string(), with("old")).code, IOERR_OS);
  // This is unit 6, the standard output, which is open but cannot be read.
  EXPECT_EQ(read_line(5 + 1, r).code, IOERR_BAD_ACTION);
}

TEST_F(Units, ReopeningAUnitClosesTheFirstFile) {
  ASSERT_TRUE(open(50, path("first.txt"), with("replace")).ok());
  ASSERT_TRUE(write_line(50, "1").ok());
  // Opening a unit that is in use closes its first file, so the buffered "1" must have reached the
  // disk by the comparison below.
  ASSERT_TRUE(open(50, path("second.txt"), with("replace")).ok());
  EXPECT_EQ(slurp(path("first.txt")), "1\n");
  EXPECT_EQ(unit_file(50), path("second.txt"));
}

TEST_F(Units, StandardOutputCanBeSentToAFileAndBack) {
  ASSERT_TRUE(open(6, path("out.txt"), with("replace")).ok());
  ASSERT_TRUE(write_line(6, "to the file").ok());
  ASSERT_TRUE(vx::rt::close(6).ok());
  EXPECT_EQ(slurp(path("out.txt")), "to the file\n");
  // Closing unit 6 does not leave it unconnected: it goes back to the standard output, which has
  // no file name.
  EXPECT_TRUE(is_open(6));
  EXPECT_EQ(unit_file(6), "");
}

TEST_F(Units, ReadingStandardInputFlushesTheOutputUnitFirst) {
  // The prompt must be out before the program waits for the answer.
  ASSERT_NE(std::freopen("/dev/null", "r", stdin), nullptr);
  ASSERT_TRUE(open(6, path("console.txt"), with("replace")).ok());
  ASSERT_TRUE(write_partial(6, " => Give a value: ").ok());
  std::string r;
  // The read ends at once on /dev/null. Nothing here flushes unit 6 explicitly, so the prompt
  // found in the file next was put there by this read.
  EXPECT_EQ(read_line(5, r).code, IOSTAT_END);
  EXPECT_EQ(slurp(path("console.txt")), " => Give a value: ");
  vx::rt::close(6);
  // The prompt was still an open record after the flush; its newline comes with the close.
  EXPECT_EQ(slurp(path("console.txt")), " => Give a value: \n");
}

TEST_F(Units, StandardInputAtEndGivesEndOfFile) {
  // The standard input stays on /dev/null for the rest of the process, so no later test can wait
  // for a keyboard.
  ASSERT_NE(std::freopen("/dev/null", "r", stdin), nullptr);
  std::string r = "unchanged";
  EXPECT_EQ(read_line(5, r).code, IOSTAT_END);
  // At the end of file the target keeps its old value, for whole lines and for list reads alike.
  EXPECT_EQ(r, "unchanged");
  int i = 3;
  EXPECT_EQ(read_list(5, i).code, IOSTAT_END);
  EXPECT_EQ(i, 3);
  EXPECT_EQ(write_line(5, "x").code, IOERR_BAD_ACTION);
  flush_all();
}

TEST_F(Units, CloseAllUnitsKeepsTheStandardStreams) {
  ASSERT_TRUE(open(60, path("a.txt"), with("replace")).ok());
  ASSERT_TRUE(write_partial(60, "pending").ok());
  close_all_units();
  EXPECT_FALSE(is_open(60));
  // The open record is completed with a newline, just as when the unit is closed on its own.
  EXPECT_EQ(slurp(path("a.txt")), "pending\n");
  EXPECT_TRUE(is_open(0) && is_open(5) && is_open(6));
}

// /dev/full takes every write and fails it with "No space left on device", as a full disk does.
constexpr const char* Full_Device = "/dev/full";
// The message contains the unit number, so a test comparing with it has to write through unit 61.
constexpr const char* No_Space = "Error writing file '/dev/full' (unit 61): No space left on device";

TEST_F(Units, WriteFailureStaysWithTheUnitUntilItsClose) {
  if (!fs::exists(Full_Device)) GTEST_SKIP() << "no " << Full_Device;
  ASSERT_TRUE(open(61, Full_Device, with("replace", "write")).ok());
  // Output is buffered: the failure shows at the write that makes the system take the buffer.
  const std::string record(200, 'x');
  IoStatus st;
  // Each record takes 201 bytes with its newline, so the limit of 10000 allows about 2 MB. It ends
  // the loop, should the failure never show.
  int written = 0;
  while (written < 10000 && (st = write_line(61, record)).ok()) ++written;
  ASSERT_LT(written, 10000) << "a write to " << Full_Device << " never failed";
  EXPECT_EQ(st.code, IOERR_OS);
  EXPECT_EQ(st.message, No_Space);
  // Later output is refused with the same failure, through the format engine and unformatted alike.
  for (const IoStatus& later : {write_line(61, "more"), write_partial(61, "part"), unit_failure(61), flush(61)}) {
    EXPECT_EQ(later.code, IOERR_OS);
    EXPECT_EQ(later.message, No_Space);
  }
  const IoStatus closed = vx::rt::close(61);
  EXPECT_EQ(closed.code, IOERR_OS);
  EXPECT_EQ(closed.message, No_Space);
  EXPECT_FALSE(is_open(61));
  // The failure belongs to the connection, not to the number. The close reports it a last time,
  // frees the unit all the same, and a second close finds nothing to report.
  EXPECT_TRUE(unit_failure(61).ok());
  EXPECT_TRUE(vx::rt::close(61).ok());
}

// A short output stays in the buffer: the write succeeds and the loss shows at the flush or the close.
TEST_F(Units, BufferedOutputLostAtTheFlushOrTheClose) {
  if (!fs::exists(Full_Device)) GTEST_SKIP() << "no " << Full_Device;
  struct Case {
    const char* what;
    bool flush_first;
    bool pending;  // the record is left open by a non-advancing write
  } cases[] = {{"close", false, false}, {"flush, then close", true, false}, {"close of an open record", false, true}};
  for (const Case& c : cases) {
    ASSERT_TRUE(open(61, Full_Device, with("replace", "write")).ok()) << c.what;
    // The few bytes fit into the buffer, so both kinds of write succeed and no failure is known
    // yet.
    EXPECT_TRUE((c.pending ? write_partial(61, "short") : write_line(61, "short")).ok()) << c.what;
    EXPECT_TRUE(unit_failure(61).ok()) << c.what;
    if (c.flush_first) {
      EXPECT_EQ(flush(61).message, No_Space) << c.what;
      // Once a flush has failed, the failure is kept, so asking for it and closing give the same
      // message again.
      EXPECT_EQ(unit_failure(61).message, No_Space) << c.what;
    }
    const IoStatus closed = vx::rt::close(61);
    EXPECT_EQ(closed.code, IOERR_OS) << c.what;
    EXPECT_EQ(closed.message, No_Space) << c.what;
    EXPECT_FALSE(is_open(61)) << c.what;
  }
  // Unformatted output the same way.
  ASSERT_TRUE(open(61, Full_Device, {"replace", "write", "asis", "unformatted"}).ok());
  const int value = 7;
  EXPECT_TRUE(write_bytes(61, &value, sizeof value).ok());
  EXPECT_EQ(vx::rt::close(61).message, No_Space);
}

TEST_F(Units, SoundOutputClosesWithoutFailure) {
  ASSERT_TRUE(open(60, path("a.txt"), with("replace")).ok());
  ASSERT_TRUE(write_line(60, "one").ok());
  EXPECT_TRUE(flush(60).ok());
  ASSERT_TRUE(write_partial(60, "two").ok());
  EXPECT_TRUE(unit_failure(60).ok());
  EXPECT_TRUE(vx::rt::close(60).ok());
  EXPECT_EQ(slurp(path("a.txt")), "one\ntwo\n");
  // Read-only files and the standard streams have nothing to lose.
  ASSERT_TRUE(open(60, path("a.txt"), with("old", "read")).ok());
  EXPECT_TRUE(vx::rt::close(60).ok());
  EXPECT_TRUE(flush(6).ok());
  // Flushing a unit that is not open counts as success, whereas writing to one is refused.
  EXPECT_TRUE(flush(99).ok());
}

// The screen sent to a full device fails like a file, and when it is given back to standard output the
// standard stream writes again.
TEST_F(Units, StandardOutputSentToAFullDevice) {
  if (!fs::exists(Full_Device)) GTEST_SKIP() << "no " << Full_Device;
  ASSERT_TRUE(open(6, Full_Device, with("replace", "write")).ok());
  EXPECT_TRUE(write_line(6, "screen line").ok());
  // The short line above was merely buffered; the flush hands it to the device and brings the
  // failure out.
  const IoStatus st = flush(6);
  EXPECT_EQ(st.code, IOERR_OS);
  EXPECT_EQ(st.message, "Error writing file '/dev/full' (unit 6): No space left on device");
  EXPECT_EQ(write_line(6, "next line").message, st.message);
  EXPECT_EQ(vx::rt::close(6).message, st.message);
  EXPECT_TRUE(is_open(6));
  // Going back to the standard output also drops the kept failure. Otherwise the writes below
  // would be refused like those to the full device.
  EXPECT_TRUE(unit_failure(6).ok());
  EXPECT_TRUE(write_line(6, "").ok());
  EXPECT_TRUE(flush(6).ok());
}

TEST_F(Units, CloseAllUnitsGivesTheUnitsThatLostOutput) {
  if (!fs::exists(Full_Device)) GTEST_SKIP() << "no " << Full_Device;
  ASSERT_TRUE(open(60, path("a.txt"), with("replace")).ok());
  ASSERT_TRUE(open(61, Full_Device, with("replace", "write")).ok());
  ASSERT_TRUE(write_line(60, "kept").ok());
  ASSERT_TRUE(write_line(61, "lost").ok());
  // The result holds a status for the unit that lost output and none for unit 60, and the failure
  // of 61 does not keep the other file from being completed.
  const std::vector<IoStatus> lost = close_all_units();
  ASSERT_EQ(lost.size(), 1u);
  EXPECT_EQ(lost[0].message, No_Space);
  EXPECT_FALSE(is_open(60) || is_open(61));
  EXPECT_EQ(slurp(path("a.txt")), "kept\n");
}

// The whole rest of a unit at once gives what record-by-record reads give, across block boundaries and line ends.
TEST_F(Units, RecordsAtOnceMatchRecordByRecord) {
  std::string big;
  // Every seventh line, starting with the first, ends in a carriage return and newline. The text
  // comes to about 212000 bytes, enough to spread over many blocks.
  for (int i = 0; i < 20000; ++i) big += "line " + std::to_string(i) + (i % 7 == 0 ? "\r\n" : "\n");
  const std::string cases[] = {
      "", "\n", "one", "one\n", "a\r\nb\r\n", "a\r\r\nb", "\r", "x\r", "\n\n\nlast\r", std::string("nul\0in\n", 7), big,
      big + "no newline at the end",
  };
  for (const std::string& text : cases) {
    spit(path("r.txt"), text);
    ASSERT_TRUE(open(30, path("r.txt"), with("old", "read")).ok());
    std::string expected;
    // Each record gets one plain newline whatever its ending was, so "one" without a newline is
    // expected as "one\n" and "a\r\nb\r\n" as "a\nb\n".
    for (const std::string& r : all_records(30)) expected.append(r).push_back('\n');
    ASSERT_TRUE(rewind(30).ok());
    // The marker in front proves that the records are appended and the text already there is kept.
    std::string got = "kept:";
    ASSERT_TRUE(read_records(30, got).ok());
    EXPECT_EQ(got, "kept:" + expected) << "text of " << text.size() << " bytes";
    std::string r;
    // Taking everything at once leaves the unit at the end of the file, as reading record by
    // record would.
    EXPECT_EQ(read_line(30, r).code, IOSTAT_END);
    ASSERT_TRUE(vx::rt::close(30).ok());
  }
  // From where the unit stands.
  spit(path("r.txt"), "first\nsecond\nthird");
  ASSERT_TRUE(open(31, path("r.txt"), with("old", "read")).ok());
  std::string r, rest;
  ASSERT_TRUE(read_line(31, r).ok());
  ASSERT_TRUE(read_records(31, rest).ok());
  // The record already read is not repeated, and "third" gains the newline it lacks in the file.
  EXPECT_EQ(rest, "second\nthird\n");
  // A unit that cannot be read leaves the text as it was.
  ASSERT_TRUE(open(32, path("w.txt"), with("replace", "write")).ok());
  std::string text = "kept";
  EXPECT_EQ(read_records(32, text).code, IOERR_BAD_ACTION);
  EXPECT_EQ(read_records(96, text).code, IOERR_BAD_UNIT);
  EXPECT_EQ(text, "kept");
}

}  // namespace
