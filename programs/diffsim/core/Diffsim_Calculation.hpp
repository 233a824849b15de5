// The simulator's job and results, and the powder-pattern calculation: reflections, structure factors, the profile, the pattern file and the listing.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cells/ORVL_Atoms.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "patterns/ORVL_Diffraction_Patterns.hpp"
#include "reflections/ORVL_Reflection_Utilities.hpp"
#include "rt/text.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace Diffsim_Calculation {

// The job as "New" leaves it; the calculation changes only its scale.
struct Pattern_Job {
  vx::rt::Text<140> title{"Default Powder Pattern (neutrons)"};
  int radiation = 1;  // 1 neutrons, 0 X-rays
  float lambda = 1.56f;
  float U = 0.02f, V = -0.02f, W = 0.12f;
  float X = 0.0015f;
  float Ls = 4900.0f;  // Lorentzian and Gaussian apparent sizes, angstrom
  float Gs = 4900.0f;
  float Thmin = 1.0f, Thmax = 140.0f, step = 0.05f;
  float scalef = 0.0f;  // reciprocal volume of the cell of the last calculation
  float bkg = 20.0f;
  float sinthlmax = 0.96592583f / 1.56f;  // sin(75 degrees)/1.56
};

struct Supercell_Settings {
  bool active = false;
  int N1 = 1, N2 = 1, N3 = 1;
  float D = 0.0f;  // box side of the random displacements, angstrom
  bool save_atoms = false;
};

struct Simulator_Names {
  vx::rt::Text<80> job_file;
  vx::rt::Text<80> job_name;
  vx::rt::Text<80> output_data_file;
  vx::rt::Text<255> work_dir;
};

// The simulator's session, owned by its window (diffsim_main) and passed to every routine that reads or changes it:
// the job as read or typed, the atoms and reflections of the last calculation, its pattern, and the state of the
// last step (0 normal, 1 an error to show, with its message, -1 the program is to end).
struct Simulation {
  Pattern_Job job;
  Supercell_Settings supercell;
  Simulator_Names names;
  ORVL_Cell_Metrics::Cell_Type job_cell;
  ORVL_Crystallographic_Symmetry::Space_Group job_group;
  ORVL_Atoms::Atom_List job_atoms;
  ORVL_Atoms::Atom_List work_atoms;  // the atoms the last calculation used
  ORVL_Cell_Metrics::Cell_Type super_cell;
  ORVL_Crystallographic_Symmetry::Space_Group group_p1;
  ORVL_Reflection_Utilities::Reflection_List reflections;
  ORVL_Diffraction_Patterns::Diffraction_Pattern pattern;
  bool save_reflection_list = false;
  int program_state = 0;
  std::string error_message;  // of the last step that set program_state to 1, for the window to show
  // What the window's job dialog showed when its job was last begun, read or saved: it differs once edited.
  std::string kept_contents;
};

// The largest pattern a job may ask for.
inline constexpr long long Max_Job_Points = 20000000;

// A real right-adjusted in `width` characters with `decimals` decimals; with `exact`, as many more decimals as it takes
// to read back as the same single-precision number. A number that fills its field gets a leading blank, so that it
// never runs into the text or the number before it.
std::string spaced_real(float x, int width, int decimals, bool exact = false);

// The job's maximum sin(theta)/lambda as the readers derive it: sin(min((2theta max + 10)/2, 90))/lambda.
float derived_sinthlmax(const Pattern_Job& j);

// The message that refuses a job the calculation cannot compute, or an empty text; the dialog reader uses the same.
std::string job_refusal(const Pattern_Job& j, const Supercell_Settings& s);

// A whole run on the session: the reflections, structure factors, profile and both files. A failure sets
// program_state to 1 with its error_message and leaves every file as it was.
void calculate_powder_pattern(Simulation& sim);

// Fills pat from the job and reflections whose records hold multiplicities, sin(theta)/lambda and moduli.
void compute_pattern_profile(const Pattern_Job& j, const ORVL_Reflection_Utilities::Reflection_List& refl,
                             ORVL_Diffraction_Patterns::Diffraction_Pattern& pat);

// The half-width of a peak's window in total widths, by the nearest integer to 10 eta.
int window_factor(float eta);

// The supercell of randomly displaced atoms into work_atoms, super_cell and group_p1 with its reflection list;
// false (with the message to show) when it cannot be made.
bool generate_random_supercell(Simulation& sim, std::string& message);

// The listing on an open unit.
void write_powder_listing(const Simulation& sim, int unit);

// The pattern file's lines from the computed pattern and the job's background.
std::vector<std::string> pattern_file_lines(const Pattern_Job& j, const ORVL_Diffraction_Patterns::Diffraction_Pattern& pat);

// Where the displacements' uniform draws start: by default from the clock at every calculation; a test fixes a
// seed (the same draws each time) and puts the clock back with std::nullopt.
void use_fixed_seed(std::optional<std::pair<int, int>> seed);

}  // namespace Diffsim_Calculation
