// The last block of a job's listing: the dimensions of the dynamic arrays, the memory they take and the fixed limits.
#pragma once

namespace Vardex_Memory_Report {

// Writes the memory and dimension report to an open formatted unit.
void Write_Memory_Report(int unit);

}  // namespace Vardex_Memory_Report
