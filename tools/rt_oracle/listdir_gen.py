#!/usr/bin/env python3
"""Remakes tests/data/rt/listdir_read.tsv and listdir_write.tsv from the gfortran run time.

    python3 tools/rt_oracle/listdir_gen.py      (needs gfortran; run from the repository root)

listdir_read.f90 is given the read cases below and prints what gfortran reads; listdir_write.f90
prints list-directed output of chosen values. The tests compare the C++ layer with every row.
"""
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
HERE = os.path.join(ROOT, "tools", "rt_oracle")
OUT = os.path.join(ROOT, "tests", "data", "rt")
T = "\t"


def read_cases():
    cases = []

    def add(kind, n, *recs):
        cases.append((kind, n, list(recs)))

    # Separators: blanks, tabs, commas, commas with blanks, doubled commas (nulls), trailing commas.
    for s in ["1 2 3", "1,2,3", "1 , 2 , 3", "1\t2\t3", " \t1,\t2 ,3 ", "1,,3", ",2,3", "1,2,",
              "1,2,,", ",,", ", ,", "1 2", "1,,", "  1   2   3   4", "1, ,3", "1 ,, 3", "1\t,\t2,3",
              ",", "1;2;3", "1 ; 2 3", "1,2;3"]:
        add("i", 3, s)
    # Slashes end the read.
    for s in ["1 /", "1/", "1 2/ 3", "/", " / 5 6", "1,/", "1,,/", "1 2 3 /", "'a'/", "1 / junk ;;"]:
        add("i", 3, s)
    # Repeat counts and repeated nulls.
    for s in ["3*7", "2*5 9", "2* 9", "3*", "1 2*", "2*,4", "0*5 1 2", "*5 1 2", "2*-1 3", "4*1", "2 * 3",
              "2*/", "1*1 1*2 1*3", "10*4", "2*3*4", "2*,", "3 2*"]:
        add("i", 3, s)
    # Integers, good and bad.
    for s in ["+5", "-0", "007", "2147483647", "-2147483648", "2147483648", "-2147483649", "99999999999",
              "1.5", "1e3", "12a", "a", "--1", "+", "-", "0x10", "1 2", ".5", "1+2", "'7'", "T", "  42  ",
              "4 2", "5;", "1,\t2"]:
        add("i", 2 if s in ("1 2", "4 2", "1,\t2") else 1, s)
    for s in ["9223372036854775807", "-9223372036854775808", "9223372036854775808", "123456789012", "-1"]:
        add("k", 1, s)
    # Reals: F, E, D forms, bare signs in exponents, blanks, specials, huge and tiny.
    reals = ["1", "1.", ".5", "-.5", "+1.25", "1.5e3", "1.5E+03", "1.5d3", "1.5D-3", "1.5q3", "1+3", "1-3",
             "1.5+3", "2.e-1", "1e", "1e+", "e5", ".", "-", "+", ".e1", "0.1", "-0.0", "0", "3.4028235e38",
             "3.5e38", "1e39", "-1e39", "1.17549435e-38", "1e-38", "1e-45", "1.4e-45", "7e-46", "1e-50",
             "123456789", "16777217", "0.333333333333333333333", "1.0000000596046448",
             "1.00000005960464477539062500001", "Inf", "-Inf", "+inf", "Infinity", "-infinity", "infin",
             "NaN", "nan", "-NaN", "NaN()", "NaN(0x1)", "nanx", "1.5.", "1.5a", "1,5", "1;5", "abc",
             "1.5 2.5", "1e1.5", "1e 5", "1.0E+0005", "0.0000000000000000000000000000000000000000001", "5.e0",
             "1d", "2*1.5", "'1.5'", "T", "1..2", "1e-", "99999999999999999999999", "-1.5e-40", "1.5/"]
    for s in reals:
        add("r", 2 if s in ("1.5 2.5", "1,5", "2*1.5") else 1, s)
    for s in ["1", "0.1", "0.1d0", "1.7976931348623157e308", "1.8e308", "2.2250738585072014d-308", "4.9e-324",
              "2e-324", "1d-400", "0.30000000000000004", "3.141592653589793238462643", "1+300", "1.5Q10",
              "-0d0", "Inf", "NaN", "1e309", "123456789012345678901234567890", "9007199254740993",
              "2.5000000000000001", "1.0000000000000002220446049250313080847263336181640625"]:
        add("d", 1, s)
    # Logicals.
    for s in ["T", "F", "t", "f", ".TRUE.", ".false.", ".T.", ".F", "true", "False", "tx", "fish", ".tru",
              "TRUE.", ".t", "1", "0", "x", "'T'", ".", "T,F", "T F", ",T", "2*T", "T/", ".true.,.false.",
              "t123", ".t.x", "  .F.  ", "Tab\tF", "T;F", "F;"]:
        add("l", 2, s)
    # Characters: quoted, doubled quotes, unquoted, long, across records.
    for s in ["'abc'", '"abc"', "'it''s'", '"say ""hi"""', "abc def", "'a b c' x", "'abcdefghijk'",
              "abcdefghijkl mn", "'' x", "'a,b' c", "a,b", "a/b c", "'a/b' c", "x'y' z", "'unterminated",
              "2*ab", "2*'a b'", "3*", "'a' 'b'", "'a''''b'", "abc,  ,def", "ab\tcd", " 'q' , 'r' ", "1 2",
              "T F", ",x", "x;y z", "'a'b c", '"it\'s" x', "/"]:
        add("a", 2, s)
    # Complex.
    for s in ["(1,2)", "(1.5, -2.5)", "( 1 , 2 )", "(1 2)", "(1,2", "1,2", "(1,)", "(,2)", "2*(1,2)",
              "(1e3,2d-1)", "(1;2)", "(1,2) (3,4)", "(1,2),(3,4)", "(inf,nan)", "(a,b)", "()", "(1,2)x"]:
        add("c", 2, s)
    for s in ["(1,2)", "(0.1,0.2)", "(1d300,-1d-300)", "(1,2) 7"]:
        add("z", 1, s)
    # Mixed lists.
    for s in ["3 2.5 word t", "3,2.5,'two words',.false.", "3 2.5 /", ",,,F", "3 x word t", "3 2.5 word x",
              "1*3 1*2.5 1*w 1*t", "3 2.5 w", "3\t2.5\tw\tT"]:
        add("m1", 1, s)
    for s in ["name 5", "'name' 5", "name, 5", "5 5", "'a b' 6", "name;5", "n/5"]:
        add("m2", 1, s)
    for s in ["1.5 2 3.5", "1.5 2.5 3.5", "1 2 3", "1.5,2e0,3"]:
        add("m3", 1, s)
    for s in ["T abc", "F 'x y'", "t, z", "tt uu", ".t. v", "F/"]:
        add("m4", 1, s)
    # Reads over several records, empty records, slashes on later records, short files.
    add("i", 3, "1", "2", "3")
    add("i", 3, "1 2", "3 4", "5")
    add("i", 3, "", "1 2 3")
    add("i", 3, "1,", "2,", "3")
    add("i", 3, "1,", ",3")
    add("i", 3, "1", "/", "2 3")
    add("i", 3, "1 2")
    add("i", 3, "1", "")
    add("i", 3, "1", " ", "2", "3 4")
    add("i", 3, "2*", "5")
    add("i", 3, "1 2 3 4 5", "6")
    add("i", 1, "bad", "2")
    add("i", 2, "1 x", "3")
    add("r", 2, "1.5", "", "2.5", "after")
    add("r", 2, "1.5,", "2.5")
    add("a", 2, "'abc", "def'", "next")
    add("a", 2, "'abc", "def' ghi", "next")
    add("a", 2, "abc", "def", "next")
    add("l", 3, "T", "F", "T")
    add("c", 1, "(1,", "2)", "next")
    add("c", 1, "(1", ",2)", "next")
    add("m1", 1, "3", "2.5", "word", "t", "next")
    add("m2", 1, "", "", "x", "9", "next")
    add("i", 2, "1 2", "3 4", "5 6")
    add("i", 2, "1\r", "2\r", "3")
    add("a", 1, "word\r", "next")
    add("a", 1, "'it''", "'s' x")
    add("i", 4, "2*1", "2*2", "z")
    add("i", 2, "1 2 / 3", "4")
    add("i", 3, "1", "2 /", "3")
    add("i", 2, " ", "  ", "\t")
    add("r", 3, "1e", "5 2 3")
    add("i", 2, "1", ",3")
    add("i", 2, "1 ", " , 3")
    add("i", 2, "2*", "3")
    add("a", 1, "'unterminated")
    add("a", 1, "'abc", "")
    add("c", 1, "(1,2")
    add("c", 1, "(1,2", ")")
    add("l", 1, ".x")
    add("a", 2, "12ab ab*3")
    add("a", 2, "*5 '")
    add("i", 2, "1 2)")
    add("i", 1, "5)")
    add("d", 1, "1.5a-3")
    add("i", 2, "1;", "2")
    add("r", 2, "1.5;2.5")
    return cases


