// The data-collection, program-reference and absorption-correction sections of the seven diffractometers and
// their data-processing and absorption programs: listed on the screen, or handed to the CIF block writer while an
// archive CIF is being completed.
#pragma once

#include <string_view>

namespace Tabrix_Device_Sections {

// The word passed to write_ref for a keyword of the prompt (REF_APEX, APEXII, WRITE_EVALCCD ...); empty for
// any other keyword.
std::string_view ref_word_of_keyword(std::string_view keyword);
// The CIF block of a word: "D8V" for both D8 VENTURE words, "EVAL_PROGRAMS", ...; empty for no word.
std::string_view block_of_word(std::string_view word);

// One of KCCD, APEX, X2S, D8V_CU, D8V_MO, XCALIBUR, SUPERNOVA, EVAL, DENZO, SADABS, ABS_CRYSALIS (exact capitals;
// trailing blanks ignored); any other word writes nothing.
void write_ref(std::string_view word);

}  // namespace Tabrix_Device_Sections
