#!/usr/bin/python3
"""A developer's checker: reads SHELX .ins/.res files with python3-cctbx (xray.structure.from_shelx) and prints
what cctbx finds in each (cell, space group, sites with occupancy and U), so that a file the calculator wrote can
be compared with the structure it came from.

    /usr/bin/python3 tools/tabrix/check_shelx.py tests/data/tabrix/shelxl_job/job_from_import.ins
"""
import sys

from cctbx import xray


def check(path):
    xs = xray.structure.from_shelx(filename=path)
    print("%s: cell %s" % (path, " ".join("%.4f" % v for v in xs.unit_cell().parameters())))
    print("  group %s (%d)" % (xs.space_group_info().symbol_and_number(), xs.space_group().order_z()))
    for sc in xs.scatterers():
        print("  %-4s %8.5f %8.5f %8.5f occ %.5f U %.5f" % (sc.label, sc.site[0], sc.site[1], sc.site[2],
                                                             sc.occupancy, sc.u_iso))


if __name__ == "__main__":
    for name in sys.argv[1:]:
        check(name)