# Where this run time deliberately differs from gfortran, the expected row is given here instead:
# semicolons are not separators (gfortran takes them as such even with decimal points), so in a
# numeric item they are a bad value and in a text or logical word they are ordinary characters;
# and a failed read leaves the item as it was (gfortran stores zero for a lone "." or ".e1").
OVERRIDES = {
    ("i", 3, "1;2;3"): ("5010 -777 -777 -777", "-", "5010 -777 -777 -777"),
    ("i", 3, "1 ; 2 3"): ("5010 1 -777 -777", "-", "5010 1 -777 -777"),
    ("i", 3, "1,2;3"): ("5010 1 -777 -777", "-", "5010 1 -777 -777"),
    ("i", 1, "5;"): ("5010 -777", "-", "5010 -777"),
    ("r", 1, "1;5"): ("5010 C4424000", "-", "5010 C4424000"),
    ("r", 2, "1.5;2.5"): ("5010 C4424000 C4424000", "-", "5010 C4424000 C4424000"),
    ("i", 2, "1;\\n2"): ("5010 -777 -777", "-", "-"),
    ("l", 2, "T;F"): ("-1 T T", "-", "-1 T T"),
    ("l", 2, "F;"): ("-1 F T", "-", "-1 F T"),
    ("a", 2, "x;y z"): ("0 [x;y     ] [z       ]", "<eof>", "0 [x;y     ] [z       ]"),
    ("m2", 1, "name;5"): ("-1 [name;5  ] -777", "-", "-1 [name;5  ] -777"),
    ("c", 2, "(1;2)"): ("5010 C4424000,C4424000 C4424000,C4424000", "-", "5010 C4424000,C4424000 C4424000,C4424000"),
    ("r", 1, "."): ("5010 C4424000", "-", "5010 C4424000"),
    ("r", 1, ".e1"): ("5010 C4424000", "-", "5010 C4424000"),
}


