"""The engine's vendor and synchrotron layouts of the NaCl pattern (tests/engine), beside make_data_formats_engine.py.

Each function lays one file out from the layout the engine's reader is given (keywords, tags, columns, implied
decimals) and writes beside it <name>.expect with the values the reader's rules give, in the same form as
make_data_formats_engine.py: "key value" lines, then "points N" and N lines of x y variance in single precision.
Called from make_data_formats.py; Python standard library only.
"""
import math
import os

from make_data_formats_engine import BANNER, OUT, f32, grid, nacl_points, write


def var_of_counts(y):
    return y if y > 1e-5 else 1.0


def nacl_on(first, step, n):
    """NaCl counts at first + k step, linearly between the pattern's points (its step is 0.05)."""
    pts = nacl_points(0.0, 180.0)
    x0 = pts[0][0]
    out = []
    for k in range(n):
        x = first + k * step
        j = min(int((x - x0) / 0.05 + 1e-9), len(pts) - 2)
        w = (x - (x0 + 0.05 * j)) / 0.05
        out.append(pts[j][1] * (1 - w) + pts[j + 1][1] * w)
    return out


def udf_scan():
    # 10 to 80 by 0.02: 3501 points, 437 records of eight counts and one of five.
    n = 3501
    counts = [int(round(c)) for c in nacl_on(10.0, 0.02, n)]
    lines = ['SampleIdent,NaCl on a PANalytical scan ,/',
             'Comment,' + BANNER + ' ,/',
             'LabdaAlpha1,1.54060,/',
             'LabdaAlpha2,1.54439,/',
             'RatioAlpha21,0.50000,/',
             'DataAngleRange,  10.0000,  80.0000,/',
             'ScanStepSize,    0.020,/',
             'ScanType,CONTINUOUS,/',
             'RawScan']
    for k in range(0, n, 8):
        row = counts[k:k + 8]
        lines.append(','.join('%8d' % c for c in row) + ('/' if k + 8 >= n else ','))
    xs = grid(10.0, 0.02, n)
    exp = [(xs[i], float(c), var_of_counts(float(c))) for i, c in enumerate(counts)]
    write('scan_10_80.udf', lines, [('npts', n), ('thmin', '10'), ('thmax', '80'), ('step', '0.02'),
                                   ('step_constant', 1), ('records', '437 8 1 5')], exp)


def intensities(counts):
    return '\t\t\t\t<intensities unit="counts">' + ' '.join('%d' % c for c in counts) + '</intensities>'


def xrdml_scan(counts, start, end):
    return ['\t\t<scan appendNumber="0" mode="Continuous" scanAxis="Gonio" status="Completed">',
            '\t\t\t<dataPoints>',
            '\t\t\t\t<positions axis="2Theta" unit="deg">',
            '\t\t\t\t\t<startPosition>%s</startPosition>' % start,
            '\t\t\t\t\t<endPosition>%s</endPosition>' % end,
            '\t\t\t\t</positions>',
            intensities(counts),
            '\t\t\t</dataPoints>',
            '\t\t</scan>']


def xrdml_file(scans):
    return (['<?xml version="1.0" encoding="UTF-8"?>',
             '<!-- ' + BANNER + ' -->',
             '<xrdMeasurements status="Completed">',
             '\t<xrdMeasurement measurementType="Scan" status="Completed">'] + sum(scans, []) +
            ['\t</xrdMeasurement>', '</xrdMeasurements>'])


def xrdml_points(total, first, last):
    n = len(total)
    step = f32(f32(f32(last) - f32(first)) / f32(float(n - 1)))
    xs = grid(first, step, n)
    return [(xs[i], float(c), var_of_counts(float(c))) for i, c in enumerate(total)], step


def two_scans():
    # Two scans of 10 to 40 whose counts add up to the NaCl counts; the second scan's positions are passed over.
    total = [int(round(c)) for _, c in nacl_points(10.0, 40.0)]
    first = [int(c * 0.6) for c in total]
    second = [t - f for t, f in zip(total, first)]
    lines = xrdml_file([xrdml_scan(first, '10.000', '40.000'), xrdml_scan(second, '50.000', '60.000')])
    exp, step = xrdml_points(total, 10.0, 40.0)
    write('two_scans.xrdml', lines, [('npts', len(total)), ('thmin', '10'), ('thmax', '40'), ('step', '%.9g' % step),
                                     ('step_constant', 1)], exp)


