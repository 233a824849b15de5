// The library's pattern readers and the engine's data-file readers on the same files: both give the same points,
// except for the fields listed here, where the engine's layout reads the file differently on purpose.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/pattern_data_test_support.hpp"
#include "patterns/ORVL_Diffraction_Patterns.hpp"
#include "support/pattern_test_support.hpp"

namespace DP = ORVL_Diffraction_Patterns;
namespace D = Vardex_Dimensions::Test_Writes;
namespace RD = Vardex_Run_Data::Test_Writes;

namespace {

// Points: the engine gives fewer points, the library's last ones.
enum Field { X, Y, Var, Points_Read };
const char* const Field_Names[] = {"x", "y", "variance", "points"};

struct Difference {
  Field field;
  const char* reason;
};

struct Shared_File {
  const char* file;
  int ins;           // the engine's format code
  int job;           // the engine's Job: -1 keeps times of flight as written
  int banks;         // patterns read in turn from the file, kept open between them
  std::vector<Difference> differences;
};

// Every library fixture whose layout the engine reads too; the engine has no layout of the NLS, P83 and P8T files
// of the library's fixtures (its P8T layout has parameter lines of its own) nor of the PDF G(r) file.
const std::vector<Shared_File>& shared_files() {
  static const std::vector<Shared_File> files = {
      {"free_pattern.dat", 0, 0, 1, {}},
      {"xysigma_plain.xy", 10, 0, 1,
       {{Points_Read, "without the XYDATA heading the engine takes the first six lines as comments, the library "
                      "only the lines before the first data line"}}},
      {"xydata.xys", 10, 0, 1, {}},
      {"gsas_std_const.gsa", 12, 0, 1, {}},
      {"gsas_esd.gsa", 12, 0, 1, {}},
      {"gsas_alt_ralf.gsa", 12, -1, 1,
       {{Y, "the engine reads the ALT intensity field with its four implied decimals, the library a count written "
            "without a point as a whole number"},
        {Var, "the engine reads the ALT standard deviation with two implied decimals, the library with none"}}},
      {"gsas_tof_banks.gsa", 12, -1, 3, {}},
      {"isis_banks.dat", 14, -1, 2, {}},
      {"old_k3m.dat", 1, 0, 1, {}},
      {"h6r_pattern.dat", 6, 0, 1, {}},
      {"dmc_pattern.dat", 8, 0, 1, {}},
      {"uxd_counts.uxd", 9, 0, 1, {}},
      {"uxd_cps_steptime.uxd", 9, 0, 1,
       {{Var, "the engine takes _CPS rates as counts, the variance the rate itself; the library's variance of a "
              "rate is the rate over the step time"}}},
      {"uxd_2theta_cps_tab.uxd", 9, 0, 1,
       {{Y, "the engine turns _2THETACPS rates into counts with the step time, the library keeps the rates"},
        {Var, "the engine's variance is the count, the library's the rate over the step time"}}},
      {"uxd_2theta_semicolon.uxd", 9, 0, 1,
       {{X, "the engine takes the start angle from a \"2THETA \" or \"_START\" line only, the library from "
            "\"_2THETA\" as well; the engine's abscissae keep the start the job gave"}}},
      {"uxd_key_equals.uxd", 9, 0, 1, {}},
      {"uxd_no_stepcount.uxd", 9, 0, 1, {}},
      {"csv_scan.csv", 13, 0, 1, {}},
      {"csv_blanks.csv", 13, 0, 1, {}},
      {"udf_scan.udf", 13, 0, 1, {}},
      {"jcp_scan.jcp", 13, 0, 1, {}},
      {"jcp_partial_last_line.jcp", 13, 0, 1, {}},
      {"xrdml_one_scan.xrdml", 13, 0, 1, {}},
      {"xrdml_two_scans.xrdml", 13, 0, 1, {}},
      {"timevar_three.dat", 11, 0, 1, {}},
  };
  return files;
}

struct Points {
  std::vector<float> x, y, var;
};

// The library's patterns of the file: every bank of a multi-bank file, or the one its format word selects.
std::vector<Points> library_read(const std::string& path, const std::string& word) {
  std::vector<DP::Diffraction_Pattern> pats;
  DP::reset_err_pattern();
  if (word == "ISIS") {
    vx::rt::Vec<DP::Diffraction_Pattern> all(7);
    int n = 7;
    DP::Read_Multi_Patterns(path, all, n, "ISIS");
    for (int b = 1; b <= n && !DP::pattern_error; ++b) pats.push_back(all(b));
  } else {
    DP::Diffraction_Pattern p;
    if (word == "DEFAULT") DP::Read_Pattern(path, p);
    else DP::Read_Pattern(path, p, word);
    pats.push_back(p);
  }
  std::vector<Points> out;
  if (DP::pattern_error) return out;
  for (const DP::Diffraction_Pattern& p : pats) {
    Points pts;
    for (int i = 1; i <= p.npts; ++i) {
      pts.x.push_back(p.x(i));
      pts.y.push_back(p.y(i));
      pts.var.push_back(p.sigma_is_variance ? p.sigma(i) : p.sigma(i) * p.sigma(i));
    }
    out.push_back(pts);
  }
  return out;
}

// The engine's patterns of the file: one per bank, read as consecutive patterns naming the file, which stays open
// between them.
std::optional<std::vector<Points>> engine_read(const Shared_File& f, const std::string& path, std::string& why) {
  engine_test::Pattern_Job job(std::string("families_") + f.file, 7000, f.banks);
  const std::string file = f.file;
  engine_test::write_file(file, pattern_test::Read_File(path));
  const std::string stem = file.substr(0, file.rfind('.')), ext = file.substr(file.rfind('.'));
  for (int b = 1; b <= f.banks; ++b) {
    job.name(b, stem, ext, f.ins);
    RD::Pattern(b).Job = f.job;
  }
  std::vector<Points> out;
  for (int b = 1; b <= f.banks; ++b) {
    if (const std::optional<int> code = job.read(b)) {
      why = job.screen().empty() ? "stop " + std::to_string(*code) : job.screen().back();
      return std::nullopt;
    }
    Points pts;
    for (int i = 1; i <= RD::Pattern(b).NPTS; ++i) {
      pts.x.push_back(D::TXV(i, b));
      pts.y.push_back(D::Y(i, b));
      pts.var.push_back(D::VAR(i, b));
    }
    out.push_back(pts);
  }
  return out;
}

const std::vector<float>& field_of(const Points& p, Field f) { return f == X ? p.x : f == Y ? p.y : p.var; }

}  // namespace