def write_cases():
    """(kind, [values]) for listdir_write.f90: reals by their bits."""
    import struct
    f32 = lambda x: "%08X" % struct.unpack("<I", struct.pack("<f", x))[0]
    f64 = lambda x: "%016X" % struct.unpack("<Q", struct.pack("<d", x))[0]
    cases = []
    for v in [0, 1, -1, 7, 42, -42, 123456, 2147483647, -2147483648, 1000000000, -999999999]:
        cases.append(("i", [str(v)]))
    cases.append(("i", ["1", "2", "-3"]))
    cases.append(("i", [str(j * 1000000) for j in range(1, 13)]))
    for v in [0, 1, -1, 9223372036854775807, -9223372036854775808, 123456789012]:
        cases.append(("k", [str(v)]))
    reals = [0.0, -0.0, 1.0, -1.0, 0.1, 0.5, 0.01, 0.099999994, 0.09999999, 0.1000000015, 0.099999996,
             1.5, 2.5, 3.14159265, 10.0, 100.0, 12345.678, 123456789.0, 999999999.0, 99999999.0, 999999940.0,
             1e9, 1e10, 1e-5, 1.17549435e-38, 1e-38, 1.4e-45, 3.4028235e38, 1e38, -2.5e-20, 0.3, 2.0 / 3.0,
             1.0 / 3.0, 6.0221e23, 9.99999999e8, 0.0999999, 0.12345678, 5e-324 * 0]
    import math
    vals = [f32(x) for x in reals] + ["7F800000", "FF800000", "7FC00000", "FFC00000", "00000001", "007FFFFF",
                                       "3DCCCCCC", "3DCCCCCE", "4E6E6B28", "4E6E6B27", "4E6E6B29"]
    for v in vals:
        cases.append(("r", [v]))
    cases.append(("r", [f32(x) for x in [1, 2, 3, 4, 5, 6, 7]]))
    doubles = [0.0, -0.0, 1.0, 0.1, 1e-5, 1e-300, 1e16, 1e15, 1e17, 99999999999999999.0, 1e100, -1e-100,
               1.7976931348623157e308, 2.2250738585072014e-308, 5e-324, 2.0 / 3.0, 123.456, 0.5, 1e-1 - 1e-17,
               9.9999999999999995e-2, 12345678901234567.0, 3.141592653589793, 1e22, 1e-10]
    for v in [f64(x) for x in doubles] + ["7FF0000000000000", "FFF0000000000000", "7FF8000000000000"]:
        cases.append(("d", [v]))
    cases.append(("d", [f64(x) for x in [1, 2, 3, 4, 5]]))
    for v in ["T", "F"]:
        cases.append(("l", [v]))
    cases.append(("l", ["T", "F", "T"]))
    for t in ["abc", "", " lead", "trail  ", "it's", 'say "hi"', "a,b/c", "x" * 90]:
        cases.append(("a", [t]))
    cases.append(("a", ["ab", "cd"]))
    cases.append(("a", ["ab ", " cd"]))
    for c in [(1.0, 2.0), (0.0, -0.0), (0.1, 1e10), (-1.5, 3.4028235e38), (1e-20, 7.0)]:
        cases.append(("c", [f32(c[0]) + " " + f32(c[1])]))
    cases.append(("c", [f32(1.0) + " " + "7F800000"]))
    for c in [(1.0, -2.0), (0.1, 1e-300), (1e16, 5.0)]:
        cases.append(("z", [f64(c[0]) + " " + f64(c[1])]))
    cases.append(("c", [f32(1.0) + " " + f32(2.0), f32(3.0) + " " + f32(4.0)]))
    cases.append(("m1", ["5", f32(2.5), "word", "T"]))
    cases.append(("m1", ["-5", f32(1e10), "", "F"]))
    cases.append(("m2", ["ab", "cd", "3"]))
    cases.append(("m2", ["", "", "3"]))
    cases.append(("m3", ["T", "F", "xy", "7"]))
    cases.append(("m4", [f32(1.0), f64(2.0), f32(3.0) + " " + f32(4.0), f64(5.0) + " " + f64(6.0)]))
    cases.append(("m5", ["Cell:", "1", "2", "3"]))
    # Random bit patterns (finite) and values near the switch between the two forms, fixed seed.
    import random
    rnd = random.Random(20261219)
    for _ in range(150):
        b = rnd.getrandbits(32)
        if (b >> 23) & 0xFF != 0xFF:
            cases.append(("r", ["%08X" % b]))
    for _ in range(100):
        b = rnd.getrandbits(64)
        if (b >> 52) & 0x7FF != 0x7FF:
            cases.append(("d", ["%016X" % b]))
    for k in range(-3, 11):
        for x in [10.0 ** k, 10.0 ** k * (1 - 1e-9), 10.0 ** k * (1 - 3e-8), 10.0 ** k * (1 + 1e-7)]:
            cases.append(("r", [f32(x)]))
    for k in range(-3, 19):
        for x in [10.0 ** k, 10.0 ** k * (1 - 1e-17), 10.0 ** k * (1 - 4e-17)]:
            cases.append(("d", [f64(x)]))
    for _ in range(20):
        cases.append(("c", ["%08X %08X" % (rnd.getrandbits(31), rnd.getrandbits(32) & 0xBFFFFFFF)]))
        cases.append(("z", ["%016X %016X" % (rnd.getrandbits(63) & 0x7FEFFFFFFFFFFFFF, rnd.getrandbits(62))]))
    return cases


