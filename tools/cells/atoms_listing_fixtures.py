# Lays out the expected atom listings from the column table, with single-precision arithmetic
# emulated one operation at a time.
import struct, math, os
def f32(x): return struct.unpack('<f', struct.pack('<f', x))[0]
def F(x, w, d):
    s = '%.*f' % (d, x)
    if s.startswith('-') and float(s) == 0.0: pass  # keep sign like the run time
    if s.startswith('0.') and w == d + 1: s = s[1:]
    if len(s) > w: return '*' * w
    return s.rjust(w)
def I(n, w):
    s = str(n)
    return '*' * w if len(s) > w else s.rjust(w)
class Line:
    def __init__(self): self.c = []
    def put(self, col, text):
        end = col - 1 + len(text)
        while len(self.c) < end: self.c.append(' ')
        self.c[col - 1:end] = list(text)
        return self
    def s(self): return ''.join(self.c)

PI2 = 9.869604401089358
C8PI2 = f32(78.95683); C2PI2 = f32(19.739208)

def atom(label, chem, pos, b, occ, mult, info='None', active=True, moment=0.0, charge=0.0,
         thermal='isotr', kind='none', t=(0,)*6):
    return dict(label=label, chem=chem, pos=[f32(p) for p in pos], b=f32(b), occ=f32(occ), mult=mult,
                info=info, active=active, moment=f32(moment), charge=f32(charge), thermal=thermal,
                kind=kind, t=[f32(x) for x in t])

def info_tail(a):
    return '' if a['info'].strip() == '' else '  ' + a['info'].rstrip()

NARROW_H = "Atom      Chem        x/a       y/b       z/c       Biso     Occ       Mult"
WIDE_H = "Atom      Chem        x/a       y/b       z/c       Biso      Occ     Moment    Charge   Active   Mult"
ANISO_H = "Atom       Type      T_11        T_22        T_33        T_12        T_13        T_23"
EIG_H = "               U-Eigen Value(A**2) ----       Eigen vector(Orth. syst.)     R.M.S (Angstroms)"
assert len(NARROW_H) == 75 and len(WIDE_H) == 102 and len(ANISO_H) == 85 and len(EIG_H) == 93

# Cubic cell a = 5 with exact orthogonal matrices: q = a*^2 on the diagonal, a* b* off it.
REC = f32(0.2); GRD = f32(0.04); QOFF = f32(REC * REC)
Q = [GRD, GRD, GRD, QOFF, QOFF, QOFF]
def u_to_b(u): return [f32(C8PI2 * x) for x in u]
def b_to_u(b): return [f32(x / C8PI2) for x in b]
def u_to_beta(u): return [f32(f32(C2PI2 * u[k]) * Q[k]) for k in range(6)]
def b_to_beta(b): return [f32(f32(b[k] * f32(0.25)) * Q[k]) for k in range(6)]
def beta_to_u(be): return [f32(be[k] / f32(C2PI2 * Q[k])) for k in range(6)]
def beta_to_b(be): return [f32(f32(4.0 * be[k]) / Q[k]) for k in range(6)]

def listing(atoms, kind=0, cell=False):
    out = []
    if len(atoms) == 0:
        return ['', '  => No atoms provided!', '']
    out += ['', '        Atoms information:', '        ------------------', '']
    if kind == 0: out += [Line().put(5, NARROW_H).s(), Line().put(5, '=' * 75).s()]
    if kind == 1: out += [Line().put(5, WIDE_H).s(), Line().put(5, '=' * 102).s()]
    for a in atoms:
        L = Line().put(5, a['label'].ljust(20)[:20]).put(16, a['chem'].ljust(2))
        nums = a['pos'] + [a['b'], a['occ']]
        if kind == 0:
            L.put(21, ''.join(F(x, 10, 4) for x in nums)).put(71, I(a['mult'], 9)).put(80, info_tail(a)) if info_tail(a) else L.put(21, ''.join(F(x, 10, 4) for x in nums)).put(71, I(a['mult'], 9))
            out.append(L.s())
        elif kind == 1:
            nums += [a['moment'], a['charge']]
            L.put(21, ''.join(F(x, 10, 4) for x in nums)).put(91, '     ').put(96, ' ' if a['active'] else '-').put(97, I(a['mult'], 9))
            if info_tail(a): L.put(106, info_tail(a))
            out.append(L.s())
    if not any(a['thermal'] == 'aniso' for a in atoms): return out
    out += ['', '', Line().put(5, ANISO_H).s(), Line().put(5, '=' * 85).s()]
    def tline(a, t):
        return Line().put(5, a['label'].ljust(20)[:20]).put(16, a['kind']).put(20, ''.join(F(x, 12, 6) for x in t)).s()
    def cline(name, t):
        return Line().put(16, name).put(20, ''.join(F(x, 12, 6) for x in t)).s()
    for a in atoms:
        if a['thermal'] != 'aniso': continue
        t = a['t']; beta = None
        if a['kind'] == 'beta':
            out.append(tline(a, t))
            if cell:
                out.append(cline('U_ij', beta_to_u(t))); out.append(cline('B_ij', beta_to_b(t))); beta = t
        elif a['kind'] == 'u_ij':
            out.append(tline(a, t)); out.append(cline('B_ij', u_to_b(t)))
            if cell: beta = u_to_beta(t); out.append(cline('Beta', beta))
        elif a['kind'] == 'b_ij':
            out.append(tline(a, t)); out.append(cline('U_ij', b_to_u(t)))
            if cell: beta = b_to_beta(t); out.append(cline('Beta', beta))
        if cell and beta is not None:
            # Only diagonal tensors are used with a cell: Uc = 25 M exactly, eigenvectors the axes.
            assert beta[3] == beta[4] == beta[5] == 0.0
            m = [f32(f32(f32(beta[k] * 0.5) / math.pi) / math.pi) if False else f32(f32(beta[k] * 0.5) / math.pi / math.pi) for k in range(3)]
            lam = [f32(25.0 * x) for x in m]
            out.append(EIG_H)
            for k in range(3):
                v = [1.0 if i == k else 0.0 for i in range(3)]
                L = Line().put(16, F(lam[k], 10, 5))
                if lam[k] < 0:
                    L.put(26, '          --- ' + ''.join(' ' + F(x, 10, 5) for x in v) + '   -> Matrix U non-positive definite!')
                else:
                    L.put(26, '          ---(' + ''.join(' ' + F(x, 10, 5) for x in v) + ')' + F(f32(math.sqrt(lam[k])), 14, 5))
                out.append(L.s())
            ueq = f32(f32(f32(lam[0] + lam[1]) + lam[2]) / 3.0)
            beq = f32(f32(8.0 * ueq) * PI2)
            out.append('               Isotropic temperature factor Uequiv(A**2): ' + F(ueq, 8, 4))
            out.append('               Isotropic temperature factor Bequiv(A**2): ' + F(beq, 8, 4))
            out.append('')
    return out

