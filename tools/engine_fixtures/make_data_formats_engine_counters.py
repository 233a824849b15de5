"""The counter-instrument layouts of the NaCl pattern, for the engine's pattern reader (tests/engine).

Two-axis layouts with standard deviations (general, N7, DMC), multidetector counts with counter numbers (K3M,
P8T, K3M summed), variable counting time and the 400-cell P8T file. Each function writes one file from the layout
the engine's reader is given and, beside it, <name>.expect with the values the reader's rules give, in the form of
make_data_formats_engine.py: "key value" lines, then "points N" and N lines of x y variance (single precision with
nine digits), where a fourth number, when present, is the point's counter number. Files go to
tests/data/engine/pattern_data/formats. Called from make_data_formats.py; Python standard library only.
"""
import math

from make_data_formats_engine import BANNER, f32, grid, nacl_points, write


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


# ---- Multidetector counts with counter numbers ----

def counter_exp(x, counts, counters, c=1.0):
    """Points of the per-point step: no count at or below 1e-5, no counter number below 1, VAR = Y c / IWW."""
    exp = []
    for xv, y, k in zip(x, counts, counters):
        y = f32(y) if f32(y) > f32(1e-5) else 1.0
        k = k if k > 0 else 1
        exp.append((xv, y, f32(f32(y * f32(c)) / k), k))
    return exp


def pairs_lines(counts, counters, width):
    cells = ['%2d%*d' % (k, width, c) for c, k in zip(counts, counters)]
    return [''.join(cells[i:i + 10]) for i in range(0, len(cells), 10)]


def k3m_ins1():
    pts = nacl_points(10.0, 40.0)
    n = points_of_range(10.0, 0.05, 40.0, 1.5)
    assert n == len(pts)
    counts = [round(c) for _, c in pts]
    counters = [i % 4 for i in range(n)]  # 0 is one counter
    lines = ['10.0 0.05 40.0'] + pairs_lines(counts, counters, 6)
    write('k3m_ins1.dat', lines,
          [('npts', n), ('thmin', '10'), ('step', '0.05'), ('thmax', '40'), ('step_constant', 1), ('cnorm', '1')],
          counter_exp(grid(10.0, 0.05, n), counts, counters))


def p8t_set(first, declared, numor, bank):
    """One set of the P8T layout from the NaCl point at first degrees on; the data lines hold the nearest whole
    number of tens of pairs."""
    lines_needed = int(declared / 10.0 + 0.5)
    pts = nacl_points(first, 145.0)[:10 * lines_needed]
    counts = [round(c) for _, c in pts]
    counters = [(i % 4) - 1 for i in range(len(pts))]  # -1 and 0 are one counter
    values = [12345.0, 100.0, first, 1.5, 2.5, 3.5, 4.5, 5.5, 0.05, 6.5, 7.5, 295.0]
    params = '%13.1f%9.1f ' % (values[0], values[1]) + ''.join('%8.3f ' % v for v in values[2:])
    lines = ['    2', ' ' + 'P8T 2theta scan'.ljust(18) + 'NaCl'.ljust(10) + 'set of ' + BANNER,
             '   1 %d' % numor, params, '%4d NaCl from %.1f degrees' % (declared, first)]
    lines += pairs_lines(counts, counters, 8) + ['%10d' % bank]
    npts = min(declared, 10 * lines_needed)
    exp = counter_exp(grid(first, 0.05, npts), counts[:npts], counters[:npts])
    return lines, exp, npts


def p8t_ins3():
    l1, e1, n1 = p8t_set(10.0, 1536, 51234, 7)
    l2, e2, n2 = p8t_set(20.0, 1534, 51235, 8)
    write('p8t_ins3.dat', l1 + l2,
          [('npts', n1), ('thmin', '10'), ('step', '0.05'), ('thmax', g(grid(10.0, 0.05, n1)[-1])),
           ('step_constant', 1), ('cnorm', '1'), ('tsamp', '295'), ('numor', 51234), ('bank', 7), ('npts2', n2),
           ('numor2', 51235), ('bank2', 8), ('thmax2', g(grid(20.0, 0.05, n2)[-1]))], e1 + e2)