def escape(s):
    return s.replace("\\", "\\\\").replace("\t", "\\t").replace("\r", "\\r")


def run(prog, stdin_text):
    with tempfile.TemporaryDirectory() as d:
        exe = os.path.join(d, "a.out")
        subprocess.run(["gfortran", "-O0", os.path.join(HERE, prog), "-o", exe], check=True)
        return subprocess.run([exe], input=stdin_text.encode("latin-1"), capture_output=True, check=True).stdout.decode("latin-1")


def make_read():
    cases = read_cases()
    text = ""
    for kind, n, recs in cases:
        text += "C %s %d\n" % (kind, n)
        for r in recs:
            text += "R" + r + "\n"
        text += "E\n"
    lines = run("listdir_read.f90", text).splitlines()
    assert len(lines) == len(cases), (len(lines), len(cases))
    with open(os.path.join(OUT, "listdir_read.tsv"), "w", encoding="latin-1", newline="\n") as f:
        f.write("# Generated by tools/rt_oracle/listdir_gen.py from listdir_read.f90 (gfortran list-directed input).\n")
        f.write("# kind\tcount\trecords (joined by \\n)\tfile read: status values\tnext record\tinternal read of record 1\n")
        for (kind, n, recs), out in zip(cases, lines):
            parts = [p.strip() for p in out.split(" | ")]
            assert len(parts) == 3, out
            joined = "\\n".join(escape(r) for r in recs)
            if (kind, n, joined) in OVERRIDES:
                parts = list(OVERRIDES.pop((kind, n, joined)))
            f.write(T.join([kind, str(n), "\\n".join(escape(r) for r in recs)] + parts) + "\n")


def make_write():
    cases = write_cases()
    text = ""
    for kind, vals in cases:
        text += "C %s %d\n" % (kind, len(vals))
        for v in vals:
            text += "V" + v + "\n"
    blocks = run("listdir_write.f90", text).split("E\n")
    assert blocks[-1] == "" and len(blocks) == len(cases) + 1, (len(blocks), len(cases))
    with open(os.path.join(OUT, "listdir_write.tsv"), "w", encoding="latin-1", newline="\n") as f:
        f.write("# Generated by tools/rt_oracle/listdir_gen.py from listdir_write.f90 (gfortran list-directed output).\n")
        f.write("# kind\tvalues separated by ' ; ' (reals by their bits in hexadecimal)\trecords written, each between brackets\n")
        for (kind, vals), block in zip(cases, blocks):
            recs = block.splitlines()
            f.write(T.join([kind, " ; ".join(vals), "".join(recs)]) + "\n")


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    make_read()
    assert not OVERRIDES, "override rows without a case: %r" % OVERRIDES
    make_write()
    sys.exit(0)
