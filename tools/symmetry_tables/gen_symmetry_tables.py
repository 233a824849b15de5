#!/usr/bin/python3
"""Generator of the symmetry reference tables of orvalib.

Writes lib/symmetry/ORVL_Symmetry_Tables_*_table.cpp and the test fixture
tests/data/symmetry/settings_reference.txt.  Run with Debian's /usr/bin/python3:

    /usr/bin/python3 tools/symmetry_tables/gen_symmetry_tables.py ROWS_DIR [REPO_DIR]

ROWS_DIR holds the suite's fixed table rows as Markdown text; the sections on the four
tables are found by their titles, and the rows they print are the authority for every
value they give.  Which source gives which column:

  setting table   IT number, HM symbol, Hall symbol, setting code: printed rows (612).
                  Laue and point-group codes: printed number ranges and their two rules.
                  Asymmetric-unit box: the 17 printed rows as printed; every other row
                  from python3-cctbx, space_group_info("Hall: ...").direct_space_asu()
                  box_min()/box_max() times 24.
  generator texts printed rows (230), verbatim.
  convention table printed content (identity rows and the 87 groups of equal rows);
                  Schoenflies labels from the printed numbering rule.
  Wyckoff table   keys and counts: printed list (273 rows).  Texts: the rows printed in
                  full as printed (except "P 4 2 2" and "F 4 3 2", put into the letter
                  order of International Tables, on which cctbx and spglib agree);
                  cell choices 2 and 3 of monoclinic groups derived from cell choice 1
                  by the printed rule; every other row from python3-cctbx
                  wyckoff_table() (the first triplet of each letter, International
                  Tables Vol. A), written in the printed text form.  Origin choice 1 rows
                  not printed: slot k is the position of slot k of origin choice 2 moved
                  by the printed change of origin, and its text the member of that orbit
                  with the fewest and smallest constants (cctbx carries these rows over
                  from origin choice 2 and its letters differ in six of them).  The
                  letter of every text is checked with cctbx's site-symmetry mapping and
                  with python3-spglib where spglib keeps the setting; disagreements go to
                  notes.txt beside this script.
  test fixture    coset representatives and centring vectors of every setting and the
                  letter multiplicities of every Wyckoff row, from python3-cctbx.
"""
import re
import sys
from fractions import Fraction as F
from pathlib import Path

from cctbx import sgtbx, crystal

ROWS = Path(sys.argv[1])
REPO = Path(sys.argv[2] if len(sys.argv) > 2 else Path(__file__).resolve().parents[2])
GEN = "tools/symmetry_tables/gen_symmetry_tables.py"

notes = []  # disagreements worth reporting


def note(msg):
    notes.append(msg)
    print("NOTE:", msg)


def part(text, start, stop):
    i = text.index(start)
    j = text.index(stop, i + 1) if stop else len(text)
    return text[i:j]


def section(title):
    """Text of the section of the table rows with this title, up to the next heading."""
    for doc in sorted(ROWS.glob("*.md")):
        text = doc.read_text()
        m = re.search(r"^# [^\n]*: " + re.escape(title) + r"$", text, re.M)
        if m:
            nxt = re.search(r"^# ", text[m.end():], re.M)
            return text[m.start(): m.end() + (nxt.start() if nxt else len(text))]
    raise SystemExit(f"no section titled {title!r} in {ROWS}")


sec_settings = section("Space-group setting table")
sec_generators = section("Generator texts of the 230 space groups")
sec_conventions = section("Setting-convention table")
sec_wyckoff = section("Wyckoff-position table content")

# ---------------------------------------------------------------- setting table
settings = []
for m in re.finditer(r"^\| (\d+) \| (\d+) \| ([^|]+?) \| ([^|]+?) \| ?([^|]*?) ?\|$", sec_settings, re.M):
    settings.append(dict(row=int(m[1]), no=int(m[2]), hm=m[3], hall=m[4], code=m[5].strip()))
assert len(settings) == 612 and [s["row"] for s in settings] == list(range(1, 613)), len(settings)

