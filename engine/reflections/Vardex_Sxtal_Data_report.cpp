// The set-up report of an integrated-intensity phase: scale factors or domain fractions, extinction, cell, Lambda/2.
#include "reflections/Vardex_Sxtal_Data.hpp"
#include "rt/io.hpp"

namespace Vardex_Sxtal_Data {

namespace {
// The slots of scale factors 1..24 (with domains: the scale, then fractions 1..23).
constexpr int Sc[24] = {1, 2, 3, 4, 5, 12, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};
// A slot outside the bounds of v reads as zero, so a shorter value vector still gives full rows
// instead of an out-of-range access.
float slot(const vx::rt::Vec<float>& v, int k) { return k >= v.lbound() && k <= v.ubound() ? v(k) : 0.0f; }
}  // namespace

// Nothing is written here: the caller gets the lines in print order, with empty strings as blank
// lines. A zero n_domains selects the scale-factor rows, and only then does num_scalefact matter.
// Extinction, cell and Lambda/2 lines follow in both cases.
std::vector<std::string> Scale_Block_Lines(int pattern, bool header, const vx::rt::Vec<float>& val,
                                           const vx::rt::FVec<float, 6>& cell, int n_domains, int num_scalefact) {
  namespace rt = vx::rt;
  std::vector<std::string> out;
  if (header) {
    out.emplace_back();
    out.push_back(rt::sformat("(a,i3)", " =>-------> SCALE FACTORS, EXTINCTION AND CELL PARAMETERS FOR PATTERN:", pattern));
  }
  // The argument first counts scale factors from 1 while Sc is indexed from 0: first = 7 reads
  // Sc[6] to Sc[11], which are slots 20 to 25. It must not exceed 19, or the sixth value would lie
  // past the end of Sc.
  const auto six = [&](const char* label, int first) {
    out.emplace_back();
    out.push_back(rt::sformat("(a,6g14.6)", label, slot(val, Sc[first - 1]), slot(val, Sc[first]), slot(val, Sc[first + 1]),
                              slot(val, Sc[first + 2]), slot(val, Sc[first + 3]), slot(val, Sc[first + 4])));
  };
  if (n_domains == 0) {
    // This row appears whatever num_scalefact is; each later row needs at least one factor of its
    // own, so 13 factors give three full rows.
    six(" => Scale factors ( 1: 6) : ", 1);
    if (num_scalefact > 6) six(" => Scale factors ( 7:12) :", 7);
    if (num_scalefact > 12) six(" => Scale factors (13:18) :", 13);
    if (num_scalefact > 18) six(" => Scale factors (19:24) :", 19);
  } else {
    // Fraction i (1..23) sits in the slot of scale factor i + 1.
    const auto frac = [&](int i) { return i >= 1 && i <= 23 ? slot(val, Sc[i]) : 0.0f; };
    out.emplace_back();
    out.push_back(" ==> Scale and Domain Fractions:");
    out.emplace_back();
    out.push_back(rt::sformat("(a,f8.3)", " => Scale factor : ", slot(val, 1)));
    // Up to 6 domains fit one row of five fractions. A count above 24 matches neither branch and
    // leaves just the scale line.
    if (n_domains <= 6) {
      out.emplace_back();
      out.push_back(rt::sformat("(a,5f8.3)", " => Domain Fractions ( 1: 5): ", frac(1), frac(2), frac(3), frac(4), frac(5)));
    } else if (n_domains <= 24) {
      out.emplace_back();
      // The slots are not contiguous: frac(5) reads slot 12, frac(6) slot 20.
      out.push_back(rt::sformat("(a,6f8.3)", " => Domain Fractions ( 1: 6): ", frac(1), frac(2), frac(3), frac(4), frac(5),
                                frac(6)));
      out.push_back(rt::sformat("(a,6f8.3)", "                     ( 7:12): ", frac(7), frac(8), frac(9), frac(10),
                                frac(11), frac(12)));
      if (n_domains > 12)
        out.push_back(rt::sformat("(a,6f8.3)", "                     (13:18): ", frac(13), frac(14), frac(15),
                                  frac(16), frac(17), frac(18)));
      // 23 fractions have slots: the last line shows the five that exist.
      if (n_domains > 18)
        out.push_back(rt::sformat("(a,5f8.3)", "                     (19:24): ", frac(19), frac(20), frac(21),
                                  frac(22), frac(23)));
    }
  }
  out.emplace_back();
  // Slots 13 to 19 lie in the gap that Sc leaves between 12 and 20.
  out.push_back(rt::sformat("(a,7f14.4)", " => Extinction  parameters: ", slot(val, 13), slot(val, 14), slot(val, 15),
                            slot(val, 16), slot(val, 17), slot(val, 18), slot(val, 19)));
  out.push_back(rt::sformat("(a,6f14.4)", " => Direct cell parameters: ", cell(1), cell(2), cell(3), cell(4), cell(5),
                            cell(6)));
  // Slot 35 is likewise skipped by Sc, which goes from 34 to 36.
  out.push_back(rt::sformat("(a,f14.4)", " => Lambda/2    parameters: ", slot(val, 35)));
  out.emplace_back();
  return out;
}

}  // namespace Vardex_Sxtal_Data
