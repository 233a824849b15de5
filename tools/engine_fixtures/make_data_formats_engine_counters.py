"""The counter-instrument layouts of the NaCl pattern, for the engine's pattern reader (tests/engine).

Two-axis layouts with standard deviations (general, N7, DMC), multidetector counts with counter numbers (K3M,
P8T, K3M summed), variable counting time and the 400-cell P8T file. Each function writes one file from the layout
the engine's reader is given and, beside it, <name>.expect with the values the reader's rules give, in the form of
make_data_formats_engine.py: "key value" lines, then "points N" and N lines of x y variance (single precision with
nine digits), where a fourth number, when present, is the point's counter number. Files go to
tests/data/engine/pattern_data/formats. Called from make_data_formats.py; Python standard library only.
"""
import math
import os

from make_data_formats_engine import OUT, BANNER, f32, nacl_points


def write(name, lines, values, points):
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, name), 'w', newline='\n') as f:
        f.write('\n'.join(lines) + '\n')
    with open(os.path.join(OUT, name + '.expect'), 'w', newline='\n') as f:
        f.write('# %s\n' % BANNER)
        for k, v in values:
            f.write('%s %s\n' % (k, v))
        f.write('points %d\n' % len(points))
        for p in points:
            f.write(' '.join('%.9g' % v for v in p) + '\n')


def grid(thmin, step, n):
    """Thmin + (i - 1) Step in single precision, as the reader forms the abscissae."""
    t, s = f32(thmin), f32(step)
    return [f32(t + f32((i - 1) * s)) for i in range(1, n + 1)]


def points_of_range(thmin, step, thmax, add):
    return int(f32(f32(f32(f32(thmax) - f32(thmin)) / f32(step)) + f32(add)))


def mean_ratio(points):
    acc = 0.0
    for p in points:
        acc = f32(acc + f32(p[2] / max(p[1], f32(0.001))))
    return f32(acc / len(points))


def tens(values, width, fmt, per_line=10):
    return [''.join(fmt(v).rjust(width) for v in values[k:k + per_line]) for k in range(0, len(values), per_line)]


def g(v):
    return '%.9g' % v


# ---- Two-axis layouts with standard deviations ----

def twoaxis_ins5():
    pts = nacl_points(10.0, 40.0)
    n = len(pts)
    counts = [round(c) for _, c in pts]
    sd = ['%.3f' % math.sqrt(c) for c in counts]
    lines = ['NaCl neutron pattern, general two-axis layout', BANNER, 'third heading line',
             '! comment after the heading', '   ! indented comment',
             '%d 295.5 300.0 1 5000 2500' % n, '10.0 0.05 40.0']
    lines += tens(counts, 8, lambda v: '%d' % v)
    lines += tens(sd, 9, lambda v: v)
    x = grid(10.0, 0.05, n)
    exp = []
    for i in range(n):
        s = f32(float(sd[i]))
        s2 = f32(s * s)
        exp.append((x[i], max(f32(counts[i]), f32(1e-4)), 1.0 if s2 < f32(1e-6) else s2))
    acc = 0.0
    for _, y, v in exp:
        acc = f32(acc + f32(v / y))
    write('twoaxis_ins5.dat', lines,
          [('npts', n), ('thmin', '10'), ('step', '0.05'), ('thmax', '40'), ('step_constant', 1),
           ('tsamp', '295.5'), ('cnorm', g(f32(acc / n)))], exp)


def n7_ins7():
    pts = nacl_points(10.0, 40.0)
    n = len(pts)
    cells, exp = [], []
    for x, c in pts:
        s = math.sqrt(c)
        cells.append('%7.2f %8.1f %5.1f' % (x, c, s))
        xv, yv, sv = f32(float('%.2f' % x)), f32(float('%.1f' % c)), f32(float('%.1f' % s))
        exp.append((xv, yv, f32(0.5 * f32(sv * sv))))
    lines = ['%5d %5.1f %s' % (n, 4.5, 'NaCl, N7 layout, ' + BANNER)]
    lines += [''.join(cells[k:k + 5]) for k in range(0, n, 5)]
    write('n7_ins7.dat', lines,
          [('npts', n), ('thmin', '10'), ('step', g(f32(exp[1][0] - exp[0][0]))), ('thmax', '40'),
           ('step_constant', 0), ('tsamp', '4.5'), ('cnorm', g(mean_ratio(exp)))], exp)


def dmc_ins8():
    pts = nacl_points(10.0, 40.0)
    n = points_of_range(10.0, 0.05, 40.0, 1.005)
    assert n == len(pts)
    counts = ['%.2f' % c for _, c in pts]
    sd = ['%.3f' % math.sqrt(c) for _, c in pts]
    lines = ['NaCl DMC layout TSAMP 1.5', BANNER, '10.0 0.05 40.0']
    lines += tens(counts, 8, lambda v: v) + tens(sd, 8, lambda v: v)
    x = grid(10.0, 0.05, n)
    exp = [(x[i], f32(float(counts[i])), f32(f32(float(sd[i])) ** 2)) for i in range(n)]
    write('dmc_ins8.dat', lines,
          [('npts', n), ('thmin', '10'), ('step', '0.05'), ('thmax', '40'), ('step_constant', 1), ('tsamp', '1.5'),
           ('cnorm', g(mean_ratio(exp)))], exp)


GENERATORS = [twoaxis_ins5, n7_ins7, dmc_ins8]
