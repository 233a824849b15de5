#!/usr/bin/python3
"""scipy's natural cubic spline of the points of a file (one "x y" a line) at the equidistant grid from the first
to the last x with as many points; prints the values on one line. Usage: natural_spline.py POINTS_FILE."""
import sys

import numpy as np
from scipy.interpolate import CubicSpline

d = np.loadtxt(sys.argv[1], ndmin=2)
x, y = d[:, 0], d[:, 1]
grid = x[0] + np.arange(len(x)) * ((x[-1] - x[0]) / (len(x) - 1))
print(" ".join("%.9g" % v for v in CubicSpline(x, y, bc_type="natural")(grid)))
