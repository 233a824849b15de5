// The numerical resolution template of time-of-flight banks refined without a resolution file: TOF_irf_file.irf.
#pragma once

#include <string>
#include <vector>

#include "final/Vardex_Bragg_Factors.hpp"

namespace Vardex_Tof_Template {

inline constexpr const char* Template_File = "TOF_irf_file.irf";

// A bank takes part when it is a time-of-flight pattern without a resolution file.
bool Takes_Part(int n);

// The file of the job: one bank per pattern that takes part, its table filled from the listed reflections.
class Template {
 public:
  // Starts the bank of pattern n (nothing when it does not take part).
  void Begin_Bank(int n);
  // Called after the listing line of each reflection of phase p: a listed reflection of the time-of-flight layout
  // whose d lies more than 0.001 above the last row becomes a row.
  void Reflection(int n, int p, const Vardex_Bragg_Factors::Reflection_Values& r);
  void End_Bank();
  // Writes the file when a bank took part; an existing file that differs is kept as TOF_irf_file.irf.bak.
  // False, with one screen line, when the file could not be written.
  bool Write();

 private:
  std::vector<std::string> lines_;
  int bank_ = 0;
  int rows_ = 0;
  float last_d_ = 0.0f;
};

}  // namespace Vardex_Tof_Template
