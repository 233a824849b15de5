// Control-file writer: job lines, file names, output flags, wavelengths, ranges, background and instrument blocks.
#include <algorithm>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "controlfile/Vardex_Control_Writer.hpp"
#include "controlfile/Vardex_Control_Writer_internal.hpp"
#include "pattern_data/Vardex_Resolution_File.hpp"
#include "rt/listio.hpp"
#include "rt/system.hpp"

namespace Vardex_Control_Writer::detail {

namespace {

namespace RZ = Vardex_Resolution_File;

// |Job| with its X-ray/neutron bit of value 2 cleared is 1 for neutrons.
bool neutron_pattern(int job) { return (std::abs(job) & ~2) == 1; }

// Writes coefficients a to f and the refinement word on one WGHT line. Both job layouts call it
// only for a pattern whose Iwg is 3.
void write_weighting_line(Writer_State& w, int n) {
  D::Weighting_Record wr{};
  // The bounds are tested before the access, so an unallocated table or one without entry n leaves
  // the default record in place and a WGHT line is still written.
  if (D::WGHT.allocated() && n >= D::WGHT.lbound() && n <= D::WGHT.ubound()) wr = D::WGHT(n);
  vx::rt::Text<80> word = wr.refine ? "  refine" : "  fixed";
  w.out.put("(a,6f9.4,a)", "WGHT ", wr.a, wr.b, wr.c, wr.d, wr.e, wr.f, word.trimmed());
}

// The data file of a numbered sequence moves on to the next one: the number after the last "_" grows by 1.
void advance_sequence_name(vx::rt::Text<512>& name) {
  // Only the part after the last underscore counts: "scan_a_12" is split into "scan_a_" and "12"
  // and moves on to number 13. A name without an underscore is left unchanged.
  const std::string t = name.trimmed();
  const std::size_t us = t.rfind('_');
  if (us == std::string::npos) return;
  int number = 0;
  const std::string tail = t.substr(us + 1);
  // A name without a number after its last "_" is left as it is.
  if (tail.empty() || tail.find_first_not_of("0123456789") != std::string::npos) return;
  // A run of digits too long for an int fails in the read, and the largest int is refused because
  // adding 1 to it would overflow. Either way the name stays as it was.
  if (!vx::rt::read_list_from(tail, number).ok() || number == std::numeric_limits<int>::max()) return;
  ++number;
  vx::rt::Text<7> fmt;
  // The format is chosen from the new number, so a step from 99 to 100 is laid out for 100. The
  // old digits are not passed on; any padding comes from the format alone.
  Sequence_Number_Format(number, fmt);
  name = vx::rt::sformat(fmt.trimmed(), t.substr(0, us + 1), number);
}

// The stored texts go out unchanged, VARY before FIX. The "!" separator belongs to VARY, so a FIX
// line on its own follows the preceding line directly.
void write_vary_fix(Writer_State& w, const RD::Pattern_Record& p) {
  if (RD::is_true(p.VARY_Present)) {
    w.out.line("!");
    w.out.line(trim(p.VARY_Line.view()));
  }
  if (RD::is_true(p.FIX_Present)) w.out.line(trim(p.FIX_Line.view()));
}

}  // namespace

// The classic layout puts run-wide and pattern values together on one line. The other layout
// writes the run-wide values once and then one line per pattern. Header and value lists must keep
// the same order in each, since the values carry no names. Opt, Aut and Pcr come from the writer's
// state and not from the run record.
void Write_Job_Lines(Writer_State& w) {
  const RD::Run_Record& run = RD::Run;
  const int npatt = n_patterns();
  if (w.classic) {
    const RD::Pattern_Record& p = RD::Pattern(1);
    w.out.put("(a,a)", "!Job Npr Nph Nba Nex Nsc Nor Dum", " Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut");
    w.out.put("(19i4)", p.Job, p.Npr, run.Nph, RD::Signed_Nba(p), p.Nex, p.Nsc, p.Nor, run.Dum, p.Iwg, p.Ilo, run.Ias, p.Res, p.Ste,
              run.Nre, run.Cry, p.Uni, p.Cor, w.opt, w.aut);
    if (p.Iwg == 3) write_weighting_line(w, 1);
  } else {
    // Flags and weights are gathered first so that one write can spread them along a single
    // record.
    std::vector<int> flags;
    std::vector<float> weights;
    for (int n = 1; n <= npatt; ++n) {
      flags.push_back(run.Refine_Pattern(n));
      weights.push_back(run.W_PAT(n));
    }
    // Ninety flags need 7 + 5 + 6 + 180 = 198 characters, which the buffer of 256 holds. The
    // remark is added after trimming, so it follows the last flag directly.
    vx::rt::Text<256> head;
    vx::rt::write_to(head, "(a,i5,6x,90i2)", "NPATT  ", run.NPATT, flags);
    w.out.put("(a)", head.trimmed() + " <- Flags for patterns (1:refined, 0: excluded)");
    w.out.put("(a,90f6.3)", "W_PAT  ", weights);
    w.out.put("(a)", "!Nph Dum Ias Nre Cry Opt Aut");
    w.out.put("(17i4)", run.Nph, run.Dum, run.Ias, run.Nre, run.Cry, w.opt, w.aut);
    w.out.put("(a,a)", "!Job Npr Nba Nex Nsc Nor", " Iwg Ilo Res Ste Uni Cor Anm Int");
    for (int n = 1; n <= npatt; ++n) {
      const RD::Pattern_Record& p = RD::Pattern(n);
      // Int is reduced to 0 or 1 here, whatever nonzero value the run holds; the pattern number at
      // the end is only a remark.
      w.out.put("(14i4,a,i2)", p.Job, p.Npr, RD::Signed_Nba(p), p.Nex, p.Nsc, p.Nor, p.Iwg, p.Ilo, p.Res, p.Ste, p.Uni, p.Cor, p.Anm,
                p.Int != 0 ? 1 : 0, "  !-> Patt#:", n);
    }
    w.out.line("!");
    // The weighting lines follow all pattern lines, in pattern order. They carry no pattern
    // number, so this order is what ties each one to its pattern.
    for (int n = 1; n <= npatt; ++n)
      if (RD::Pattern(n).Iwg == 3) write_weighting_line(w, n);

    w.out.line("!File names of data(patterns) files");
    const bool sequence = w.advance_sequence && RD::Run.Sequential_Flag != 0 && RD::Run.Multi_Pattern_Sequential;
    for (int n = 1; n <= npatt; ++n) {
      // The next job of a sequence reads the next file; this job's names stay, for its own result files.
      vx::rt::Text<512> name = FE::Data_File_Name(n);
      if (sequence) advance_sequence_name(name);
      // A name without its extension (the single-pattern form takes the job's code) is read back with the one the
      // reader finds beside it: the line names that one, so that it reads back as written.
      // Sets found under their phases' names keep the bare name, by which each phase finds its own set again.
      std::string ext = trim(FE::Data_File_Ext(n).view());
      // The search runs after the name has been advanced, so the extension belongs to the name
      // being written. An extension already known is kept.
      if (ext.empty()) ext = FE::Bare_Name_Extension(n, run.Nph, trim(name.view()));
      w.out.put("(a)", trim(name.view()) + ext);
    }
  }

  w.out.line("!");
  for (int n = 1; n <= npatt; ++n) {
    if (RD::Pattern(n).Res == 0) continue;
    w.out.put("(a,i3)", "!  Resolution file for Pattern# ", n);
    w.out.put("(a)", trim(FE::Resolution_File_Name(n).view()));
  }

  // Rpa values -5 and -3 both go to the file as -2, and every other value as it is. Only this
  // local copy changes; the run record keeps its value.
  const int rpa = (run.Rpa == -5 || run.Rpa == -3) ? -2 : run.Rpa;
  if (w.classic) {
    const RD::Pattern_Record& p = RD::Pattern(1);
    w.out.put("(a,a)", "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3", " NLI Prf Ins Rpa Sym Hkl Fou Sho Ana");
    w.out.put("(17I4)", p.Ipr, p.Ppl, p.Ioc, run.Mat, w.pcr, p.Ls1, p.Ls2, p.Ls3, run.NLI, p.Prf, p.Ins, rpa, run.Sym,
              p.Hkl, p.Fou, run.Sho, p.Ana);
    if (p.Ipr == -2) {
      w.out.line("!  File name (or filecode) of the *.spr file containing profile points information");
      w.out.put("(a)", p.Points_File);
    }
  } else {
    w.out.line("!Mat Pcr NLI Rpa Sym Sho");
    w.out.put("(6i4)", run.Mat, w.pcr, run.NLI, rpa, run.Sym, run.Sho);
    w.out.line("!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana");
    for (int n = 1; n <= npatt; ++n) {
      const RD::Pattern_Record& p = RD::Pattern(n);
      w.out.put("(11i4,a,i2)", p.Ipr, p.Ppl, p.Ioc, p.Ls1, p.Ls2, p.Ls3, p.Prf, p.Ins, p.Hkl, p.Fou, p.Ana,
                "  !-> Patt#:", n);
      // The file name stands directly below its own pattern's flags, before the flags of the next
      // pattern, so moving it out of this loop would break the pairing.
      if (p.Ipr == -2) {
        w.out.line("!  File name of the *.spr file containing profile points information");
        w.out.put("(a)", p.Points_File);
      }
    }
  }
  w.out.line("!");
}

// Patterns of Uni 10 get their block whatever Int and Cry are. All others need both to be zero, so
// a single-crystal run writes nothing here for them.
void Write_Wavelength_Blocks(Writer_State& w) {
  const RD::Run_Record& run = RD::Run;
  for (int m = 1; m <= n_patterns(); ++m) {
    const RD::Pattern_Record& p = RD::Pattern(m);
    if (p.Int != 0 && p.Uni != 10) continue;
    if (!(run.Cry == 0 || p.Uni == 10)) continue;
    // These two kinds have no wavelengths, so their line is cut to three values and gives Iabscor
    // as a number of its own.
    if (p.Uni == 1 || p.Uni == 2) {
      w.out.put("(a,i3)", "!  Bkpos        Wdt    Iabscor for Pattern#", m);
      w.out.put("(f12.3,f8.2,i6)", p.Bkpos, p.Wdt, p.Iabscor);
      write_vary_fix(w, p);
      continue;
    }
    // The Laue block writes its own VARY and FIX lines; going on to the code below would write
    // them twice.
    if (p.Uni == 10) {
      Write_Laue_Block(w, m);
      continue;
    }
    w.out.put("(a,a,i2)", "! Lambda1  Lambda2    Ratio",
              "    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR -> Patt#", m);
    // Two values carry a flag in their sign: a ratio of 0.5 with Negative_Ratio set is written as
    // -0.5, and a muR of 1.2 with Iabscor 4 as -1.2. This line has no Iabscor column, so the sign
    // is what shows that case.
    w.out.put("(2f9.6,f9.5,f9.3,3f8.4,f8.2,1x,f9.4,f8.4)", p.Lambda1, p.Lambda2, signed_ratio(p), p.Bkpos, p.Wdt,
              p.Cthm, signed_muR(p), p.AsyLim, p.Rpolarz, p.muR2(1));
    write_vary_fix(w, p);
    w.out.line("!");
  }
}

// Writes the cycle and relaxation values with the ranges, then background points, excluded regions
// and scattering factors, and last the parameter count. The classic layout joins the range to the
// control line, while the other gives each pattern a range line of its own.
void Write_Refinement_Control(Writer_State& w) {
  const RD::Run_Record& run = RD::Run;
  const int npatt = n_patterns();
  if (w.classic) {
    const RD::Pattern_Record& p = RD::Pattern(1);
    const char* head = "!NCY  Eps  R_at  R_an  R_pr  R_gl";
    switch (p.Uni) {
      case 1:
        w.out.put("(a,a)", head, "    TOF-min      <Step>       TOF-max ");
        w.out.put("(I3,1X,5(F5.2,1X),3f12.4)", run.NCY, run.Eps, run.R_at, run.R_an, run.R_pr, run.R_gl, p.Thmin,
                  p.Step, p.Thmax);
        break;
      case 10:
        w.out.line(head);
        // Only six values are given, so output stops after R_gl and the range fields of the format
        // stay unused.
        w.out.put("(I3,1X,5(F5.2,1X),3f12.4)", run.NCY, run.Eps, run.R_at, run.R_an, run.R_pr, run.R_gl);
        break;
      case 0:
      case 3:
      case 4:
        w.out.put("(a,a)", head, "     Thmin       Step       Thmax    PSD    Sent0");
        w.out.put("(I3,1X,5(F5.2,1X),f11.4,f11.6,f11.4,2F8.3)", run.NCY, run.Eps, run.R_at, run.R_an, run.R_pr,
                  run.R_gl, p.Thmin, p.Step, p.Thmax, p.PSD, p.Sent0);
        break;
      case 2:
        w.out.put("(a,a)", head, "      Emin       <Step>       Emax    ");
        w.out.put("(I3,1X,5(F5.2,1X),f11.4,f11.6,f11.4)", run.NCY, run.Eps, run.R_at, run.R_an, run.R_pr, run.R_gl,
                  p.Thmin, p.Step, p.Thmax);
        break;
      default:
        break;
    }
  } else {
    w.out.line("!NCY  Eps  R_at  R_an  R_pr  R_gl");
    w.out.put("(I3,1X,5(F5.2,1X))", run.NCY, run.Eps, run.R_at, run.R_an, run.R_pr, run.R_gl);
    for (int i = 1; i <= npatt; ++i) {
      const RD::Pattern_Record& p = RD::Pattern(i);
      // A pattern of integrated intensities (Int, or the pattern of a single-crystal run) has no range line.
      if (p.Int != 0 || FE::Integrated_Intensity_Flag(i)) continue;
      if (p.Uni == 1) {
        w.out.put("(a,i2)", "!    TOF-min      <Step>       TOF-max  -> Patt#:", i);
        w.out.put("(3F12.4)", p.Thmin, p.Step, p.Thmax);
      } else if (p.Uni == 2) {
        w.out.put("(a,i2)", "!      Emin      <Step>       Emax    -> Patt#:", i);
        // The last two fields stay unused, as an energy range has no PSD or Sent0.
        w.out.put("(F11.4,F11.6,F11.4,2F8.3)", p.Thmin, p.Step, p.Thmax);
      } else {
        // A Laue pattern without the integrated-intensity flag is read with this line, as a 2theta pattern is.
        w.out.put("(a,i2)", "!     Thmin       Step       Thmax    PSD    Sent0  -> Patt#:", i);
        w.out.put("(F11.4,F11.6,F11.4,2F8.3)", p.Thmin, p.Step, p.Thmax, p.PSD, p.Sent0);
      }
    }
  }
  w.out.line("!");

  if (run.Cry == 0) {
    for (int h = 1; h <= npatt; ++h) {
      const RD::Pattern_Record& p = RD::Pattern(h);
      // The number of points is the size of Nba, cut to the point table and to the global slots
      // left from Back_First on. If NGL were 100 and Back_First 41, at most 60 points could be
      // written.
      const int points = std::min(std::abs(RD::Signed_Nba(p)), std::min(D::IBACP, D::NGL - RD::glb::Back_First + 1));
      // Nba of 2 or more, or below -5, means a list of points: both 8 and -8 give eight lines.
      // Values from -5 to 1 are handled by Write_Instrument_Blocks instead.
      if (RD::Signed_Nba(p) < -5 || RD::Signed_Nba(p) >= 2) {
        w.out.put("(a,i3)", "!2Theta/TOF/E(Kev)   Background  for Pattern#", h);
        // Interpolated and spline points alike carry their codes: the reader takes three items of each line.
        for (int i = 1; i <= points; ++i)
          w.out.put("(2(1X,F14.4),F14.2)", p.Back_Pos(i), p.Glb(RD::glb::Back(i)), p.Glb_Code(RD::glb::Back(i)));
        w.out.line("! ");
      }
      if (p.Nex >= 1) {
        w.out.put("(a,i3)", "! Excluded regions (LowT  HighT) for Pattern#", h);
        for (int e = 1; e <= std::min(p.Nex, D::IEXCL); ++e) w.out.put("(2F12.2)", p.Excl_Low(e), p.Excl_High(e));
        w.out.line("! ");
      }
    }
  }

  // This loop stands outside the test on Cry, so single-crystal runs write their scattering
  // factors too. The sign of Nsc selects the form: negative for tables of pairs, positive for one
  // line of coefficients.
  for (int e = 1; e <= npatt; ++e) {
    const RD::Pattern_Record& p = RD::Pattern(e);
    if (p.Nsc == 0) continue;
    w.out.put("(a,i3)", "! Additional scattering factors for Pattern#", e);
    // Jobs 1, -1, 3 and -3 count as neutron: 3 with the bit of value 2 cleared leaves 1, while 2
    // leaves 0.
    const bool neutron = neutron_pattern(p.Job);
    for (int t = 1; t <= std::min(std::abs(p.Nsc), RD::N_SCAT); ++t) {
      const RD::Scattering_Entry& s = p.Scat(t);
      w.out.put("(A,1X,F10.5,1X,F10.5,I4)", s.Symbol, s.Value1, s.Value2, s.Kind);
      if (p.Nsc < 0) {
        // These entries consist of the symbol line alone, without a table and without its end
        // mark.
        if ((s.Kind == 0 && neutron) || s.Kind == 2) continue;
        for (int r = 1; r <= std::min(s.N_Table, D::N_FORM); ++r)
          w.out.put("(F8.3,1X,F12.5)", s.Abscissa(r), s.Table(r));
        // No line gives the number of table rows, so this mark is what ends the list, even for an
        // empty table.
        w.out.line("  -100.0");
      } else {
        const bool xray = p.Job == 0 || p.Job == 2 || std::abs(p.Job) == 4;
        // Kind 0 needs the coefficients only with an X-ray job, Kind 2 never does, and any other
        // kind does whatever the job.
        if ((s.Kind != 0 && s.Kind != 2) || (s.Kind == 0 && xray)) {
          std::vector<float> c;
          for (int i = 1; i <= 9; ++i) c.push_back(s.Table(i));
          w.out.put("(8(F12.5,1X),F12.5)", c);
        }
      }
    }
  }

  w.out.line("!");
  // The count was decided before the first block was written; it is not recounted here.
  w.out.put("(I8,A)", w.npar, "    !Number of refined parameters");
}

namespace {

// Six values on one line and their codes on the next, for each group of six from the first slot.
void write_background_groups(Writer_State& w, const RD::Pattern_Record& p, std::initializer_list<int> firsts) {
  // Values and codes go out in one write, and the slash in the format splits them into two lines.
  // Both lists need exactly six entries, or codes would slip into the line of values. A first slot
  // of 7 covers slots 7 to 12.
  for (int f : firsts) {
    std::vector<float> v, c;
    for (int i = f; i < f + 6; ++i) {
      v.push_back(p.Glb(i));
      c.push_back(p.Glb_Code(i));
    }
    w.out.put("(6F12.3,/,6F12.2)", v, c);
  }
}

std::string background_description(int nba) {
  switch (nba) {
    case -5: return "  (Chebychev polynomials, up to 24 coefficients)";
    case -4: return "  (Fourier cosine series, up to 18 coefficients)";
    case -3: return "  (Polynomial of 9th degree + terms 1/T, 1/T^2, and 1/T^3)";
    case -1: return "  (Debye-like + Polynomial of 6th degree)";
    case 0: return "  (Polynomial of 6th degree)";
    default: return "";
  }
}

// The instrument line of a time-of-flight or energy bank. The bank is written back as its angle, taken from the
// reader's record so that the run's 2 sin(theta) is left alone, and the line keeps the bank's (zero) code and
// More, so that the lines announced by More are read again.
void write_bank_lines(Writer_State& w, int h) {
  // The lines with sums start with "!" and are remarks. With Zero_i 2.5 and a shift of 0.1 the
  // remark shows 2.6, while the instrument line below holds 0.1 alone. Writing the sum there would
  // add the file's value a second time on the next run.
  const RD::Pattern_Record& p = RD::Pattern(h);
  const RZ::Resolution_Entry& e = RZ::Resolution_Of(h);
  using namespace RD::glb;
  const bool tof = p.Uni == 1;
  if (tof && p.Res == 5) {
    w.out.line("!    Zero_i+SHF    Dtt1_i+SHF    Dtt2_i+SHF    TwoThetaBank (Only shifts are refined)");
    w.out.put("(A,4F14.5)", "!", e.Zero_i + p.Glb(Zero), e.Dtt1_i + p.Glb(Dtt1), e.Dtt2_i + p.Glb(Dtt2),
              e.TwoThetaBank);
  } else if (tof && p.Res == 6) {
    w.out.line("! Zero_i+SHF      Dtt1_i+SHF     TwoThetaBank (Only shifts are refined)");
    w.out.put("(A,3F14.5)", "!", e.Zero_i + p.Glb(Zero), e.Dtt1_i + p.Glb(Dtt1), e.TwoThetaBank);
  } else if (!tof && p.Res != 0) {
    w.out.line("!    Zero_i+SHF    StE1_i+SHF    StE2_i+SHF    TwoThetaBank (Only shifts are refined)");
    w.out.put("(A,4F14.5)", "!", e.Zero_i + p.Glb(Zero), e.Dtt1_i + p.Glb(Dtt1), e.Dtt2_i + p.Glb(Dtt2),
              e.TwoThetaBank);
  }
  if (tof)
    w.out.put("(A,A,I2)", "!    Zero    Code      Dtt1    Code", "      Dtt2    Code   2ThetaBank  -> Patt#", h);
  else
    w.out.put("(A,A,I2)", "!    Zero    Code      StE1    Code", "      StE2    Code    2ThetaBank  -> Patt#", h);
  // The reader takes a bank value up to 2 for 2 sin(theta): a bank angle that small goes back in that form.
  const float bank = p.TwoThetaBank > 2.0f ? p.TwoThetaBank : p.Glb(RD::glb::Lambda);
  // Time-of-flight values take three decimals and energy values five; the bank's code is always
  // written as zero.
  w.out.put(tof ? "(3(F10.3,f8.2),f10.3,f8.2,i4)" : "(3(F10.5,f8.2),f10.3,f8.2,i4)", p.Glb(Zero), p.Glb_Code(Zero),
            p.Glb(Dtt1), p.Glb_Code(Dtt1), p.Glb(Dtt2), p.Glb_Code(Dtt2), bank, 0.0f, p.More);
  // The second set of five parameters exists only for time-of-flight patterns with Npr 10, and its
  // remark with sums only for Res 6.
  if (!tof || p.Npr != 10) return;
  if (p.Res == 6) {
    w.out.line("! Zerot_i+SHF    Dtt1t_i+SHF    Dtt2t_i+SHF   xcross_i+SHF   wcross_i+SHF");
    w.out.put("(A,5F14.5)", "!", e.Zerot_i + p.Glb(Zerot), e.Dtt1t_i + p.Glb(Dtt1t), e.Dtt2t_i + p.Glb(Dtt2t),
              e.xcross_i + p.Glb(X_Cross), e.wcross_i + p.Glb(Width));
  }
  w.out.line("!   Zerot/Code    Dtt1t/Code    Dtt2t/Code    x-cross/Code   Width/Code");
  w.out.put("(5F14.4,/,5F14.2)", p.Glb(Zerot), p.Glb(Dtt1t), p.Glb(Dtt2t), p.Glb(X_Cross), p.Glb(Width),
            p.Glb_Code(Zerot), p.Glb_Code(Dtt1t), p.Glb_Code(Dtt2t), p.Glb_Code(X_Cross), p.Glb_Code(Width));
}

}  // namespace

// For each pattern the order is instrument line, extra lines announced by More, Fourier window,
// then background coefficients. Single-crystal runs and patterns with Int set write none of these.
void Write_Instrument_Blocks(Writer_State& w) {
  if (RD::Run.Cry != 0) return;
  for (int h = 1; h <= n_patterns(); ++h) {
    const RD::Pattern_Record& p = RD::Pattern(h);
    if (p.Int != 0) continue;
    w.out.line("!");
    // A pattern in Q or 1/d, and a Laue pattern without the integrated-intensity flag, is read with the 2theta
    // layout, and written back with it.
    if (p.Uni == 0 || p.Uni == 3 || p.Uni == 4 || p.Uni == 10) {
      w.out.put("(a,a,i2)", "!  Zero    Code    SyCos    Code   SySin", "    Code  Lambda     Code MORE ->Patt#", h);
      // The Lambda slot goes out here with its own code. Bank patterns use the same slot for 2
      // sin(theta), which is why they take another path.
      w.out.put("(3(F9.5,f7.1),f9.6,f8.2,i4)", p.Glb(RD::glb::Zero), p.Glb_Code(RD::glb::Zero), p.Glb(RD::glb::SyCos),
                p.Glb_Code(RD::glb::SyCos), p.Glb(RD::glb::SySin), p.Glb_Code(RD::glb::SySin), p.Glb(RD::glb::Lambda),
                p.Glb_Code(RD::glb::Lambda), p.More);
    }
    if (p.Uni == 1 || p.Uni == 2) write_bank_lines(w, h);

    // More works as two switches: 1 asks for microabsorption, 2 for background profiles and 3 for
    // both, in this order.
    if (p.More == 1 || p.More == 3) {
      w.out.line("!");
      w.out.put("(a,i3)", "! Microabsorption coefficients for Pattern#", h);
      w.out.line("!   P0    Cod_P0    Cp   Cod_Cp     Tau  Cod_Tau");
      w.out.put("(3(F8.4,F8.2))", p.Glb(RD::glb::P0), p.Glb_Code(RD::glb::P0), p.Glb(RD::glb::Cp),
                p.Glb_Code(RD::glb::Cp), p.Glb(RD::glb::Tau), p.Glb_Code(RD::glb::Tau));
    }
    if (p.More == 2 || p.More == 3) {
      // The clamp keeps the loops below inside the profile slots and the code table; a negative
      // count gives empty lists.
      const int n = std::clamp(p.N_Back_Profiles, 0, RD::N_BACK_FILES);
      w.out.line("!");
      w.out.put("(a,i3)", "! Number and coefficients of profiles contributing to background of Pattern#", h);
      std::vector<float> v, c;
      for (int i = RD::glb::Back_Profile_First; i < RD::glb::Back_Profile_First + n; ++i) {
        v.push_back(p.Glb(i));
        c.push_back(p.Glb_Code(i));
      }
      w.out.put("(I4,10F12.4)", p.N_Back_Profiles, v);
      // The four blanks match the width of the count on the line above, so each code stands below
      // its value.
      w.out.put("(4X,10F12.4)", c);
      // The first code decides for the whole list: if it is blank, no line of codes is written.
      if (n >= 1 && !p.Back_File_Codes(1).blank()) {
        w.out.line("! Codes of files containing additional background profiles");
        std::vector<std::string> codes;
        for (int i = 1; i <= n; ++i) codes.push_back("  " + trim(p.Back_File_Codes(i).view()));
        w.out.put("(4X,10A)", codes);
      }
    }
    if (RD::Signed_Nba(p) == -2) {
      w.out.line("!");
      w.out.put("(F10.2,A,I3)", p.Fourier_Window, "    Window for Fourier filtering for Pattern#", h);
    }

    const std::string header = "!   Background coefficients/codes  for Pattern#";
    // The signed Nba sets how many coefficients follow: 6 for 0, 12 for -3, 18 for -4 and 24 for
    // -5. Nba -1 writes 6 and then two more groups of six from their own slots.
    switch (RD::Signed_Nba(p)) {
      case 0:
      case -1:
      case -3:
        w.out.put("(A,I3,A)", header, h, trim(background_description(RD::Signed_Nba(p))));
        if (RD::Signed_Nba(p) == -3)
          write_background_groups(w, p, {RD::glb::Back(1), RD::glb::Back(7)});
        else
          write_background_groups(w, p, {RD::glb::Back(1)});
        if (RD::Signed_Nba(p) == -1) {
          w.out.put("(A,I3)", "!  Additional background coefficients/codes for Pattern#", h);
          write_background_groups(w, p, {RD::glb::Debye_Amp_First, RD::glb::Debye_Dist_First});
        }
        break;
      case -4:
      case -5:
        w.out.line("!");
        w.out.put("(A,I3,A)", header, h, trim(background_description(RD::Signed_Nba(p))));
        if (RD::Signed_Nba(p) == -4)
          write_background_groups(w, p, {RD::glb::Back(1), RD::glb::Back(7), RD::glb::Back(13)});
        else
          write_background_groups(w, p, {RD::glb::Back(1), RD::glb::Back(7), RD::glb::Back(13), RD::glb::Back(19)});
        break;
      case 1:
        // Nba 1 has four transformation values, with their codes on the next line in the same
        // order.
        w.out.put("(A,I3)", "!   Background Tranf_coefficients/codes for Pattern#", h);
        w.out.put("(4F14.5,/,4F14.5)", p.Glb(RD::glb::Back_Scale), p.Glb(RD::glb::Back_Offset),
                  p.Glb(RD::glb::Back_X_Scale), p.Glb(RD::glb::Back_X_Shift), p.Glb_Code(RD::glb::Back_Scale),
                  p.Glb_Code(RD::glb::Back_Offset), p.Glb_Code(RD::glb::Back_X_Scale),
                  p.Glb_Code(RD::glb::Back_X_Shift));
        break;
      // Nba -2 needs no more than its window line, and lists of points were already written by
      // Write_Refinement_Control.
      default:
        break;
    }
  }
}

}  // namespace Vardex_Control_Writer::detail