ranges = []
tab = part(sec_settings, "| Numbers | Laue code |", "`Asu_Limits` of some rows")
for m in re.finditer(r"^\| ([0-9, -]+) \| (\d+) \| ([^|]+) \|$", tab, re.M):
    nums = set()
    for piece in m[1].split(","):
        a, _, b = piece.strip().partition("-")
        nums.update(range(int(a), int(b or a) + 1))
    pg = m[3].strip()
    ranges.append((nums, int(m[2]), int(pg) if pg.isdigit() else None))
covered = set().union(*(r[0] for r in ranges))
assert covered == set(range(1, 231)), sorted(set(range(1, 231)) - covered)

printed_asu = {}
tab = part(sec_settings, "`Asu_Limits` of some rows", "**Interfaces**")
for m in re.finditer(r"^\| (\d+) \| ([^|]+) \| ([-0-9 ]+) \|$", tab, re.M):
    printed_asu[int(m[1])] = [int(v) for v in m[3].split()]
assert len(printed_asu) == 17


def codes(s):
    for nums, laue, pg in ranges:
        if s["no"] in nums:
            break
    if pg is None:  # groups 25-46: where the two-fold axis stands in the symbol
        parts = s["hm"].split()[1:]
        where = [i for i, p in enumerate(parts) if p.startswith("2")]
        assert len(where) == 1, s
        pg = {2: 7, 0: 9, 1: 8}[where[0]]
    if s["hm"].endswith(":R"):
        laue = 6 if s["no"] in (146, 148) else 7
    return laue, pg


def sgi_of(hall):
    return sgtbx.space_group_info(symbol="Hall: " + hall)


for s in settings:
    s["laue"], s["pg"] = codes(s)
    sgi = sgi_of(s["hall"])
    assert sgi.type().number() == s["no"], s
    box = [F(str(v)) * 24 for v in list(sgi.direct_space_asu().box_min()) + list(sgi.direct_space_asu().box_max())]
    assert all(v.denominator == 1 for v in box), (s, box)
    box = [int(v) for v in box]
    if s["row"] in printed_asu:
        if box != printed_asu[s["row"]]:
            note(f"setting row {s['row']} {s['hm']}: printed limits {printed_asu[s['row']]} kept, cctbx gives {box}")
        box = printed_asu[s["row"]]
    s["asu"] = box

# ---------------------------------------------------------------- generator texts
gens = []
for m in re.finditer(r"^\| (\d+) \| ([^|]+?) \| ([^|]+?) \|$", sec_generators, re.M):
    gens.append((int(m[1]), m[2], m[3]))
assert [g[0] for g in gens] == list(range(1, 231))
for n, sym, lst in gens:
    assert len(sym) <= 10 and len(" " + lst + ("" if n in (227, 228) else " ")) <= 103, (n, sym)

# ---------------------------------------------------------------- convention table
ident_line = re.search(r"identity \"x,y,z\" in all four fields: rows ([^.]*)\.", sec_conventions)[1]
ident = set()
for piece in re.split(r",\s*|\s+and\s+", ident_line):
    a, _, b = piece.partition("-")
    ident.update(range(int(a), int(b or a) + 1))
assert len(ident) == 68
conv = {n: ["x,y,z"] * 4 for n in ident}
for m in re.finditer(r'^\| ([0-9, -]+) \| "([^"]*)" \| "([^"]*)" \| "([^"]*)" \| "([^"]*)" \|$', sec_conventions, re.M):
    for piece in m[1].split(","):
        a, _, b = piece.strip().partition("-")
        for n in range(int(a), int(b or a) + 1):
            assert n not in conv, n
            conv[n] = [m[2], m[3], m[4], m[5]]
assert sorted(conv) == list(range(1, 231))

label_rule = re.search(r"followed by the IT numbers that it covers: (.*?)\. So row 1", sec_conventions)[1]
labels = {}
for item in label_rule.split(";"):
    pat, nums = item.strip().split(" ")
    a, _, b = nums.partition("-")
    for k, n in enumerate(range(int(a), int(b or a) + 1), start=1):
        labels[n] = pat.replace("k", str(k))
assert sorted(labels) == list(range(1, 231))
assert labels[1] == "C1_1" and labels[48] == "D2_2h" and labels[122] == "D12_2d" and labels[230] == "O10_h"

WIDTHS = (6, 17, 18, 32, 18)


