#!/usr/bin/env python3
"""Makes tests/data/rt/format_write.tsv and format_read.tsv from gfortran (the oracle).

Run from the repository root: python3 tools/rt_oracle/format_gen.py
It compiles format_write.f90 and format_read.f90 with gfortran, feeds them the generated cases and
writes the tables. Cases are generated from fixed seeds, so the tables are reproducible."""
import os, random, struct, subprocess, sys, tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
OUT = os.path.join(ROOT, "tests", "data", "rt")


def b4(x):
    return struct.unpack("<i", struct.pack("<f", x))[0]


def b8(x):
    return struct.unpack("<q", struct.pack("<d", x))[0]


def esc(s):
    return s.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")


def write_cases():
    rng = random.Random(20261219)
    cases = []  # (kind, values text for the oracle, readable values, format)

    def r(fmt, *xs):
        cases.append(("r", ",".join(str(b4(x)) for x in xs), " ".join(repr(struct.unpack("<f", struct.pack("<f", x))[0]) for x in xs), fmt))

    def d(fmt, *xs):
        cases.append(("d", ",".join(str(b8(x)) for x in xs), " ".join(repr(x) for x in xs), fmt))

    def i(fmt, *xs):
        cases.append(("i", ",".join(str(x) for x in xs), " ".join(str(x) for x in xs), fmt))

    inf, nan = float("inf"), float("nan")
    ties = [0.125, 0.375, 2.5, 3.5, 0.5, 1.5, -2.5, 0.0625, 1.0625, 12.5, 0.25, -0.125, 1e10, 1e-10]
    for fmt in ["(f5.2)", "(f3.0)", "(f4.1)", "(f6.3)", "(e10.2)", "(es10.1)", "(en12.1)", "(g10.1)", "(f0.1)", "(f0.0)"]:
        for x in ties:
            r(fmt, x)
            d(fmt, x)
    specials = [0.0, -0.0, -0.004, 0.004, 1.0, -1.0, 0.5, 99.999, 999.95, 1e30, -1e-30, 3.4028234663852886e38, 1.17549435e-38,
                1e-45, 123456.789, -98765.4321, 0.1, 0.05, 9.9999, 0.99996, inf, -inf, nan]
    fmts = ["(f6.2)", "(f8.3)", "(f10.4)", "(f4.2)", "(f3.1)", "(f12.0)", "(f0.3)", "(f2.0)", "(f1.0)",
            "(e12.4)", "(e10.3)", "(e9.4)", "(e8.3)", "(e14.4e3)", "(e12.4e1)", "(e15.6e4)", "(d12.4)",
            "(es12.4)", "(es9.3)", "(es13.4e3)", "(en12.3)", "(en14.4e3)", "(en9.2)",
            "(g12.4)", "(g10.3)", "(g14.6e3)", "(g8.2)", "(g15.7)",
            "(sp,f8.3)", "(sp,e12.4)", "(sp,g12.4)", "(ss,f8.3)", "(1p,e12.4)", "(2p,e12.4)", "(-1p,e12.4)",
            "(1p,f10.3)", "(-2p,f10.3)", "(1p,g12.4)", "(2p,g12.4)", "(f9.2,sp,f9.2,s,f9.2)",
            "(f1.0)", "(f2.1)", "(f3.0)", "(f4.0)", "(f5.0)", "(f8.0)", "(f9.0)", "(f10.0)", "(e4.1)", "(e3.1)"]
    for fmt in fmts:
        for x in specials:
            if fmt.count("f9.2") == 3:
                r(fmt, x, x, x)
            else:
                r(fmt, x)
                d(fmt, x)
    # G switching after rounding: values close to the powers of ten
    for fmt in ["(g10.3)", "(g12.5)", "(g11.2)", "(g9.1)", "(g13.6e2)"]:
        for x in [0.09995, 0.099949, 0.1, 0.99949, 0.9995, 0.99951, 9.9949, 9.995, 99.949, 99.95, 999.49, 999.5, 1000.0,
                  9999.4, 99994.0, 99995.0, 1e5, 1e6, 0.01, 0.0, -0.0, 123.456, -0.5]:
            r(fmt, x)
            d(fmt, x)
    # random values over many magnitudes
    for k in range(250):
        e = rng.randint(-12, 12)
        x = rng.uniform(-1, 1) * 10.0 ** e
        fmt = rng.choice(["(f12.4)", "(f9.2)", "(e13.5)", "(es12.4)", "(en14.4)", "(g13.5)", "(f7.1)", "(e11.3e3)", "(g12.4)",
                          "(d15.7)", "(f15.6)", "(e22.14)", "(g24.16)", "(f25.15)", "(es24.16)"])
        if k % 2:
            r(fmt, x)
        else:
            d(fmt, x)
    # scale factors with G and E, wide fields, many digits
    for k in range(120):
        e = rng.randint(-37, 37) if k % 2 else rng.randint(-300, 300)
        x = rng.uniform(-1, 1) * 10.0 ** e
        fmt = rng.choice(["(1p,g14.5)", "(-1p,e14.5)", "(3p,e15.5)", "(1p,e13.5e3)", "(g14.5e3)", "(en15.5e3)", "(es40.30)",
                          "(f50.30)", "(e40.32)", "(1p,d14.5)", "(sp,es13.4)", "(sp,en13.3)", "(g9.2)", "(f4.1)"])
        if k % 2:
            r(fmt, x)
        else:
            d(fmt, x)
    for x in [1e-310, 5e-324, 1.7976931348623157e308, 2.2250738585072014e-308, 1e100, 1e-100]:
        for fmt in ["(e12.4)", "(e12.4e3)", "(es14.5)", "(en14.5)", "(g12.4)", "(f10.2)", "(d14.5)"]:
            d(fmt, x)
    # integers
    ints = [0, 1, -1, 5, -5, 42, 99, 100, -99, -100, 12345, -12345, 2147483647, -2147483648, 7, 1000000]
    for fmt in ["(i1)", "(i2)", "(i3)", "(i5)", "(i11)", "(i0)", "(i5.3)", "(i3.3)", "(i4.0)", "(i0.0)", "(i6.6)", "(sp,i5)",
                "(sp,i0)", "(i5.5)", "(g6.0)", "(3x,i3)", "(tr2,i2,tl4,i2)"]:
        for x in ints:
            i(fmt, x)
    # several items, repeat counts, nested groups, reversion, colon, literals, positioning
    i("(3i4)", 1, 2, 3)
    i("(2i4)", 1, 2, 3, 4, 5)
    i("(i3,2(i2,'|'))", 1, 2, 3, 4, 5, 6, 7)
    i("(i3,2(i2,'|'))", 1, 2)
    i("(i3,:,' after')", 1)
    i("(i3,' after')", 1)
    i("('a',i2,'b',i2,'c')", 1)
    i("(i2/i2)", 1, 2)
    i("(i2//i2)", 1, 2)
    i("(2(i2,1x),/,' x',i3)", 1, 2, 3, 4, 5, 6)
    i("(i2,(i3,i4))", 1, 2, 3, 4, 5, 6, 7)
    i("(i2,2(i3,(i4)))", 1, 2, 3, 4, 5, 6, 7, 8)
    i("(t5,i2,t1,i2)", 1, 2)
    i("(i6,tl3,i2)", 123456, 99)
    i("(i4,t2,i1)", 1234, 9)
    i("(i2,10x)", 7)
    i("(i2,tr5,i2)", 1, 2)
    i("(i2,t20)", 5)
    i("(i2,t20,i1)", 5, 6)
    i("(5x,i2)", 3)
    i("(1x,i2,3(1x,i2))", 1, 2, 3, 4, 5, 6)
    i("(' it''s',i2)", 3)
    i('(" say ""hi""",i2)', 3)
    i("(i3,/)", 4)
    i("(/,i3)", 4)
    i("(i3,2/)", 4)
    i("(2(i2,:,','))", 1, 2)
    i("(2(i2,','))", 1, 2)
    i("(i3)")
    i("('x',i3)")
    i("(a3,i3)".replace("a3", "'ab'"), 5)
    r("(3f6.2)", 1.0, 2.5, -3.25)
    r("(f6.2,e12.4,g12.4)", 1.0, 2.5, -3.25)
    r("(2f6.1)", 1.0, 2.0, 3.0, 4.0, 5.0)
    r("(1p,e12.4,e12.4)", 1.5, 2.5)
    r("(2p,f8.2,0p,f8.2)", 1.5, 2.5)
    r("(1p,2e12.4/e12.4)", 1.5, 2.5, 3.5, 4.5)
    d("(3(1x,f6.2))", 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0)
    # logicals and texts
    for fmt in ["(l1)", "(l3)", "(l0)"]:
        cases.append(("l", "T", "T", fmt))
        cases.append(("l", "F", "F", fmt))
    for s in ["abc", "abcdef", "x"]:
        for fmt in ["(a)", "(a1)", "(a3)", "(a5)", "(a10)", "('[',a4,']')", "(a,a)", "(1x,a)", "(a,t2,'Z')", "(a,tl1,'Z')"]:
            cases.append(("a", s, s, fmt))
    cases.append(("n", "", "", "('hello')"))
    cases.append(("n", "", "", "('a',/,'b')"))
    cases.append(("n", "", "", "('abc',t2,'Z',t10,'q')"))
    cases.append(("n", "", "", "(3('ab'))"))
    cases.append(("n", "", "", "('x',:,'y')"))
    cases.append(("n", "", "", "()"))
    cases.append(("n", "", "", "(t10,'x',t1,'y')"))
    cases.append(("n", "", "", "('abcdef',tl4,'XY',tr1,'Z')"))
    cases.append(("n", "", "", "('abc',tl10,'Z')"))
    cases.append(("n", "", "", "('abc',t2,tr5,'Z')"))
    return cases


