// Size, strain and shift terms: the zero terms of phases without a model, the cleared derivative records, the
// reflection-count stop and the models this build refuses.
#include "dimensions_test_access.hpp"
#include "profile/Vardex_Microstructure.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "engine_test_support.hpp"
#include "rt/stop.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"
#include "test_access.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace MS = Vardex_Microstructure;
using engine_test::Scratch_Folder;
using engine_test::Screen_Capture;

const MS::Metric_Coefficients Metric{0.031f, 0.031f, 0.031f, 0.0f, 0.0f, 0.0f};

enum class Term { Strain, Size, Shift };

// Runs one routine for phase 2 with a record full of stale values; returns the stop code (-1 none).
int run(Term t, float& value, MS::Term_Derivatives* rec, std::vector<std::string>& screen) {
  Screen_Capture cap;
  value = 99.0f;
  int code = -1;
  try {
    switch (t) {
      case Term::Strain: MS::STRAIN(1, 7, 1.0f, 2.0f, 3.0f, 2, value, 0.434f, Metric, rec); break;
      case Term::Size: MS::Size_Broadening(1, 7, 1, 1.0f, 2.0f, 3.0f, 2, value, 0.434f, Metric, rec); break;
      case Term::Shift: MS::Reflection_Shift(1, 7, 2, 1.0f, 2.0f, 3.0f, 2, 0.3f, value, 0.434f, Metric, rec); break;
    }
  } catch (const vx::rt::Stop_Request& s) {
    code = s.code();
  }
  screen = cap.lines();
  return code;
}

struct Selector_Case {
  int Str, Strain_Model, Size_Model, ModS;
  // Empty: the term is zero; otherwise what the refusal names.
  const char* strain;
  const char* size;
  const char* shift;
};

