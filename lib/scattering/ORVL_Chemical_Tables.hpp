// Chemical and scattering reference tables: elements, anomalous dispersion, magnetic and X-ray form factors.
#pragma once

#include <optional>
#include <string_view>

#include "rt/array.hpp"
#include "rt/text.hpp"

namespace ORVL_Chemical_Tables {

// ---- Element properties ----

struct Element_Record {
  // Lookups compare this with an upper-case key, so it has to be stored in upper case to be found.
  vx::rt::Text<2> Symbol;
  vx::rt::Text<12> Name;
  int Z = 0;
  float Atomic_Weight = 0.0f;
  float Covalent_Radius = 0.0f;
  float VdW_Radius = 0.0f;
  float Atomic_Volume = 0.0f;
  // Entry j here goes with entry j of Ionic_Radii; reordering one list without the other would
  // give wrong radii.
  vx::rt::FVec<int, 5> Oxidation_States{};
  vx::rt::FVec<float, 5> Ionic_Radii{};
  float Scattering_Length = 0.0f;
  float Incoherent_Cross_Section = 0.0f;
  float Absorption_Cross_Section = 0.0f;
};

// Being inline, this is one table shared by every source file that includes the header. It has no
// rows until a load or the first element lookup, and rows count from 1.
inline vx::rt::Vec<Element_Record> Element_Table;

void Load_Element_Table();
// Drops the rows and their storage, so references into the table must not be kept across this
// call.
void Release_Element_Table();

float Atomic_Weight_Of(std::string_view symbol);
float Atomic_Volume_Of(std::string_view symbol);
float Covalent_Radius_Of(std::string_view symbol);
float Scattering_Length_Of(std::string_view symbol);
float Incoherent_Cross_Section_Of(std::string_view symbol);
float Absorption_Cross_Section_Of(std::string_view symbol);
// The state must equal a listed one exactly; no nearest state is tried.
float Ionic_Radius_Of(std::string_view symbol, int state);

// Writes the symbol with its first letter in upper case and the second in lower case, so "FE1"
// gives "Fe". Set *z beforehand if an unknown element must be recognised, since it is then left
// untouched.
void Symbol_From_Label(std::string_view label, vx::rt::TextRef symbol, int* z = nullptr);

// ---- Anomalous dispersion (columns Cr, Fe, Cu, Mo, Ag K-alpha) ----

struct Dispersion_Record {
  vx::rt::Text<2> Symbol;
  vx::rt::FVec<float, 5> Fp{};
  vx::rt::FVec<float, 5> Fpp{};
};

inline vx::rt::Vec<Dispersion_Record> Dispersion_Table;

void Load_Dispersion_Table();
void Release_Dispersion_Table();

struct Anode_Wavelength_Record {
  vx::rt::Text<2> Symbol;
  float Kalpha1 = 0.0f;
  float Kalpha2 = 0.0f;
  float Kbeta = 0.0f;
};

// This table is constant and needs no load. Its first five rows follow the column order of the
// dispersion records, so row 3 (CU) goes with Fp(3) and Fpp(3); CO and NI, rows 6 and 7, have no
// such column. Wavelengths are in angstroms.
inline const vx::rt::FVec<Anode_Wavelength_Record, 7> Anode_Wavelength_Table{{
    {vx::rt::Text<2>("CR"), 2.28988f, 2.29428f, 2.0848f},
    {vx::rt::Text<2>("FE"), 1.93631f, 1.94043f, 1.7565f},
    {vx::rt::Text<2>("CU"), 1.54059f, 1.54431f, 1.3922f},
    {vx::rt::Text<2>("MO"), 0.70932f, 0.7136f, 0.63225f},
    {vx::rt::Text<2>("AG"), 0.55942f, 0.5638f, 0.49708f},
    {vx::rt::Text<2>("CO"), 1.78919f, 1.79321f, 1.62083f},
    {vx::rt::Text<2>("NI"), 1.65805f, 1.66199f, 1.50017f},
}};

// ---- Magnetic form factors (A a B b C c D) ----

struct Magnetic_FF_Record {
  vx::rt::Text<4> Key;
  vx::rt::FVec<float, 7> Coefficients{};
};

// These four tables are filled and released together, but each keeps its own length and row order.
inline vx::rt::Vec<Magnetic_FF_Record> Magnetic_J0_Table;
inline vx::rt::Vec<Magnetic_FF_Record> Magnetic_J2_Table;
inline vx::rt::Vec<Magnetic_FF_Record> Magnetic_J4_Table;
inline vx::rt::Vec<Magnetic_FF_Record> Magnetic_J6_Table;

void Load_Magnetic_FF_Table();
void Release_Magnetic_FF_Table();

// ---- X-ray form factors ----

struct Xray_FF_Record {
  vx::rt::Text<4> Key;
  int Z = 0;
  vx::rt::FVec<float, 4> A{};
  vx::rt::FVec<float, 4> B{};
  float C = 0.0f;
};

inline vx::rt::Vec<Xray_FF_Record> Xray_FF_Table;

void Load_Xray_FF_Table();
void Release_Xray_FF_Table();

}  // namespace ORVL_Chemical_Tables