def read_cases():
    cases = []  # (kind, count, format, records joined by \n)

    def c(kind, n, fmt, text):
        cases.append((kind, n, fmt, text.replace("\\n", "\n")))

    for text in ["12345", "  123", "123  ", " 1 2 ", "-12", "+12", "- 12", "", "     ", "1e2", "12a", "1.5", "2147483647",
                 "-2147483648", "1\t2", "\t12", "0", "-0", "00042", "++1", "1-", " 1-2"]:
        for fmt in ["(i5)", "(bz,i5)", "(i3)", "(i8)", "(bn,i5)"]:
            c("i", 1, fmt, text)
    reals = ["12345", "1.5", "  1.5", "1.5  ", "1 5", "1.5e3", "1.5E3", "1.5d3", "1.5D3", "1.5+3", "1.5-3", "1.5e+3", "1.5e-3",
             "1.5e 3", "-1.5", "+1.5", ".5", "5.", "-.5", "", "   ", "e3", "1.5e", "1.5x", "1..5", "1.5\t", "1\t.5",
             "0.1", "3.4e38", "1e39", "1e-50", "-0", "inf", "-Infinity", "nan", "NaN", "1.25", "0.125", "123456789",
             "1.0000000596", "0.33333333333333333", "9.999999e-39", "  -1.2345e-2", "1.5q3", "1 . 5", " 12 34", "1.5e3.",
             "- 1.5", "12345678", "0.1e1", "1e0", "1e+", "1.5+", "d3", "1.5E+03", "1,5"]
    for text in reals:
        for fmt in ["(f8.3)", "(f8.0)", "(bz,f8.3)", "(e10.2)", "(f5.2)", "(2p,f8.3)", "(-1p,f8.3)"]:
            c("r", 1, fmt, text)
        for fmt in ["(f8.3)", "(d12.4)", "(bz,f8.3)", "(f20.10)"]:
            c("d", 1, fmt, text)
    for text in ["0.1", "0.3", "1.1", "123.456", "3.14159265358979", "2.718281828459045235", "1e-300", "1.7976931348623157e308",
                 "4.9e-324", "0.1e-5", "5e-1"]:
        c("d", 1, "(f30.0)", text)
        c("r", 1, "(f30.0)", text)
    # several items, records and slashes
    for text in ["2147483648", "-2147483649", "99999999999", "-2147483648", "2147483647"]:
        c("i", 1, "(i11)", text)
    rng = random.Random(7)
    for k in range(120):
        digits = "".join(rng.choice("0123456789") for _ in range(rng.randint(1, 20)))
        p = rng.randint(0, len(digits))
        text = ("-" if rng.random() < 0.3 else "") + digits[:p] + "." + digits[p:]
        if rng.random() < 0.5:
            text += rng.choice(["e", "d", "E", ""]) + rng.choice(["+", "-"]) + str(rng.randint(0, 45))
        c("r" if k % 2 else "d", 1, "(f30.0)", text)
        c("r" if k % 2 else "d", 1, "(e30.5)", text.replace(".", ""))
    c("i", 3, "(3i3)", "  1  2  3")
    c("i", 3, "(3i3)", "  1  2")
    c("i", 3, "(i3/i3/i3)", "  1\\n  2\\n  3")
    c("i", 3, "(i3/i3/i3)", "  1\\n  2")
    c("i", 3, "(2i3)", "  1  2\\n  3  4")
    c("i", 3, "(i2,(i3))", " 1  2\\n  3")
    c("i", 2, "(t4,i2,t1,i2)", "12345")
    c("i", 2, "(i2,tl1,i2)", "12345")
    c("i", 2, "(i1,3x,i1)", "12345")
    c("i", 2, "(i1,tr3,i1)", "12345")
    c("i", 2, "(i2,1x,i2)", "12\t34")
    c("i", 2, "(i2,'ab',i2)".replace("'ab'", "2x"), "1 x 2")
    c("r", 3, "(3f4.1)", " 1.5 2.5 3.5")
    c("r", 3, "(f4.1,bz,f4.1,bn,f4.1)", " 1 5 2 5 3 5")
    c("r", 2, "(2f3.0)", "1 2 ")
    c("r", 2, "(2e8.2)", "1.0e+011.5d-01")
    c("i", 4, "(2i2)", " 1 2\\n 3 4")
    for text in ["T", "F", ".true.", ".false.", "t", "f", " T", "x", "", "1", ".T", "TRUE"]:
        c("l", 1, "(l5)", text)
        c("l", 1, "(l1)", text)
    for text in ["abc", "abcdefghijkl", "", "  ab  ", "a\tb"]:
        c("a", 1, "(a)", text)
        c("a", 1, "(a3)", text)
        c("a", 1, "(a10)", text)
        c("a", 2, "(a2,a3)", text)
        c("a", 1, "(2x,a4)", text)
    return cases