def conv_row(n):
    row = labels[n].ljust(6)
    for k, (txt, w) in enumerate(zip(conv[n], WIDTHS[1:])):
        # The ML text opens its field; the others keep a sign column, so a text without
        # a leading minus starts one position in.
        cell = txt if (k == 0 or txt.startswith("-")) else " " + txt
        assert len(cell) <= w, (n, txt)
        row += cell.ljust(w)
    assert len(row) == 91
    return row


conv_rows = [conv_row(n) for n in range(1, 231)]
for n in (48, 56, 203, 226, 227, 228):  # printed: KO and BC texts run together
    assert conv_rows[n - 1][40] != " " and conv_rows[n - 1][41] == "-", n
assert conv_rows[69][41] == " " and conv_rows[69][72] != " "

# ---------------------------------------------------------------- Wyckoff table
wkeys = []
lst = part(sec_wyckoff, "The rows, in table order", "**Algorithms**")
for m in re.finditer(r'(\d+) "([^"]+)" \((\d+)\)', lst):
    wkeys.append((int(m[1]), m[2], int(m[3])))
assert [w[0] for w in wkeys] == list(range(1, 274))
assert sum(w[2] for w in wkeys) == 1783
hm_row = {}
for s in settings:
    hm_row.setdefault(s["hm"], s)
for _, key, _ in wkeys:
    assert key in hm_row, key

full = {}
tell = part(sec_wyckoff, "Telling rows in full", "**Edge cases worth testing**")
TXT = r"[-0-9a-z/,+]+"
for m in re.finditer(r'"([A-Z0-9 /:-]+)": (' + TXT + r"(?: \| " + TXT + r")*)", tell):
    full[m[1]] = m[2].split(" | ")
m = re.search(r'"P 62 2 2" and "P 64 2 2" hold the same ten texts in the same order: (' + TXT + r"(?: \| " + TXT + r")*)", tell)
full["P 62 2 2"] = full["P 64 2 2"] = m[1].split(" | ")
full["R 3"] = ["0,0,z"]
full["R 3:R"] = ["x,x,x"]
print("rows printed in full:", len(full))
# Single texts printed outside the full rows.
named = {("P 4 B M", 2): "0,1/2,z", ("I B A 2", 2): "0,1/2,z", ("P 2/C", 5): "0,y,1/4", ("P 2/N", 5): "3/4,y,3/4"}
ITA_ORDER = {"P 4 2 2", "F 4 3 2"}

GENERIC = (F(1234, 10007), F(2711, 10007), F(3917, 10007))


def parse_triplet(t):
    """Affine map of a coordinate text: rows of (coefficients of x, y, z, constant)."""
    comps = t.split(",")
    assert len(comps) == 3, t
    rows = []
    for c in comps:
        coef = [F(0)] * 3
        const = F(0)
        for sign, num, var in re.findall(r"([+-]?)([0-9/.]*)\*?([xyz]?)", c.replace("*", "")):
            if not num and not var:
                continue
            sg = -1 if sign == "-" else 1
            if var:
                coef["xyz".index(var)] += sg * (F(num) if num else 1)
            else:
                const += sg * F(num)
        rows.append(coef + [const])
    return rows


def render(rows):
    """Text of a site given as affine rows, in the table's form: free parameters named after
    the first coordinate they govern, constants reduced into [0, 1)."""
    free = []  # (coordinate index, coefficient row)
    out = []
    for i, r in enumerate(rows):
        lin = r[:3]
        # Express this coordinate through the free coordinates chosen so far.
        comb = solve_comb([f[1][:3] for f in free], lin)
        if comb is None:
            free.append((i, r))
            out.append("xyz"[i])
            continue
        const = r[3] - sum(c * f[1][3] for c, f in zip(comb, free))
        txt = ""
        for c, f in zip(comb, free):
            if c == 0:
                continue
            if c not in (1, -1, 2):
                raise ValueError(f"no table form for {rows}")
            txt += {1: "+", -1: "-", 2: "+2"}[c] + "xyz"[f[0]]
        txt = txt.lstrip("+")
        const = const % 1
        if const != 0 or not txt:
            txt += ("+" if txt else "") + str(const)
        out.append(txt)
    return ",".join(out)


