// Run set-up, shared by its sources: the steps of the set-up sequence, each in the source that builds it; owner of Setup_Store.
#pragma once

#include <string>

#include "rt/owned_state.hpp"
#include "rt/text.hpp"

struct Vardex_Test_Access;  // the tests' key (tests/engine/test_access.hpp)

namespace Vardex_Setup::detail {

struct Setup_Variables {
  // One report line under construction, shared by the steps.
  vx::rt::Text<132> Line_Buffer;
  // The external list of sample temperatures of a sequential run; blank when none was given.
  vx::rt::Text<512> Temperature_File;
};

struct Setup_Access;

// Written only by the set-up's sources and by the tests' key.
using Setup_Store = vx::rt::Owned_State<Setup_Variables, Setup_Access, ::Vardex_Test_Access>;

// The set-up's write key: its sources write through it.
struct Setup_Access {
  static constexpr Setup_Variables& Values = Setup_Store::Values;
};

inline constexpr const vx::rt::Text<132>& Line_Buffer = Setup_Store::View.Line_Buffer;
inline constexpr const vx::rt::Text<512>& Temperature_File = Setup_Store::View.Temperature_File;

// Restores the variables above to their defaults.
void Reset_Setup_Variables();

// Corrections of the observed data read from files, after the pattern's data.
// Iwg 3: the variances of points 1..npts of pattern n from the pattern's .wgt file (or corr_var.wgt).
void Correct_Variances(int n, int npts);
// Cor 2 with standard deviations: the observed data of pattern n divided by the correction function.
void Correct_Observed_Intensities(int n);
// The sample temperature of pattern n from the external list of the run.
void Read_Sample_Temperature(int n);

// Per-pattern steps: conditions of the run (numerical profile, correction file, header and job-kind lines,
// description lines) before the loop moves to the next pattern.
void Pattern_Conditions(int pattern);
// Pattern parameters and data: banner, zero point and wavelength, background parameters, the observed
// pattern or the abscissae built from the range, the points check.
void Pattern_Parameters_And_Data(int pattern);
// The set-up of a Laue pattern in place of its profile: the report of its intensity files, range and instrument
// models, and the fixed spectrum read from its histogram file.
void Laue_Pattern_Setup(int pattern);
// Additional background profiles and the initial background at every point.
void Initial_Background(int pattern);
// Radiation index of the pattern.
void Radiation_Index(int pattern);
// The anode column of the dispersion table for an X-ray wavelength: 1 Cr .. 4 Mo, 5 for anything shorter.
int Anode_Column(float wavelength);
// How far (A) a wavelength may lie from the K-alpha1 of its anode column before the user is told that the
// f' f'' it takes from the table belong to another radiation.
inline constexpr float Anode_Column_Tolerance = 0.01f;

// Input/output options, refinement controls, background points and excluded regions, scattering factors,
// the number of refined parameters (steps after the pattern loop and before the pattern data).
void Global_Options_And_Controls();

// The phase loop body for phase n: header, symmetry report, atom table, occupancy and content, the profile
// parameters and cell constraints per pattern, the reflections and chemical species per pattern.
void Phase_Setup(int phase);
// The phase's reflections of the pattern in the listing, when the pattern's Ls1 is 1.
void List_Setup_Reflections(int phase, int pattern);

// The tail after the phases: second parameter numbering, fixed-structure phases, limits, names, the end
// of the preliminary calculations and the final checks; returns false when the set-up ends early.
bool Setup_Tail();
// Limits of cell lengths and angles of the refined patterns turned into limits of the reciprocal-metric
// coefficients (the given ones kept for the control file); true when a cell parameter is limited. A pair of
// limits that gives no cell leaves its limits and sets impossible.
bool Convert_Cell_Limits(bool* impossible = nullptr);
// The mode that suits pattern p by its phases (0..18).
int Choose_Calculation_Mode(int p);
// That mode when its routine pair covers every phase of a 2theta pattern, else the general mode 0.
int Covered_Calculation_Mode(int p);
// Calculation mode of every pattern from the kinds of its phases, with its report; the tail's last step.
// With Opt, each pattern takes its covered mode when that mode's routines are the faster, else the general mode 0.
void Select_Calculation_Modes();

// Description texts of the run conditions, per pattern, in the order the pattern's conditions write them.
// Job-kind title lines of the pattern on .out and .sum; sets the pattern's X-ray flag.
void Report_Job_Kind(int pattern);
// Geometry, abscissa and pattern-calculation lines (none when Cry is not 0); stops on an invalid Job.
void Report_Geometry_And_Abscissa(int pattern);
// Preferred-orientation and weighting lines of the pattern (Cry 0 only).
void Report_Orientation_And_Weights(int pattern);
// Asymmetry, background and default-profile lines (none for integrated intensities); Nba -2 sets Ppl to 2.
void Report_Background_And_Profile(int pattern);
// Plot and background-file output-option line of the pattern.
void Report_Plot_Option(int pattern);
// Low-angle scale-factor line of the pattern.
void Report_Low_Angle_Scale(int pattern);
// Monte Carlo or annealing count line after the pattern loop; stops the run when there is nothing to vary.
void Report_Global_Search();
// How the phase's symmetry was obtained and its operators, on the given unit.
void Write_Phase_Symmetry(int phase, int unit);
// Refinement code words of the phase in the pattern, on .out.
void Write_Codewords(int phase, int pattern);
// A phase measured as integrated intensities in the pattern (or simulated as a single crystal): its slots hold the
// scale factors (or domain fractions), extinction and Lambda/2 parameters.
bool Integrated_Phase(int phase, int pattern);
// A pattern of integrated intensities: its Int flag, or the pattern of a single-crystal run.
bool Integrated_Pattern(int pattern);
// Phase report blocks of the phase loop, each written where the phase loop computes its values.
// Framed header, extra-output line and the per-pattern lines of the phase, then its counts.
void Report_Phase_Header(int phase);
// Symmetry block of the phase on the .sym file, up to the heading of the atoms' site information.
void Report_Symmetry_File_Block(int phase);
// Site information of one atom (row across phases) of the phase on the .sym file.
void Report_Site_Information(int phase, int row);
// Headings of the initial atom table of a crystal phase.
void Report_Atom_Table_Heading();
// The lines of one atom (row across phases) of the initial atom table.
void Report_Atom_Table_Row(int row);
// Harmonic object k of the job (a SASH atom's Spc): its kind and count, frame and term indices.
void Report_Harmonic_Object(int k);
// The second-line label of the moment rows of a magnetic phase's atom table.
std::string Moment_Line_Label(int phase);
// Initial-parameter table of a magnetic phase (moments per atom): the heading of its kind and per atom the
// position, moment and code lines; sets the atoms' multiplicities.
void Report_Magnetic_Atom_Table(int phase);
// Initial-parameter table of a crystal-and-magnetic phase: per atom its position line and, by its kind, the
// moment, beta and form-factor lines; sets multiplicities and chemical occupancies.
void Report_Combined_Atom_Table(int phase);
// Initial-parameter table of a modulated phase: per atom its position line with N_t and the number of wave terms,
// the lines its N_t reads (form factors, betas or moments) and each term with its Dep and Dvek. The
// multiplicities are set before it.
void Report_Modulated_Atom_Table(int phase);
// The form-factor lines of a crystal-and-magnetic phase's atom (row across phases) of N_t 4 or 5: its value and
// code pairs, the harmonic set or the density model of its kind, and the frame of a density model.
void Report_Density_Model(int row);
// The rotation to the local axes of every density-model atom of the phase (from four atoms or an angle and
// axis), stored with its frame and listed.
void Local_Axes_Matrices(int phase);
// Occupancy convention and the partial-occupation or m/M line, from the mean chemical occupancy.
void Report_Occupancy_Convention(int phase, float mean, float first_site);
// ATZ lines, chemical content, site occupations and density of the phase.
void Report_Content_And_Density(int phase, float total, float atz, bool given_atz_kept);
// Header and constant-wavelength profile record of the phase in the pattern, with its shape extras.
void Report_Profile_Header(int phase, int pattern);
void Report_Profile_Record(int phase, int pattern);
// Size and strain model lines and the cell constraints of the Laue class.
void Report_Size_Strain_And_Constraints(int phase, int pattern);
// The texts of the size, strain and shift models by their numbers, and the phase's model block of the report.
void Write_Size_Model(int model);
void Write_Strain_Model(int model);
void Write_Shift_Model(int model);
void Report_Microstructure_Models(int phase, int pattern);
// Stops the run when a model of the phase that needs an axis was given one of no length.
void Check_Microstructure_Axes(int phase);
// A modulated phase needs a supercell for its waves: a propagation-vector component with no multiple up to 1000
// within 0.001 of an integer stops the run with its message. Its vectors are not refined here.
void Check_Modulated_Phase(int phase);
// The code words of the strain, size and Lorentzian strain parameters, after the profile code words.
void Write_Microstructure_Codewords(int phase, int pattern);

// The propagation vectors of the phase: their count, each vector with its codes, and the -k repeating a vector
// equivalent to its opposite marked as not used.
void Report_Propagation_Vectors(int phase);
// The model line of a magnetic phase in a pattern (and the Fourier-coefficient lines of Hel 1).
void Report_Magnetic_Model_Lines(int phase);
// The magnetic domains of the phase as read: their populations, codes and matrices.
void Report_Magnetic_Domains(int phase);
// The notes on the parameters of the user's conical model, after its model line.
void Write_Conical_Notes(int phase);
// The opening lines of the rigid-body section of a rigid-body phase on .out.
void Write_Rigid_Body_Banner(int phase);
// The model line of a rigid-body phase in a pattern with the banner (.out) and its summary line; nothing for
// any other phase.
void Report_Rigid_Body_Model_Lines(int phase);
// The mode vectors and amplitudes of a symmetry-mode phase (|Jbt| 6) on .out, with a warning for each vector whose
// atom label is no atom of the phase (.out and the screen); nothing for any other phase.
void Report_Symmetry_Modes(int phase);
// Initial-parameter table of a rigid-body phase (sixteen slots per atom); sets multiplicities and chemical
// occupancies and turns the group angles given in degrees into radians, once per job.
void Report_Rigid_Body_Atom_Table(int phase);
// The atom, distance and moment-constraint counts of a magnetic-only phase; false for any other phase.
bool Report_Magnetic_Counts(int phase);
// The magnetic group given as text, or the group generated by the operators of a magnetic-only phase, in full;
// false for any other phase.
bool Report_Magnetic_Phase_Group(int phase);

// Conditions report of the run and of each pattern, each block written where the set-up computes its values.
// Title of the run without a leading "COMM" marker and without trailing blanks.
std::string Title_Text();
// Data-file code and relative contribution of every pattern (.out and .sum), then the title on .sum.
void Report_Data_Files();
// Conditions header of the pattern on .out and .sum.
void Report_Conditions_Header(int pattern);
// Correction-file line of the pattern when it has one.
void Report_Correction_File(int pattern);
// Title on .out and the counts of phases, excluded regions and scattering factors of the pattern.
void Report_Title_And_Counts(int pattern);
// The phase's soft constraints on distances, angles and moments, with the operations that place their atoms.
void Report_Soft_Constraints(int phase);
// Global linear restraints, one text line per restraint.
void Report_Linear_Restraints();
// Heading of the input/output options.
void Report_Input_Output_Header();
// Output-option lines of the patterns and of the run.
void Report_Output_Options();
// Data-format line of the pattern (.out and .sum, or the invalid-format line on .sum).
void Report_Data_Format(int pattern);
// Merged-list, corrected-data, plot and analysis option lines of the pattern.
void Report_Listing_Options(int pattern);
// Radiation, monochromator, asymmetry and absorption block (or the absorption type) and the base of peaks.
void Report_Radiation_And_Absorption(int pattern);
// Number of cycles, relaxation factors and convergence value.
void Report_Refinement_Controls();
// Table of the background points of the pattern.
void Report_Background_Points(int pattern);
// One background height frozen inside an excluded region.
void Report_Frozen_Background(float height, float position);
// Table of the excluded regions of the pattern.
void Report_Excluded_Regions(int pattern);
// Heading and lines of the user scattering factors (factors true) or scattering lengths of the pattern.
void Report_Scattering_Factors(int pattern, bool factors);
// Number of refined least-squares parameters.
void Report_Refined_Count();
// Banner that opens the global parameters of the pattern.
void Report_Pattern_Banner(int pattern);
// Heading of the global parameters and the zero point with its code.
void Report_Zero_Point(int pattern);
// Refined wavelength with its code (.out) and its summary line.
void Report_Refined_Wavelength(int pattern);
// Microabsorption parameters and the Fourier-filtering window when the pattern has them.
void Report_Microabsorption_And_Window(int pattern);
// Background coefficients and codes of the background kinds that have coefficients.
void Report_Background_Coefficients(int pattern);
// Displacement and transparency (or Debye-Scherrer displacement) parameters with their codes.
void Report_Displacement(int pattern);

// Time-of-flight and energy-dispersive patterns (their own source).
// Uni 2: the energy-dispersive line after the job kind.
void Report_Energy_Line(int pattern);
// Uni 1 and 2: the calibration constants in place of the displacement lines.
void Report_Bank_Calibration(int pattern);
// Uni 1 and 2: the range and number of points after the observed data.
void Report_Bank_Range(int pattern);
// Stops the run for a phase type or profile that has no kernel on the pattern's abscissa.
void Refuse_Bank_Without_Kernel(int phase, int pattern);
// Uni 1 with a cylinder absorption model: the model's coefficients at the bank's angle.
void Tof_Absorption_Setup(int phase, int pattern);
// Uni 1: the phase's profile record and code words of the bank.
void Report_Tof_Profile_Record(int phase, int pattern);
void Write_Tof_Codewords(int phase, int pattern);

}  // namespace Vardex_Setup::detail
