// A layered phase (LAYER_C 2 or 4): its stacking row keeps the orders of the supercell only, those take the
// layer's multiplicity, and in 2theta and on a time-of-flight bank the reflections that leave the row widen by the
// layer term; the widths of an energy pattern and of one in Q or 1/d have no such term.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <tuple>

#include "cycle_test_support.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine_test_support.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
using engine_test::Cycle_Run;
using engine_test::Data_Dir;
using engine_test::read_text;

class Layered_Phase : public ::testing::Test {
 protected:
  engine_test::Scratch_Folder folder{"reflections_layers"};
};

struct Entry {
  float lp_factor, hg, sin2;
  int mult;
};
using Key = std::tuple<int, int, int>;

// A NaCl job (the neutron 2theta one unless another is named) in a tetragonal setting (c unique), with the
// phase commands given.
std::map<Key, Entry> entries(const std::string& commands, const std::string& code, bool from_file = false,
                             const std::string& job = "nacl_n.pcr", const std::string& data = "nacl_n.dat",
                             const std::string& group = "P 4/m m m") {
  std::string text = read_text(Data_Dir + job);
  const size_t sg = text.find("F m -3 m");
  EXPECT_NE(sg, std::string::npos);
  text.replace(sg, 8, group);
  const size_t name = text.find("\nNaCl\n");
  EXPECT_NE(name, std::string::npos);
  text.insert(name + 6, commands);
  if (from_file) {
    // The phase's Irf line, of profile 7 or of the bank's profile 9.
    size_t irf = text.find("\n   0   7   0   0   0\n");
    if (irf == std::string::npos) irf = text.find("\n   0   9   0   0   0\n");
    EXPECT_NE(irf, std::string::npos);
    text[irf + 4] = '1';
  }
  engine_test::write_file(data, read_text(Data_Dir + data));
  engine_test::set_up_job_text(text, code, data);
  std::map<Key, Entry> out;
  for (int j = 1; j <= RD::Phase_Pattern(1, 1).N_Refl; ++j) {
    const auto dc = Vardex_Reflections::Decode_Reflection_Code(D::IREFS(j, 1));
    out[{dc.h, dc.k, dc.l}] = {D::REFS(j, 3, 1), D::HALFG(j, 1), D::REFS(j, 4, 1), D::MLT(j, 1)};
  }
  return out;
}

// Its own reflection list as a file: one "h k l mult" line per entry.
std::string list_file(const std::map<Key, Entry>& list) {
  std::string file = "layered NaCl\n   h   k   l mult\n";
  for (const auto& [key, e] : list) {
    const auto [h, k, l] = key;
    file += std::to_string(h) + " " + std::to_string(k) + " " + std::to_string(l) + " " + std::to_string(e.mult) + "\n";
  }
  return file;
}

TEST_F(Layered_Phase, StackingRowKeepsTheSupercellOrdersWithTheirMultiplicity) {
  const std::map<Key, Entry> plain = entries("", "plain");
  engine_test::close_job();
  const std::map<Key, Entry> layer = entries("COMMANDS\nLAYER_C 2\nEND\n", "layer");
  ASSERT_TRUE(plain.count({0, 0, 1}) && plain.count({0, 0, 2}) && plain.count({1, 0, 1}));
  EXPECT_EQ(layer.count({0, 0, 1}), 0u);
  EXPECT_EQ(layer.count({0, 0, 3}), 0u);
  ASSERT_EQ(layer.count({0, 0, 2}), 1u);
  EXPECT_FLOAT_EQ(layer.at({0, 0, 2}).lp_factor, 2.0f * plain.at({0, 0, 2}).lp_factor);
  EXPECT_FLOAT_EQ(layer.at({0, 0, 2}).hg, plain.at({0, 0, 2}).hg);
  // Only the odd orders of the row go.
  size_t odd = 0;
  for (const auto& [key, e] : plain) {
    const auto [h, k, l] = key;
    if (h == 0 && k == 0 && l % 2 != 0) ++odd;
  }
  EXPECT_GE(odd, 3u);
  EXPECT_EQ(layer.size() + odd, plain.size());
  // Off the row: the factor 1, and HG^2 grows by (l c*^2 d (360/pi) lambda)^2 / cos^2 theta; hk0 keeps its width.
  const float a = 5.635f, lambda = 1.54f;
  for (const Key& k : {Key{1, 0, 1}, Key{2, 1, 3}, Key{1, 1, 0}}) {
    SCOPED_TRACE(std::get<0>(k) * 100 + std::get<1>(k) * 10 + std::get<2>(k));
    ASSERT_TRUE(layer.count(k) && plain.count(k));
    const Entry& e = layer.at(k);
    EXPECT_FLOAT_EQ(e.lp_factor, plain.at(k).lp_factor);
    const auto [h, kk, l] = k;
    const double ad = a, hg = plain.at(k).hg;
    const double d = ad / std::sqrt(static_cast<double>(h * h + kk * kk + l * l));
    const double y = l / (ad * ad) * d * 360.0 / M_PI * static_cast<double>(lambda);
    const double expected = hg * hg + y * y / (1.0 - static_cast<double>(e.sin2));
    EXPECT_NEAR(static_cast<double>(e.hg * e.hg), expected, 1e-5 * expected);
  }
  // The job refines as any other.
  const Cycle_Run r = engine_test::run_cycles();
  engine_test::close_job();
  EXPECT_EQ(r.status, -1) << (r.lines.empty() ? "" : r.lines.back());

  // Its own list read from a file gives every entry the same factor and width.
  engine_test::write_file("read1.hkl", list_file(layer));
  const std::map<Key, Entry> read = entries("COMMANDS\nLAYER_C 2\nEND\n", "read", true);
  engine_test::close_job();
  ASSERT_EQ(read.size(), layer.size());
  for (const auto& [key, e] : layer) {
    ASSERT_EQ(read.count(key), 1u);
    EXPECT_FLOAT_EQ(read.at(key).lp_factor, e.lp_factor);
    EXPECT_NEAR(read.at(key).hg, e.hg, 1e-6f * e.hg);
  }
}

