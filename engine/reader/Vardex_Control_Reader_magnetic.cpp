// Control-file reader: operators given in the file (matrices, operator texts with their magnetic matrices, time
// inversion) and the time reversal of the operators of a combined phase given by its symbol.
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "math/ORVL_Vector_Geometry.hpp"
#include "reflections/ORVL_Propagation_Vectors.hpp"
#include "reader/Vardex_Control_Reader.hpp"
#include "reader/Vardex_Control_Reader_internal.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"
#include "run_data/Vardex_Magnetic_Basis_Functions.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace Vardex_Control_Reader::detail {

namespace {

namespace CS = ORVL_Crystallographic_Symmetry;
namespace BF = Vardex_Magnetic_Basis_Functions;
using vx::rt::M3;
using vx::rt::Text;
using vx::rt::V3;

constexpr int Max_Operators = D::N_EQ;
constexpr int Max_Block_Lines = 7680;
constexpr int Max_Time_Reversal = 25;
constexpr int Max_Coefficients = 9;

bool magnetic_type(int jbt) {
  const int a = std::abs(jbt);
  return a == 1 || a == 5 || a == 10 || a == 15;
}

M3<int> scaled(const M3<int>& r, int f) {
  M3<int> m{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) m(i, j) = f * r(i, j);
  return m;
}

// The stored lines of the block, which the control-file writer copies back.
bool store_line(RD::Phase_Record& phase, std::string_view text, int ph) {
  if (!phase.Symmetry_Lines.allocated()) phase.Symmetry_Lines.allocate(Max_Block_Lines);
  if (phase.N_Mag_Lines >= Max_Block_Lines) {
    set_error(100, {" Too many lines in the symmetry block of phase " + i2(ph)});
    return false;
  }
  phase.Symmetry_Lines(++phase.N_Mag_Lines) = text;
  return true;
}

// The real after the last comma of a matrix text ("msym u,v,w,0.25") as phase, 0 when there is none or it does not
// read. False for a number that is no finite one (inf, or one beyond a real): taken as 0 it would give the
// operator a phase the file does not hold.
bool text_phase(std::string_view text, float& phase) {
  phase = 0.0f;
  const int n = vx::rt::index(text, ",", true);
  if (n == 0) return true;
  float value = 0.0f;
  const std::string rest = vx::rt::trim(vx::rt::adjustl(text.substr(static_cast<size_t>(n))));
  if (rest.empty() || !vx::rt::read_list_from(rest, value).ok()) return true;
  if (!std::isfinite(value)) return false;
  phase = value;
  return true;
}

// The integer of a text, false when it holds none.
bool integer_of(std::string_view text, int& value) {
  const std::string t = vx::rt::trim(vx::rt::adjustl(text));
  if (t.empty()) return false;
  size_t k = 0;
  if (t[0] == '+' || t[0] == '-') k = 1;
  if (k >= t.size()) return false;
  for (size_t i = k; i < t.size(); ++i)
    if (t[i] < '0' || t[i] > '9') return false;
  if (t.size() - k > 9) return false;
  value = std::stoi(t);
  return true;
}

// One operator with time inversion: "SHUB x,y,z,-1", "SHUB x,y,z -1", "SHUB x,y,z u,v,w" or "SHUB x,y,z mx,my,mz".
bool read_time_inversion_operator(const std::string& stored, int ph, bool& integer_form, M3<int>& rot, V3<float>& tr,
                                  M3<int>& mag) {
  std::string line = stored;
  if (size_t bang = line.find('!'); bang != std::string::npos && bang > 0) line.erase(bang);
  vx::rt::FVec<Text<40>, 8> words{};
  int count = 0;
  TT::Split_Words(line, words, count);
  if (count < 2 || count > 4) {
    set_error(100, {" Error in Shubnikov operator: " + vx::rt::trim(line) + ", for phase: " + i2(ph)});
    return false;
  }
  const std::string w2 = words(2).trimmed();
  int t = 0;
  if (count == 2) {
    const int comma = vx::rt::index(w2, ",", true);
    if (comma == 0 || !integer_of(std::string_view(w2).substr(static_cast<size_t>(comma)), t)) {
      set_error(100, {" Error Reading the time inversion part of the operator: " + w2 + "  for phase: " + i2(ph)});
      return false;
    }
    CS::Read_Operator_Text(std::string_view(w2).substr(0, static_cast<size_t>(comma - 1)), 1, rot, tr);
    mag = scaled(rot, t * ORVL_Vector_Geometry::Determinant_I3(rot));
    return true;
  }
  CS::Read_Operator_Text(w2, 1, rot, tr);
  const std::string w3 = words(3).trimmed();
  const std::string lw3 = TT::Lower_Case_Copy(w3);
  if (!integer_form && lw3.find('u') != std::string::npos) {
    int rev = 0;
    CS::Read_Magnetic_Operator_Text(w3 + ",0.0", mag, rev);
    return true;
  }
  if (!integer_form && lw3.find("mx") != std::string::npos) {
    std::string m = lw3;
    for (char& c : m) {
      if (c == 'm') c = ' ';
      else if (c == 'x') c = 'u';
      else if (c == 'y') c = 'v';
      else if (c == 'z') c = 'w';
    }
    int rev = 0;
    CS::Read_Magnetic_Operator_Text(TT::Remove_Blanks(m) + ",0.0", mag, rev);
    return true;
  }
  // From the first integer word on, every operator of the phase gives its time inversion as an integer.
  integer_form = true;
  if (!integer_of(w3, t)) {
    set_error(100, {" Error Reading the time inversion part of the operator: " + w3 + "  for phase: " + i2(ph)});
    return false;
  }
  mag = scaled(rot, t * ORVL_Vector_Geometry::Determinant_I3(rot));
  return true;
}

// Generators close to their group together with what the count line and the symbol imply: the inversion at
// the origin when the phase is centric (Cen 2) and the centring translations of the symbol's lattice letter.
// The operator table is then the group's reduced set, as for a phase given by its symbol, so that the kernels
// sum the whole group; the count line as read is kept for the rewritten file.
bool close_generators(RD::Phase_Record& phase, std::string_view symbol, std::vector<std::string> texts, int cen) {
  CS::Lattice_Centring_Vectors(symbol);
  for (int c = 2; c <= CS::Current_Centring_Count; ++c) {
    V3<float> t{CS::Current_Centring_Vectors(1, c), CS::Current_Centring_Vectors(2, c),
                CS::Current_Centring_Vectors(3, c)};
    std::string text(80, ' ');
    CS::Operator_Text(M3<int>{1, 0, 0, 0, 1, 0, 0, 0, 1}, t, text);
    texts.push_back(text);
  }
  if (cen == 2) texts.emplace_back("-x,-y,-z");
  if (texts.size() > static_cast<size_t>(Max_Operators)) texts.resize(static_cast<size_t>(Max_Operators));
  CS::Reset_Symmetry_Error();
  CS::Set_SpaceGroup(symbol, phase.SpG, &texts, static_cast<int>(texts.size()), "GEN");
  if (CS::Symmetry_Error || !phase.SpG.Operators.allocated() || phase.SpG.Multiplicity < 1) return false;

  const CS::Space_Group& g = phase.SpG;
  phase.Cen = g.Centrosymmetry_Code == 2 ? 2 : 1;
  phase.Laue = CS::Laue_Class_Number(g.Laue_Class.view());
  const int n = std::max(g.Centring_Count, 1);
  phase.Multiplicity_R = static_cast<float>(n * phase.Cen);
  phase.Multiplicity = n * phase.Cen * n * phase.Cen;
  CS::Current_Hexagonal_Axes = g.Hexagonal_Axes;
  const int first = g.Hexagonal_Axes ? 25 : 1;
  const int last = g.Hexagonal_Axes ? 36 : 24;
  int count = 0;
  const int total = std::min(g.Multiplicity, g.Operators.ubound());
  for (int j = 1; j <= total; ++j) {
    const CS::Symmetry_Operator& op = g.Operators(j);
    int index = 0;
    CS::Check_Standard_Rotations(op.Rotation, first, last, index);
    if (phase.Cen == 2 && index < 0) continue;
    const bool repeated = Repeats_Operator(phase, count, index, n, g.Centring_Vectors, op.Translation);
    if (repeated || count == Max_Operators) continue;
    ++count;
    phase.Op(count).Rot = index;
    for (int i = 1; i <= 3; ++i) phase.Op(count).Tr(i) = op.Translation(i);
  }
  CS::Reset_Symmetry_Error();
  for (int e = count + 1; e <= Max_Operators; ++e) phase.Op(e) = RD::Operator_Record{};
  phase.Nsym = count;
  return true;
}

}  // namespace

