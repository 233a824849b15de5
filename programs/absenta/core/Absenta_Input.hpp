// The absences program's run record and everything it reads from files: the job file, the reflection files, CIF items.
#pragma once

#include <string>
#include <string_view>

#include "rt/array.hpp"
#include "rt/text.hpp"

namespace Absenta_Input {

// Where the reading and the search say what happened, at the moment it happens: the window shows each in its boxes
// and its "Info Window", so that the core itself never reaches the kit.
class Reporter {
 public:
  virtual ~Reporter() = default;
  virtual void error(std::string_view message) = 0;
  virtual void warning(std::string_view message) = 0;
  virtual void stop(std::string_view message) = 0;
  // One line at the end of the information window; variant 1 for the line that opens it without an entry field.
  virtual void info_line(std::string_view text, int variant) = 0;
};

// The program's settings record, owned by its session (Absenta_Dialog::Session) and passed: defaults at start, the
// job file over them, the dialog before each run.
struct Absence_Settings {
  vx::rt::Text<256> Job_File;
  vx::rt::Text<40> Code;
  vx::rt::Text<80> Title;
  vx::rt::Text<256> Reflection_File;
  char System = 'M';
  char Centred = 'y';
  bool Check_Centred = true;
  float Threshold = 3.0f;  // percent of the largest intensity
  float N_Sigma = 3.0f;
  int Form = 0;  // 0 SHELX, 1 free, 2 CIF
  bool Powder = false;
  float Max_Angle = 40.0f;
  float N_FWHM = 1.5f;
  float Wavelength = 0.0f;
  vx::rt::FVec<float, 6> Cell{};
  bool CIF = false;
  int Error = 0;
  vx::rt::Text<150> Suite_Folder;
  char Separator = '/';
  vx::rt::Text<4> OS_Code;
};

// The defaults of the record, the suite folder, separator and system code kept.
void set_defaults(Absence_Settings& s);

// The job file named in the settings into the settings; on failure its message is reported and Error is 1.
void read_absenta_qvl(Absence_Settings& s, Reporter& report);

// The reflections one search works on: columns of the file's size, zero at the start.
struct Observed_Reflection_List {
  int Capacity = 0;
  int N = 0;
  float Max_Intensity = 0.0f;
  vx::rt::Vec<int> H, K, L;
  vx::rt::Vec<int> Good;
  vx::rt::Vec<float> Intensity, Sigma, Two_Theta, FWHM;
  void allocate(int capacity);
};

// The most reflections one file may hold: a larger file is refused before its list is allocated.
inline constexpr int Max_Reflections = 5000000;

// The listing file of a search: the code and ".spg".
std::string listing_name(const Absence_Settings& s);

// The reflection file of the settings into list, the listing file (listing_name) begun on listing_unit through its
// work file (Staged_Output): it takes the place of the old listing only when the search commits it whole. False
// after the message of a failure is reported; listing_unit is 0 when no listing was begun, else still open.
bool read_reflections(Absence_Settings& s, Observed_Reflection_List& list, int& listing_unit, Reporter& report);

// The open CIF on unit rewound and left at the first data row of its reflection loop; true when the loop's header
// holds the diffractometer direction-cosine items; lines_before, when given, the number of lines before that row.
bool locate_cif_reflection_loop(int unit, int* lines_before = nullptr);

// The value of the item "wave" or "symmetry" of the open CIF on unit (64 characters, blank when not found); any
// other key leaves value as it was.
void read_cif_item(int unit, std::string_view key, vx::rt::Text<64>& value);

}  // namespace Absenta_Input