// NaCl in F 4/m m m with LAYER_C 4 on the energy-dispersive pattern and on the time-of-flight bank: the row keeps
// its orders 4n with the factor 4 (002 and 006 go, 004 stays), generated and read from a file alike, and the job refines.
// The energy widths have no layer term; on the bank a reflection that leaves the row gains (Dtt1 d^2 l c*^2 d)^2
// / (8 ln 2) of variance, and those of the row none.
void expect_layered_bank_job(const std::string& job, const std::string& data, const std::string& code) {
  const auto bank = [&](const std::string& commands, const std::string& c, bool from_file) {
    return entries(commands, code + c, from_file, job, data, "F 4/m m m");
  };
  const std::string layer_c4 = "COMMANDS\nLAYER_C 4\nEND\n";
  const std::map<Key, Entry> plain = bank("", "_plain", false);
  engine_test::close_job();
  const std::map<Key, Entry> layer = bank(layer_c4, "_layer", false);
  ASSERT_TRUE(plain.count({0, 0, 2}) && plain.count({0, 0, 4}) && plain.count({2, 0, 2}));
  EXPECT_EQ(layer.count({0, 0, 2}), 0u);
  ASSERT_EQ(layer.count({0, 0, 4}), 1u);
  EXPECT_FLOAT_EQ(layer.at({0, 0, 4}).lp_factor, 4.0f * plain.at({0, 0, 4}).lp_factor);
  EXPECT_FLOAT_EQ(layer.at({2, 0, 2}).lp_factor, plain.at({2, 0, 2}).lp_factor);
  size_t off_orders = 0;
  for (const auto& [key, e] : plain) {
    const auto [h, k, l] = key;
    if (h == 0 && k == 0 && l % 4 != 0) ++off_orders;
  }
  EXPECT_EQ(layer.size() + off_orders, plain.size());
  const bool tof = RD::Pattern(1).Uni == 1;
  const double dtt1 = RD::Pattern(1).Dtt1, c_star = 1.0 / static_cast<double>(RD::Phase(1).Cell->Lengths(3));
  int widened = 0;
  for (const auto& [key, e] : layer) {
    ASSERT_EQ(plain.count(key), 1u);
    const auto [h, k, l] = key;
    const double d = e.sin2;  // a bank's entries keep d
    const double b = tof && (h != 0 || k != 0) ? dtt1 * d * d * l * c_star * c_star * d : 0.0;
    const double expected = static_cast<double>(plain.at(key).hg) + b * b / 5.5451775;
    EXPECT_NEAR(static_cast<double>(e.hg), expected, 1e-5 * expected) << h << " " << k << " " << l;
    if (b != 0.0) ++widened;
  }
  EXPECT_EQ(widened > 0, tof);
  const Cycle_Run r = engine_test::run_cycles();
  engine_test::close_job();
  EXPECT_EQ(r.status, -1) << (r.lines.empty() ? "" : r.lines.back());

  engine_test::write_file(code + "_read1.hkl", list_file(layer));
  const std::map<Key, Entry> read = bank(layer_c4, "_read", true);
  engine_test::close_job();
  ASSERT_EQ(read.size(), layer.size());
  for (const auto& [key, e] : layer) {
    ASSERT_EQ(read.count(key), 1u);
    EXPECT_FLOAT_EQ(read.at(key).lp_factor, e.lp_factor);
    EXPECT_FLOAT_EQ(read.at(key).hg, e.hg);
  }
}

TEST_F(Layered_Phase, EnergyPatternKeepsTheRowOrdersWithoutALayerWidth) {
  expect_layered_bank_job("nacl_edx0.pcr", "nacl_edx.dat", "edx");
}

TEST_F(Layered_Phase, BankKeepsTheRowOrdersAndWidensTheReflectionsOffTheRow) {
  expect_layered_bank_job("nacl_tof0.pcr", "nacl_tof.dat", "tof");
}

// Widths linear in Q or in 1/d have no layer term either.
TEST_F(Layered_Phase, PatternsInQAndIn1dKeepTheRowOrdersWithoutALayerWidth) {
  expect_layered_bank_job("nacl_q.pcr", "nacl_q.dat", "q");
  expect_layered_bank_job("nacl_s.pcr", "nacl_s.dat", "s");
}

}  // namespace