bool Read_User_Operator_Block(int ph, std::string_view symbol) {
  RD::Phase_Record& phase = RD::Phase(ph);
  const bool magnetic = magnetic_type(phase.Jbt);
  // A modulated phase gives its atomic-shift matrices (DepMat) with every operator, before the magnetic ones.
  const bool shifts = std::abs(phase.Jbt) == 15;
  const bool basis = phase.Isy == -2 && magnetic;

  int nsym = 0, cen = 0, laue = 0, magmat = 0, nbas = 0, depmat = 0;
  if (shifts) {
    if (!read_data_line("iiiii", nsym, cen, laue, depmat, magmat)) return false;
  } else if (phase.Isy == -2) {
    // The counts line of basis functions, with its indicators, whether or not the phase has moments to take them.
    if (!read_data_line("iiiii", nsym, cen, laue, magmat, nbas)) return false;
    std::array<int, D::NBASIS> indicators{};
    if (!read_data_line(std::string(D::NBASIS, 'i'), indicators)) return false;
    // The atoms carry nine coefficients: further basis functions would have none.
    if (nbas > Max_Coefficients) {
      set_error(100, {" Too many basis functions (at most 9, one per coefficient C1..C9) in phase " + i2(ph)});
      return false;
    }
    phase.N_Bas = nbas;
    phase.Ci = {};
    for (int i = 1; i <= nbas; ++i) {
      const int c = indicators[static_cast<size_t>(i - 1)];
      if (c != 0 && c != 1) {
        set_error(100, {" Error in the Real(0)-Imaginary(1) indicators of the coefficients (0 or 1) of phase " +
                        i2(ph)});
        return false;
      }
      phase.Ci(i) = c;
    }
  }
  if (phase.Isy != -2 && !shifts && !read_data_line("iiii", nsym, cen, laue, magmat)) return false;
  if (cen <= 0) cen = 1;
  if (phase.Isy == 2) magmat = 1;
  if (basis) {
    int total = std::abs(magmat);
    for (int p = 1; p < ph; ++p) total += std::abs(RD::Phase(p).MagMat);
    if (total > D::NIREPS) {
      set_error(100, {" Too many irreducible representations. Phase: " + i3(ph)});
      return false;
    }
    RD::Run.N_Ireps_Total = total;
  }
  if (!magnetic) magmat = 0;
  if (!magnetic || !shifts) depmat = 0;
  phase.DepMat = 0;
  if (std::abs(magmat) > D::NMAGM) {
    set_error(100, {" Too many magnetic rotation matrices in phase " + i2(ph)});
    return false;
  }
  // A negative count would read no line and leave the terms' matrix numbers pointing nowhere.
  if (depmat > D::NMAGM || depmat < 0) {
    set_error(100, {" Too many atomic shifts rotation matrices in phase " + i2(ph)});
    return false;
  }
  // The operator tables hold 384 operators: a longer block cannot be taken.
  if (nsym > Max_Operators) {
    set_error(100, {" Too many symmetry operators (at most 384) in phase " + i2(ph)});
    return false;
  }
  phase.Nsym = nsym;
  phase.Cen = cen;
  phase.Laue = laue;
  phase.MagMat = magmat;
  phase.DepMat = depmat;
  CS::Lattice_Centring_Vectors(symbol);
  int n = CS::Current_Centring_Count;
  if (magmat == 0) {
    phase.Multiplicity_R = static_cast<float>(n * cen);
    phase.Multiplicity = n * cen * n * cen;
    n = 1;
  } else {
    phase.Multiplicity_R = static_cast<float>(n);
    phase.Multiplicity = n * n;
  }
  const bool hexagonal = laue >= 8 && laue <= 12;
  CS::Current_Hexagonal_Axes = hexagonal;
  const int first = hexagonal ? 25 : 1;
  const int last = hexagonal ? 36 : 24;
  phase.N_Mag_Lines = 0;

  std::vector<std::string> texts(static_cast<size_t>(std::max(nsym, 0)), std::string(80, ' '));
  std::array<std::vector<float>, D::NMAGM> basis_re{}, basis_im{};
  bool generators = false, integer_form = false;
  int count = 0;
  for (int j = 1; j <= nsym; ++j) {
    M3<int> rot{};
    V3<float> tr{};
    std::array<M3<int>, D::NMAGM> mm{}, dm{};
    std::array<float, D::NMAGM> mph{}, dph{};
    if (phase.Isy == 1) {
      int s[9] = {};
      float t[3] = {};
      if (!read_data_line("iiifiiifiiif", s[0], s[1], s[2], t[0], s[3], s[4], s[5], t[1], s[6], s[7], s[8], t[2]))
        return false;
      for (int i = 1; i <= 3; ++i) {
        for (int k = 1; k <= 3; ++k) rot(i, k) = s[3 * (i - 1) + k - 1];
        tr(i) = t[i - 1];
      }
      CS::Operator_Text(rot, tr, texts[static_cast<size_t>(j - 1)]);
      for (int m = 1; m <= depmat; ++m) {
        int e[9] = {};
        float p = 0.0f;
        if (!read_data_line("iiiiiiiiif", e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7], e[8], p)) return false;
        for (int i = 1; i <= 3; ++i)
          for (int k = 1; k <= 3; ++k) dm[static_cast<size_t>(m - 1)](i, k) = e[3 * (i - 1) + k - 1];
        dph[static_cast<size_t>(m - 1)] = p;
      }
      for (int m = 1; m <= magmat; ++m) {
        int e[9] = {};
        float p = 0.0f;
        if (!read_data_line("iiiiiiiiif", e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7], e[8], p)) return false;
        for (int i = 1; i <= 3; ++i)
          for (int k = 1; k <= 3; ++k) mm[static_cast<size_t>(m - 1)](i, k) = e[3 * (i - 1) + k - 1];
        mph[static_cast<size_t>(m - 1)] = p;
      }
    } else {
      int counted = 0;
      std::string text;
      const auto truncated = [&] {
        TT::Advance_Line_Counter(counted);
        set_error(100, {" Error reading the symmetry operators of phase " + i2(ph) + ": the block ends early"});
        return false;
      };
      const auto bad_phase = [&](const std::string& line) {
        TT::Advance_Line_Counter(counted);
        set_error(100, {" Error Reading the phase of the operator: " + vx::rt::trim(line) + "  for phase: " + i2(ph)});
        return false;
      };
      if (!read_raw_skipping_comments(text, counted)) return truncated();
      if (!store_line(phase, text, ph)) return false;
      if (j == 1 && (text.rfind("GEN", 0) == 0 || text.rfind("gen", 0) == 0)) generators = true;
      if (phase.Isy == 2) {
        if (!read_time_inversion_operator(text, ph, integer_form, rot, tr, mm[0])) {
          TT::Advance_Line_Counter(counted);
          return false;
        }
        CS::Operator_Text(rot, tr, texts[static_cast<size_t>(j - 1)]);
      } else {
        const std::string op = text.size() > 5 ? text.substr(5) : std::string();
        CS::Read_Operator_Text(vx::rt::fit(text, 256), 6, rot, tr);
        texts[static_cast<size_t>(j - 1)] = op;
        for (int r = 1; basis && r <= std::abs(magmat); ++r)
          for (int part = 0; part < (magmat < 0 ? 2 : 1); ++part) {
            if (!read_raw_skipping_comments(text, counted)) return truncated();
            if (!store_line(phase, text, ph)) return false;
            std::vector<float>& values = part == 0 ? basis_re[static_cast<size_t>(r - 1)] : basis_im[static_cast<size_t>(r - 1)];
            values.assign(static_cast<size_t>(3 * nbas), 0.0f);
            const std::string numbers = text.size() > 4 ? vx::rt::fit(text, 256).substr(4) : std::string();
            bool finite = true;
            const vx::rt::IoStatus st = vx::rt::read_list_from(numbers, values);
            for (float x : values) finite &= std::isfinite(x);
            if (!st.ok() || !finite) {
              TT::Advance_Line_Counter(counted);
              set_error(100, {std::string(part == 0 ? " Error Reading BASR!" : " Error Reading BASI!") +
                              " ...less Basis Functions than asked. Phase: " + i2(ph)});
              return false;
            }
          }
        for (int m = 1; !basis && m <= depmat; ++m) {
          if (!read_raw_skipping_comments(text, counted)) return truncated();
          if (!store_line(phase, text, ph)) return false;
          int rev = 0;
          CS::Read_Magnetic_Operator_Text(text, dm[static_cast<size_t>(m - 1)], rev);
          if (!text_phase(text, dph[static_cast<size_t>(m - 1)])) return bad_phase(text);
        }
        for (int m = 1; !basis && m <= magmat; ++m) {
          if (!read_raw_skipping_comments(text, counted)) return truncated();
          // The magnetic lines are kept with their operator, so that the rewritten block reads back the same.
          if (!store_line(phase, text, ph)) return false;
          int rev = 0;
          CS::Read_Magnetic_Operator_Text(text, mm[static_cast<size_t>(m - 1)], rev);
          if (!text_phase(text, mph[static_cast<size_t>(m - 1)])) return bad_phase(text);
        }
      }
      TT::Advance_Line_Counter(counted);
    }
    CS::Reset_Symmetry_Error();

    int index = 0;
    CS::Check_Standard_Rotations(rot, first, last, index);
    CS::Reset_Symmetry_Error();
    const bool repeated =
        j > 1 && n > 1 && count > 0 && Repeats_Operator(phase, count, index, n, CS::Current_Centring_Vectors, tr);
    const bool added = !repeated || phase.Isy == 2;
    if (added) {
      ++count;
      phase.Op(count).Rot = index;
      for (int i = 1; i <= 3; ++i) phase.Op(count).Tr(i) = tr(i);
      // Like the magnetic matrices, the basis functions go with the operator's place in the table.
      for (int r = 1; basis && r <= std::abs(magmat); ++r) {
        const size_t ir = static_cast<size_t>(r - 1);
        BF::Store_Basis_Functions(RD::Run.N_Ireps_Total - std::abs(magmat) + r, count, nbas, basis_re[ir].data(),
                                  magmat < 0 ? basis_im[ir].data() : nullptr);
      }
    }
    // The kernels take the matrices of an operator at its place in the table: a repeated operator left out
    // takes its matrices with it.
    for (int m = 1; !basis && m <= magmat && added; ++m) {
      int mindex = 0;
      CS::Check_Standard_Rotations(mm[static_cast<size_t>(m - 1)], 1, 36, mindex);
      if (CS::Symmetry_Error) {
        FE::Write_Line(CS::Symmetry_Error_Message.trimmed());
        CS::Reset_Symmetry_Error();
      }
      // A magnetic matrix outside the standard rotations cannot be applied to the moments.
      if (mindex == 0) {
        set_error(100, {" Magnetic matrix " + i0(m) + " of operator " + i0(j) +
                        " is not a standard rotation, phase " + i2(ph)});
        return false;
      }
      phase.MagM(m, count).Rot = mindex;
      phase.MagM(m, count).Ph = mph[static_cast<size_t>(m - 1)];
    }
    for (int m = 1; m <= depmat && added; ++m) {
      int mindex = 0;
      CS::Check_Standard_Rotations(dm[static_cast<size_t>(m - 1)], 1, 36, mindex);
      CS::Reset_Symmetry_Error();
      // The displacement of an atom image is turned by this matrix: one outside the standard rotations cannot.
      if (mindex == 0) {
        set_error(100, {" Atomic shift matrix " + i0(m) + " of operator " + i0(j) +
                        " is not a standard rotation, phase " + i2(ph)});
        return false;
      }
      phase.DepM(m, count).Rot = mindex;
      phase.DepM(m, count).Ph = dph[static_cast<size_t>(m - 1)];
    }
  }

  // Operators that carry magnetic, shift or basis-function matrices, or time inversions, stay as read.
  if (generators && magmat == 0 && depmat == 0 && !basis && phase.Isy != 2) {
    phase.Generator_Line = {nsym, cen, laue};
    phase.User_Operators = 0;
    texts.resize(static_cast<size_t>(std::max(nsym, 0)));
    if (close_generators(phase, symbol, texts, cen)) return true;
    set_error(100, {CS::Symmetry_Error ? CS::Symmetry_Error_Message.trimmed()
                                        : " The generators of phase " + i2(ph) + " give no group"});
    return false;
  }
  CS::Reset_Symmetry_Error();
  CS::Set_SpaceGroup(symbol, phase.SpG, &texts, nsym, generators ? "GEN" : "FIX");
  if (CS::Symmetry_Error) {
    set_error(100, {CS::Symmetry_Error_Message.trimmed()});
    return false;
  }
  phase.User_Operators = generators ? 0 : 1;
  phase.Nsym = count;
  return true;
}

