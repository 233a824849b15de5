// Everything known about one element, gathered from the library and the calculator's own tables.
#include "physdata/Tabrix_Element_Features.hpp"

#include <cmath>
#include <vector>

#include "keywords/Tabrix_Request_Keywords.hpp"
#include "model/Tabrix_Settings.hpp"
#include "reflections/Tabrix_Plot_Files.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "scattering/ORVL_Chemical_Tables.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"
#include "tables/Tabrix_Data_Stores.hpp"
#include "tables/Tabrix_Data_Stores_fill.hpp"
#include "tables/Tabrix_Element_Table.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

// This file's writes, bound here: no header gives a writable reference.
namespace Tabrix_Data_Stores::Fill_Writes {
// Bound by reference so that the f0 points written below land in the shared arrays themselves.
static auto& PGF_data = Data_Stores_Access::values().PGF_data;
}  // namespace Tabrix_Data_Stores::Fill_Writes

namespace Tabrix_Element_Features {

namespace {

using Tabrix_Screen::write_info;
namespace CT = ORVL_Chemical_Tables;
namespace ET = Tabrix_Element_Table;

// The library searches fold both the key and the table entry with this, so neither the user's
// spelling nor the table's case matters.
std::string upper(std::string_view s) { return ORVL_Text_Tools::Upper_Case_Copy(s); }

// An optionally signed integer, blanks around it allowed; false for anything else or a value past int32.
bool read_integer(std::string_view word, int& value) {
  const std::string w = vx::rt::trim(vx::rt::adjustl(word));
  std::size_t i = 0;
  bool negative = false;
  // The sign is consumed here. A blank word or a sign alone leaves nothing to read and is refused
  // by the next line.
  if (i < w.size() && (w[i] == '+' || w[i] == '-')) negative = w[i++] == '-';
  if (i == w.size()) return false;
  long long v = 0;
  for (; i < w.size(); ++i) {
    if (w[i] < '0' || w[i] > '9') return false;
    v = 10 * v + (w[i] - '0');
    // Tested after each digit, so v stays far below the limit of long long however long the word
    // is. The bound applies before the sign, so -2147483648 is refused too. On each refusal value
    // keeps what the caller put in it.
    if (v > 2147483647LL) return false;
  }
  value = static_cast<int>(negative ? -v : v);
  return true;
}

// The library tables are loaded on first use and kept.
void load_library_tables() {
  // Each table has its own test, so one that another part has already loaded is not loaded again.
  if (!CT::Element_Table.allocated()) CT::Load_Element_Table();
  if (!CT::Xray_FF_Table.allocated()) CT::Load_Xray_FF_Table();
  if (!CT::Dispersion_Table.allocated()) CT::Load_Dispersion_Table();
}

}  // namespace

// Gives the symbol as it is shown, left-justified in four places: "FE" becomes "Fe" with two
// blanks and "CU+2" becomes "Cu+2". Callers that join it to other text trim it. A blank text comes
// back as blanks, and a first character that is no letter is left alone.
std::string format_element_symbol(std::string_view text) {
  std::string s = vx::rt::fit(vx::rt::adjustl(text), 4);
  if (vx::rt::len_trim(s) == 0) return s;
  s = ORVL_Text_Tools::Lower_Case_Copy(s);
  if (s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
  return s;
}

// The one wording for a missing radius, used here for a single element and by the radius listing
// for a whole series joined with commas.
void refuse_missing_radius(std::string_view symbols) {
  Tabrix_Screen::not_available(std::string("the atomic radius of ").append(symbols));
}

// Splits a word such as "Fe+3" into the element, "FE", and leaves the word itself untouched, so
// the heading still shows the charge. symbol is set even when the element is not found; found
// alone says whether it names a row.
void identify_element_symbol(std::string_view text, std::string& symbol, bool& found) {
  const std::string word = vx::rt::trim(text);
  // A sign in the first place is no charge: "+2" stays whole.
  std::size_t cut = word.find('+', 1);
  if (cut == std::string::npos) cut = word.find('-', 1);
  symbol = upper(cut == std::string::npos ? word : word.substr(0, cut));
  // The names have to be loaded before the search on the next line can find a row.
  ET::use_element_names();
  found = ET::find_element_row(symbol) != 0;
  if (!found) return;
  write_info("");
  write_info(std::string("  >> ").append(vx::rt::trim(format_element_symbol(word))).append(":"));
  write_info("");
}

// Turns a number given in place of a symbol into the symbol: "26" makes both text and symbol "Fe".
// Overwriting text lets the caller pass it on as if the symbol had been typed.
void get_symbol_from_atomic_number(std::string& text, std::string& symbol, bool& found) {
  found = false;
  // The starting value lies outside the table and read_integer leaves it alone on failure, so an
  // unreadable word falls through to the message at the end. A plain "0" is different: it returns
  // with found false and no message.
  int z = -1;
  // A word that reads as no number gets the same answer as a number outside the table.
  if (read_integer(text, z) && z == 0) return;
  // Deuterium has a row number of its own, which is accepted here as an input; its symbol is set
  // directly, ahead of the range test for the ordinary elements.
  if (z == ET::Deuterium_Row) {
    // One character assigned as a character: GCC 12's optimiser misreads the one-letter literal's copy.
    symbol.assign(1, 'D');
    text = symbol;
    found = true;
    return;
  }
  if (z >= 1 && z <= 98) {
    ET::use_element_names();
    text = symbol = vx::rt::trim(ET::element_data_table(z).symbol.view());
    found = true;
    return;
  }
  write_info("");
  write_info(std::string("   !!! ").append(vx::rt::trim(text)).append(": incorrect atomic number !!"));
}

// Writes what the library's element table holds for the symbol. The table must be loaded, and the
// symbol must come without its charge, as the search compares the whole entry.
void write_atomic_features_from__ORVL(std::string_view symbol) {
  Tabrix_Debug::trace_routine("WRITE_ATOMIC_FEATURES_FROM__ORVL");
  const std::string key = upper(vx::rt::trim(symbol));
  int row = 0;
  for (int i = 1; i <= CT::Element_Table.size(); ++i) {
    if (vx::rt::same(upper(CT::Element_Table(i).Symbol.view()), key)) {
      row = i;
      break;
    }
  }
  // The library spells element 103 LR where this program has LW: it then has no block of its own here.
  if (row == 0) return;
  const CT::Element_Record& e = CT::Element_Table(row);
  write_info("   . Atomic features:");
  write_info(std::string("    . Symbole                  : ").append(format_element_symbol(e.Symbol.view())));
  write_info(std::string("    . Name                     : ").append(vx::rt::trim(e.Name.view())));
  write_info(std::string("    . Atomic number            : ").append(vx::rt::sformat("(i3)", e.Z)));
  write_info(std::string("    . Atomic weight            : ").append(vx::rt::sformat("(f8.4)", e.Atomic_Weight)));
  // In this block and the two after it, a value not above 0.01 counts as absent and its line is
  // left out rather than shown as 0.
  if (e.Covalent_Radius > 0.01f) {
    write_info(std::string("    . Covalent radius (A)      : ").append(vx::rt::sformat("(f8.4)", e.Covalent_Radius)));
  }
  if (e.VdW_Radius > 0.01f) {
    write_info(std::string("    . van der Waals radius (A) : ").append(vx::rt::sformat("(f8.4)", e.VdW_Radius)));
  }
  if (e.Atomic_Volume > 0.01f) {
    write_info(std::string("    . Atomic volume (A3)       : ").append(vx::rt::sformat("(f8.4)", e.Atomic_Volume)));
  }
  int n = 0;
  // Searched from the end for the last state that is not 0. States 2, 3, 0, 0, 0 give n = 2, and a
  // 0 that stands before the last filled place is still printed.
  for (int k = 5; k >= 1; --k) {
    if (e.Oxidation_States(k) != 0) {
      n = k;
      break;
    }
  }
  // Without any oxidation state the radii are not printed either, since radius k belongs to state
  // k.
  if (n == 0) return;
  std::string states = "    . Oxydation state          : ";
  std::string radii = "    . Ionic radius (A)         : ";
  for (int k = 1; k <= n; ++k) {
    states.append(vx::rt::sformat("(i3)", e.Oxidation_States(k)));
    radii.append(vx::rt::sformat("(F8.4)", e.Ionic_Radii(k)));
  }
  write_info(states);
  write_info(radii);
}

// Continues the block with this program's own table. It loads nothing, so write_atomic_features
// has to prepare the names, properties, neutron and X-ray columns first.
void write_atomic_features_from_atome_module(std::string_view symbol) {
  Tabrix_Debug::trace_routine("WRITE_ATOMIC_FEATURES_FROM_ATOME_MODULE");
  const int row = ET::find_element_row(symbol);
  if (row == 0) return;
  const ET::Element_Data_Record& e = ET::element_data_table(row);
  write_info(std::string("    . Atomic density           : ").append(vx::rt::sformat("(f8.4)", e.density)));
  // The refusal is a message only, and the remaining features are still written. Deuterium is
  // exempt from it.
  if (e.radius <= 0.f && row != ET::Deuterium_Row) refuse_missing_radius(vx::rt::trim(format_element_symbol(symbol)));
  write_info(std::string("    . Electronic configuration : ").append(e.configuration.view()));
  write_info("");
  write_info("   . Neutron data:");
  // The size is tested and not the sign: hydrogen, for one, has a negative coherent length, which
  // is a proper value.
  if (std::abs(e.bcoh) > 1.0e-5f) {
    write_info(std::string("    . coherent scattering length:           ").append(vx::rt::sformat("(f10.4)", e.bcoh))
                   .append(" 10-12 cm"));
    // The cross section is 4 pi b^2, with 12.566371 for 4 pi. A length in 10^-12 cm squared is in
    // 10^-24 cm2, which is one barn, so no further factor is needed: b = 0.5 gives 3.1416 barns.
    write_info(std::string("    . coherent scattering cross section:    ")
                   .append(vx::rt::sformat("(f10.4)", 12.566371f * e.bcoh * e.bcoh)).append(" barns"));
  } else {
    write_info("    . coherent scattering length:           unknown");
    write_info("    . coherent scattering cross section:    unknown");
  }
  // The table cannot tell a zero from a missing value here, hence the wording "unknown or zero"
  // for this and the absorption cross section.
  if (e.sedinc > 1.0e-4f) {
    write_info(std::string("    . incoherent scattering cross section:  ").append(vx::rt::sformat("(f10.4)", e.sedinc))
                   .append(" barns"));
  } else {
    write_info("    . incoherent scattering cross section:  unknown or zero");
  }
  if (e.sea > 1.0e-4f) {
    write_info(std::string("    . absorption cross section (v=2200m/s): ").append(vx::rt::sformat("(f10.4)", e.sea))
                   .append(" barns"));
  } else {
    write_info("    . absorption cross section (v=2200m/s): unknown or zero");
  }
  write_info("");
  // The deuterium row ends with its neutron data; the X-ray part is for the other rows.
  if (row == ET::Deuterium_Row) return;
  const auto& anodes = Tabrix_Settings::X_anode_table;
  write_info("   . X-rays data:");
  write_info("      - Mass Attenuation Coefficient:");
  // Column k of the element table belongs to anode k - 1 of the settings table, so both have to
  // keep the same order.
  for (int k = 1; k <= ET::Xray_Lines; ++k) {
    const std::string head = std::string("        . for ").append(anodes[static_cast<std::size_t>(k - 1)].symbol).append(" Ka:     ");
    write_info(e.mac(k) > 0.f ? std::string(head).append(vx::rt::sformat("(f8.3)", e.mac(k))).append(" cm2/g")
                              : std::string(head).append("unknown"));
  }
  write_info("      - Total interaction cross sections:");
  for (int k = 1; k <= ET::Xray_Lines; ++k) {
    const std::string head = std::string("        . for ").append(anodes[static_cast<std::size_t>(k - 1)].symbol).append(" Ka:     ");
    write_info(e.tics(k) > 0.f ? std::string(head).append(vx::rt::sformat("(f10.3)", e.tics(k))).append(" barns")
                               : std::string(head).append("unknown"));
  }
}

// text is the word with its charge, because the library keys its form factors by species and an
// ion may have an entry of its own. With no such entry a line says so and no plot is made.
void write_X_rays_scatt_factors(std::string_view text) {
  Tabrix_Debug::trace_routine("WRITE_X_RAYS_SCATT_FACTORS");
  // 76 points in steps of 0.02 cover s from 0 to 1.50.
  constexpr int points = 76;
  // The plot loop below writes to places 1 to 76 without testing the size, so this request has to
  // cover them. If points is raised, both follow.
  Tabrix_Data_Stores::allocate_PGF_data_arrays(points);
  const std::string key = upper(vx::rt::trim(text));
  int row = 0;
  for (int i = 1; i <= CT::Xray_FF_Table.size(); ++i) {
    if (vx::rt::same(upper(CT::Xray_FF_Table(i).Key.view()), key)) {
      row = i;
      break;
    }
  }
  if (row == 0) {
    write_info("");
    write_info(std::string("  . X-ray scattering factors not tabulated for: ").append(key));
    write_info("");
    return;
  }
  const CT::Xray_FF_Record& f = CT::Xray_FF_Table(row);
  write_info("");
  write_info("  . Coefficients for calculating the X-ray scattering factors");
  write_info("       f(s) = Sum_{i=1,4} { a(i) exp(-b(i)*s^2) } + c");
  write_info("");
  write_info("    where s=sinTheta/Lambda");
  write_info("");
  write_info("   => X-ray scattering coeff. (A1,B1,A2,B2,A3,B3,A4,B4,C):");
  write_info("");
  write_info(std::string("   Element: ").append(format_element_symbol(f.Key.view())));
  write_info(std::string("   coef:    ").append(vx::rt::sformat("(9F9.4)", f.A(1), f.B(1), f.A(2), f.B(2), f.A(3), f.B(3),
                                                               f.A(4), f.B(4), f.C)));
  write_info("");
  const auto f0 = [&f](float s) {
    const float s2 = s * s;
    return f.A(1) * std::exp(-f.B(1) * s2) + f.A(2) * std::exp(-f.B(2) * s2) + f.A(3) * std::exp(-f.B(3) * s2) +
           f.A(4) * std::exp(-f.B(4) * s2) + f.C;
  };
  // At s = 0 every exponential is 1, so f0 is the plain sum of the four A and C; no call of f0 is
  // needed.
  write_info(std::string("     at s = 0 : f(O) = ").append(vx::rt::sformat("(f8.3)", f.A(1) + f.A(2) + f.A(3) + f.A(4) + f.C)));
  if (!Tabrix_Request_Keywords::requests.mendel_plot) return;
  auto& P = Tabrix_Data_Stores::Fill_Writes::PGF_data;
  std::vector<float> X, Y;
  std::vector<std::string> labels;
  for (int j = 0; j <= points - 1; ++j) {
    // s is worked out from j each time and not summed up, so rounding does not build up. j counts
    // from 0 and the stored arrays from 1, hence the j + 1 below.
    const float s = static_cast<float>(j) * 0.02f;
    const float v = f0(s);
    P.PGF_data_X(j + 1) = s;
    P.PGF_data_Y(j + 1) = v;
    P.PGF_data_string(j + 1) = vx::rt::sformat("(a,f6.2,a,f6.3)", "stl (A-1) = ", s, "  f0 = ", v);
    X.push_back(s);
    Y.push_back(v);
    labels.push_back(P.PGF_data_string(j + 1));
  }
  const std::string species = upper(vx::rt::trim(f.Key.view()));
  const std::string file = std::string(species).append("_X_scat_fact_versus_stl.pgf");
  const std::string kind = std::string("f0 :").append(vx::rt::fit(species, 4));
  if (Tabrix_Plot_Files::create_PGF_file(file, X, Y, labels, points, kind)) Tabrix_Plot_Files::start_plotvane(file);
}

// Takes the symbol without its charge, unlike the form factors: the dispersion table is searched
// by element.
void write_X_rays_anomalous_factors(std::string_view symbol) {
  Tabrix_Debug::trace_routine("WRITE_X_RAYS_ANOMALOUS_FACTORS");
  const std::string key = upper(vx::rt::trim(symbol));
  int row = 0;
  for (int i = 1; i <= CT::Dispersion_Table.size(); ++i) {
    if (vx::rt::same(upper(CT::Dispersion_Table(i).Symbol.view()), key)) {
      row = i;
      break;
    }
  }
  write_info("");
  if (row == 0) {
    write_info(std::string("  . Values of Delta_Fp and Delta_Fpp not tabulated for: ").append(key));
    write_info("");
    return;
  }
  const CT::Dispersion_Record& d = CT::Dispersion_Table(row);
  write_info("  . Values of Delta_Fp and Delta_Fpp anomalous dispersion coefficients");
  write_info("    for 5 common radiations");
  write_info("");
  write_info("    Wavelenghts:       Cr        Fe        Cu        Mo        Ag");
  // The wavelengths are fixed text, and the columns printed below follow the places 1 to 5 of Fp
  // and Fpp. This order, Cr to Ag, is the reverse of the anode table's Ag to Cr, so the two must
  // not share an index.
  write_info("         Lambda   2.28962   1.93597   1.54051   0.70926  0.556363");
  write_info("");
  write_info(std::string("   Element: ").append(format_element_symbol(d.Symbol.view())));
  std::string fp = "   Fp coef:    ", fpp = "   Fpp coef:   ";
  for (int k = 1; k <= 5; ++k) {
    fp.append(vx::rt::sformat("(2x,f8.3)", d.Fp(k)));
    fpp.append(vx::rt::sformat("(2x,f8.3)", d.Fpp(k)));
  }
  write_info(fp);
  write_info(fpp);
  write_info("");
}

// Loads the tables once, then takes the requested words one after another. For each it settles the
// symbol first, since the four writers that follow rely on it.
void write_atomic_features() {
  Tabrix_Debug::trace_routine("WRITE_ATOMIC_FEATURES");
  ET::use_element_names();
  ET::use_element_properties();
  ET::use_neutron_data();
  ET::use_xray_data();
  load_library_tables();
  const Tabrix_Request_Keywords::Request_Data& r = Tabrix_Request_Keywords::requests;
  for (int i = 1; i <= r.mendel_count; ++i) {
    // A copy, because get_symbol_from_atomic_number may replace the word, and the request itself
    // should stay as given.
    std::string word = r.mendel_elements[static_cast<std::size_t>(i - 1)];
    std::string symbol;
    bool found = false;
    // The word is tried as a symbol first and as an atomic number second. For "26" the first try
    // fails, the number gives "Fe", and the second call of identify_element_symbol prints the
    // heading and sets symbol to "FE".
    identify_element_symbol(word, symbol, found);
    if (!found) {
      get_symbol_from_atomic_number(word, symbol, found);
      // This leaves the whole routine: the words after one that cannot be identified are not
      // written.
      if (!found) return;
      identify_element_symbol(word, symbol, found);
      if (!found) return;
    }
    write_atomic_features_from__ORVL(symbol);
    write_atomic_features_from_atome_module(symbol);
    // The only writer given word instead of symbol, so that a charge reaches the form-factor
    // search: "Fe+3" is looked up here as "FE+3" and by the others as "FE".
    write_X_rays_scatt_factors(word);
    write_X_rays_anomalous_factors(symbol);
  }
}

}  // namespace Tabrix_Element_Features