def csv_scan():
    pts = nacl_points(10.0, 40.0)
    lines = ['[Measurement conditions]',
             'Comment,' + BANNER,
             'Title 1,NaCl scan',
             'K-Alpha1 wavelength,1.540598',
             'K-Alpha2 wavelength,1.544426',
             'Ratio K-Alpha2/K-Alpha1,0.5',
             'Data angle range,10.0000,40.0000',
             'Scan step size,0.0500',
             'No. of points,%d' % len(pts),
             '[Scan points]',
             'Angle,Intensity']
    lines += ['%.4f,%.4f' % (x, c) for x, c in pts]
    exp = [(f32(float('%.4f' % x)), f32(float('%.4f' % c)), var_of_counts(f32(float('%.4f' % c)))) for x, c in pts]
    write('scan.csv', lines, [('npts', len(pts)), ('thmin', '10'), ('thmax', '40'), ('step_constant', 0)], exp)


def jcp_scan():
    pts = nacl_points(10.0, 40.0)
    n = len(pts)
    lines = ['## TITLE= NaCl scan',
             '$$ ' + BANNER,
             '##$WAVELENGTH ALPHA1= 1.540598',
             '##$WAVELENGTH ALPHA2= 1.544426',
             '##$INTENSITY RATIO ALPHA2/ALPHA1= 0.5',
             '## FIRSTX= 10.000',
             '## LASTX= 40.000',
             '## DELTAX= 0.050',
             '## NPOINTS= %d' % n,
             '## XYDATA= X++<Y..Y>']
    exp = []
    step = f32(0.05)
    for j in range(0, n, 5):
        row = [c for _, c in pts[j:j + 5]]
        # The last record holds five fields even when fewer points remain.
        cells = row + [0.0] * (5 - len(row))
        lines.append('%9.3f ' % pts[j][0] + ''.join('%11.3f' % v for v in cells))
        x = f32(float('%.3f' % pts[j][0]))
        for k, c in enumerate(row):
            y = f32(float('%.3f' % c))
            exp.append((f32(x + f32(float(k) * step)), y, var_of_counts(y)))
    lines.append('## END=')
    write('scan.jcp', lines, [('npts', n), ('thmin', '10'), ('thmax', '40'), ('step_constant', 0)], exp)


def uxd_head(extra):
    return ['; ' + BANNER,
            '; NaCl scan, TSAMP 295.0',
            '_START = 10.000',
            '_STEPSIZE = 0.050',
            '_STEPTIME = 2.0'] + extra


def cps_uxd():
    # Angle and count rate, blank-separated, one point a line; counted for 2 seconds a step.
    pts = nacl_points(10.0, 40.0)
    lines = uxd_head(['_STEPCOUNT = %d' % len(pts), '_2THETACPS'])
    lines += ['%8.3f %10.4f' % (x, c / 2.0) for x, c in pts]
    xs = grid(10.0, 0.05, len(pts))
    exp = []
    for i, (_, c) in enumerate(pts):
        y = f32(f32(float('%.4f' % (c / 2.0))) * f32(2.0))
        exp.append((xs[i], y, var_of_counts(y)))
    write('cps.uxd', lines, [('npts', len(pts)), ('thmin', '10'), ('thmax', '40'), ('step_constant', 1),
                             ('tsamp', '295')], exp)


def counts_tabs_uxd():
    # Whole counts, eight a line separated by tabulators; the last line holds one.
    counts = [int(round(c)) for _, c in nacl_points(10.0, 40.0)]
    lines = uxd_head(['_STEPCOUNT = %d' % len(counts), '_COUNTS'])
    lines += ['\t'.join('%d' % c for c in counts[k:k + 8]) for k in range(0, len(counts), 8)]
    xs = grid(10.0, 0.05, len(counts))
    exp = [(xs[i], float(c), var_of_counts(float(c))) for i, c in enumerate(counts)]
    write('counts_tabs.uxd', lines, [('npts', len(counts)), ('thmin', '10'), ('thmax', '40'), ('step_constant', 1),
                                     ('tsamp', '295')], exp)


DEAD_TIME = f32(2.4621e-6)


