// Geometry module: labelled point lists.
#include "geometry/ORVL_Geometry_Calculations.hpp"

namespace ORVL_Geometry_Calculations {

void Allocate_Point_List(int n, Point_List& points, int& status) {
  if (n < 1) {
    status = 1;
    return;
  }
  status = 0;
  if (!points.Names.allocated()) points.Names.allocate(n);
  if (!points.Codes.allocated()) points.Codes.allocate(n);
  if (!points.Coordinates.allocated()) points.Coordinates.allocate(3, n);
  for (int i = 1; i <= points.Names.size(); ++i) points.Names(i) = "";
  points.Codes.fill_zero();
  points.Coordinates.fill_zero();
  points.Count = 0;
}

void Release_Point_List(Point_List& points) {
  points.Names.deallocate();
  points.Codes.deallocate();
  points.Coordinates.deallocate();
}

}  // namespace ORVL_Geometry_Calculations