TEST(Microstructure, ZeroTermsAndRefusedModels) {
  const std::vector<Selector_Case> cases = {
      {0, 0, 0, 0, "", "", ""},
      // Selector values that name no model give the zero term.
      {0, 12, 0, 3, "", "", ""},
      {0, -3, 0, 100, "", "", ""},
      {1, 0, 0, 115, "", "", ""},
      {1, 15, 0, -11, "", "", ""},
      {4, 0, 0, -101, "", "", ""},
      {4, -1, 0, 0, "", "", ""},
      // Models with a term.
      {0, 5, 0, 0, "the microstrain model Str 0 with Strain-Model 5", "", ""},
      {0, 9, 0, 0, "the microstrain model Str 0 with Strain-Model 9", "", ""},
      {1, 3, 0, 0, "the microstrain model Str 1 with Strain-Model 3", "", ""},
      {1, -2, 0, 0, "the microstrain model Str 1 with Strain-Model -2", "", ""},
      {4, 2, 0, 0, "the microstrain model Str 4 with Strain-Model 2", "", ""},
      {2, 0, 0, 0, "the microstrain model Str 2 with Strain-Model 0", "the size-broadening model Size-Model 0 with Str 2",
       ""},
      {3, 0, 0, 0, "the microstrain model Str 3 with Strain-Model 0", "the size-broadening model Size-Model 0 with Str 3",
       ""},
      {5, 0, 0, 0, "the microstrain model Str 5 with Strain-Model 0", "", ""},
      {0, 0, 1, 0, "", "the size-broadening model Size-Model 1 with Str 0", ""},
      {0, 0, -1, 0, "", "the size-broadening model Size-Model -1 with Str 0", ""},
      {0, 0, 2, 0, "", "the size-broadening model Size-Model 2 with Str 0", ""},
      {0, 0, -5, 0, "", "the size-broadening model Size-Model -5 with Str 0", ""},
      {0, 0, -12, 0, "", "the size-broadening model Size-Model -12 with Str 0", ""},
      {0, 0, 17, 0, "", "the size-broadening model Size-Model 17 with Str 0", ""},
      {0, 0, 30, 0, "", "the size-broadening model Size-Model 30 with Str 0", ""},
      {0, 0, 99, 0, "", "the size-broadening model Size-Model 99 with Str 0", ""},
      {0, 0, 0, 1, "", "", "the hkl-dependent shift model ModS 1"},
      {0, 0, 0, -1, "", "", "the hkl-dependent shift model ModS -1"},
      {0, 0, 0, 2, "", "", "the hkl-dependent shift model ModS 2"},
      {0, 0, 0, 101, "", "", "the hkl-dependent shift model ModS 101"},
      {0, 0, 0, 114, "", "", "the hkl-dependent shift model ModS 114"},
      {0, 0, 0, -102, "", "", "the hkl-dependent shift model ModS -102"},
      {0, 0, 0, -2, "", "", "the hkl-dependent shift model ModS -2"},
      {0, 0, 0, -10, "", "", "the hkl-dependent shift model ModS -10"},
  };
  Scratch_Folder folder("micro");
  Vardex_Test_Access::values<D::Dimensions_Store>().MaxREFLX = 100;
  for (const Selector_Case& c : cases) {
    SCOPED_TRACE("Str " + std::to_string(c.Str) + " Strain-Model " + std::to_string(c.Strain_Model) +
                 " Size-Model " + std::to_string(c.Size_Model) + " ModS " + std::to_string(c.ModS));
    RD::Phase(2) = RD::Phase_Record{};
    RD::Phase(2).Str = c.Str;
    RD::Phase(2).Strain_Model = c.Strain_Model;
    RD::Phase(2).Size_Model = c.Size_Model;
    RD::Phase(2).ModS = c.ModS;
    const std::vector<std::pair<Term, const char*>> terms = {
        {Term::Strain, c.strain}, {Term::Size, c.size}, {Term::Shift, c.shift}};
    auto& ms = Vardex_Test_Access::values<MS::Microstructure_Store>();
    MS::Term_Derivatives* records[] = {&ms.Strain_Derivatives, &ms.Size_Derivatives, &ms.Shift_Derivatives};
    for (size_t t = 0; t < terms.size(); ++t) {
      SCOPED_TRACE("term " + std::to_string(t + 1));
      const std::string refusal = terms[t].second;
      MS::Term_Derivatives& rec = *records[t];
      rec.fill(7.0f);
      float value = 0.0f;
      std::vector<std::string> screen;
      const int code = run(terms[t].first, value, &rec, screen);
      if (refusal.empty()) {
        EXPECT_EQ(code, -1);
        EXPECT_EQ(value, 0.0f);
        for (int i = 1; i <= MS::N_Term_Derivatives; ++i) EXPECT_EQ(rec(i), 0.0f) << "derivative " << i;
        EXPECT_TRUE(screen.empty());
        // Without a record (the list generator and the reports) the value is the same.
        EXPECT_EQ(run(terms[t].first, value, nullptr, screen), -1);
        EXPECT_EQ(value, 0.0f);
      } else {
        EXPECT_EQ(code, 1);
        EXPECT_EQ(screen, std::vector<std::string>{" => Not available in this build: " + refusal});
      }
    }
  }
  RD::Phase(2) = RD::Phase_Record{};
}

TEST(Microstructure, StrainStopsBeyondTheReflectionStore) {
  Scratch_Folder folder("strain_stop");
  Vardex_Test_Access::values<D::Dimensions_Store>().MaxREFLX = 100;
  RD::Phase(1) = RD::Phase_Record{};
  for (int k : {100, 101}) {
    SCOPED_TRACE(k);
    Screen_Capture cap;
    float S = 5.0f;
    int code = -1;
    try {
      MS::STRAIN(1, k, 1.0f, 0.0f, 0.0f, 1, S, 0.1f, Metric,
                 &Vardex_Test_Access::values<MS::Microstructure_Store>().Strain_Derivatives);
    } catch (const vx::rt::Stop_Request& s) {
      code = s.code();
    }
    if (k == 100) {
      EXPECT_EQ(code, -1);
      EXPECT_EQ(S, 0.0f);
      EXPECT_TRUE(cap.lines().empty());
    } else {
      EXPECT_EQ(code, 1);
      EXPECT_EQ(cap.lines(), std::vector<std::string>{" =>   Too many reflections passed to STRAIN!"});
    }
  }
  Vardex_Test_Access::values<D::Dimensions_Store>().MaxREFLX = D::Standard_MaxREFLX;
}

}  // namespace
