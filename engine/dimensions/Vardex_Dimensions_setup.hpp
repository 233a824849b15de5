// Run-sized arrays written by the set-up and the codes and reflection lists it builds, and no other module.
#pragma once

#include "dimensions/Vardex_Dimensions.hpp"

namespace Vardex_Dimensions {

// The arrays this stage fills.
struct Setup_Arrays_Access {
  // Each entry binds a reference to the member of Array_Store::Arrays, not to a copy, so a write
  // through it lands in the one shared store. A constexpr reference needs a target with static
  // storage, which is why these can be fixed at compile time and need no set-up call.
  static constexpr auto& NAMPAR = Array_Store::Arrays.NAMPAR;
  // The search and update access structs bind this same array, so a value stored here lasts only
  // until one of those stages writes the element again.
  static constexpr auto& VALX = Array_Store::Arrays.VALX;
  static constexpr auto& VLIM1 = Array_Store::Arrays.VLIM1;
  static constexpr auto& VLIM2 = Array_Store::Arrays.VLIM2;
  // The searches and the structure factors also write this storage; its contents belong to
  // whichever stage wrote last.
  static constexpr auto& DERIV = Array_Store::Arrays.DERIV;
  static constexpr auto& SPEC_REF = Array_Store::Arrays.SPEC_REF;
  static constexpr auto& IREFS = Array_Store::Arrays.IREFS;
  static constexpr auto& extraSXinfo = Array_Store::Arrays.extraSXinfo;
  static constexpr auto& MLT = Array_Store::Arrays.MLT;
  static constexpr auto& ICOD = Array_Store::Arrays.ICOD;
  static constexpr auto& IHKL = Array_Store::Arrays.IHKL;
  static constexpr auto& Code_ph = Array_Store::Arrays.Code_ph;
  static constexpr auto& FF = Array_Store::Arrays.FF;
  static constexpr auto& FHASEN = Array_Store::Arrays.FHASEN;
  static constexpr auto& HALFL = Array_Store::Arrays.HALFL;
  static constexpr auto& HALFG = Array_Store::Arrays.HALFG;
  static constexpr auto& GAM = Array_Store::Arrays.GAM;
  static constexpr auto& GGI = Array_Store::Arrays.GGI;
  static constexpr auto& CCI = Array_Store::Arrays.CCI;
  static constexpr auto& ALFI = Array_Store::Arrays.ALFI;
  static constexpr auto& BETI = Array_Store::Arrays.BETI;
  static constexpr auto& SL_I = Array_Store::Arrays.SL_I;
  static constexpr auto& DL_I = Array_Store::Arrays.DL_I;
  // ASFA, BSFA, Mhv and FHASEN are also bound for the structure factors, which refill them as they
  // calculate; do not count on set-up values outlasting that.
  static constexpr auto& ASFA = Array_Store::Arrays.ASFA;
  static constexpr auto& BSFA = Array_Store::Arrays.BSFA;
  static constexpr auto& Mhv = Array_Store::Arrays.Mhv;
  static constexpr auto& FOBS = Array_Store::Arrays.FOBS;
  static constexpr auto& SIGM = Array_Store::Arrays.SIGM;
  static constexpr auto& CORR = Array_Store::Arrays.CORR;
  static constexpr auto& REFS = Array_Store::Arrays.REFS;
  static constexpr auto& TXV = Array_Store::Arrays.TXV;
  static constexpr auto& Y = Array_Store::Arrays.Y;
  // The structure factors keep table data of their own in the rows after the points, here and in
  // BK. Clearing whole columns rather than the point rows would therefore wipe those too.
  static constexpr auto& VAR = Array_Store::Arrays.VAR;
  static constexpr auto& BK = Array_Store::Arrays.BK;
};

// The files of the owner alias this namespace as D: it reads as the module and writes the arrays above.
namespace Setup_Writes {
using namespace Vardex_Dimensions;
// A qualified lookup takes a name declared directly in this namespace before it follows the
// using-directive, so D::NAMPAR is this reference and hides a module name spelt the same, without
// ambiguity.
inline constexpr auto& NAMPAR = Setup_Arrays_Access::NAMPAR;
inline constexpr auto& VALX = Setup_Arrays_Access::VALX;
inline constexpr auto& VLIM1 = Setup_Arrays_Access::VLIM1;
inline constexpr auto& VLIM2 = Setup_Arrays_Access::VLIM2;
inline constexpr auto& DERIV = Setup_Arrays_Access::DERIV;
inline constexpr auto& SPEC_REF = Setup_Arrays_Access::SPEC_REF;
inline constexpr auto& IREFS = Setup_Arrays_Access::IREFS;
inline constexpr auto& extraSXinfo = Setup_Arrays_Access::extraSXinfo;
inline constexpr auto& MLT = Setup_Arrays_Access::MLT;
inline constexpr auto& ICOD = Setup_Arrays_Access::ICOD;
inline constexpr auto& IHKL = Setup_Arrays_Access::IHKL;
inline constexpr auto& Code_ph = Setup_Arrays_Access::Code_ph;
inline constexpr auto& FF = Setup_Arrays_Access::FF;
inline constexpr auto& FHASEN = Setup_Arrays_Access::FHASEN;
inline constexpr auto& HALFL = Setup_Arrays_Access::HALFL;
inline constexpr auto& HALFG = Setup_Arrays_Access::HALFG;
inline constexpr auto& GAM = Setup_Arrays_Access::GAM;
inline constexpr auto& GGI = Setup_Arrays_Access::GGI;
inline constexpr auto& CCI = Setup_Arrays_Access::CCI;
inline constexpr auto& ALFI = Setup_Arrays_Access::ALFI;
inline constexpr auto& BETI = Setup_Arrays_Access::BETI;
inline constexpr auto& SL_I = Setup_Arrays_Access::SL_I;
inline constexpr auto& DL_I = Setup_Arrays_Access::DL_I;
inline constexpr auto& ASFA = Setup_Arrays_Access::ASFA;
inline constexpr auto& BSFA = Setup_Arrays_Access::BSFA;
inline constexpr auto& Mhv = Setup_Arrays_Access::Mhv;
inline constexpr auto& FOBS = Setup_Arrays_Access::FOBS;
inline constexpr auto& SIGM = Setup_Arrays_Access::SIGM;
inline constexpr auto& CORR = Setup_Arrays_Access::CORR;
inline constexpr auto& REFS = Setup_Arrays_Access::REFS;
inline constexpr auto& TXV = Setup_Arrays_Access::TXV;
inline constexpr auto& Y = Setup_Arrays_Access::Y;
inline constexpr auto& VAR = Setup_Arrays_Access::VAR;
// A name not redeclared in this list, such as N_PATT, is found through the using-directive as the
// module declares it. An array newly written by this stage therefore needs an entry both in the
// struct and here.
inline constexpr auto& BK = Setup_Arrays_Access::BK;
}  // namespace Setup_Writes

}  // namespace Vardex_Dimensions
