// The calculator's statistics of the reflection store: the F2/sig and F2/F2max classes, and the reflections in
// shells of sin(theta)/lambda, of theta and of tenths of the store ordered by d.
#pragma once

namespace Tabrix_Reflection_Statistics {

void test_ratio_I_sig();
void stat_repartition_sintheta_lambda();
void stat_repartition_theta();
// The store must be in increasing d order: shell 1 holds the tenth of smallest d.
void stat_repartition_d_hkl();

}  // namespace Tabrix_Reflection_Statistics
