// The magnetic control-file template: one constant-wavelength pattern and one phase with its magnetic group, atoms and moments.
#pragma once

#include <string>
#include <string_view>

#include "cells/ORVL_Atoms.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "magnetic/ORVL_Magnetic_Symmetry.hpp"

namespace Pcr_Template {

// The instrument settings of the template, which the optional file inst_pcr.inf of the working folder changes.
struct Instrument_Settings {
  float Lambda = 1.56f;
  float Thmin = 2.0f, Step = 0.02f, Thmax = 130.0f;
  float U = 0.176002f, V = -0.197806f, W = 0.091452f, X = 0.0f, Y = 0.030076f;
  int Instrument = 0;  // read and not used
};

// The defaults with the lines of the file applied (key lambda, thrange, uvwxy or instrm, any case, then its values;
// a line whose values cannot be read puts that key's defaults back). No file: the defaults.
Instrument_Settings Read_Instrument_Settings(std::string_view file_name = "inst_pcr.inf");

// The length in Bohr magnetons of the first moment of an atom, its components taken along the cell's axes.
float Moment_Length(const ORVL_Atoms::Magnetic_Atom_Record& atom, const ORVL_Cell_Metrics::Cell_Type& cell);

// Writes the whole template on the open unit, the structure name in its comment and phase lines.
void write_pcr_template(std::string_view structure_name, int unit, const ORVL_Cell_Metrics::Cell_Type& cell,
                        const ORVL_Magnetic_Symmetry::Magnetic_Space_Group_Type& group,
                        const ORVL_Atoms::Magnetic_Atom_List& atoms);

}  // namespace Pcr_Template
