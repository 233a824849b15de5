// The institute's instrument runs as profiles of the store: a range of runs, picked run files, compressed runs unpacked privately, the instrument catalogue and the header viewer.
#pragma once

#include "core/vanex_run_files.hpp"
#include "rt/text.hpp"

namespace vanex_instrument_runs {

// Every run of a range chosen in the run-range dialog becomes one profile; the store is emptied first.
void Open_Instrument_Numors();
// Every picked run file becomes one profile; the instrument comes from the folder names or the catalogue.
void Open_Numor_Files();
// The headers of the picked runs shown read-only in a child window; the store stays as it is.
void View_Numor_Header();

// Dialog 180: the chosen instrument name cut to name's length, blank when cancelled.
void Select_Instrument_Name(vx::rt::TextRef name);

// The path's instrument, the unpacking command and the catalogue are the core's.
using vanex_run_files::Instrument_Catalogue;
using vanex_run_files::Instrument_From_Path;
using vanex_run_files::Instrument_Group;
using vanex_run_files::Instrument_Type;
using vanex_run_files::Unpack_Call;
using vanex_run_files::Unpack_Command;

inline constexpr int Dialog_Instrument = 180;
inline constexpr int Field_Instrument_Group = 1642;
inline constexpr int Field_Instrument_Type = 1643;
inline constexpr int Field_Instrument_Name = 1644;

void Register_Instrument_Dialog();

}  // namespace vanex_instrument_runs
