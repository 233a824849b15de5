// The readers of final.y, the XML result file of the data reduction EvalCCD: the anode's wavelength, the cell,
// the modulation vectors and the reflections, each going on from where the one before stopped on the open unit.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "rt/owned_state.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_Final_Y {

inline constexpr int Max_Modulation_Vectors = 3;
struct Final_Y_Access;  // this module's write key, defined where it writes
struct Final_Y_Variables {
  // The modulation vectors that read_final_y_QVEC read last.
  std::array<std::array<float, 3>, Max_Modulation_Vectors> modulation_vectors{};
};
// Written only by this module's files and by the tests' key.
using Final_Y_Store = vx::rt::Owned_State<Final_Y_Variables, Final_Y_Access, ::Tabrix_Test_Access>;
inline constexpr const std::array<std::array<float, 3>, Max_Modulation_Vectors>& modulation_vectors =
    Final_Y_Store::View.modulation_vectors;

// The Kalpha1 line of the anode of the SOURCE element. A file without one stops the program with its message.
void read_final_y_wavelength(int unit, float& wavelength);
// a, b, c, alpha, beta, gamma of the DIMENSIONS element (in column 1). A file without one stops the program.
void read_final_y_cell(int unit, std::array<float, 6>& cell);
// The QVEC elements up to the end of the cell element, listed; count 0 and modulated false without any.
void read_final_y_QVEC(int unit, bool& modulated, int& count);
// The next reflection: the last INDEX line before an INTENSITY line; found false at the end of the file.
void read_final_y_reflection(int unit, int& h, int& k, int& l, float& I, float& sigma, bool& found);
// The next REFLECTION element of a modulated file; m is i times the value of the last non-zero Mi attribute.
void read_final_y_reflection_mod(int unit, int& h, int& k, int& l, int& m, float& I, float& sigma, int count,
                                 bool& found);
// The value of the attribute name="value" in text, which then holds what follows its closing quotation mark.
// False when the attribute is not there or its value is not a number.
bool read_final_y_attribute(std::string_view name, float& value, std::string& text);

}  // namespace Tabrix_Final_Y