def k3m_sum_ins6():
    """2000 points on 200 data lines, then the terminator on line 201: the last line before it is dropped."""
    pts = nacl_points(10.0, 109.95)
    assert len(pts) == 2000
    counts = [round(c) for _, c in pts]
    counters = [i % 3 for i in range(len(pts))]
    lines = ['NaCl summed K3M data TSAMP 77.5', ' ' * 16 + '%8.3f' % 0.05, '%8.3f' % 10.0, '%8.0f%8.0f' % (12000, 6000)]
    lines += pairs_lines(counts, counters, 6)
    lines.append(' 1 -1000' + ' 0     0' * 9)
    lines.append('! ' + BANNER)
    n = 1990
    write('k3m_sum_ins6.dat', lines,
          [('npts', n), ('thmin', '10'), ('step', '0.05'), ('thmax', g(grid(10.0, 0.05, n)[-1])),
           ('step_constant', 1), ('cnorm', '2'), ('tsamp', '77.5')],
          counter_exp(grid(10.0, 0.05, n), counts[:n], counters[:n], 2.0))


# ---- Variable counting time ----

def vartime_ins11():
    """600 points counted alternately for 1 and 2 units of time: the mean time is 1.5."""
    pts = nacl_points(10.0, 39.95)
    n = points_of_range(10.0, 0.05, 39.95, 1.5)
    assert n == len(pts) == 600
    times = [1.0 if i % 2 == 0 else 2.0 for i in range(n)]
    raw = [round(c * t / 1.5) for (_, c), t in zip(pts, times)]
    lines = ['NaCl with variable counting time TSAMP 300.0', BANNER, 'third heading line', 'fourth heading line',
             '10.0 0.05 39.95']
    cells = ['%6.1f%10d' % (t, y) for t, y in zip(times, raw)]
    lines += [''.join(cells[k:k + 5]) for k in range(0, n, 5)]
    total = 0.0
    for t in times:
        total = f32(total + t)
    mean = f32(total / n)
    x = grid(10.0, 0.05, n)
    exp = []
    for i in range(n):
        y = f32(f32(raw[i] * mean) / times[i])
        exp.append((x[i], y, y))
    write('vartime_ins11.dat', lines,
          [('npts', n), ('thmin', '10'), ('step', '0.05'), ('thmax', '39.95'), ('step_constant', 1), ('cnorm', '1'),
           ('tsamp', '300'), ('mean_time', g(mean))], exp)


# ---- The 400-cell file ----

def p8t400_ins2():
    """Every fourth NaCl point from 10 degrees: theta0 5.000 and 400 whole counts. The first count of one line is
    written with a decimal point; columns 62-67 of lines 7-45 hold a number the layout does not read."""
    pts = nacl_points(10.0, 145.0)[::4][:400]
    counts = [round(c) for _, c in pts]
    lines = ['27-DEC-2026 NaCl at room temperature', 'NaCl in the 400-cell layout, ' + BANNER, '3 51234',
             'line four of the heading', 'line five of the heading',
             '%7.3f' % 5.0 + ''.join('%6d' % c for c in counts[:10])]
    for k in range(10, 400, 10):
        first = ('%7.1f' if k == 100 else '%7d') % counts[k]
        lines.append(first + ''.join('%6d' % c for c in counts[k + 1:k + 10]) + '%6d' % 999999)
    y = [f32(c) for c in counts]
    y[0], y[399] = y[1], y[398]
    thmin = f32(2.0 * f32(5.0))
    x = [f32(thmin + f32(i * f32(0.2))) for i in range(400)]
    write('p8t400_ins2.dat', lines,
          [('npts', 400), ('thmin', '10'), ('step', '0.2'), ('thmax', g(f32(thmin + f32(79.8)))), ('step_constant', 1),
           ('cnorm', '1'), ('tsamp', '51234'), ('numor', 51234), ('bank', 1)], [(x[i], y[i], y[i]) for i in range(400)])


GENERATORS = [twoaxis_ins5, n7_ins7, dmc_ins8, k3m_ins1, p8t_ins3, k3m_sum_ins6, vartime_ins11, p8t400_ins2]
