// Tests' write access to the run-sized arrays, under the names the engine's arrays have.
#pragma once

#include "dimensions/Vardex_Dimensions.hpp"
#include "test_access.hpp"

// Test files alias this namespace as D: it reads as the dimensions module and writes every array.
namespace Vardex_Dimensions::Test_Writes {
using namespace Vardex_Dimensions;
// Each name here is a reference to the member of the one Array_Store, so a write through it lands
// in the array itself and stays there for later tests of the process. A qualified D::NAMPAR finds
// this declaration first; the using-directive above is consulted only for names not declared here.
// Use the alias rather than a using-directive for this namespace: that would bring both
// declarations of a name into view, and a plain YC would be ambiguous.
inline constexpr auto& NAMPAR = Vardex_Test_Access::arrays<Array_Store>().NAMPAR;
inline constexpr auto& ILI = Vardex_Test_Access::arrays<Array_Store>().ILI;
inline constexpr auto& NUMPAR = Vardex_Test_Access::arrays<Array_Store>().NUMPAR;
inline constexpr auto& JPOUT = Vardex_Test_Access::arrays<Array_Store>().JPOUT;
inline constexpr auto& IANA = Vardex_Test_Access::arrays<Array_Store>().IANA;
inline constexpr auto& SHF = Vardex_Test_Access::arrays<Array_Store>().SHF;
inline constexpr auto& VLIM1 = Vardex_Test_Access::arrays<Array_Store>().VLIM1;
inline constexpr auto& VLIM2 = Vardex_Test_Access::arrays<Array_Store>().VLIM2;
inline constexpr auto& VL_Ch = Vardex_Test_Access::arrays<Array_Store>().VL_Ch;
// constexpr fixes which array the name stands for, not its contents: elements stay writable, and
// an assignment to the whole name assigns to the array instead of rebinding the reference.
inline constexpr auto& DERIV = Vardex_Test_Access::arrays<Array_Store>().DERIV;
inline constexpr auto& VX = Vardex_Test_Access::arrays<Array_Store>().VX;
inline constexpr auto& DVX = Vardex_Test_Access::arrays<Array_Store>().DVX;
inline constexpr auto& VALX = Vardex_Test_Access::arrays<Array_Store>().VALX;
inline constexpr auto& SVALX = Vardex_Test_Access::arrays<Array_Store>().SVALX;
inline constexpr auto& RJAC = Vardex_Test_Access::arrays<Array_Store>().RJAC;
inline constexpr auto& SOLUC = Vardex_Test_Access::arrays<Array_Store>().SOLUC;
inline constexpr auto& TANN = Vardex_Test_Access::arrays<Array_Store>().TANN;
inline constexpr auto& TANN2 = Vardex_Test_Access::arrays<Array_Store>().TANN2;
inline constexpr auto& HSS = Vardex_Test_Access::arrays<Array_Store>().HSS;
inline constexpr auto& DERSTO = Vardex_Test_Access::arrays<Array_Store>().DERSTO;
inline constexpr auto& SPEC_REF = Vardex_Test_Access::arrays<Array_Store>().SPEC_REF;
inline constexpr auto& IREFS = Vardex_Test_Access::arrays<Array_Store>().IREFS;
// The spelling, case included, has to match the engine's name, otherwise D::extraSXinfo would pass
// over this reference and find the engine's own declaration.
inline constexpr auto& extraSXinfo = Vardex_Test_Access::arrays<Array_Store>().extraSXinfo;
inline constexpr auto& WGHT = Vardex_Test_Access::arrays<Array_Store>().WGHT;
inline constexpr auto& MLT = Vardex_Test_Access::arrays<Array_Store>().MLT;
inline constexpr auto& ICOD = Vardex_Test_Access::arrays<Array_Store>().ICOD;
inline constexpr auto& IHKL = Vardex_Test_Access::arrays<Array_Store>().IHKL;
inline constexpr auto& Code_ph = Vardex_Test_Access::arrays<Array_Store>().Code_ph;
inline constexpr auto& FF = Vardex_Test_Access::arrays<Array_Store>().FF;
inline constexpr auto& FHASEN = Vardex_Test_Access::arrays<Array_Store>().FHASEN;
inline constexpr auto& HALFL = Vardex_Test_Access::arrays<Array_Store>().HALFL;
inline constexpr auto& HALFG = Vardex_Test_Access::arrays<Array_Store>().HALFG;
inline constexpr auto& GAM = Vardex_Test_Access::arrays<Array_Store>().GAM;
inline constexpr auto& GGI = Vardex_Test_Access::arrays<Array_Store>().GGI;
inline constexpr auto& CCI = Vardex_Test_Access::arrays<Array_Store>().CCI;
inline constexpr auto& ALFI = Vardex_Test_Access::arrays<Array_Store>().ALFI;
inline constexpr auto& BETI = Vardex_Test_Access::arrays<Array_Store>().BETI;
inline constexpr auto& SL_I = Vardex_Test_Access::arrays<Array_Store>().SL_I;
inline constexpr auto& DL_I = Vardex_Test_Access::arrays<Array_Store>().DL_I;
inline constexpr auto& ASFA = Vardex_Test_Access::arrays<Array_Store>().ASFA;
inline constexpr auto& BSFA = Vardex_Test_Access::arrays<Array_Store>().BSFA;
inline constexpr auto& FOBS = Vardex_Test_Access::arrays<Array_Store>().FOBS;
inline constexpr auto& SIGM = Vardex_Test_Access::arrays<Array_Store>().SIGM;
inline constexpr auto& CORR = Vardex_Test_Access::arrays<Array_Store>().CORR;
inline constexpr auto& REFS = Vardex_Test_Access::arrays<Array_Store>().REFS;
inline constexpr auto& Mhv = Vardex_Test_Access::arrays<Array_Store>().Mhv;
// Indexed from 1, with the pattern second. write_calculated_counts puts TXV(npts, 1) in its header
// as the end of the range, beside Thmin and Step, so a test that changes it must keep the three in
// step: Thmin 10, Step 0.05 and 101 points need 15.
inline constexpr auto& TXV = Vardex_Test_Access::arrays<Array_Store>().TXV;
inline constexpr auto& Y = Vardex_Test_Access::arrays<Array_Store>().Y;
inline constexpr auto& VAR = Vardex_Test_Access::arrays<Array_Store>().VAR;
// write_calculated_counts adds the elements of YC and BK at the same (i, 1) for each count: 90 and
// 10 with two decimals are written as 100.00. write_calculated_pattern takes its second term from
// Background_Value instead.
inline constexpr auto& YC = Vardex_Test_Access::arrays<Array_Store>().YC;
inline constexpr auto& BK = Vardex_Test_Access::arrays<Array_Store>().BK;
inline constexpr auto& KR = Vardex_Test_Access::arrays<Array_Store>().KR;
// An array added to Array_Store needs its own line in this list; without it, D:: followed by its
// name reaches only what the engine's namespace declares.
inline constexpr auto& IWW = Vardex_Test_Access::arrays<Array_Store>().IWW;
}  // namespace Vardex_Dimensions::Test_Writes
