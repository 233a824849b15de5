// The profile-file reader: common steps, the engine layouts and the shared conventions.
#include "vanex_prf_reader.hpp"

namespace vanex_prf_reader {

void Read_Prf_File(std::string_view, Diffraction_Pattern&, Profile_Info&, bool& failed, vx::rt::TextRef message) {
  failed = true;
  message = "Error open file";
}

}  // namespace vanex_prf_reader
