/*
 * Damages every sample pattern file, by cutting it short or changing one byte, and checks that the
 * reader either reports an error with a text or returns a consistent record. Fixtures lists the
 * samples, Read_All reads one in its format, and Check_Sound judges the result. The outcome
 * travels in DP::pattern_error, which Check_Sound consults, so no other read may come between a
 * Read_All and its check.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "patterns/ORVL_Diffraction_Patterns.hpp"
#include "support/pattern_test_support.hpp"

namespace DP = ORVL_Diffraction_Patterns;
namespace fs = std::filesystem;

namespace {

// Every pattern of the file as its reader gives it (the banks of a multi-bank file).
std::vector<DP::Diffraction_Pattern> Read_All(const std::string& file, const std::string& word) {
  std::vector<DP::Diffraction_Pattern> out;
  if (word == "ISIS") {
    vx::rt::Vec<DP::Diffraction_Pattern> pats(7);
    // Goes in as the size of pats; after the call it bounds the banks copied out.
    int n = 7;
    DP::Read_Multi_Patterns(file, pats, n, "ISIS");
    if (!DP::pattern_error)
      for (int b = 1; b <= n; ++b) out.push_back(pats(b));
    return out;
  }
  DP::Diffraction_Pattern p;
  if (word == "DEFAULT") DP::Read_Pattern(file, p);
  else DP::Read_Pattern(file, p, word);
  if (!DP::pattern_error) out.push_back(p);
  return out;
}

// A pattern never claims more points than its arrays hold, and a failure always says why.
void Check_Sound(const std::vector<DP::Diffraction_Pattern>& got, const std::string& what) {
  // After an error only the message is checked, since Read_All then returns no patterns.
  if (DP::pattern_error) {
    EXPECT_FALSE(DP::pattern_error_text.blank()) << what;
    return;
  }
  for (const DP::Diffraction_Pattern& p : got) {
    EXPECT_GE(p.npts, 0) << what;
    EXPECT_LE(p.npts, p.x.size()) << what;
    EXPECT_LE(p.npts, p.y.size()) << what;
    EXPECT_LE(p.npts, p.sigma.size()) << what;
  }
}

struct Fixture {
  std::string path, name, word;
};

std::vector<Fixture> Fixtures() {
  std::vector<Fixture> out;
  for (const auto& entry : fs::directory_iterator(pattern_test::Data(""))) {
    // A sample counts only if it has an .expect file beside it, which also names its format.
    if (entry.path().extension() != ".expect") continue;
    const std::string expect = entry.path().string();
    Fixture f;
    // Drops the seven characters of ".expect": "a.xy.expect" gives "a.xy".
    f.path = expect.substr(0, expect.size() - 7);
    f.name = fs::path(f.path).filename().string();
    f.word = pattern_test::Read_Expected(expect).format;
    out.push_back(f);
  }
  return out;
}

TEST(TruncationSweep, CutFilesFailCleanlyOrGiveTheFirstPoints) {
  int variants = 0;
  for (const Fixture& f : Fixtures()) {
    const std::vector<DP::Diffraction_Pattern> whole = Read_All(f.path, f.word);
    if (DP::pattern_error && DP::pattern_error_text.trimmed().find("Not available in this build") != std::string::npos)
      continue;
    ASSERT_FALSE(DP::pattern_error) << f.name << ": " << DP::pattern_error_text.trimmed();
    const std::string text = pattern_test::Read_File(f.path);
    // Cut 0 gives an empty file; the others fall just after a newline, so "ab\ncd\n" is cut at 0,
    // 3 and 6.
    std::vector<std::size_t> cuts{0};
    for (std::size_t i = 0; i < text.size(); ++i)
      if (text[i] == '\n') cuts.push_back(i + 1);
    // Inside the last line, between two of its fields.
    const std::size_t last_start = text.rfind('\n', text.size() - 2) + 1;
    // Searching from size() - 2 steps over a final newline. For "t\n10 1\n" the last line starts
    // at 2 and the blank is at 4, leaving "t\n10".
    const std::size_t blank = text.rfind(' ', text.size() - 2);
    if (blank != std::string::npos && blank > last_start) cuts.push_back(blank);
    for (std::size_t cut : cuts) {
      const std::string what = f.name + " cut at byte " + std::to_string(cut);
      const std::string file = pattern_test::Write_File("cut_" + f.name, text.substr(0, cut));
      const std::vector<DP::Diffraction_Pattern> got = Read_All(file, f.word);
      ++variants;
      Check_Sound(got, what);
      if (DP::pattern_error) continue;
      // Stops the test here, because whole[b] below would otherwise be indexed past its end.
      ASSERT_LE(got.size(), whole.size()) << what;
      for (std::size_t b = 0; b < got.size(); ++b) {
        EXPECT_LE(got[b].npts, whole[b].npts) << what;
        // Bounded by both counts, as the EXPECT_LE above does not stop the test when it fails.
        for (int i = 1; i <= got[b].npts && i <= whole[b].npts; ++i) {
          // Formats that keep the points a short file lacks leave them at zero.
          EXPECT_TRUE(got[b].x(i) == whole[b].x(i) && (got[b].y(i) == whole[b].y(i) || got[b].y(i) == 0.0f))
              << what << " point " << i << ": " << got[b].x(i) << " " << got[b].y(i) << " against " << whole[b].x(i)
              << " " << whole[b].y(i);
        }
      }
    }
  }
  // Guards against a sweep that passes because it found few or no samples.
  EXPECT_GT(variants, 100);
}

// A changed byte may still give a valid file with other values, so only soundness is checked, not
// the points.
TEST(TruncationSweep, FlippedBytesNeverBreakTheRecord) {
  const std::size_t offsets[] = {0, 1, 3, 5, 8, 17, 26, 40, 63, 77, 100, 131, 150, 200, 257, 400, 600};
  const char bytes[] = {'9', 'x', '\0', ' ', '-', '\n', '.', static_cast<char>(0xff)};
  for (const Fixture& f : Fixtures()) {
    const std::string text = pattern_test::Read_File(f.path);
    for (std::size_t off : offsets) {
      if (off >= text.size()) continue;
      for (char c : bytes) {
        // Starts from the intact text each time, so exactly one position is altered per variant.
        std::string t = text;
        t[off] = c;
        const std::string what = f.name + " byte " + std::to_string(off) + " set to " + std::to_string(static_cast<int>(c));
        const std::string file = pattern_test::Write_File("flip_" + f.name, t);
        Check_Sound(Read_All(file, f.word), what);
      }
    }
    // The middle and the end of the file as well.
    for (std::size_t off : {text.size() / 2, text.size() - 2}) {
      std::string t = text;
      t[off] = 'x';
      Check_Sound(Read_All(pattern_test::Write_File("flip_" + f.name, t), f.word), f.name + " middle or end");
    }
  }
}

}  // namespace