def blocks_ins_m4():
    """Two dated blocks 10-20 and 20-30 at 0.1 of the NaCl counts, monitor 1000 over an offset of 0."""
    pts = nacl_points(10.0, 30.0)[::2]
    counts = [int(round(c)) for _, c in pts]
    a, t, m0, b = 1000.0, 1.0, 0.0, 0.0
    lines = ['OCT85' + ('NaCl scan in two blocks, ' + BANNER)[:56],
             '%8d%8.1f%10.1f' % (2, a, 0.0)]
    exp, acc = [], 0.0

    def data_line(c, mon):
        return ' ' * 24 + '%7d' % c + ' ' + '%7d' % mon

    def add_point(k, c, mon):
        nonlocal acc
        r = f32(f32(float(c)) / f32(t))
        d = f32(f32(1.0) - f32(DEAD_TIME * r))
        i = f32(f32(f32(a) * f32(f32(r / d) - f32(b))) / f32(f32(float(mon)) - f32(m0)))
        e = f32(f32(f32(f32(f32(float(mon)) - f32(m0)) / f32(a)) * f32(t)) * d)
        var = f32(f32(float(c)) / f32(e * e))
        y = 1.0 if abs(i) < 0.01 else i
        acc = f32(acc + f32(var / y))
        exp.append((f32(f32(10.0) + f32(f32(float(k)) * f32(0.1))), y, var))

    lines.append(''.join('%8.3f' % v for v in (10.0, 0.1, 20.0, t, m0, b)))
    for k in range(101):
        lines.append(data_line(counts[k], 1000))
        add_point(k, counts[k], 1000)
    lines.append(''.join('%8.3f' % v for v in (20.0, 0.1, 30.0, t, m0, b)))
    lines.append(data_line(counts[100], 1000))  # the last point of the first block again
    for k in range(101, 201):
        lines.append(data_line(counts[k], 1000))
        add_point(k, counts[k], 1000)
    write('blocks_ins-4.dat', lines, [('npts', 201), ('thmin', '10'), ('thmax', '30'), ('step_constant', 1),
                                      ('txv102', '20.1'), ('cnorm', '%.9g' % f32(acc / 201.0))], exp)


def pairs_ins4():
    """A range line, then lines of ten counts each followed by their ten standard deviations."""
    pts = nacl_points(10.0, 40.0)
    n = len(pts)
    counts = [int(round(c)) for _, c in pts]
    devs = [round(math.sqrt(c), 1) for c in counts]
    pairs = n // 10 + 1
    cells_c = counts + [0] * (10 * pairs - n)
    cells_s = devs + [0.0] * (10 * pairs - n)
    lines = ['! NaCl synchrotron scan', '  ! ' + BANNER, '10.0 0.05 40.0']
    for l in range(pairs):
        lines.append(''.join('%8d' % c for c in cells_c[10 * l:10 * l + 10]))
        lines.append(''.join('%8.1f' % s for s in cells_s[10 * l:10 * l + 10]))
    xs = grid(10.0, 0.05, n)
    exp, acc = [], 0.0
    for i in range(n):
        y = float(counts[i])
        var = f32(f32(devs[i]) * f32(devs[i]))
        acc = f32(acc + f32(var / y))
        exp.append((xs[i] if i else f32(10.0), y, var))
    write('pairs_ins4.dat', lines, [('npts', n), ('thmin', '10'), ('thmax', '40'), ('step_constant', 1),
                                    ('cnorm', '%.9g' % f32(acc / n))], exp)


def nacl_n_xrdml():
    """The whole NaCl pattern as one XRDML scan, counts with the precision of nacl_n.dat, for a refinement."""
    pts = nacl_points(0.0, 180.0)
    text = ' '.join('%.4f' % c for _, c in pts)
    scan = xrdml_scan([], '10.000', '145.000')
    scan[6] = '\t\t\t\t<intensities unit="counts">' + text + '</intensities>'
    n = len(pts)
    step = f32(f32(f32(145.0) - f32(10.0)) / f32(float(n - 1)))
    xs = grid(10.0, step, n)
    exp = [(xs[i], f32(float('%.4f' % c)), var_of_counts(f32(float('%.4f' % c)))) for i, (_, c) in enumerate(pts)]
    write('nacl_n_xrdml.xrdml', xrdml_file([scan]), [('npts', n), ('thmin', '10'), ('thmax', '145')], exp)


