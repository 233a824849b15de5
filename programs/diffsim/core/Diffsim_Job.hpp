// The simulator's job file: reading a .qvl or CIF job, the lines of a saved job and of the template job.
#pragma once

#include <string>
#include <vector>

#include "core/Diffsim_Calculation.hpp"

namespace Diffsim_Job {

// Reads the job file named in the session's names (in the current folder) into the session. State 0 after a read,
// 1 after an error (its message in the session, the job left as it was), -1 for a blank name (nothing read).
void read_pattern_job(Diffsim_Calculation::Simulation& sim);

// The session's job's lines as a saved job holds them.
std::vector<std::string> job_file_lines(const Diffsim_Calculation::Simulation& sim);

// The 13 lines of the template job with the session's instrument values.
std::vector<std::string> job_template_lines(const Diffsim_Calculation::Simulation& sim);

// The lines as the whole file name, through its work file: false with state 1 and its message when it cannot be
// written, the file then left as it was.
bool write_job_lines(Diffsim_Calculation::Simulation& sim, const std::string& name,
                     const std::vector<std::string>& lines);

// The name of a path without its folders.
std::string file_name_part(const std::string& path);

}  // namespace Diffsim_Job
