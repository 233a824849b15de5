// The VESTA file of a job: the viewer imports the job's structure CIF and a density grid by name, and draws the
// box, the bonds and the polyhedra that the control file's trailing texts ask for (CONN, POLY, BOX).
#pragma once

#include <string>
#include <vector>

namespace Vardex_Vesta_File {

struct Vesta_Input {
  std::string Title, Structure_File, Density_File;
  std::string Cell_Text;                // the trailing text of the phase's cell line
  std::vector<std::string> Atom_Texts;  // the trailing text of each atom line
};

std::vector<std::string> Vesta_Lines(const Vesta_Input& in);

// The job's <code>.vesta, importing the structure CIF under the name the CIF writer gives it; false (one " => "
// line, no file) when it could not be written.
bool Write_Vesta_File();

// The phase's <code><phase>.vesta, importing the phase's magnetic CIF <code><phase>.mcif, with the phase's texts.
bool Write_Phase_Vesta_File(int phase);

}  // namespace Vardex_Vesta_File