def solve_comb(basis, v):
    """Coefficients c with sum c_k basis_k == v, or None when v is independent."""
    if not any(v):
        return [F(0)] * len(basis)
    if not basis:
        return None
    # Small exact least-squares by Gaussian elimination on the transposed system.
    n = len(basis)
    a = [[basis[k][j] for k in range(n)] + [v[j]] for j in range(3)]
    piv = []
    r = 0
    for c in range(n):
        p = next((i for i in range(r, 3) if a[i][c] != 0), None)
        if p is None:
            continue
        a[r], a[p] = a[p], a[r]
        a[r] = [x / a[r][c] for x in a[r]]
        for i in range(3):
            if i != r and a[i][c] != 0:
                a[i] = [x - a[i][c] * y for x, y in zip(a[i], a[r])]
        piv.append(c)
        r += 1
    for i in range(r, 3):
        if a[i][n] != 0:
            return None
    sol = [F(0)] * n
    for i, c in enumerate(piv):
        sol[c] = a[i][n]
    return sol


def point_of(text):
    rows = parse_triplet(text)
    return [sum(r[j] * GENERIC[j] for j in range(3)) + r[3] for r in rows]


def score(c):
    """Preference among the constants c of orbit members of one form: fewest non-zero and
    different constants, then the smallest.  Checked against the rows whose texts are
    known, it picks the standard's triplet more often than cctbx's origin shift does."""
    return (len(set(c)) + sum(1 for v in c if v), sum(c))


class Setting:
    def __init__(self, hall):
        self.sgi = sgi_of(hall)
        self.sg = self.sgi.group()
        self.wt = self.sgi.wyckoff_table()
        self.uc = self.sgi.any_compatible_unit_cell(volume=1000)
        # cctbx lists the general position first and letter a last.
        self.positions = [self.wt.position(i) for i in reversed(range(self.wt.size()))]
        assert self.positions[-1].multiplicity() == self.sg.order_z()

    def special(self):
        return self.positions[:-1]

    def letter(self, text):
        ss = crystal.special_position_settings(crystal.symmetry(self.uc, space_group=self.sg),
                                               min_distance_sym_equiv=0.001).site_symmetry(
            [float(v) for v in point_of(text)])
        return self.wt.mapping(ss).position().letter()

    def nearest(self, base):
        """The orbit member of the same form as the given site that the standard would print."""
        form = [row[:3] for row in parse_triplet(render(base))]
        best = None
        for op in self.sg.all_ops():
            r = op.r().as_rational()
            t = op.t().as_rational()
            R = [[F(int(r[3 * i + j].numerator()), int(r[3 * i + j].denominator())) for j in range(3)] for i in range(3)]
            T = [F(int(t[i].numerator()), int(t[i].denominator())) for i in range(3)]
            img = [[sum(R[i][k] * base[k][j] for k in range(3)) for j in range(3)]
                   + [sum(R[i][k] * base[k][3] for k in range(3)) + T[i]] for i in range(3)]
            try:
                txt = render(img)
            except ValueError:
                continue
            if [row[:3] for row in parse_triplet(txt)] != form:
                continue
            consts = [c[3] % 1 for c in parse_triplet(txt)]
            score_ = score(consts) + (txt != render(base), txt)
            if best is None or score_ < best[0]:
                best = (score_, txt)
        return best[1]

    def rows(self, pos):
        so = pos.special_op()
        r = so.r().as_rational()
        t = so.t().as_rational()
        return [[F(int(r[3 * i + j].numerator()), int(r[3 * i + j].denominator())) for j in range(3)]
                + [F(int(t[i].numerator()), int(t[i].denominator()))] for i in range(3)]

    def text(self, pos):
        so = pos.special_op()
        r = so.r().as_rational()
        t = so.t().as_rational()
        rows = [[F(int(r[3 * i + j].numerator()), int(r[3 * i + j].denominator())) for j in range(3)]
                + [F(int(t[i].numerator()), int(t[i].denominator()))] for i in range(3)]
        return render(rows)


