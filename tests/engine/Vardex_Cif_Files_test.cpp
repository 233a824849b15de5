/*
 * Builds a refined hematite structure in memory, has it turned into CIF lines, and compares those
 * lines with stored listings and hand-worked values. The structure tests start from hematite(),
 * which returns a fresh object, so each can alter phases, atoms or pattern without touching the
 * others. The lines then go through the CIF problem check, while item() and rows_after() pick out
 * single values and loop rows. The last test calls the quoting and block-naming functions
 * directly. The tests share only the space groups cached by group().
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <map>
#include <algorithm>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "final/Vardex_Cif_Files.hpp"
#include "rt/text.hpp"
#include "support/cif_check_support.hpp"
#include "support/listing_support.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

namespace {

namespace CF = Vardex_Cif_Files;
namespace CS = ORVL_Crystallographic_Symmetry;
using Lines = std::vector<std::string>;

// Sets a symbol up on its first request and returns the stored group after that. Phases keep the
// address of the result, which stays valid because the map is static and std::map does not move
// its elements when others are added.
const CS::Space_Group& group(const char* symbol) {
  static std::map<std::string, CS::Space_Group> groups;
  auto [it, fresh] = groups.try_emplace(symbol);
  if (fresh) CS::Set_SpaceGroup(symbol, it->second);
  return it->second;
}

CF::Cif_Species species(const char* symbol, std::array<float, 9> cm, float real, float imag) {
  CF::Cif_Species s;
  s.Symbol = symbol;
  s.Cromer_Mann = cm;
  s.Real = real;
  s.Imag = imag;
  return s;
}

CF::Cif_Atom atom(const char* label, const char* typ, std::array<float, 3> x, float biso, float occ, int species,
                  int mult) {
  CF::Cif_Atom a;
  a.Label = label;
  a.Typ = typ;
  a.X = x;
  a.Biso = biso;
  a.Occ = occ;
  a.Species = species;
  a.Multiplicity = mult;
  return a;
}

// Hematite from a laboratory X-ray powder pattern: a and c refined, Fe and O with B 1.0.
CF::Cif_Structure hematite() {
  CF::Cif_Structure s;
  s.Title = "Hematite Fe2O3, Cu K-alpha";
  CF::Cif_Phase ph;
  ph.Name = "Fe2O3";
  ph.Job = 0;
  ph.Laue = 9;
  ph.Group = &group("R -3 c");
  ph.Constants = {5.035612f, 5.035612f, 13.748934f, 90.0f, 90.0f, 120.0f};
  ph.Constant_Sigmas = {0.00012f, 0.00012f, 0.00031f, 0.0f, 0.0f, 0.0f};
  // Must run before the volume is read from Cell; the anisotropic test also takes its reciprocal
  // lengths from here.
  ORVL_Cell_Metrics::Set_Cell_Metrics({ph.Constants[0], ph.Constants[1], ph.Constants[2]},
                                      {ph.Constants[3], ph.Constants[4], ph.Constants[5]}, ph.Cell);
  ph.Volume = ph.Cell.Volume;
  ph.Volume_Variance = 0.0004f;
  // Occupancy is held as site multiplicity over the 36 general positions, 12/36 for Fe and 18/36
  // for O, so both sites are full: 12/36 * 36/12 = 1.
  CF::Cif_Atom fe = atom("Fe", "FE", {0.0f, 0.0f, 0.35530f}, 1.0f, 12.0f / 36.0f, 1, 12);
  fe.SX[2] = 0.00004f;
  CF::Cif_Atom o = atom("O", "O", {0.30590f, 0.0f, 0.25f}, 1.0f, 0.5f, 2, 18);
  o.SX[0] = 0.00021f;
  o.Biso = 0.8f;
  o.SBiso = 0.05f;
  ph.Atoms = {fe, o};
  ph.Occupancy_Normaliser = 1.0f;
  ph.R_Bragg = 3.41f;
  ph.N_Reflections = 42;
  s.Phases = {ph};
  CF::Cif_Pattern& p = s.Pattern;
  p.N_Points = 5501;
  p.Lambda1 = 1.5406f;
  p.Thmin = 10.0f;
  p.Thmax = 120.0f;
  p.Step = 0.02f;
  p.Zero = 0.012f;
  p.Rp = 8.34f;
  p.Rwp = 10.9f;
  p.Rexp = 7.52f;
  p.cRp = 12.1f;
  p.cRwp = 14.2f;
  p.cRexp = 9.8f;
  p.Chi2 = 2.101f;
  p.EChi2 = 2.32f;
  p.N_Parameters = 17;
  // The order matters: the atoms refer to these entries by position counted from 1, Fe as 1 and O
  // as 2.
  p.Species = {species("FE", {11.7695f, 4.7611f, 7.3573f, 0.3072f, 3.5222f, 15.3535f, 2.3045f, 76.8805f, 1.0369f},
                       -1.179f, 3.204f),
               species("O", {3.0485f, 13.2771f, 2.2868f, 5.7011f, 1.5463f, 0.3239f, 0.867f, 32.9089f, 0.2508f},
                       0.049f, 0.032f)};
  return s;
}

// Value of the first line that starts with the tag and a blank. The blank keeps a tag from
// matching a longer one that begins alike; with several blocks only the first match is seen.
std::string item(const Lines& l, const std::string& tag) {
  for (const std::string& s : l)
    if (s.rfind(tag + " ", 0) == 0) return vx::rt::trim(vx::rt::adjustl(s.substr(tag.size())));
  return "<none>";
}

std::string strip(const std::string& s) { return vx::rt::trim(vx::rt::adjustl(s)); }

// The rows of the loop whose last tag line is given.
Lines rows_after(const Lines& l, const std::string& tag) {
  // The tag must equal the whole line, indentation and trailing remark included. An unknown tag
  // gives no rows, which the size checks of the callers report.
  Lines r;
  auto it = std::find(l.begin(), l.end(), tag);
  if (it == l.end()) return r;
  for (++it; it != l.end() && !strip(*it).empty() && strip(*it)[0] != '_' && strip(*it)[0] != '#' &&
             strip(*it) != "loop_";
       ++it)
    r.push_back(*it);
  return r;
}

TEST(StructureCif, HematiteFromALaboratoryPowderJob) {
  const Lines l = CF::Phase_Cif_Lines(hematite());
  vxtest::ExpectSameLines(l, vxtest::Fixture("engine/final", "hematite_lab.cif"), "hematite_lab.cif");
  EXPECT_TRUE(vxtest::CifProblems(l).empty());
  for (const std::string& p : vxtest::CifProblems(l)) ADD_FAILURE() << p;
  // The items a reader checks first, by hand from the refined model.
  EXPECT_EQ(item(l, "_cell_length_b"), item(l, "_cell_length_a"));
  EXPECT_EQ(item(l, "_cell_angle_gamma"), "120.00000");
  EXPECT_EQ(rows_after(l, "    _symmetry_equiv_pos_as_xyz   #<--must include 'x,y,z'").size(), 36u);
  EXPECT_EQ(item(l, "_pd_proc_ls_prof_R_factor"), "0.083400");  // a fraction, not percent
  const Lines sites = rows_after(l, "    _atom_site_type_symbol");
  ASSERT_EQ(sites.size(), 2u);
  // Uiso is B / (8 pi^2) = 1.0 / 78.957 = 0.01267, and (4) is the sigma 0.00004 in units of the
  // last decimal.
  EXPECT_EQ(sites[0], " Fe  0.00000  0.00000  0.35530(4)  0.01267  1.00000 Uiso Fe    ");
}

TEST(StructureCif, SynchrotronTwoPhasesAndBlockNames) {
  CF::Cif_Structure s = hematite();
  s.Pattern.Ilo = 3;
  s.Phases[0].Name = "Fe2O3 hematite";
  CF::Cif_Phase magnetite = s.Phases[0];
  magnetite.Name = "Fe2O3 hematite";  // a repeated name still gives its own block
  // Dropping O leaves one species here and in the copy made below, so the species count is 2 + 1 +
  // 1 = 4 over the three blocks.
  magnetite.Atoms.resize(1);          // shares Fe with the first phase
  s.Phases.push_back(magnetite);
  CF::Cif_Phase unnamed = magnetite;
  unnamed.Name = "   ";
  s.Phases.push_back(unnamed);
  const Lines l = CF::Phase_Cif_Lines(s);
  for (const std::string& p : vxtest::CifProblems(l)) ADD_FAILURE() << p;
  Lines blocks;
  for (const std::string& x : l)
    if (x.rfind("data_", 0) == 0) blocks.push_back(x);
  // A blank in a name becomes an underscore, a repeat gets a numbered suffix, and a blank name
  // falls back to the phase's position.
  EXPECT_EQ(blocks, (Lines{"data_Fe2O3_hematite", "data_Fe2O3_hematite_2", "data_phase_3"}));
  EXPECT_NE(std::find(l.begin(), l.end(), "_diffrn_radiation_type  ?  # Put here the name of the beam-line and site"),
            l.end());
  EXPECT_NE(std::find(l.begin(), l.end(), "_diffrn_radiation_wavelength           1.54060"), l.end());
  // Every block carries the species of its own atoms.
  EXPECT_EQ(std::count(l.begin(), l.end(),
                       " International_Tables_for_Crystallography_Vol.C(1991)_Tables_6.1.1.4_and_6.1.1.5"),
            4);
  vxtest::ExpectSameLines(l, vxtest::Fixture("engine/final", "hematite_synchrotron.cif"), "hematite_synchrotron.cif");
}

TEST(StructureCif, AnisotropicPhaseAndEquivalentU) {
  // Oblique cell: Ueq is not the trace over 3.
  ORVL_Cell_Metrics::Cell_Type cell;
  ORVL_Cell_Metrics::Set_Cell_Metrics({5.0f, 6.0f, 7.0f}, {90.0f, 100.0f, 90.0f}, cell);
  CF::Tensor6 u{0.02f, 0.01f, 0.01f, 0.0f, 0.0f, 0.0f};
  // With beta 100 degrees, a a* = c c* = 1/sin(beta), so Ueq = (0.02/0.96985 + 0.01 +
  // 0.01/0.96985) / 3 = 0.013644, against 0.013333 for the plain trace.
  EXPECT_NEAR(CF::U_Equivalent(u, cell), 0.013644f, 2e-6f);

  CF::Cif_Structure s = hematite();
  CF::Cif_Phase& ph = s.Phases[0];
  ph.Anisotropic = true;
  ph.Atoms[0].N_t = 2;
  // beta = 2 pi^2 a*_i a*_j U
  const float a1 = ph.Cell.Rec_Lengths(1), c1 = ph.Cell.Rec_Lengths(3);
  const float k = 2.0f * 9.8696044f;
  // Components run 11, 22, 33, 12, 13, 23. a* serves for b* as well because the cell is hexagonal,
  // and U12 = U11/2 suits an atom on the threefold axis.
  ph.Atoms[0].Beta = CF::Tensor6{k * a1 * a1 * 0.01f, k * a1 * a1 * 0.01f, k * c1 * c1 * 0.005f,
                                 k * a1 * a1 * 0.005f, 0.0f, 0.0f};
  ph.Atoms[1].N_t = 7;  // a displacement model without an isotropic equivalent
  // With no usable normaliser the occupancy column is expected to show ? for both atoms.
  ph.Occupancy_Normaliser = 0.0f;
  const Lines l = CF::Phase_Cif_Lines(s);
  for (const std::string& p : vxtest::CifProblems(l)) ADD_FAILURE() << p;
  const Lines sites = rows_after(l, "    _atom_site_type_symbol");
  ASSERT_EQ(sites.size(), 2u);
  // In the hexagonal cell Ueq = (U33 + 4/3 (U11 + U22 - U12)) / 3 = (0.005 + 0.020) / 3 = 0.00833.
  EXPECT_EQ(sites[0], " Fe  0.00000  0.00000  0.35530(4)  0.00833  ? Uani Fe    ");
  // The sigma 0.00021 rounds to one digit, 2 in the fourth decimal, so the coordinate is cut to
  // 0.3059.
  EXPECT_EQ(sites[1], " O  0.3059(2)  0.00000  0.25000  ?  ? . O     ");
  const Lines aniso = rows_after(l, "    _atom_site_aniso_type_symbol");
  ASSERT_EQ(aniso.size(), 1u);
  EXPECT_EQ(aniso[0], " Fe  0.01000  0.01000  0.00500  0.00500  0.00000  0.00000  Fe    ");
}

TEST(StructureCif, ValuesThatNeedQuotes) {
  EXPECT_EQ(CF::Cif_Value("Fe1"), "Fe1");
  EXPECT_EQ(CF::Cif_Value(""), "?");
  EXPECT_EQ(CF::Cif_Value("R -3 c"), "'R -3 c'");
  EXPECT_EQ(CF::Cif_Value("it's here"), "'it's here'");  // a quote ends the value only before a blank
  EXPECT_EQ(CF::Cif_Value("it' s"), "\"it' s\"");
  // Unquoted, a leading underscore would read as a tag, and data_ in the next case as a block
  // header.
  EXPECT_EQ(CF::Cif_Value("_x"), "'_x'");
  EXPECT_EQ(CF::Cif_Value("data_x"), "'data_x'");
  // Both kinds of quote stand before a blank here, so neither can enclose the value and it becomes
  // a text field, whose semicolons must start their lines.
  EXPECT_EQ(CF::Cif_Value("a' \"b\" c"), "\n;a' \"b\" c\n;\n");
  // Replacement goes byte by byte: the two UTF-8 bytes of one accented letter give two question
  // marks.
  EXPECT_EQ(CF::Cif_Value("Fe\xc3\xa9"), "Fe??");
  EXPECT_EQ(CF::Block_Codes({std::string(80, 'x')})[0].size(), 75u);
  // This code counts as taken, so even its first use gets a suffix.
  EXPECT_EQ(CF::Block_Codes({"global"})[0], "global_2");
}

}  // namespace