mixed = [
    atom('Fe1', 'Fe', (0.125, 0.25, 0.5), 0.5, 1.0, 4),
    atom('O_long_label_0123456', 'O', (-0.1234, 0.98765, 1.5), 12.3456, 0.5, 8, info='', active=False),
    atom('Cu2', 'Cu', (0.0, 0.5, 0.75), 123456.7, 0.25, 16, info='from cif file   ', thermal='aniso', kind='u_ij',
         t=(0.01, 0.03, 0.05, 0.002, -0.001, 0.0)),
    atom('Mn3', 'Mn', (0.3, 0.3, 0.3), 0.0, 1.0, 2, thermal='aniso', kind='b_ij', t=(1.0, 2.0, 3.0, 0.5, 0.0, -0.25)),
    atom('S4', 'S', (0.9, 0.1, 0.2), 0.0, 1.0, 2, thermal='aniso', kind='beta', t=(0.004, -0.002, 0.008, 0.001, 0.0, 0.0)),
    atom('Q5', 'Q', (0.1, 0.2, 0.3), 0.0, 1.0, 1, thermal='aniso', kind='xxxx', t=(1, 1, 1, 0, 0, 0)),
]
withcell = [
    atom('Fe1', 'Fe', (0.125, 0.25, 0.5), 0.5, 1.0, 4, moment=4.25, charge=3.0),
    atom('Inactive_atom_label', 'Ba', (0.5, 0.5, 0.5), 1.0, 0.5, 1, info='', active=False, moment=-1.5, charge=-2.0),
    atom('Cu2', 'Cu', (0.0, 0.5, 0.75), 0.7, 1.0, 16, info='from cif file', thermal='aniso', kind='u_ij',
         t=(0.01, 0.02, 0.04, 0.0, 0.0, 0.0)),
    atom('Q5', 'Q', (0.1, 0.2, 0.3), 0.0, 1.0, 1, thermal='aniso', kind='xxxx', t=(1, 1, 1, 0, 0, 0)),
    atom('Mn3', 'Mn', (0.3, 0.3, 0.3), 0.0, 1.0, 2, thermal='aniso', kind='b_ij', t=(0.8, 1.6, 2.4, 0.0, 0.0, 0.0)),
    atom('S4', 'S', (0.9, 0.1, 0.2), 0.0, 1.0, 2, thermal='aniso', kind='beta', t=(0.004, -0.002, 0.008, 0.0, 0.0, 0.0)),
]
iso = mixed[:2]
kind2 = [mixed[0], withcell[2]]

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tests', 'data', 'cells')
BANNER = '# Generated by tools/cells/atoms_listing_fixtures.py from the column table of the atom-list listing; the test reads the lines after this one.\n'
def save(name, lines):
    with open(os.path.join(OUT, name), 'w') as f:
        f.write(BANNER)
        for l in lines: f.write(l + '\n')
os.makedirs(OUT, exist_ok=True)
save('atoms_listing_empty.txt', listing([]))
save('atoms_listing_narrow_isotropic.txt', listing(iso))
save('atoms_listing_narrow_mixed_nocell.txt', listing(mixed))
save('atoms_listing_wide_cell.txt', listing(withcell, kind=1, cell=True))
save('atoms_listing_kind2_nocell.txt', listing(kind2, kind=2))
