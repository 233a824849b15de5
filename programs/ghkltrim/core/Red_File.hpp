// The data-reduction job file (.red) with its twin law: the job record, its reader and its writer, without a window.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "rt/array.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"

namespace Red_File {

// A 3x3 matrix kept by rows, as the file lists its nine numbers: element (i, j) is 3 (i - 1) + j.
using Row_Matrix = vx::rt::FVec<float, 9>;

inline constexpr int Max_Domains = 24;
// A job file is a few dozen short lines: a larger file is no job file and is not read into memory.
inline constexpr std::uintmax_t Max_File_Bytes = 1 << 20;

// What the reader and the writer have to tell, in order: the window shows each in its box.
enum class Box { Info, Error };
struct Red_Message {
  Box box = Box::Error;
  std::string text;
};

struct Red_Job {
  vx::rt::Text<40> code;
  vx::rt::Text<256> file_name;
  vx::rt::Text<80> title;
  vx::rt::Text<256> input_file;
  vx::rt::Text<256> output_name;
  vx::rt::Text<60> space_group;
  vx::rt::FVec<float, 3> cell_lengths{};
  vx::rt::FVec<float, 3> cell_angles{};
  bool cell_given = false;
  float wavelength = 0.0f;
  bool wavelength_given = false;
  int hkl_type = 0;
  Row_Matrix transformation{};
  bool transformation_given = false;
  bool friedel = true;
  float scale = 0.0f;
  bool scale_given = false;
  float epsilon = 0.0f;
  bool epsilon_given = false;
  vx::rt::FVec<float, 3> kvec{};
  bool kvec_given = false;
  bool average_domains = false;
  bool powder = false;
  bool twin = false;
  vx::rt::Text<80> twin_name;
  int twin_type = 0;
  int domain_count = 0;
  vx::rt::FVec<Row_Matrix, Max_Domains> domains{};
  Row_Matrix twin_transformation{};
  bool twin_transformation_given = false;
  Row_Matrix ub_matrix{};
  bool ub_given = false;
  vx::rt::Text<20> diffractometer;
  vx::rt::Text<40> twin_space_group;
  bool twin_space_group_given = false;
  float warning = 0.0f;
  // The lines read that the writer does not write itself (comments, blank lines, WARN, words it does not know), as
  // they were read: those before the first line it writes, those after it outside the twin block, and those inside
  // the block. A save puts them back, so that a hand-written file loses none of them.
  std::vector<std::string> kept_before;
  std::vector<std::string> kept_after;
  std::vector<std::string> kept_in_twin;
  // The comment a line the writer writes carried after its value ("!" and what follows, with the blanks before it),
  // by the keyword the writer gives the line ("CELL", "TWIN_mat 2"): a save puts each back after its value.
  std::map<std::string, std::string> comments;
  int status = 0;  // of the last read, write or check: 0 good, 1 a field was wrong, -1 the read or write failed
  // What the last read or write had to tell, emptied at the start of each.
  std::vector<Red_Message> messages;
};

// The entry texts of the reflection-file kinds 0 to 9, in the order of the editor's format list.
const std::vector<std::string>& hkl_type_texts();


// Texts blank, numbers and matrices 0, every given flag false, Friedel's law satisfied, no twin law.
void reset_red_job(Red_Job& job);

// Reads the file named by the job's file name into the job; status -1 with its message on failure, the job keeping
// what was read before it. A file longer than Max_File_Bytes is refused before it is read. A value that does not read
// or lies outside its domain (a cell length not positive, an angle not between 0 and 180, a wavelength or scale not
// positive) is refused with the file, the line and the line's text.
void read_red_file(Red_Job& job);

// The lines write_red_file writes for the job, in their order: the kept lines from before the first written one, the
// job's keywords, the kept lines from after it, then the twin block with its own kept lines after its TWIN line.
// Every number keeps the digits it was read or typed with wherever its field holds them; OUTFIL names the output
// name the job holds (the file's own), the code when it has none.
std::vector<std::string> red_file_lines(const Red_Job& job);

// Writes the job to its file name: a work file beside it renamed over it, so that a failure leaves the file that was
// there as it was (status -1 and its message). A job with a line longer than a line of the file holds (132
// characters: a long file name or title) is refused the same way, since it would not read back as it was.
void write_red_file(Red_Job& job);

// Every number of a job was read from its file or typed by the user: in the file and in the editor's fields each
// keeps the digits it was given wherever its field holds them (a UB element of 0.012345 in F10.4).
bool given_number(double value);
template <typename... Items>
std::string kept_text(std::string_view fmt, const Items&... items) {
  return vx::rt::sformat_as_read(fmt, given_number, items...);
}
// The scale in its general form (G12.4) where that holds the value, in decimals where it does not (2.34567 in four
// significant digits would lose two).
std::string scale_text(float scale);

// Whether a, b, c, alpha, beta, gamma are a crystal's cell, by the one check of a cell a program reads
// (Cell_Input::Cell_Fault). The reader and the editor's field refuse any other.
bool cell_in_domain(const vx::rt::FVec<float, 6>& cell);

// The name a save writes as OUTFIL: the job's output name, the file's own, or its code when it has none.
std::string written_output_name(const Red_Job& job);

// The code of a file name: the name up to its first "." (all of it without one).
std::string code_of(std::string_view file_name);

}  // namespace Red_File
