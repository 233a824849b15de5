// The user's scattering values from keyword lines, and the structure factors of one reflection from a species
// record.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "reflections/ORVL_Reflection_Utilities.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"
#include "scattering/ORVL_Structure_Factors.hpp"
#include "structfiles/ORVL_Structure_Files.hpp"

namespace ORVL_Structure_Factors {

namespace {

constexpr double Two_Pi = 6.283185307179586;

// Only this much of a line is read.
constexpr int Examined_Width = 132;

// One keyword line. Fields its keyword does not supply stay zero, which add_user_values reads as
// "not given".
struct User_Entry {
  Text<4> Symbol;
  float Br = 0.0f, Bi = 0.0f, Dfp = 0.0f, Dfpp = 0.0f;
  vx::rt::FVec<float, 4> A{}, B{};
  float C = 0.0f;
};

// Raises just the start of the line to capitals, so the keyword passed in must itself be in
// capitals. The match is at the first column: leading blanks prevent it.
bool starts_with_keyword(const std::string& line, std::string_view keyword) {
  return line.size() >= keyword.size() && vx::rt::upper(std::string_view(line).substr(0, keyword.size())) == keyword;
}

// n reals in free format from the text; false when fewer can be read.
bool read_reals(std::string_view text, float* values, int n) {
  std::vector<float> v(static_cast<size_t>(n), 0.0f);
  const vx::rt::IoStatus st = vx::rt::read_list_from(text, v);
  if (st.code != 0) return false;
  std::copy(v.begin(), v.end(), values);
  return true;
}

}  // namespace

// Gives one row per keyword line, even when symbols repeat; add_user_values combines them later.
// On failure Ok is false, Message says why and Additions is empty. A file without keyword lines is
// a success with an empty record.
void Read_Additional_Scattering_Factors(const ORVL_Structure_Files::File_Lines& Lines, Species_Scattering& Additions,
                                        bool& Ok, vx::rt::TextRef Message) {
  Allocate_Species_Scattering(0, Additions);
  Ok = true;
  Message = "";
  std::vector<User_Entry> entries;
  int n = 0;
  const int count = std::min(std::max(Lines.Count, 0), Lines.Lines.size());
  for (int i = 1; i <= count; ++i) {
    // The examined part, blank-padded as the line is held in its record.
    std::string line = Lines.Lines(i).substr(0, Examined_Width);
    // The padding gives shorter lines a blank to end the symbol. The search below fails only if
    // the 132 characters are filled without one, and then p is 133 and there are no numbers to
    // read.
    line.resize(Examined_Width, ' ');
    const size_t blank = line.find(' ');
    // p: the first blank (1-based); the numbers are read from there on.
    const int p = blank == std::string::npos ? Examined_Width + 1 : static_cast<int>(blank) + 1;
    struct Kind {
      std::string_view keyword;
      int values;
      const char* message;
    };
    static constexpr Kind kinds[] = {
        {"B_", 2, "Error reading scattering length on line containing: "},
        {"DELT_", 2, "Error reading anomalous scattering terms on line containing: "},
        {"XCOEFF_", 9, "Error reading X-ray scattering coefficients on line containing: "},
    };
    for (const Kind& kind : kinds) {
      if (!starts_with_keyword(line, kind.keyword)) continue;
      const int from = static_cast<int>(kind.keyword.size()) + 1;
      // The symbol runs from after the keyword to the first blank. For "B_FE 0.95 0.0", from is 3
      // and p is 5, so two characters, "FE", are taken. For "B_ 0.95 0.0", p is 3 and the symbol
      // is empty.
      const std::string symbol = p - 1 >= from ? line.substr(static_cast<size_t>(from - 1), static_cast<size_t>(p - from))
                                               : std::string();
      float v[9] = {};
      const std::string_view numbers =
          p <= Examined_Width ? std::string_view(line).substr(static_cast<size_t>(p - 1)) : std::string_view();
      if (!read_reals(numbers, v, kind.values)) {
        Ok = false;
        Message = std::string(kind.message).append(vx::rt::trim(line));
        Allocate_Species_Scattering(0, Additions);
        return;
      }
      // Counts lines past the limit as well, so n can exceed the size of entries. The check after
      // the loop returns in that case, before entries is indexed up to n.
      ++n;
      // Lines beyond the limit are read, so that their errors show, but not kept.
      if (n > Max_Additional_Species) break;
      User_Entry e;
      e.Symbol = symbol;
      if (kind.keyword == "B_") {
        e.Br = v[0], e.Bi = v[1];
      } else if (kind.keyword == "DELT_") {
        e.Dfp = v[0], e.Dfpp = v[1];
      } else {
        // The line lists the four A values first, then the four B values, then C. This is not the
        // paired order of the printed tables.
        for (int c = 1; c <= 4; ++c) e.A(c) = v[c - 1], e.B(c) = v[c + 3];
        e.C = v[8];
      }
      entries.push_back(e);
      // A line is matched to one keyword at most.
      break;
    }
  }
  if (n > Max_Additional_Species) {
    Ok = false;
    Message = std::string("The number of additional scattering factors is limited to ")
                  .append(vx::rt::sformat("(i3)", Max_Additional_Species))
                  .append(" !!!");
    return;
  }
  if (n == 0) return;
  Allocate_Species_Scattering(n, Additions);
  for (int k = 1; k <= n; ++k) {
    const User_Entry& e = entries[static_cast<size_t>(k - 1)];
    Additions.Symbol(k) = e.Symbol.view();
    Additions.Br(k) = e.Br;
    Additions.Bi(k) = e.Bi;
    Additions.Dfp(k) = e.Dfp;
    Additions.Dfpp(k) = e.Dfpp;
    Additions.Xray_Coef(k).Key = e.Symbol;
    Additions.Xray_Coef(k).Z = 0;
    Additions.Xray_Coef(k).A = e.A;
    Additions.Xray_Coef(k).B = e.B;
    Additions.Xray_Coef(k).C = e.C;
  }
}

// Forms neutron, X-ray and electron sums from the same geometric part, so each atom's phases are
// computed once. The indices are real numbers. Atoms must have been numbered against this record
// by Set_Species_Scattering, and any SF_Error from before is cleared on entry.
void Species_Structure_Factors(const V3<float>& H, float S2, const Atom_List& Atoms, const Space_Group& Group,
                               const Species_Scattering& Species, std::complex<float>& F_Neutron,
                               std::complex<float>& F_Xray, std::complex<float>& F_Electron) {
  Reset_SF_Error();
  std::complex<float> fn{}, fx{}, fe{};
  const int code = Group.Centrosymmetry_Code;
  const float w = code == 2 ? 2.0f : 1.0f;
  const float nlat = static_cast<float>(Group.Centring_Count);
  // With the inversion off the origin its half of the operators is summed too, each with weight 1.
  const int nops = Summed_Operator_Count(Group);
  const int ns = std::min({Species.Num_Species, Species.Br.size(), Species.Bi.size(), Species.Dfp.size(),
                           Species.Dfpp.size(), Species.Xray_Coef.size()});
  const int na = std::min(std::max(Atoms.Atom_Count, 0), Atoms.Atoms.size());
  for (int j = 1; j <= na; ++j) {
    const ORVL_Atoms::Atom_Record& a = Atoms.Atoms(j);
    const int m = a.Index_Slots(1);
    if (m < 1 || m > ns) {
      // An atom without a species of the record cannot scatter: the sums would be short without saying so.
      if (!SF_Error) {
        SF_Error = true;
        SF_Error_Message = std::string("The atom ")
                               .append(std::to_string(j))
                               .append(" has no species in the species record: left out of the sums");
      }
      continue;
    }
    const bool aniso = a.Thermal_Kind.view() == "aniso";
    const auto& b = a.Displacement_Tensor;
    float c = 0.0f, s = 0.0f;
    for (int k = 1; k <= nops; ++k) {
      const auto& op = Group.Operators(k);
      const V3<float> h = ORVL_Reflection_Utilities::Reflection_Times_Rotation_R(H, op);
      // The rotated indices go with the position and the original ones with the translation, as in
      // the other structure factor routines.
      const float arg = h(1) * a.Position(1) + h(2) * a.Position(2) + h(3) * a.Position(3) +
                        (H(1) * op.Translation(1) + H(2) * op.Translation(2) + H(3) * op.Translation(3));
      const float phi = static_cast<float>(Two_Pi * static_cast<double>(arg));
      const float t = aniso ? std::exp(-(b(1) * h(1) * h(1) + b(2) * h(2) * h(2) + b(3) * h(3) * h(3) +
                                         2.0f * b(4) * h(1) * h(2) + 2.0f * b(5) * h(1) * h(3) +
                                         2.0f * b(6) * h(2) * h(3)))
                            : 1.0f;
      c += t * std::cos(phi);
      // With code 2 the sine sum stays zero, because each image has an inverted partner that
      // cancels it; w = 2 supplies the cosine part of those partners.
      if (code != 2) s += t * std::sin(phi);
    }
    // Does not depend on the operator, so it is applied once to the finished sums.
    const float g = a.Occupancy * std::exp(-a.B_Iso * S2);
    const auto& x = Species.Xray_Coef(m);
    const float f0 = x.A(1) * std::exp(-x.B(1) * S2) + x.A(2) * std::exp(-x.B(2) * S2) +
                     x.A(3) * std::exp(-x.B(3) * S2) + x.A(4) * std::exp(-x.B(4) * S2) + x.C;
    const std::complex<float> geometric(g * c, g * s);
    fn += std::complex<float>(Species.Br(m), Species.Bi(m)) * geometric;
    fx += std::complex<float>(f0 + Species.Dfp(m), Species.Dfpp(m)) * geometric;
    // This is the bare Z - f0, without the Mott-Bethe constant or the division by S2 made in
    // Structure_Factor_Hkl. It therefore stays finite at S2 = 0, but the two electron results are
    // not on the same scale.
    fe += std::complex<float>(static_cast<float>(x.Z) - f0, 0.0f) * geometric;
  }
  // Applied once to the totals: code 2 with a centring count of 4 gives 8.
  const float scale = w * nlat;
  F_Neutron = fn * scale;
  F_Xray = fx * scale;
  F_Electron = fe * scale;
}

}  // namespace ORVL_Structure_Factors
