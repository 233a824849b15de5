// Constant rows of the chemical tables, kept as plain arrays and copied into the tables by their loaders.
#pragma once

namespace ORVL_Chemical_Tables::data {

// Texts are held in the rows, one character longer than their table fields (their ends marked by a null
// character): rows of pointers would be relocated, and their pages written, at every start of a program.

struct Element_Raw {
  char Symbol[3];
  char Name[13];
  int Z;
  float Atomic_Weight;
  float Covalent_Radius;
  float VdW_Radius;
  float Atomic_Volume;
  int Oxidation_States[5];
  float Ionic_Radii[5];
  float Scattering_Length;
  float Incoherent_Cross_Section;
  float Absorption_Cross_Section;
};

struct Dispersion_Raw {
  char Symbol[3];
  float Fp[5];
  float Fpp[5];
};

struct Magnetic_FF_Raw {
  char Key[5];
  float Coefficients[7];
};

struct Xray_FF_Raw {
  char Key[5];
  int Z;
  float A[4];
  float B[4];
  float C;
};

extern const Element_Raw Element_Data[108];
extern const Dispersion_Raw Dispersion_Data[98];
extern const Magnetic_FF_Raw Magnetic_J0_Data[119];
extern const Magnetic_FF_Raw Magnetic_J2_Data[97];
extern const Magnetic_FF_Raw Magnetic_J4_Data[97];
extern const Magnetic_FF_Raw Magnetic_J6_Data[39];
extern const Xray_FF_Raw Xray_FF_Data[214];

}  // namespace ORVL_Chemical_Tables::data