TEST(Reader_Families, BothFamiliesGiveThePointsOfEverySharedFile) {
  for (const Shared_File& f : shared_files()) {
    const std::string path = pattern_test::Data(f.file);
    // The library's format word is the one its fixture was written for.
    std::vector<Points> lib = library_read(path, pattern_test::Read_Expected(path + ".expect").format);
    if (DP::pattern_error) {
      ADD_FAILURE() << f.file << ": " << DP::pattern_error_text.trimmed();
      continue;
    }
    std::string why;
    const std::optional<std::vector<Points>> eng = engine_read(f, path, why);
    if (!eng) {
      ADD_FAILURE() << f.file << ": " << why;
      continue;
    }
    // A library word that names one bank gives that bank; the engine reaches it by reading the banks before it.
    const std::vector<Points> engine_banks =
        lib.size() == 1 && eng->size() > 1 ? std::vector<Points>{eng->back()} : *eng;
    if (lib.size() != engine_banks.size()) {
      ADD_FAILURE() << f.file << ": " << lib.size() << " and " << engine_banks.size() << " patterns";
      continue;
    }
    for (size_t b = 0; b < lib.size(); ++b) {
      const Difference* fewer = nullptr;
      for (const Difference& d : f.differences)
        if (d.field == Points_Read) fewer = &d;
      const size_t nl = lib[b].x.size(), ne = engine_banks[b].x.size();
      if (fewer) {
        EXPECT_LT(ne, nl) << f.file << ": the listed difference is gone: " << fewer->reason;
        if (ne > nl) continue;
        const size_t skip = nl - ne;
        for (std::vector<float>* v : {&lib[b].x, &lib[b].y, &lib[b].var}) v->erase(v->begin(), v->begin() + skip);
      } else if (nl != ne) {
        ADD_FAILURE() << f.file << " bank " << b + 1 << ": " << nl << " and " << ne << " points";
        continue;
      }
      for (Field field : {X, Y, Var}) {
        const std::vector<float>&l = field_of(lib[b], field), &e = field_of(engine_banks[b], field);
        const Difference* listed = nullptr;
        for (const Difference& d : f.differences)
          if (d.field == field) listed = &d;
        bool same = true;
        for (size_t i = 0; i < l.size(); ++i) {
          const float tol = 4e-6f * std::max(1.0f, std::abs(l[i]));
          if (std::abs(l[i] - e[i]) > tol) {
            same = false;
            if (!listed)
              ADD_FAILURE() << f.file << " bank " << b + 1 << " point " << i + 1 << " " << Field_Names[field]
                            << ": library " << l[i] << ", engine " << e[i];
            break;
          }
        }
        if (listed) {
          EXPECT_FALSE(same) << f.file << ": the listed difference is gone: " << listed->reason;
        }
      }
    }
  }
}