CELL2 = {"A 2": "C 2", "I 2": "C 2", "A M": "C M", "I M": "C M", "A 2/M": "C 2/M", "I 2/M": "C 2/M",
         "P 2/N": "P 2/C", "P 2/A": "P 2/C", "P 21/N": "P 21/C", "P 21/A": "P 21/C", "A 2/N": "C 2/C",
         "I 2/A": "C 2/C"}
CHOICE = {"A 2": 2, "I 2": 3, "A M": 2, "I M": 3, "A 2/M": 2, "I 2/M": 3, "P 2/N": 2, "P 2/A": 3,
          "P 21/N": 2, "P 21/A": 3, "A 2/N": 2, "I 2/A": 3}
# x,y,z of cell choice 1 in cell choice 2 and 3: rows of (x, y, z, constant).
CHOICE_MAP = {2: [[0, 0, -1], [0, 1, 0], [1, 0, -1]], 3: [[-1, 0, 1], [0, 1, 0], [-1, 0, 0]]}


def to_cell_choice(text, choice):
    rows = parse_triplet(text)
    out = []
    for i, m in enumerate(CHOICE_MAP[choice]):
        comb = [sum(m[k] * rows[k][j] for k in range(3)) for j in range(4)]
        out.append("xyz"[i] if any(comb[:3]) else str(comb[3] % 1))
    return ",".join(out)


import numpy as np
import spglib

SPG_HALL = {}
for h in range(1, 531):
    SPG_HALL.setdefault(spglib.get_spacegroup_type(h)["hall_symbol"], h)


def spglib_letters(hall, texts):
    """Second opinion: the letters spglib gives to the texts of one row, placed as atoms of
    their own species beside a general position; None when spglib does not keep the setting
    (another origin or basis could relabel the positions)."""
    if hall not in SPG_HALL:
        return None
    sgi = sgi_of(hall)
    sg = sgi.group()
    uc = sgi.any_compatible_unit_cell(volume=1000)
    lat = np.array(uc.orthogonalization_matrix()).reshape(3, 3).T
    pos, typ = [], []
    pts = [[float(v) for v in point_of(t)] for t in texts] + [[0.0731, 0.1917, 0.3413]]
    for k, p in enumerate(pts):
        orbit = []
        for op in sg.all_ops():
            q = np.mod(np.array(op * p), 1.0)
            if not any(np.allclose(np.mod(q - o + 0.5, 1) - 0.5, 0, atol=1e-6) for o in orbit):
                orbit.append(q)
        pos += orbit
        typ += [k + 1] * len(orbit)
    ds = spglib.get_symmetry_dataset((lat, pos, typ), symprec=1e-4, hall_number=SPG_HALL[hall])
    get = (lambda k: ds[k]) if isinstance(ds, dict) else (lambda k: getattr(ds, k))
    if not (np.allclose(get("transformation_matrix"), np.eye(3)) and np.allclose(get("origin_shift"), 0)):
        return None
    first = {}
    for t, w in zip(typ, get("wyckoffs")):
        first.setdefault(t, w)
    return [first[k + 1] for k in range(len(texts))]


# Origin shifts x2 = x1 + t between the two origin choices, as printed.
SHIFT = {}
shift_txt = re.search(r"x2 = x1 \+ t, with t = (.*?)\. The two written points", sec_wyckoff, re.S)[1]
for m in re.finditer(r"\(([0-9/,]+)\) for ((?:\"[^\"]+\"(?:, | and )?)+)", shift_txt):
    t = [F(v) for v in m[1].split(",")]
    for g in re.findall(r'"([^"]+)"', m[2]):
        SHIFT[g] = t
assert len(SHIFT) == 24, len(SHIFT)
HEX_OF_R = [[F(2, 3), F(-1, 3), F(-1, 3)], [F(1, 3), F(1, 3), F(-2, 3)], [F(1, 3), F(1, 3), F(1, 3)]]


def affine(M, t, rows):
    """rows (affine map of parameters) carried by x' = M x + t."""
    return [[sum(M[i][k] * rows[k][j] for k in range(3)) for j in range(3)]
            + [sum(M[i][k] * rows[k][3] for k in range(3)) + t[i]] for i in range(3)]


I3 = [[F(int(i == j)) for j in range(3)] for i in range(3)]
wrows = {}
wmult = {}
spg_rows = [0, 0]
heur_check = []


