// The numerical-profile file: the user's tabulated peak shapes of profile 8.
#include <cmath>
#include <string>
#include <vector>

#include "front_end/Vardex_Front_End.hpp"
#include "profile/Vardex_Peak_Shapes.hpp"
#include "profile/Vardex_Peak_Shapes_internal.hpp"
#include "rt/listio.hpp"
#include "rt/stop.hpp"
#include "rt/system.hpp"
#include "rt/units.hpp"

namespace {
// Loads the tabulated shapes into the shared peak-shape tables once. Read_Numerical_Profile_File
// takes the title line itself, then pulls every number through Number_Reader into a local table,
// checking as it goes. The shared table is replaced only after the last number has passed, and its
// Read flag makes later calls return at once until Forget_Numerical_Profile clears it.
auto& T = Vardex_Peak_Shapes::Peak_Shapes_Access::Tables;
namespace FE = Vardex_Front_End;
constexpr int Shp_Unit = 24;

// The numbers of the file after its title, each with the line it stands on, read one line at a time.
class Number_Reader {
 public:
  explicit Number_Reader(std::string name) : name_(std::move(name)) {}
  // The next number; a file that ends first, or a word that is no finite number, stops the run.
  float next(const char* what) {
    // A loop rather than one read: a blank line yields no words, so the next line is tried. Line
    // breaks after the title carry no meaning.
    while (at_ >= words_.size()) {
      std::string line;
      if (!vx::rt::read_line(Shp_Unit, line).ok()) fail(std::string("the file ends before ") + what, line_ + 1);
      ++line_;
      words_.clear();
      at_ = 0;
      std::string w;
      // The added blank closes the last word of the line. Empty words are dropped, so "1.0,,2.0"
      // gives two numbers.
      for (char c : line + ' ') {
        if (c == ' ' || c == '\t' || c == ',') {
          if (!w.empty()) words_.push_back(w);
          w.clear();
        } else if (c != '\r') {
          w += c;
        }
      }
    }
    const std::string& w = words_[at_++];
    float v = 0.0f;
    if (!vx::rt::read_list_from(w, v).ok() || !std::isfinite(v)) fail(std::string("unreadable ") + what + " '" + w + "'", line_);
    return v;
  }
  int next_count(const char* what) {
    const float v = next(what);
    // The bound keeps the cast to int in range. Zero and negative counts pass here and meet the
    // caller's minimum check.
    if (v != std::floor(v) || std::fabs(v) > 1.0e6f) fail(std::string("unreadable ") + what, line_);
    return static_cast<int>(v);
  }
  [[noreturn]] void fail(const std::string& why, int line) const {
    vx::rt::close(Shp_Unit);
    FE::Fatal_Stop(" => Error in the numerical profile file " + name_ + ", line " + std::to_string(line) + ": " + why, 1);
    vx::rt::stop(1);  // not reached: the fatal stop ends the run
  }
  int line() const { return line_; }

 private:
  std::string name_;
  std::vector<std::string> words_;
  std::size_t at_ = 0;
  int line_ = 1;  // the title
};

}  // namespace

namespace Vardex_Peak_Shapes {

void Forget_Numerical_Profile() { T.Numerical_Profile = Numerical_Profile_Type{}; }

void Read_Numerical_Profile_File() {
  if (T.Numerical_Profile.Read) return;
  FE::Open_Job_Files(20, 1, 1);
  if (FE::Error_Flag) FE::Fatal_Stop(FE::Error_Message.trimmed(), 1);
  const std::string name = vx::rt::unit_file(Shp_Unit);
  std::string title;
  if (!vx::rt::read_line(Shp_Unit, title).ok()) Number_Reader(name).fail("the file is empty", 1);
  Number_Reader in(name);
  Numerical_Profile_Type np;
  np.NP = in.next_count("the number of offsets");
  np.NB = in.next_count("the number of shapes");
  // Both upper limits are checked before the loops below use the counts as table indices.
  if (np.NP > NPR) {
    vx::rt::close(Shp_Unit);
    FE::Fatal_Stop(" => Too many points in numerical profile!", 1);
  }
  if (np.NB > INPR) {
    vx::rt::close(Shp_Unit);
    FE::Fatal_Stop(" => Too many shapes in numerical profile! (at most " + std::to_string(INPR) + ")", 1);
  }
  if (np.NP < 2 || np.NB < 1) in.fail("at least 2 offsets and 1 shape are needed", in.line());
  for (int b = 1; b <= np.NB; ++b) {
    np.T(b) = in.next("the abscissa of a shape");
    // Strict increase keeps the bisection in the evaluation valid and the divisor T(b + 1) - T(b)
    // above zero.
    if (b > 1 && !(np.T(b) > np.T(b - 1))) in.fail("the abscissas of the shapes are not increasing", in.line());
  }
  for (int i = 1; i <= np.NP; ++i) {
    np.t(i) = in.next("an offset");
    if (i > 1 && !(np.t(i) > np.t(i - 1))) in.fail("the offsets are not increasing", in.line());
    // Each offset is followed by NB pairs: NP = 3 and NB = 2 need 2 + 2 + 3 * (1 + 4) = 19 numbers
    // after the title.
    for (int b = 1; b <= np.NB; ++b) {
      np.Q(i, b) = in.next("a profile value");
      np.Q2(i, b) = in.next("a profile value");
    }
  }
  vx::rt::close(Shp_Unit);
  np.Read = true;
  T.Numerical_Profile = np;
}

}  // namespace Vardex_Peak_Shapes