def nacl_n_gsas():
    """The whole NaCl pattern as one GSAS ESD bank (counts and standard deviations), for a refinement."""
    from make_data_formats_engine import esd_bank
    pts = nacl_points(0.0, 180.0)
    bank, exp, cnorm = esd_bank(pts, 1)
    write('nacl_n_gsas.gsa', ['NaCl neutron pattern as a GSAS ESD bank, ' + BANNER] + bank,
          [('npts', len(exp)), ('thmin', '10'), ('step', '0.05'), ('cnorm', '%.9g' % cnorm)], exp)


GENERATORS = [udf_scan, two_scans, csv_scan, jcp_scan, cps_uxd, counts_tabs_uxd, blocks_ins_m4, pairs_ins4,
              nacl_n_xrdml, nacl_n_gsas]


# ---- The files the set-up reads beside a pattern, and the NaCl jobs on the vendor layouts ----

GEN = BANNER.split(' from ')[0]


def put_text(name, lines):
    """A fixture whose test holds its expected values: the file alone, no .expect beside it."""
    with open(os.path.join(OUT, name), 'w', newline='\n') as f:
        f.write('\n'.join(lines) + '\n')


def pattern_wgt():
    # Kind 2 (s = 1/d), factor 0.5, six points whose squares of the corrections are 100 s: the correction
    # interpolated between the squares is 100 s itself.
    put_text('pattern.wgt', ['Corrections against s, ' + GEN, '2 0.5'] +
             ['%.2f %d' % (0.01 * k * k, k) for k in range(2, 8)])


def correction_functions():
    # Type 2 (observed data), coefficients with their standard deviations in pairs.
    put_text('kind1.cor', ['Polynomial of one term, ' + GEN, '2 1 1', '2.0 0.1'])
    put_text('kind2.cor', ['Constant and two-term function, ' + GEN, '2 2 3', '1.0 0.1 1000 5', '2 0.2'])


def temperatures():
    # One pattern per case of the reader: the first line naming the file decides.
    put_text('temperatures.txt', [GEN,
                                  'run7.dat TSAMP 10',
                                  'run1.dat TSAMP 295.5',
                                  'run1.dat TSAMP 4',
                                  'run2.dat2 TSAMP 77',
                                  'run2.dat TSAMP 4',
                                  'run3.dat T=3',
                                  'run3.dat TSAMP 5',
                                  'run4.dat TSAMP',
                                  'run4.dat TSAMP 5'])


def spr_group(first, last, values, intensities):
    """A group line (two numbers, the reflection range, five values) and its intensities: 24 columns passed
    over, then up to eight fields of 12 columns a line."""
    lines = ['1 2 %d %d' % (first, last) + ''.join(' %8.3f' % v for v in values)]
    for k in range(0, len(intensities), 8):
        lines.append(' ' * 24 + ''.join('%12.4f' % y for y in intensities[k:k + 8]))
    return lines


def three_groups_spr():
    def ramp(n):
        return [10.0 * i for i in range(1, n + 1)]
    put_text('three_groups.spr', ['Three groups, ' + GEN, '3 40', 'line 3', 'line 4'] +
             spr_group(1, 20, [1.5, 2.0, 3, 4, 5], ramp(20)) +
             spr_group(21, 22, [2.5, 4.0, 3, 4, 5], ramp(2)) +
             spr_group(23, 40, [3.5, 6.0, 3, 4, 5], ramp(18)))


def nacl_jobs():
    """The free-format NaCl job with its data as X Y sigma, as a GSAS ESD bank and as XRDML."""
    with open(os.path.join(OUT, '..', '..', 'nacl_n0.pcr')) as f:
        lines = f.read().split('\n')
    if lines[-1] == '':
        lines.pop()
    flags = lines.index('   0   0   1   0   0   0   1   0   0   0   0')
    data = lines.index('nacl_n.dat')
    for name, ins, ext in (('nacl_n_xy', 10, '.dat'), ('nacl_n_gsas', 12, '.gsa'), ('nacl_n_xrdml', 13, '.xrdml')):
        out = list(lines)
        out[0] += ' (%s)' % name
        out[flags] = out[flags][:28] + '%4d' % ins + out[flags][32:]
        out[data] = name + ext
        out[data - 1] += ' (%s from tests/data/engine/nacl_n0.pcr)' % BANNER.split(' from ')[0]
        put_text(name + '.pcr', out)


GENERATORS += [pattern_wgt, correction_functions, temperatures, three_groups_spr, nacl_jobs]
