// The fixtures of the calculator's reflection-list, structure-factor and pattern tests: the crystal set straight
// into the current structure, the state those commands read cleared around each test, and the cctbx references.
#pragma once

#include <array>
#include <complex>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/Tabrix_Cell.hpp"
#include "keywords/Tabrix_Generation_Requests.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "keywords/Tabrix_Value_Requests.hpp"
#include "model/Tabrix_Settings.hpp"
#include "model/Tabrix_Space_Group.hpp"
#include "physdata/Tabrix_Powder_Pattern.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "readers/Tabrix_Input_Files.hpp"
#include "tabrix_geometry_support.hpp"

namespace tabrix_test {

class PhysdataTest : public ClearedFolderListingTest {
 protected:
  using ClearedFolderListingTest::ClearedFolderListingTest;
  void Reset() override {
    reset_structure();
    Tabrix_Generation_Requests::reset_generation_requests();
    Tabrix_Value_Requests::reset_value_requests();
    Tabrix_Request_Keywords::Test_Writes::keyword_requests.clear();
    Tabrix_Input_Files::Test_Writes::input_files = {};
  }
  static void Cell(const std::array<float, 6>& c) {
    Tabrix_Crystal_Data::Test_Writes::crystal_data.cell_parameters = c;
    Tabrix_Crystal_Data::Test_Writes::crystal_data.cell_defined = true;
    Tabrix_Cell::set_cell(c);
    Tabrix_Cell::volume_calculation("no_out");
  }
  static void Group(const std::string& symbol) {
    Tabrix_Crystal_Data::Test_Writes::crystal_data.current_space_group_symbol = symbol;
    Tabrix_Crystal_Data::Test_Writes::crystal_data.space_group_defined = true;
  }
  static void Wave(float w) {
    Tabrix_Crystal_Data::Test_Writes::crystal_data.wavelength = w;
    Tabrix_Crystal_Data::Test_Writes::crystal_data.wavelength_defined = true;
  }
  static void Beam(const std::string& text) { Tabrix_Test_Access::beam.beam_text = text; }
  static void Atom(const std::string& label, const std::string& type, std::array<float, 3> x, float B,
                   float occupancy = 1.f) {
    add_atom(label, type, x);
    Tabrix_Crystal_Data::Test_Writes::crystal_data.atoms.back().Biso = B;
    Tabrix_Crystal_Data::Test_Writes::crystal_data.atoms.back().occupancy = occupancy;
  }
  static void NaCl() {
    Cell({5.64f, 5.64f, 5.64f, 90.f, 90.f, 90.f});
    Group("F m -3 m");
    Atom("Na1", "NA", {0.f, 0.f, 0.f}, 1.2f);
    Atom("Cl1", "CL", {0.5f, 0.5f, 0.5f}, 0.9f);
  }
  // The acentric monoclinic crystal of the cctbx references sf_reference_p21c_*.txt, without a wavelength.
  static void P21c() {
    Cell({6.20f, 7.30f, 8.10f, 90.f, 101.5f, 90.f});
    Group("P 1 21/c 1");
    Atom("S1", "S", {0.1234f, 0.2211f, 0.3105f}, 1.10f);
    Atom("O1", "O", {0.3021f, 0.1102f, 0.4512f}, 1.80f);
    Atom("O2", "O", {-0.0512f, 0.3380f, 0.3921f}, 2.10f);
    Atom("N1", "N", {0.2210f, 0.4120f, 0.1880f}, 1.50f);
    Atom("C1", "C", {0.4420f, 0.3010f, 0.0712f}, 1.60f);
    Atom("C2", "C", {0.6120f, 0.1840f, 0.2011f}, 2.40f);
  }
  // The request of GEN_HKL as its parser leaves it.
  static Tabrix_Generation_Requests::Hkl_Generation& Request(float minimum, float maximum) {
    Tabrix_Generation_Requests::Hkl_Generation& g = Tabrix_Generation_Requests::Test_Writes::hkl_generation;
    g.minimum = minimum;
    g.maximum = maximum;
    Tabrix_Request_Keywords::Test_Writes::keyword_requests.emplace("GEN_HKL");
    return g;
  }
};

// The blank-separated words of a line.
inline std::vector<std::string> words_of(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  std::string s;
  while (in >> s) w.push_back(s);
  return w;
}

struct Reference_Factor {
  double stl = 0., F = 0., phase = 0., A = 0., B = 0.;
};
using Reference = std::map<std::array<int, 3>, Reference_Factor>;

// tests/data/tabrix/physdata/sf_reference_<name>.txt: every reflection of the sphere by its indices.
inline Reference read_reference(const std::string& name) {
  std::ifstream in(std::filesystem::path(VX_TEST_DATA_DIR) / "tabrix/physdata" / ("sf_reference_" + name + ".txt"));
  Reference r;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream l(line);
    std::array<int, 3> h{};
    Reference_Factor f;
    l >> h[0] >> h[1] >> h[2] >> f.stl >> f.F >> f.phase >> f.A >> f.B;
    r[h] = f;
  }
  return r;
}

// Our A + iB against the reference's: within 1e-4 of its modulus, and 1e-4 absolute for the weakest.
inline bool same_factor(double A, double B, const Reference_Factor& ref) {
  const double diff = std::abs(std::complex<double>(A, B) - std::complex<double>(ref.A, ref.B));
  return diff <= 1.0e-4 * ref.F + 1.0e-4;
}

}  // namespace tabrix_test
