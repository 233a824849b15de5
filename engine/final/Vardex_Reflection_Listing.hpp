// The reflection list of each phase in the listing: the phase banner, the column heads and one line per reflection.
#pragma once

#include "final/Vardex_Bragg_Factors.hpp"

namespace Vardex_Reflection_Listing {

// Banner of the phase block of pattern n in the listing (also for phases listed by another routine).
void Write_Phase_Banner(int n, int p);

// The listing lines of one phase: numbers the listed reflections from 1 and repeats the column head every 60.
class Phase_Listing {
 public:
  Phase_Listing(int n, int p);
  // Writes the reflection's line when the pattern's Ioc lists its code.
  void Reflection(const Vardex_Bragg_Factors::Reflection_Values& r);
  int Listed() const { return count_; }

 private:
  int n_;
  int p_;
  int count_ = 0;
};

// The phase's reflection pass with the listing as its only output: observed intensities, R-factors and the lines.
void List_Phase_Reflections(int n, int p);

}  // namespace Vardex_Reflection_Listing
