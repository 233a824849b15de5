#!/usr/bin/python3
"""Writes the viewer's input-file fixtures: small .qvl files, their side files, and the values each one should give.

Each case is one .qvl file (with the side files it names) in tests/data/programs/recivue/inputs/, and one block of
expected.txt: a line "case NAME", then one line "KEY VALUE" per value the reader must give back (the keywords'
values as written here, the counts, the error message of a refused file), and "end". The viewer's tests read the
cases and the expectations from there, so that the values are written once, here.

Run from the project's root: /usr/bin/python3 tools/recivue_fixtures/make_inputs.py
"""
import os

OUT = "tests/data/programs/recivue/inputs"

NACL_CELL = "CELL 5.6402 5.6402 5.6402 90 90 90"
NACL = [NACL_CELL, "SPGR F m -3 m", "ATOM Na1 Na 0.0 0.0 0.0 0.80 0.0", "ATOM Cl1 Cl 0.5 0.5 0.5 1.10 0.0"]
PLAIN = ["CELL 4.0 5.0 6.0 90 100 90", "SPGR P 1 21/c 1"]

cases = []  # (name, qvl lines, {side file: lines}, [(key, value)])


def case(name, lines, expect, side=None):
    cases.append((name, lines, side or {}, expect))


# The defaults of a file that gives only its cell and group.
case("defaults", PLAIN, [("Input_Error", "F"), ("Title", ""), ("NCells", "1"), ("Dmin", "1.0"),
                         ("XYZ_Lim", "1.0"), ("Lambda", "1.54056"), ("Geometry", "-1"), ("Det_Dist", "0.0"),
                         ("Radiation", ""), ("Rad_Code", "XRA")])
case("wave_two_numbers", PLAIN + ["WAVE 1.5 0.7"],
     [("Input_Error", "T"), ("Message", "Error reading the Wavelength")])
case("lambda_two_numbers", PLAIN + ["LAMBDA 1.5 0.7"], [("Input_Error", "F"), ("Lambda", "1.5")])
case("three_cells", PLAIN + ["CELL 4.1 5.1 6.1 90 90 90", "CELL 4.2 5.2 6.2 90 90 120"],
     [("Input_Error", "F"), ("NCells", "3"), ("Cell2", "4.1 5.1 6.1 90 90 90"), ("Cell3", "4.2 5.2 6.2 90 90 120")])
case("four_cells", PLAIN + ["CELL 4.1 5.1 6.1 90 90 90", "CELL 4.2 5.2 6.2 90 90 120", "CELL 9 9 9 90 90 90"],
     [("Input_Error", "F"), ("NCells", "3"), ("Cell3", "4.2 5.2 6.2 90 90 120")])
case("cell_five_numbers", PLAIN + ["CELL 4.1 5.1 6.1 90 90", "TITLE never read"],
     [("Input_Error", "T"), ("NCells", "1"), ("Message", "The number of items for defining the Cell Parameters is wrong")])
# A title is free text: the keywords it holds are not the file's, wherever it stands.
case("title_with_keywords", ["TITLE Unit cell of NaCl: no wave, dmin, spgr nor lambda 2.0 read from here"] + NACL,
     [("Input_Error", "F"), ("Title", "Unit cell of NaCl: no wave, dmin, spgr nor lambda 2.0 read from here"),
      ("NCells", "1"), ("Dmin", "1.0"), ("Lambda", "1.54056")])
case("cell_last_line", ["SPGR P 1 21/c 1", "CELL 4.0 5.0 6.0 90 100 90", "DMIN 0.8", "CELL 3 3 3 90 90 90"],
     [("Input_Error", "F"), ("NCells", "2"), ("Dmin", "0.8"), ("Cell2", "3 3 3 90 90 90")])
case("second_cell_refused", PLAIN + ["CELL 1 1 1 60 60 180"],
     [("Input_Error", "T"), ("NCells", "2"), ("Message", "Bad cell parameters")])
case("first_cell_refused", ["CELL 1 1 1 60 60 180", "SPGR P 1"],
     [("Input_Error", "T"), ("NCells", "1"), ("Message", "The number of items for defining the Cell Parameters is wrong")])
case("title_cell_trap", ["TITLE Unit cell of a test", "CELL 4.0 5.0 6.0 90 100 90", "SPGR P 1 21/c 1"],
     [("Input_Error", "F"), ("NCells", "1"), ("Title", "Unit cell of a test")])
case("dmin_zero", PLAIN + ["D_MIN 0.0"], [("Input_Error", "T"), ("Message", "Error reading D_MIN: it must be positive")])
case("psd_detector_a", PLAIN + ["psd_data", "! a comment", "# another", "", "name_inst Detector-A",
                                "nh_nv_pixels 1024 512", "pixel_mm_hv 0.75 1.25"],
     [("Input_Error", "F"), ("Detector_Name", "Detector-A"), ("Pixels", "1024 512"), ("Pitches", "0.75 1.25"),
      ("Distance", "764.0"), ("Shape", "3")])
