// Reader of the nuclear structure-factor reference cases (cctbx values) shared by the kernel tests.
#pragma once

#include <complex>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace strf_reference {

struct Species {
  std::string name;
  double coef[9];
  double fp, fpp;
};
struct Atom {
  std::string label;
  int species;
  double x[3], biso, occ, beta[6];
};
struct Refl {
  int h[3];
  double s2;
  std::complex<double> F;
};
struct Case {
  std::string name, group;
  int radiation = 0;
  double cell[6] = {};
  std::vector<Species> species;
  std::vector<Atom> atoms;
  std::vector<Refl> refls;
};

// One reader for the fast and the full nuclear kernel tests, so both check against the same cases.
inline std::vector<Case> read_reference() {
  // A file that cannot be opened yields an empty vector, not an error, so a test that loops over
  // the cases would then check nothing.
  std::ifstream in(std::string(VX_TEST_DATA_DIR) + "/engine/structure_factors/strf_nuclear_reference.txt");
  std::vector<Case> cases;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key == "case") {
      // Lines of the other keys go into the case opened last, so a "case" line must come before
      // them: back() on an empty vector is undefined.
      cases.emplace_back();
      s >> cases.back().name;
    } else if (key == "group") {
      // Takes the rest of the line because a symbol may contain blanks: "group P 21 21 21" gives
      // "P 21 21 21", where >> would stop at "P".
      std::getline(s >> std::ws, cases.back().group);
    } else if (key == "radiation") {
      s >> cases.back().radiation;
    } else if (key == "cell") {
      for (double& c : cases.back().cell) s >> c;
    } else if (key == "species") {
      Species sp;
      s >> sp.name;
      for (double& c : sp.coef) s >> c;
      s >> sp.fp >> sp.fpp;
      cases.back().species.push_back(sp);
    } else if (key == "atom") {
      Atom a;
      s >> a.label >> a.species >> a.x[0] >> a.x[1] >> a.x[2] >> a.biso >> a.occ;
      for (double& b : a.beta) s >> b;
      cases.back().atoms.push_back(a);
    } else if (key == "refl") {
      Refl r;
      double re, im;
      // The two parts are read as plain numbers, since >> into a std::complex takes a pair only
      // when written "(re,im)"; "1.5 -2" here becomes 1.5 - 2i.
      s >> r.h[0] >> r.h[1] >> r.h[2] >> r.s2 >> re >> im;
      r.F = {re, im};
      cases.back().refls.push_back(r);
    }
  }
  return cases;
}

}  // namespace strf_reference
