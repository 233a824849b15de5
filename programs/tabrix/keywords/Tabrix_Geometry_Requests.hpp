// The calculator's geometry requests: what DIFF, DIST and its variants, CONN, ANG, DIR_ANG, REC_ANG, PLANE, BARY
// and INSIDE store from their arguments for the geometry calculations.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "keywords/Tabrix_Line_Parser.hpp"
#include "rt/owned_state.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_Geometry_Requests {

inline constexpr int Max_Pairs = 500, Max_Bary = 100, Max_Vector_Angles = 50;

// What CONN asks of the connectivity: a centre (one atom, every atom, or every atom of one species), the options,
// and an atom left out. The distance range is the settings' current CONNECTIVITY_dmin and CONNECTIVITY_dmax.
struct Conn_Request {
  std::string atom = "?", species = "?", excluded = "?";
  bool all = false, all_species = false, self = false, angles = false, condensed = false, exclude = false,
       BVS = false, shape = false, volume = false;
};

struct Geometry_Requests {
  std::vector<std::array<std::string, 2>> diff, dist;   // the two labels of each request, at most 500
  float DIST_X_factor = 0.f, DIST_PLUS_length = 0.f, DHA_d_H = 0.9f;
  std::vector<std::array<std::string, 4>> ang;          // 0 or 1; the fourth label is "ZZZ" for three atoms
  std::vector<std::array<std::string, 3>> plane;        // at most 500
  std::vector<std::vector<std::string>> bary;           // at most 100 requests of at most 500 labels
  std::vector<std::array<float, 6>> dir_ang, rec_ang;   // u then v, at most 50 each
  Conn_Request conn;
  int CIF_bond_count = 0;                               // bonds the last connectivity run gave the CIF
};
struct Geometry_Requests_Access;  // this module's write key, defined where it writes
struct Geometry_Requests_Variables {
  Geometry_Requests geometry_requests;
};
// Written only by this module's files and by the tests' key.
using Geometry_Requests_Store =
    vx::rt::Owned_State<Geometry_Requests_Variables, Geometry_Requests_Access, ::Tabrix_Test_Access>;
inline constexpr const Geometry_Requests& geometry_requests = Geometry_Requests_Store::View.geometry_requests;

// The start values, again at RESET.
void reset_geometry_requests();

bool is_geometry_keyword(std::string_view name);
// DIFF and DIST restart at entry 1 in a keyword file named on the command line (file_session), PLANE, DIR_ANG and
// REC_ANG at the keyboard (keyboard). False for a keyword that is not read here.
bool take_geometry_keyword(std::string_view name, const Tabrix_Line_Parser::Parsed_Line& line, bool keyboard,
                           bool file_session);
// The number of requests a list holds, by its keyword (DIST, DIFF, ANG, PLANE, BARY, DIR_ANG, REC_ANG).
int request_count(std::string_view name);
// What the geometry calculations change of the requests as they run: the number of bonds the last connectivity
// run gave the CIF; the centre atom of CONN, as an ALL run walks the atoms; the BARY request stored last, dropped
// when one of its labels is wrong; the mark "_*" (every image) cut from the second label of DIST or DIFF request
// i (from 0), true when it was there.
void set_CIF_bond_count(int count);
void set_conn_atom(std::string_view label);
void drop_last_bary_request();
bool take_all_images_mark(std::string_view list, std::size_t i);

}  // namespace Tabrix_Geometry_Requests
