// The viewer's core readers without a window: a binary map's damaged grid refused with its message, its file and its
// values before anything is made for it, a density that is not finite refused, and the settings file read back as it
// was written.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <utility>
#include <sstream>
#include <string>

#include "core/Densovue_Map_File.hpp"
#include "core/Densovue_Settings_File.hpp"

namespace {

namespace fs = std::filesystem;
namespace MP = Densovue_Map;

std::string bytes_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The map fourier makes of the cubic job (a 16 x 16 x 16 grid), with its grid replaced.
std::string cubic_with_grid(int nx, int ny, int nz) {
  std::string b = bytes_of(std::string(VX_TEST_DATA_DIR) + "/programs/densovue/cubic.bin");
  const std::int32_t old_grid[3] = {16, 16, 16};
  const size_t at = b.find(std::string(reinterpret_cast<const char*>(old_grid), sizeof old_grid));
  EXPECT_NE(at, std::string::npos);
  const std::int32_t grid[3] = {nx, ny, nz};
  if (at != std::string::npos) std::memcpy(b.data() + at, grid, sizeof grid);
  return b;
}

struct Scratch_File {
  std::string path = (fs::temp_directory_path() / ("densovue_core_" + std::to_string(::getpid()) + ".bin")).string();
  explicit Scratch_File(const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
  ~Scratch_File() { fs::remove(path); }
};

TEST(Densovue_Map_File, GridsTheFileCannotHoldAreRefusedWithoutFormingTheirProduct) {
  struct Case {
    const char* what;
    int nx, ny, nz;
    const char* said;  // after the group's message and the file's name
  };
  // The first two overflow a 64-bit product of the three counts; the others only pass the bytes the file has. The
  // refusal names the file and the values it gives.
  for (const Case& c : {Case{"product past 2^63", 2097152, 2097152, 2097152,
                             " gives the grid 2097152 x 2097152 x 2097152, more than 268435456 nodes"},
                        Case{"largest counts", INT_MAX, INT_MAX, INT_MAX,
                             " gives the grid 2147483647 x 2147483647 x 2147483647, more than 268435456 nodes"},
                        Case{"one node more than the file", 17, 16, 16,
                             " gives the grid 17 x 16 x 16 of 4352 nodes, but holds only 4096 values after it"},
                        Case{"negative count", 16, -16, 16, " gives the grid 16 x -16 x 16, which has no nodes"},
                        Case{"zero count", 16, 16, 0, " gives the grid 16 x 16 x 0, which has no nodes"}}) {
    SCOPED_TRACE(c.what);
    Scratch_File f(cubic_with_grid(c.nx, c.ny, c.nz));
    Densovue_State::Session session;
    const Densovue_State::Outcome out = MP::read_binary_map_file(session, f.path);
    EXPECT_TRUE(out.failed);
    EXPECT_EQ(out.message, std::string(MP::Group_Messages[7]) + ": " + f.path + c.said);
    EXPECT_TRUE(session.state.error_flag);
    EXPECT_FALSE(session.map.rho.allocated()) << "nothing is made for a refused grid";
  }
  Scratch_File good(cubic_with_grid(16, 16, 16));
  Densovue_State::Session session;
  const Densovue_State::Outcome out = MP::read_binary_map_file(session, good.path);
  EXPECT_FALSE(out.failed) << out.message;
  EXPECT_EQ(session.map.rho.extent(1), 16);
  EXPECT_EQ(session.map.rho_ext.extent(3), 17);
}

TEST(Densovue_Map_File, AMissingOrCutFileSaysWhichGroupFailed) {
  Densovue_State::Session session;
  EXPECT_EQ(MP::read_binary_map_file(session, "/no/such/map.bin").message, MP::Open_Failed);
  const std::string whole = cubic_with_grid(16, 16, 16);
  Scratch_File title_only(whole.substr(0, 40));
  EXPECT_EQ(MP::read_binary_map_file(session, title_only.path).message, MP::Group_Messages[0]);
  Scratch_File no_density(whole.substr(0, whole.size() - 100));
  Densovue_State::Session fresh;
  EXPECT_EQ(MP::read_binary_map_file(fresh, no_density.path).message,
            std::string(MP::Group_Messages[7]) + ": " + no_density.path +
                " gives the grid 16 x 16 x 16 of 4096 nodes, but holds only 4071 values after it");
  EXPECT_FALSE(fresh.map.rho.allocated());
}

// A density holding an infinity or a NaN is refused with the file's name and the count of such values, and the map
// loaded before stays; so is a mean or sigma that is not a number.
TEST(Densovue_Map_File, ADensityThatIsNotFiniteIsRefusedAndTheLoadedMapStays) {
  const std::string whole = cubic_with_grid(16, 16, 16);
  Scratch_File good(whole);
  Densovue_State::Session session;
  ASSERT_FALSE(MP::read_binary_map_file(session, good.path).failed);
  const float kept = session.map.rho(16, 16, 16);
  const size_t density = whole.size() - 4 * 16 * 16 * 16;
  auto with_floats = [&](std::initializer_list<std::pair<size_t, float>> values) {
    std::string b = whole;
    for (const auto& [at, v] : values) std::memcpy(b.data() + at, &v, 4);
    return b;
  };
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  {
    Scratch_File bad(with_floats({{density, nan}, {whole.size() - 4, -inf}}));
    const Densovue_State::Outcome out = MP::read_binary_map_file(session, bad.path);
    EXPECT_TRUE(out.failed);
    EXPECT_EQ(out.message, std::string(MP::Group_Messages[9]) + ": " + bad.path +
                               " gives 2 of its 4096 density values as infinite or not a number");
    EXPECT_EQ(session.map.rho(16, 16, 16), kept) << "the loaded map stays";
  }
  {
    // The mean and sigma stand just before the density.
    Scratch_File bad(with_floats({{density - 4, nan}}));
    const Densovue_State::Outcome out = MP::read_binary_map_file(session, bad.path);
    EXPECT_EQ(out.message, std::string(MP::Group_Messages[9]) + ": " + bad.path +
                               " gives a mean or a sigma of the density that is not a finite number");
  }
}

// A map whose cell holds a length beyond a float or below 0, or an angle of 200, is refused with the file's name and
// the six values (the cell stands after the title of 80 bytes and the version of 5).
TEST(Densovue_Map_File, ACellNoCrystalHasIsRefusedWithItsValues) {
  const std::string whole = cubic_with_grid(16, 16, 16);
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    size_t at;
    float value;
    const char* said;
  };
  for (const Case& c : {Case{85, inf, " gives the cell inf 4 4 90 90 90, which no crystal has"},
                        Case{89, -4.3f, " gives the cell 4 -4.3 4 90 90 90, which no crystal has"},
                        Case{97, 200.0f, " gives the cell 4 4 4 200 90 90, which no crystal has"}}) {
    SCOPED_TRACE(c.said);
    std::string b = whole;
    std::memcpy(b.data() + c.at, &c.value, 4);
    Scratch_File bad(b);
    Densovue_State::Session session;
    const Densovue_State::Outcome out = MP::read_binary_map_file(session, bad.path);
    EXPECT_TRUE(out.failed);
    EXPECT_EQ(out.message, std::string(MP::Group_Messages[2]) + ": " + bad.path + c.said);
  }
}

// A map whose space group gives an orbit a negative number of positions: the atom count is read where the library
// reads it, and the count found there (more atoms than the file holds) is refused before the library allocates.
TEST(Densovue_Map_File, ANegativeOrbitCountLeavesTheAtomCountWhereTheLibraryReadsIt) {
  Densovue_State::Session session;
  const Densovue_State::Outcome out =
      MP::read_binary_map_file(session, std::string(VX_TEST_DATA_DIR) + "/programs/densovue/negative_orbit_count.bin");
  EXPECT_TRUE(out.failed);
  EXPECT_FALSE(session.map.rho.allocated());
}

TEST(Densovue_Settings_File, TheLinesWrittenReadBackToTheSameSettings) {
  Densovue_State::Viewer_Settings v;
  v.background_colour = 0x102030;
  v.foreground_colour = 0xFFFFFF;
  v.colour_set = 3;
  for (size_t i = 0; i < v.levels.size(); ++i) {
    v.user_red[i] = static_cast<int>(i);
    v.user_green[i] = static_cast<int>(2 * i);
    v.user_blue[i] = static_cast<int>(3 * i);
    v.levels[i].line_type = 1 + static_cast<int>(i % 4);
    v.levels[i].line_width = 1 + static_cast<int>(i % 3);
  }
  v.browser = "firefox";
  std::string text;
  for (const std::string& l : Densovue_Settings::settings_lines(v, true)) text += l + "\n";
  std::istringstream in(text);
  Densovue_State::Viewer_Settings back;
  Densovue_Settings::parse_settings(in, back, true);
  EXPECT_EQ(back.background_colour, v.background_colour);
  EXPECT_EQ(back.colour_set, 3);
  EXPECT_EQ(back.user_blue, v.user_blue);
  EXPECT_EQ(back.levels[19].line_width, v.levels[19].line_width);
  EXPECT_EQ(back.browser, "firefox");
  // A cut file keeps the start values of what it does not give.
  std::istringstream cut(text.substr(0, text.find("!---- Levels")));
  Densovue_State::Viewer_Settings partial;
  Densovue_Settings::parse_settings(cut, partial, true);
  EXPECT_EQ(partial.background_colour, v.background_colour);
  EXPECT_EQ(partial.colour_set, 1);
}

}  // namespace