def build(key, count):
    st = Setting(hm_row[key]["hall"])
    specials = st.special()
    assert len(specials) == count, (key, len(specials), count)
    cc = [st.text(p) for p in specials]
    slot_letters = [p.letter() for p in specials]
    if key.endswith(":1"):
        # Slot k names the position that slot k of origin choice 2 names, moved back by the
        # printed change of origin; cctbx's own letters for origin choice 1 can differ.
        t2 = SHIFT[key[:-2]]
        shifted = [render(affine(I3, [-v for v in t2], parse_triplet(t))) for t in wrows[key[:-2]]]
        slot_letters = [st.letter(t) for t in shifted]
        if slot_letters != [p.letter() for p in specials]:
            note(f'Wyckoff row "{key}": cctbx letters {"".join(p.letter() for p in specials)}, '
                 f'origin shift of origin choice 2 gives {"".join(slot_letters)}')
    if key in CELL2:
        texts = [to_cell_choice(t, CHOICE[key]) for t in wrows[CELL2[key]]]
    elif key in full and key in ITA_ORDER:
        printed = full[key]
        by_letter = {st.letter(t): t for t in printed}
        texts = [by_letter[p.letter()] for p in specials]
        sp = spglib_letters(hm_row[key]["hall"], texts)
        assert sp == [p.letter() for p in specials], (key, sp)
        note(f'Wyckoff row "{key}": printed texts put into the letter order of International Tables: '
             + " | ".join(texts))
    elif key in full:
        texts = full[key]
    elif key.endswith(":1"):
        # cctbx carries origin choice 1 over from origin choice 2, which moves its points to
        # other members of their orbits; take the member that the standard would print.
        texts = [st.nearest(parse_triplet(t)) for t in shifted]
    else:
        texts = cc
    for (k_key, k), t in named.items():
        if k_key == key and texts[k - 1] != t:
            if key in full or key in CELL2:
                raise SystemExit(f"{key} text {k}: {texts[k-1]} against {t}")
            note(f'Wyckoff row "{key}" text {k}: cctbx {texts[k-1]}, printed {t} kept')
            texts[k - 1] = t
    assert len(texts) == count, key
    sp = spglib_letters(hm_row[key]["hall"], texts) if texts else []
    spg_rows[0] += 1
    if sp is not None:
        spg_rows[1] += 1
        for k, (t, l) in enumerate(zip(texts, sp), start=1):
            if l != "abcdefghijklmnopqrstuvwxyz"[k - 1]:
                note(f'Wyckoff row "{key}" text {k} "{t}": spglib letter {l}')
    for k, (t, l) in enumerate(zip(texts, slot_letters), start=1):
        assert len(t) <= 12 and " " not in t, (key, t)
        got = st.letter(t)
        if got != l and key not in CELL2:
            note(f'Wyckoff row "{key}" text {k} "{t}": cctbx letter {got}, slot letter {l}')
        if key in full and t != cc[k - 1] and key not in ITA_ORDER:
            print(f'  Wyckoff row "{key}" text {k}: printed "{t}" kept, cctbx representative "{cc[k-1]}"')
    if key.endswith(":R"):
        hexrow = wrows[key[:-2]]
        sth = Setting(hm_row[key[:-2]]["hall"])
        for k, t in enumerate(texts):
            h = render(affine(HEX_OF_R, [0, 0, 0], parse_triplet(t)))
            if sth.letter(h) != sth.letter(hexrow[k]):
                note(f'Wyckoff row "{key}" text {k + 1} "{t}" is not in the position of "{hexrow[k]}"')
    wrows[key] = texts
    by_letter = {p.letter(): p.multiplicity() for p in specials}
    wmult[key] = [by_letter[l] for l in slot_letters]
    if key in full or not key.endswith(":1"):
        hx = [st.nearest(st.rows(p)) for p in specials]
        ref = texts if key in full else cc
        bad = [(a, b) for a, b in zip(ref, hx) if a != b]
        heur_check.append((key, len(ref), len(bad), bad))


for _, key, count in wkeys:
    if not key.endswith(":1"):
        build(key, count)
