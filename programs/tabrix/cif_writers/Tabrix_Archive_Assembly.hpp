// The global archive CIF of a finished structure determination (tabrix CREATE_ARCHIVE): the refinement's
// structure CIF and the experiment CIFs merged into tabrix_archive.cif or tabrix_archive_hkl.cif.
#pragma once

#include <string>
#include <string_view>

namespace Tabrix_Archive_Assembly {

// The archive's name: with the reflections embedded or not.
std::string archive_file_name();
// The experiment's date from the folder's path: what follows its last "_", cut at the next folder separator.
std::string experiment_date_text(std::string_view folder);
// C12 H10 CL2 O as C12 H10 Cl2 O: each blank-separated word with one capital.
std::string normalised_formula(std::string_view formula);

// Builds the archive from the CIFs of the command line (the first is the structure CIF). The archive is written
// under a work name and takes its own name only when it is complete; every stop on the way removes the work file,
// so that an older archive stays as it was. False (after its message) when nothing could be assembled.
bool create_archive_CIF_file();

}  // namespace Tabrix_Archive_Assembly