def run(prog, case_lines):
    with tempfile.TemporaryDirectory() as tmp:
        exe = os.path.join(tmp, "oracle")
        subprocess.run(["gfortran", "-O0", "-o", exe, os.path.join(HERE, prog)], check=True)
        cin, cout = os.path.join(tmp, "cases.txt"), os.path.join(tmp, "out.txt")
        with open(cin, "w") as f:
            f.write("".join(l + "\n" for l in case_lines))
        subprocess.run([exe, cin, cout], check=True)
        with open(cout) as f:
            return f.read().split("\n")


def main():
    wc = write_cases()
    out = run("format_write.f90", [f"{k}\t{v}\t{fmt}" for k, v, _, fmt in wc])
    rows, cur, idx = [], [], 0
    for line in out:
        if line.startswith("@@"):
            k, v, shown, fmt = wc[idx]
            rows.append(f"{k}\t{v}\t{fmt}\t{line[2:]}\t{esc(chr(10).join(cur))}\t{shown}")
            cur, idx = [], idx + 1
        else:
            cur.append(line)
    assert idx == len(wc), (idx, len(wc))
    with open(os.path.join(OUT, "format_write.tsv"), "w") as f:
        f.write("# Generated by tools/rt_oracle/format_gen.py from format_write.f90 (gfortran formatted output).\n")
        f.write("# kind\tvalues (i: integers; r, d: IEEE bits as signed integers; l; a)\tformat\tstatus\trecords (joined by \\n)\treadable values\n")
        f.write("".join(r + "\n" for r in rows))
    rc = read_cases()
    out = run("format_read.f90", [f"{k}{n}\t{fmt}\t{text.replace(chr(10), chr(92) + 'n')}|" for k, n, fmt, text in rc])
    with open(os.path.join(OUT, "format_read.tsv"), "w") as f:
        f.write("# Generated by tools/rt_oracle/format_gen.py from format_read.f90 (gfortran formatted input).\n")
        f.write("# kind\tcount\tformat\trecords (joined by \\n)\tstatus values (i: integers; r, d: IEEE bits; unread: -999999, -777.0, F, ########)\n")
        for (k, n, fmt, text), res in zip(rc, out):
            f.write(f"{k}\t{n}\t{fmt}\t{esc(text)}\t{esc(res)}\n")


if __name__ == "__main__":
    main()