bool Read_Time_Reversal_Line(int ph) {
  RD::Phase_Record& phase = RD::Phase(ph);
  phase.MagMat = 1;
  const int n = phase.Cen == 1 ? phase.Nsym : phase.Nsym + 1;
  if (n > Max_Time_Reversal) {
    set_error(100, {" Too many time reversal symbols (at most 25) for phase " + i2(ph)});
    return false;
  }
  std::array<int, Max_Time_Reversal> tr{};
  if (!read_data_line(std::string(Max_Time_Reversal, 'i'), tr)) return false;
  for (int k = 0; k < n; ++k)
    if (tr[static_cast<size_t>(k)] == 0) {
      set_error(100, {" Error Reading time reversal symbols! ...please provide +1 or -1 for the first " + i2(n) +
                      " symmetry operators"});
      return false;
    }
  for (int k = 1; k <= n; ++k) phase.Time_Reversal(k) = tr[static_cast<size_t>(k - 1)];
  for (int k = 1; k <= phase.Nsym; ++k) {
    const int index = phase.Op(k).Rot;
    int r[3][3] = {};
    const int a = std::abs(index);
    if (a >= 1 && a <= 36)
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) r[i - 1][j - 1] = (index < 0 ? -1 : 1) * CS::Standard_Rotations(a, i, j);
    M3<int> m{};
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) m(i, j) = r[i - 1][j - 1];
    int mindex = tr[static_cast<size_t>(k - 1)] * index;
    if (ORVL_Vector_Geometry::Determinant_I3(m) < 0) mindex = -mindex;
    phase.MagM(1, k).Rot = mindex;
    phase.MagM(1, k).Ph = 0.0f;
  }
  // An inversion centre with time reversal: the kernels sum the inversion-related operators explicitly, so they
  // follow the reduced set in the operator table, (-R, 2c - t) with c the centre, with their reversed matrices.
  if (tr[static_cast<size_t>(n - 1)] == -1 && phase.Cen != 1)
    for (int k = 1; k <= phase.Nsym && phase.Nsym + k <= D::N_EQ; ++k) {
      RD::Operator_Record& inv = phase.Op(phase.Nsym + k);
      inv.Rot = -phase.Op(k).Rot;
      for (int i = 1; i <= 3; ++i) {
        float t = 2.0f * phase.SpG.Inversion_Centre(i) - phase.Op(k).Tr(i);
        t -= std::floor(t);
        inv.Tr(i) = t;
      }
      phase.MagM(1, phase.Nsym + k).Rot = -phase.MagM(1, k).Rot;
      phase.MagM(1, phase.Nsym + k).Ph = 0.0f;
    }
  return true;
}