case("psd_bad_pixels", PLAIN + ["   PSD_DATA", "nh_nv_pixels 100 A"],
     [("Input_Error", "F"), ("Detector_Name", "M84"), ("Pixels", "640 256"), ("Pitches", "2.5 1.5625")])
case("psd_with_number", PLAIN + ["psd_data 5", "nh_nv_pixels 100 200"], [("Input_Error", "F"), ("Detector_Set", "F")])
for name, value, code in [("radiation_neutrons", "Neutrons", "NUC"),
                          ("radiation_neutron_diffraction", "neutron diffraction", "NUC"),
                          ("radiation_electrons", "electrons", "ELE"), ("radiation_synchrotron", "synchrotron", "XRA")]:
    case(name, PLAIN + ["RADIATION " + value], [("Input_Error", "F"), ("Radiation", value.lower()[:10]), ("Rad_Code", code)])

# Every keyword of the viewer with a value of its own; Laue is read because the file gives no group.
case("every_keyword",
     ["TITLE Round trip of the viewer's keywords", "CELL 4.0 5.0 6.0 90 100 90", "CELL 4.5 5.5 6.5 90 90 90",
      "LAUE 2/m", "RADIATION Neutrons", "D_MIN 1.25", "WAVE 0.8123", "HKLFIL every_keyword.hkl",
      "REFFIL every_keyword.spots", "DETSAMP 488.5", "DIFGEOM 3", "ANGFIL every_keyword.ang", "psd_data",
      "name_inst D19-bank", "nh_nv_pixels 320 128", "pixel_mm_hv 2.0 1.0"],
     [("Input_Error", "F"), ("Title", "Round trip of the viewer's keywords"), ("NCells", "2"),
      ("Cell2", "4.5 5.5 6.5 90 90 90"), ("Laue", "2/m"), ("Radiation", "neutrons"), ("Dmin", "1.25"),
      ("Lambda", "0.8123"), ("Hkl_File", "every_keyword.ang"), ("Ref_File", "every_keyword.spots"),
      ("Det_Dist", "488.5"), ("Geometry", "3"), ("Detector_Name", "D19-bank"), ("Pixels", "320 128"),
      ("Pitches", "2.0 1.0"), ("NRef", "2"), ("Ref1", "1 0 0 10.5 0.5"), ("N_Ref_Points", "2"),
      ("Spot2", "0.5 1.0 -1.5 33.0"), ("NData", "2"), ("Ang2", "21.0 1.5 11.0"), ("Ang_Loaded", "T")],
     {"every_keyword.hkl": ["1 0 0 10.5 0.5", "0 1 1 20.25 1.0"],
      "every_keyword.spots": ["0.0 0.5 0.0 12.0", "0.5 1.0 -1.5 33.0"],
      "every_keyword.ang": ["20.0 1.0 10.0", "21.0 1.5 11.0"]})

# ---- side files ----
HKL5 = ["1 1 1 10.0 1.0", "2 0 0 20.0 2.0", "2 2 0 30.0 3.0"]
HKL6 = ["1 1 1 10.0 9.0 1.0", "2 0 0 20.0 19.0 2.0", "2 2 0 30.0 29.0 3.0"]
case("hkl5_blank_last_atoms", NACL + ["D_MIN 3.0", "HKLFIL blank_last.hkl"],
     [("Input_Error", "F"), ("Generated", "T")], {"blank_last.hkl": HKL5 + [""]})
case("hkl5_no_atoms", PLAIN + ["HKLFIL five.hkl"],
     [("Input_Error", "F"), ("NRef", "3"), ("Ref2", "2 0 0 20.0 2.0"), ("Fc2", "0.0")], {"five.hkl": HKL5})
case("hkl6_no_atoms", PLAIN + ["HKLFIL six.hkl"],
     [("Input_Error", "F"), ("NRef", "3"), ("Ref3", "2 2 0 30.0 3.0"), ("Fc3", "29.0")], {"six.hkl": HKL6})
case("hkl6_atoms", NACL + ["D_MIN 3.0", "HKLFIL six.hkl"], [("Input_Error", "F"), ("Generated", "T")],
     {"six.hkl": HKL6})
case("hkl_comment_and_four", PLAIN + ["HKLFIL comment.hkl"],
     [("Input_Error", "F"), ("NRef", "3"), ("Ref1", "0 0 0 0.0 0.0"), ("Ref2", "0 0 0 0.0 0.0"), ("S2_Of", "2 0 0")],
     {"comment.hkl": ["! observed at 300 K", "2 0 0 15.0", "1 1 1 10.0 1.0"]})
