// The help text of runpull, printed when it is started without arguments and after a bad command line.
#include <array>
#include <string_view>

#include "Runpull.hpp"
#include "rt/units.hpp"

namespace Runpull {

// Prints a fixed usage text by handing a table of string views, line by line, to output unit 6; it
// takes no input and changes no settings. Nothing ties the wording to the code that acts on the
// options, so a changed option, default or limit has to be edited here as well. Two places show
// the link: format 1 is called the default, as reset_line_settings sets it, and -per 31.25 is said
// to use 40 central cells, which integrate_vertical_cells reaches as 20 on each side of the
// middle.
void write_runpull_help() {
  // The size 71 counts array elements, not source lines: the -prm entry is two adjacent literals
  // that the compiler joins into one element. Adding a line without raising the number does not
  // compile, while removing one without lowering it compiles and leaves an empty view at the end,
  // which is then printed too. A forgotten comma joins two entries in the same silent way.
  // Backslashes and double quotes are escaped, so the four backslashes before a server name appear
  // as two. The views point at string literals, which live as long as the program.
  static constexpr std::array<std::string_view, 71> lines = {
      "  ",
      "  RUNPULL PROGRAM",
      "  ================",
      "  The program RUNPULL can be used for retrieving information on the Ostralab DataBase or for",
      "  creating corrected files from powder diffraction instruments (K3M, P8T, H6R,...)",
      "  ",
      "  The invocation of the program without arguments produces this information.",
      "  The minimal information for running the program is to provide as arguments the name of",
      "  the instrument and the numors.",
      "  ",
      "  List of possible arguments",
      "  If '-fil myfile' is provided as argument, the arguments containing the instructions",
      "  are written in myfile. In such a case the list of arguments can be extended over",
      "  several lines if each line ends with an ampersand '&', which is considered as a",
      "  continuation character. The arguments then finish with the first line without &.",
      "  ",
      "  Mandatory arguments",
      "  ",
      "  -ins   instrument_name     : Instrument name (P8T, K3M,...)",
      "  -num   num1  [num2 [step]] : Numors from num1 to num2 every step numors. ",
      "                               If step < 0 the multiples of |nstep| are skipped",
      "         n1 n2 ... [n9 n10]  : Up to 5 blocks of range in Numors (2 blocks is the minimum)",
      "  ",
      "  -dir   pathdir             : The program search the data in directory 'pathdir' ",
      "  ",
      "  (Optionals):",
      "  -add                       : Adds all Numors",
      "  -add   [N n ]              : Adds blocks of n Numors between num1 and num2",
      "  -add   [T dT]              : Adds Numors with temperatures within a range of +/- dT ",
      "  -cal   filename            : File name of calibration data for the instrument (including path)",
      "  -zer   zero_shift          : Zero-shift to be applied before writing the data",
      "  -xmin  value               : Minimum 2theta angle for output",
      "  -xmax  value               : Maximum 2theta angle for output",
      "  -ang                       : Angular positions of calibration file are used for a banana detector",
      "  -prm                       : Permutation of alphas according to angular positions is used for a banana "
      "detector",
      "  -cod   Codefiles           : Prepends the content of 'codefiles' to the name of the files ",
      "                             : If not given, the instrument name is used for naming the files",
      "  -det   n                   : Create a file with the scan measured by detector n",
      "  -fil   file_instructions   : File containing the directives for run runpull program",
      "  -fmt   0|1|2               : 0 Convert the Numors to INSTR=0 ",
      "                             : 1 Convert the Numors to XYSigma Format (this is the default value)",
      "                             : 2 Convert the Numors to INSTR=5 Format (appropriate for P8T/V35)",
      "  -inf                       : The program reads only the headers and produces a file called ",
      "                             : 'info_data_inst.inf', listing relevant info on the given numors",
      "  -lab   T                   : Appends the Temperature(in 0.01K) to the name of the files ",
      "  -nor   value               : Normalization value for Monitor normalization",
      "  -tor   value               : Normalization value for Time normalization",
      "  -dex   n_1  n_2 ...nexcl   : Identification numbers of detectors to be excluded ",
      "  -cex   n_1  n_2 ...nexcel  : Identification numbers of cells to be excluded (banana detector)",
      "  -per   value               : Percentage of vertical cells to add for integration (H6R)",
      "                             : (if not given, Value=100, then all the 128 cells contribute)",
      "                             : Example: -per 31.25 means 128*0.3125=40 central cells contribute",
      "  -yc    year cycle          : Year (4 digits) and cycle(1-4) integer numbers (needs Ostralab DataBase)",
      "  -mat  file_name            : The UB matrix (SXtals) is read from file file_name instead of using",
      "                             : that of the NUMOR. If file_name is not given, 'ubfrom.raf' is assumed",
      "  ",
      "  ",
      "  Examples of use of this program:",
      "  ",
      "  runpull  -ins p8t -dir c:\\bd_ostralab\\data\\p8t  -num 12341 12387 -cod ymn2 -add -fmt 0",
      "  ",
      // The institute's data share; the server is named here and nowhere else.
      "  runpull  -ins h6r -dir \\\\ostralabfs\\ostralabdata\\111\\h6r  -num 85544 85553 -cod test -add -fmt 1",
      "  ",
      "  runpull  -fil run_v35",
      "  ",
      "  The content of the file 'run_v35' in the last example is formed by the four lines below:",
      " -ins V35 -dir \"C:\\Disk-D\\Data\\xxx\\yyyy\\V35\" -num 897965  897972 -add &       ",
      " -fmt 1 -cod \"Feoxal\"  -tor 60.0 -zer 2.53       &                                          ",
      " -cal \"C:\\Disk-D\\Data\\xxx\\yyyy\\V35\\calib_v35.cal\"      &                          ",
      " -cex 867 868 869 870 871 872   2543 2544 2545 2546 2547 2548 2549 2550 2551  2552     ",
      "  ",
  };
  // The array order is the printed order, and it matters because many entries only continue the
  // option above them, such as the second and third lines of -num or the 1 and 2 cases of -fmt.
  // Entries made of two blanks are the spacing between sections and are written like the rest.
  // Copying a string_view copies a pointer and a length, not the text.
  for (std::string_view l : lines) vx::rt::write_line(6, l);
}

}  // namespace Runpull
