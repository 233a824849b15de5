// libFuzzer target: the magnetic CIF reader on a whole file.
#include <cstddef>
#include <cstdint>

#include "cells/ORVL_Atoms.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "fuzz_files.hpp"
#include "magnetic/ORVL_Magnetic_Symmetry.hpp"

namespace M = ORVL_Magnetic_Symmetry;

// Runs the reader on the input saved as input.mcif and checks no result, so a refused file passes
// through the same release and reset steps as an accepted one.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > fuzz_files::Max_Input) return 0;
  fuzz_files::Input_Folder folder("magnetic_cif");
  fuzz_files::quiet_console();
  fuzz_files::Input_Folder::write("input.mcif", fuzz_files::text_of(data, size));
  ORVL_Cell_Metrics::Cell_Type cell;
  M::Magnetic_Space_Group_Type group;
  ORVL_Atoms::Magnetic_Atom_List atoms;
  M::Read_Magnetic_CIF("input.mcif", cell, group, atoms);
  ORVL_Atoms::Release_Magnetic_Atom_List(atoms);
  M::Reset_Magnetic_Space_Group(group);
  // The error state belongs to the namespace, not to the group, so it would otherwise outlast this
  // input in the same process.
  M::Reset_Magnetic_Symmetry_Error();
  fuzz_files::close_units();
  return 0;
}
