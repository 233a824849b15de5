#!/usr/bin/python3
"""Golden files of the binary exports, made from the layouts of the file formats alone.

Writes into tests/data/structfiles/golden/ (or the folder given as the first argument):
  vts_2x2x2_cubic10.vts      the VTK structured grid of a 2x2x2 grid over 0..1 in a cubic cell of 10 A
  pgrid_2x2x2_title34.pgrid  the binary grid file of the same grid, kind "P", single precision
  ggrid_2x2x2_title34.ggrid  the same grid, kind "G"
  pgrid_2x2x2_title34_dp.pgrid  the same grid in double precision, kind "P"

The files are byte streams compared byte for byte, so they carry no banner; this script is their source.
The grid values are 1.5, 2.5, ..., 8.5 with the first index fastest; the title is 34 characters.
"""
import os
import struct
import sys

NA = NB = NC = 2
VALUES = [1.5 + n for n in range(NA * NB * NC)]
TITLE = "Spin density of Fe1, P m -3 m grid"
CELL = (10.0, 10.0, 10.0, 90.0, 90.0, 90.0)
assert len(TITLE) == 34


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def vts():
    ntot = NA * NB * NC
    lines = [
        '<?xml version="1.0"?>',
        '<VTKFile byte_order="LittleEndian" version="0.1" type="StructuredGrid">',
        '<StructuredGrid WholeExtent="0 %d 0 %d 0 %d">' % (NA - 1, NB - 1, NC - 1),
        '<Piece Extent="0 %d 0 %d 0 %d">' % (NA - 1, NB - 1, NC - 1),
        "<Points>",
        '<DataArray NumberOfComponents="3" offset="0" type="Float32" Name="points" format="appended"/>',
        "</Points>",
        '<PointData scalars="density">',
        '<DataArray NumberOfComponents="1" offset="%d" type="Float32" Name="density" format="appended"/>'
        % (12 * ntot + 4),
        "</PointData>",
        "</Piece>",
        "</StructuredGrid>",
        '<AppendedData encoding="raw">',
    ]
    out = "".join(l + "\n" for l in lines).encode("ascii") + b"_"
    out += struct.pack("<I", 12 * ntot)
    # Cubic cell of 10 A: the crystal-to-Cartesian matrix is 10 times the identity; limits 0 to 1.
    for k in range(NC):
        for j in range(NB):
            for i in range(NA):
                out += struct.pack("<3f", 10.0 * f32(i / NA), 10.0 * f32(j / NB), 10.0 * f32(k / NC))
    out += struct.pack("<I", 4 * ntot)
    out += struct.pack("<%df" % ntot, *VALUES)
    out += b"\n</AppendedData>\n</VTKFile>\n"
    return out


def grid(kind_flag, real):
    ntot = NA * NB * NC
    out = struct.pack("<4i", 3, 0, 0, 0)
    out += TITLE.ljust(79)[:79].encode("ascii") + b"\n"
    out += struct.pack("<4i", kind_flag, 0, 1, 3)
    out += struct.pack("<4i", NA, NB, NC, ntot)
    out += struct.pack("<6f", *CELL)
    assert len(out) == 152
    out += struct.pack("<%d%s" % (ntot, real), *VALUES)
    return out


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "tests", "data", "structfiles", "golden")
    files = {
        "vts_2x2x2_cubic10.vts": vts(),
        "pgrid_2x2x2_title34.pgrid": grid(1, "f"),
        "ggrid_2x2x2_title34.ggrid": grid(0, "f"),
        "pgrid_2x2x2_title34_dp.pgrid": grid(1, "d"),
    }
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
        print(name, len(data), "bytes")


if __name__ == "__main__":
    main()
