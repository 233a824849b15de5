// A picture of the kit's primitives in user units 0 to 10 across and 0 to 5 up: a solid red rectangle, a solid
// blue circle, a green outline rectangle, a hatched magenta ellipse, a thick black line, a palette-coloured
// triangle and three texts left, centred and right of x = 5.
#pragma once

#include "kit/kit.hpp"

namespace kit_demo {

inline constexpr int PaletteOrange = 120;

inline void draw_primitives_demo() {
  namespace K = vx::kit;
  K::IGrArea(0.0, 0.0, 1.0, 1.0);
  K::IGrUnits(0.0, 0.0, 10.0, 5.0);
  K::IGrAreaClear();
  K::IGrFillPattern(K::FillSolid);
  K::IGrColour("Red");
  K::IGrRectangle(1.0, 1.0, 3.0, 2.0);
  K::IGrColourN(255 * 65536);
  K::IGrCircle(7.5, 2.5, 0.8);
  K::IGrFillPattern(K::FillOutline);
  K::IGrColour("green");
  K::IGrRectangle(0.5, 3.0, 2.5, 4.5);
  K::IGrFillPattern(K::FillHatched, 3, 1);
  K::IGrColourN(255 + 65536 * 255);
  K::IGrEllipse(8.5, 1.0, 1.0, 0.5);
  K::IGrFillPattern(K::FillSolid);
  K::IGrPaletteRGB(PaletteOrange, 255, 128, 0);
  K::IGrColourIndex(PaletteOrange);
  K::IGrTriangle(3.5, 0.2, 4.5, 0.2, 4.0, 0.8);
  K::IGrColourN(0);
  K::IGrLineWidth(5);
  K::IGrJoin(3.0, 4.0, 9.0, 4.0);
  K::IGrLineWidth(1);
  K::WGrTextFont(K::FontSans, 0, 0.02, 0.08);
  K::IGrCharJustify("L");
  K::WGrTextString(5.0, 3.2, "Left");
  K::IGrCharJustify("C");
  K::WGrTextString(5.0, 2.6, "Centre");
  K::IGrCharJustify("R");
  K::WGrTextString(5.0, 2.0, "Right");
  K::IGrCharJustify("L");
}

}  // namespace kit_demo