case("hkl_missing", PLAIN + ["HKLFIL not_there.hkl"],
     [("Input_Error", "T"), ("Message", "Reflection file not_there.hkl not found. Please check it!")])
case("hkl_empty", PLAIN + ["HKLFIL empty.hkl"], [("Input_Error", "T"), ("Message", "No lines could be read for empty.hkl")],
     {"empty.hkl": None})
case("hkl_folder", PLAIN + ["HKLFIL a_folder"],
     [("Input_Error", "T"), ("Message", "Reflection file a_folder is a folder. Please check it!")])
case("spots_seven_of_ten", PLAIN + ["REFFIL ten.spots"],
     [("Input_Error", "F"), ("NData", "7"), ("N_Ref_Points", "7"), ("Spot1", "0.1 0.0 0.0 1.0"),
      ("Spot7", "0.7 0.0 0.0 7.0")],
     {"ten.spots": ["0.1 0 0 1", "header text", "0.2 0 0 2", "0.3 0 0 3", "1 2 3", "0.4 0 0 4", "",
                    "0.5 0 0 5", "0.6 0 0 6", "0.7 0 0 7"]})
case("spots_none_valid", PLAIN + ["REFFIL none.spots"],
     [("Input_Error", "T"), ("NData", "0"), ("Message", "No valid reflections information could be read for none.spots")],
     {"none.spots": ["1 2 3", "text"]})
case("angles_no_difgeom", PLAIN + ["ANGFIL nb0d.ang"],
     [("Input_Error", "T"), ("Ang_Loaded", "F"), ("Message", "Diffractometer Geometry not known!")],
     {"nb0d.ang": ["20.0 1.0 10.0"]})
case("angles_nb0d_four", PLAIN + ["DIFGEOM 3", "ANGFIL nb0d_four.ang"],
     [("Input_Error", "T"), ("Ang_Loaded", "F"), ("Ang1", "20.0 1.0 10.0"),
      ("Message", "Error reading the angles for (NB+0D)")],
     {"nb0d_four.ang": ["20.0 1.0 10.0", "20.0 1.0 10.0 5.0"]})
case("angles_blank_line", PLAIN + ["DIFGEOM 0", "ANGFIL blank.ang"],
     [("Input_Error", "T"), ("Message", "Error reading the angles for (bisecting geometry)")],
     {"blank.ang": ["10.0 20.0 30.0", "", "11.0 21.0 31.0"]})
case("angles_4c2d", PLAIN + ["DIFGEOM 2", "ANGFIL fourc.ang"],
     [("Input_Error", "F"), ("Ang_Loaded", "T"), ("NData", "1"), ("Slots1", "30 0 15 40 50 1.5 -2.5 0 0 0")],
     {"fourc.ang": ["30 15 40 50 1.5 -2.5"]})
case("angles_with_ed", PLAIN + ["DIFGEOM 1", "ELDFIL planes.ed", "ANGFIL any.ang"],
     [("Input_Error", "F"), ("Geometry", "5"), ("ED_Loaded", "T"), ("Ang_Loaded", "T"), ("NData", "2"),
      ("Slots2", "0 0 0 0 0 0 0 0 0 0")],
     {"planes.ed": ["reciprocal_bases", "0.2 0.3 90", "end_reciprocal_bases"], "any.ang": ["1 2 3 4", "5 6"]})
case("ed_missing", PLAIN + ["ELDFIL nothing.ed"],
     [("Input_Error", "T"), ("Message", "Electron diffraction file not found. Please check it!")])
case("difgeom_two", PLAIN + ["DIFGEOM 3 4"], [("Input_Error", "T"), ("Message", "Error reading the Diffractometer Geometry")])
case("detsamp_two", PLAIN + ["DETSAMP 3 4"],
     [("Input_Error", "T"), ("Message", "Error reading the Distance between Detector and Sample")])


def write(path, lines):
    with open(path, "w") as f:
        for line in lines:
            f.write(line + "\n")


def main():
    os.makedirs(OUT, exist_ok=True)
    os.makedirs(os.path.join(OUT, "a_folder"), exist_ok=True)
    # git keeps no empty folder: the folder holds one file that is never read.
    write(os.path.join(OUT, "a_folder", "kept"), ["a folder where a reflection file is named"])
    with open(os.path.join(OUT, "expected.txt"), "w") as out:
        for name, lines, side, expect in cases:
            write(os.path.join(OUT, name + ".qvl"), lines)
            for file, content in side.items():
                write(os.path.join(OUT, file), content or [])
            out.write("case %s\n" % name)
            for key, value in expect:
                out.write("%s %s\n" % (key, value))
            out.write("end\n")


if __name__ == "__main__":
    main()
