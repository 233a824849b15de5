// Engine run data: the numbers of the refinement slots of the phase-by-pattern, pattern-global and atom tables.
#pragma once

// The control-file reader, the profile calculation, the update, the parameter names and the control-file writer
// all address the same slots, so each slot number is written here once. One slot often carries another quantity
// on another kind of pattern or phase (time of flight, single crystal, magnetic); it is named here for its
// constant-wavelength, nuclear meaning, with a second name where the code reads the other meaning.
namespace Vardex_Run_Data {

// Slots of the phase-by-pattern table: Phase_Pattern(k, p).Val, .Code and .Num (1 to MPAR).
namespace slot {
inline constexpr int Scale = 1;
inline constexpr int Bov = 2;
inline constexpr int U = 3;  // Caglioti widths; Sig-2, Sig-1, Sig-0 on time of flight
inline constexpr int V = 4;
inline constexpr int W = 5;
// The cell slots: their codes are those the control file gives a, b, c, alpha, beta, gamma, their values the
// reciprocal-metric coefficients A to F (1/d^2 = A h^2 + B k^2 + C l^2 + D kl + E hl + F hk) refined in place
// of the cell, which the phase-by-pattern record keeps in Cell.
inline constexpr int Cell_First = 6;
inline constexpr int Cell_A = 6;
inline constexpr int Cell_B = 7;
inline constexpr int Cell_C = 8;
inline constexpr int Cell_Alpha = 9;
inline constexpr int Cell_Beta = 10;
inline constexpr int Cell_Gamma = 11;
inline constexpr int Cell_Last = 11;
constexpr int Cell(int k) { return Cell_First - 1 + k; }  // value k (1 to 6) of the cell
inline constexpr int Metric_A = 6;
inline constexpr int Metric_B = 7;
inline constexpr int Metric_C = 8;
inline constexpr int Metric_D = 9;
inline constexpr int Metric_E = 10;
inline constexpr int Metric_F = 11;
inline constexpr int Pref1 = 12;
inline constexpr int Pref2 = 13;
inline constexpr int Asy1 = 14;  // alph0 on time of flight
inline constexpr int X = 15;
inline constexpr int Y = 16;
inline constexpr int Shape1 = 17;  // Eta0; Extinc on time of flight
inline constexpr int Str1 = 18;
inline constexpr int Str2 = 19;
inline constexpr int Str3 = 20;
inline constexpr int Strain_First = 18;  // Str1 and the anisotropic-strain slots after it
inline constexpr int Strain_Last = 32;
inline constexpr int Lor_Strain = 33;  // Lorentzian fraction of the strain broadening
inline constexpr int GauSiz = 34;
inline constexpr int Asy2 = 35;
inline constexpr int Asy3 = 36;
inline constexpr int Asy4 = 37;
inline constexpr int Shift1 = 38;
inline constexpr int Shift2 = 39;
inline constexpr int Chiral_Fraction = 39;  // magnetic phases with a chiral partner (no shifts there)
inline constexpr int Shift3 = 40;
inline constexpr int S_L = 41;  // Shp1 when Npr is 4 or above 7
inline constexpr int D_L = 42;  // Shp2
inline constexpr int U2 = 43;   // widths of the second wavelength
inline constexpr int V2 = 44;
inline constexpr int W2 = 45;
inline constexpr int Ur = 46;  // right-hand widths of the split profile (Npr 11)
inline constexpr int Vr = 47;
inline constexpr int Wr = 48;
inline constexpr int Etar0 = 49;
inline constexpr int Xr = 50;
inline constexpr int LorSiz = 51;
inline constexpr int Size_First = 51;  // LorSiz and the size harmonics after it
inline constexpr int Size_Last = 59;
inline constexpr int Alph0t = 60;  // thermal shape terms of time of flight (Npr 10)
inline constexpr int Beta0t = 61;
inline constexpr int Alph1t = 62;
inline constexpr int Beta1t = 63;
inline constexpr int Shift_Model_First = 64;  // the terms of a shift model (ModS)
inline constexpr int Shift_Model_Last = 84;
// Axis n (1 to 5) of the multi-axial preferred orientation: MD-r in PO_MDol_Base + 2n, its fraction in
// PO_Frac_Base + 2n.
inline constexpr int PO_MDol_Base = 83;
inline constexpr int PO_Frac_Base = 84;
constexpr int PO_MDol(int n) { return PO_MDol_Base + 2 * n; }
constexpr int PO_Frac(int n) { return PO_Frac_Base + 2 * n; }
inline constexpr int Zero_Ph = 95;
inline constexpr int SyCos_Ph = 96;
inline constexpr int SySin_Ph = 97;
inline constexpr int Last_Fixed = 97;  // slots after it are numbered by the phase (Furth, special reflections)
// The single-crystal layout: scale factor Sc(n), n = 1 to 24 (with domains: Scale, then domain fraction n - 1),
// the extinction parameters Ext1 to Ext7 and x-Lambda/2.
inline constexpr int Scale_Factor_Slots[24] = {1,  2,  3,  4,  5,  12, 20, 21, 22, 23, 24, 25,
                                               26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};
constexpr int Sc(int n) { return Scale_Factor_Slots[n - 1]; }
inline constexpr int Ext_First = 13;
inline constexpr int Ext_Last = 19;
inline constexpr int X_Lambda_Half = 35;
}  // namespace slot

// Slots of the pattern globals: Pattern(p).Glb, .Glb_Code and .Glb_Num (1 to NGL).
namespace glb {
inline constexpr int Zero = 1;
inline constexpr int SyCos = 2;  // Dtt1 on time of flight and energy patterns
inline constexpr int SySin = 3;  // Dtt2
inline constexpr int Dtt1 = 2;
inline constexpr int Dtt2 = 3;
inline constexpr int Zerot = 4;  // Npr 10 only
inline constexpr int Dtt1t = 5;
inline constexpr int Dtt2t = 6;
inline constexpr int X_Cross = 7;
inline constexpr int Width = 8;
inline constexpr int Lambda = 9;  // kept as 2 sin(theta) of the bank on time of flight
inline constexpr int P0 = 10;     // microabsorption
inline constexpr int Cp = 11;
inline constexpr int Tau = 12;
inline constexpr int Ratio = 13;
// The background: coefficient m (or the height of background point m) in Back_First + m - 1.
inline constexpr int Back_First = 14;
constexpr int Back(int m) { return Back_First - 1 + m; }
inline constexpr int Back_Scale = 14;  // a background pattern (Nba 1): scale, offset, abscissa scale and shift
inline constexpr int Back_Offset = 15;
inline constexpr int Back_X_Scale = 16;
inline constexpr int Back_X_Shift = 17;
inline constexpr int Back_Inverse_X = 23;  // the 1/x, 1/x^2 and 1/x^3 terms of the polynomial
inline constexpr int Back_Inverse_X2 = 24;
inline constexpr int Back_Inverse_X3 = 25;
inline constexpr int Debye_Amp_First = 26;  // the six amplitudes and distances of the Debye-like terms
inline constexpr int Debye_Amp_Last = 31;
inline constexpr int Debye_Dist_First = 32;
inline constexpr int Debye_Dist_Last = 37;
inline constexpr int Back_Profile_First = 291;  // the scales of the additional background profiles
inline constexpr int Back_Profile_Last = 300;
// A Laue pattern (Uni 10) keeps its instrument here in place of the powder globals: detector efficiency n (1-12,
// the first the synchrotron polarisation), absorption n (13-16 exponential A-D, or 13-18 pseudo-spherical), the
// absorption Chebyshev coefficients n of the horizontal (17-28) and vertical (29-40) variables, and incident-spectrum
// value n (41-100 Chebyshev coefficients, or 41-300 histogram fluxes).
constexpr int Eff(int n) { return n; }
constexpr int Abs(int n) { return 12 + n; }
constexpr int Abs_Cheb_H(int n) { return 16 + n; }
constexpr int Abs_Cheb_V(int n) { return 28 + n; }
constexpr int Flux(int n) { return 40 + n; }
inline constexpr int Eff_Count = 12;
inline constexpr int Abs_Cheb_Count = 12;
inline constexpr int Flux_Cheb_Count = 60;
inline constexpr int Flux_Max = 260;
}  // namespace glb

// Slots of an atom row: Atoms(i).Val, .Code and .Num (1 to NAT_P).
namespace atom {
inline constexpr int X = 1;
inline constexpr int Y = 2;
inline constexpr int Z = 3;
inline constexpr int Biso = 4;
inline constexpr int Occ = 5;
// Moment values: Rx, Ry, Rz, Ix, Iy, Iz (Cartesian) or Rm, Rphi, Rtheta, Im, Iphi, Itheta (spherical), then MagPh.
inline constexpr int Moment_First = 6;
inline constexpr int Rx = 6;
inline constexpr int Ry = 7;
inline constexpr int Rz = 8;
inline constexpr int Ix = 9;
inline constexpr int Iy = 10;
inline constexpr int Iz = 11;
inline constexpr int Rm = 6;
inline constexpr int Rphi = 7;
inline constexpr int Rtheta = 8;
inline constexpr int Im = 9;
inline constexpr int Iphi = 10;
inline constexpr int Itheta = 11;
inline constexpr int Moment_Last = 11;
inline constexpr int MagPh = 12;
inline constexpr int Rigid_Theta = 7;  // orientation of a rigid group at its first atom
inline constexpr int Rigid_Phi = 8;
// The other columns of a rigid-body atom: the option, the internal coordinates, the group origin, chi and the
// satellite's reference atoms.
inline constexpr int Rigid_P6 = 6;
inline constexpr int Rigid_R = 9;
inline constexpr int Rigid_The = 10;
inline constexpr int Rigid_Phi11 = 11;
inline constexpr int Rigid_X0 = 12;
inline constexpr int Rigid_Chi = 15;
inline constexpr int Rigid_Sat = 16;
inline constexpr int Beta11 = 13;
inline constexpr int Beta22 = 14;
inline constexpr int Beta33 = 15;
inline constexpr int Beta12 = 16;
inline constexpr int Beta13 = 17;
inline constexpr int Beta23 = 18;
inline constexpr int Beta_First = 13;
inline constexpr int Beta_Last = 18;
inline constexpr int Form_First = 19;  // form-factor and object parameters, seven to a line
// The displacement waves of a modulated atom, seven values a term from column 19: Rx, Ry, Rz (cosine), Ix, Iy,
// Iz (sine, Angstrom along a, b, c) and MagPh (turns); at most six terms.
inline constexpr int Wave_Values = 7;
inline constexpr int Wave_Max_Terms = 6;
constexpr int Wave(int term, int value) { return Form_First - 1 + Wave_Values * (term - 1) + value; }
}  // namespace atom

}  // namespace Vardex_Run_Data