for _, key, count in wkeys:
    if key.endswith(":1"):
        build(key, count)
assert len(wrows) == 273
assert sum(len(v) for v in wrows.values()) == 1783

print(f"spglib kept the setting of {spg_rows[1]} of {spg_rows[0]} rows")
# How well the choice of representative does where the texts are known (printed rows, and
# cctbx's rows of settings that it tabulates itself).
tot = sum(h[1] for h in heur_check)
badn = sum(h[2] for h in heur_check)
o1 = [h for h in heur_check if h[0].endswith(":1")]
print(f"choice of representative checked on rows whose texts are known: {badn} of {tot} differ;"
      f" origin-1 rows {sum(h[2] for h in o1)} of {sum(h[1] for h in o1)}")

# ---------------------------------------------------------------- write C++
def cstr(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


BANNER = (f"// Generated by {GEN}; do not edit.\n"
          "// Sources: the suite's own fixed table rows; asymmetric-unit boxes and Wyckoff\n"
          "// texts not among them from python3-cctbx (International Tables Vol. A), checked\n"
          "// with python3-spglib.\n")

out = REPO / "lib" / "symmetry"
out.mkdir(parents=True, exist_ok=True)

with open(out / "ORVL_Symmetry_Tables_settings_table.cpp", "w") as f:
    f.write(BANNER)
    f.write('#include "symmetry/ORVL_Symmetry_Tables_data.hpp"\n\n')
    f.write("namespace ORVL_Symmetry_Tables::data {\n\n")
    f.write("const Setting_Row Setting_Rows[612] = {\n")
    for s in settings:
        a = ", ".join(str(v) for v in s["asu"])
        f.write(f'    {{{s["no"]}, {cstr(s["hm"])}, {cstr(s["hall"])}, {s["laue"]}, {s["pg"]}, {{{a}}}, {cstr(s["code"])}}},\n')
    f.write("};\n\n")
    f.write("const Generator_Row Generator_Rows[230] = {\n")
    for n, sym, lst in gens:
        f.write(f"    {{{cstr(sym)}, {cstr(lst)}}},\n")
    f.write("};\n\n")
    f.write("const char Convention_Rows[230][92] = {\n")
    for r in conv_rows:
        f.write(f"    {cstr(r)},\n")
    f.write("};\n\n}  // namespace ORVL_Symmetry_Tables::data\n")

with open(out / "ORVL_Symmetry_Tables_wyckoff_table.cpp", "w") as f:
    f.write(BANNER)
    f.write('#include "symmetry/ORVL_Symmetry_Tables_data.hpp"\n\n')
    f.write("namespace ORVL_Symmetry_Tables::data {\n\n")
    f.write("const Wyckoff_Row Wyckoff_Rows[273] = {\n")
    for _, key, count in wkeys:
        t = ", ".join(cstr(x) for x in wrows[key])
        f.write(f"    {{{cstr(key)}, {count}, {{{t}}}}},\n")
    f.write("};\n\n}  // namespace ORVL_Symmetry_Tables::data\n")

# ---------------------------------------------------------------- test fixture
fx = REPO / "tests" / "data" / "symmetry"
fx.mkdir(parents=True, exist_ok=True)


with open(fx / "settings_reference.txt", "w") as f:
    f.write(f"# Generated by {GEN} from python3-cctbx; do not edit.\n")
    f.write("# S row order_z | centring vectors ; ... | coset representatives ; ...\n")
    f.write("# W key | multiplicity of each special position in letter order\n")
    for s in settings:
        sg = sgi_of(s["hall"]).group()
        ltr = [str(t) for t in sg.ltr()]
        ops = [sg(0, i, j).as_xyz() for i in range(sg.f_inv()) for j in range(sg.n_smx())]
        f.write(f"S {s['row']} {sg.order_z()} | {';'.join(ltr)} | {';'.join(ops)}\n")
    for _, key, count in wkeys:
        f.write(f"W {key} | {' '.join(str(m) for m in wmult[key])}\n")

print("notes:", len(notes))
(Path(__file__).with_name("notes.txt")).write_text(
    f"# Written by {GEN}: where the references disagree with each other or with a printed row.\n"
    + "\n".join(notes) + "\n")