bool Read_Propagation_Vectors(int ph) {
  RD::Phase_Record& phase = RD::Phase(ph);
  const int n = phase.Nvk;
  // The vector table holds 384 vectors, the -k partners of a negative Nvk included.
  if (n > D::N_EQ || (phase.Nvk_Sign == "Y" && 2 * n > D::N_EQ)) {
    set_error(100, {" Too many propagation vectors (at most 384 with the -k added) in phase: " + i0(ph)});
    return false;
  }
  RD::Phase_Restraints& rs = RD::Restraints(ph);
  for (int k = 1; k <= n; ++k) {
    RD::Propagation_Vector& kv = rs.Kvec(k);
    if (!read_data_line("fff", kv.K(1), kv.K(2), kv.K(3))) return false;
    std::array<float, 3> codes{};
    if (!read_data_line("fff", codes[0], codes[1], codes[2])) return false;
    for (int c = 1; c <= 3; ++c) kv.Code(c) = codes[static_cast<size_t>(c - 1)];
  }
  if (std::abs(phase.Jbt) != 1) return true;
  phase.Chiral_Flag = 0;
  for (int k = 1; k <= n && phase.Chiral_Flag == 0; ++k) {
    const RD::Propagation_Vector& kv = rs.Kvec(k);
    if (!ORVL_Propagation_Vectors::Is_K_Equivalent_To_Minus_K(V3<float>{kv.K(1), kv.K(2), kv.K(3)},
                                                              phase.SpG.Lattice_Letter.view()))
      phase.Chiral_Flag = -1;
  }
  if (phase.Chiral_Flag == -1) {
    if (n == 1 && !(phase.Nvk_Sign == "Y")) {
      set_error(-2, {"  K is not equivalent to -K and you have provided only a single vector: put Nvk=-1!"});
      return false;
    }
    std::string record;
    if (!read_raw(record)) {
      phase.Chiral_Flag = 0;
    } else if (record.find("Chiral") != std::string::npos) {
      TT::Advance_Line_Counter(1);
      echo(record);
      for (int pat = 1; pat <= RD::Run.NPATT && pat <= D::NPATT; ++pat) {
        RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, pat);
        if (!read_data_line("ff", pp.Val(RD::slot::Chiral_Fraction), pp.Code(RD::slot::Chiral_Fraction)))
          return false;
      }
    } else {
      phase.Chiral_Flag = 0;
      push_back_line();
    }
  }
  // A magnetic phase with propagation vectors has satellites only.
  for (int pat = 1; pat <= RD::Run.NPATT && pat <= D::NPATT; ++pat)
    if (RD::Phase_Pattern(ph, pat).Irf == 0) RD::Phase_Pattern(ph, pat).Irf = -1;
  return true;
}

}  // namespace Vardex_Control_Reader::detail
