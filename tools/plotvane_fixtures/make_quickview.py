#!/usr/bin/python3
"""Writes the Quick View window's folder fixture: profile files of known temperature made by the console engine,
beside files of the same pattern that no reader takes.

The NaCl job of examples/ is run by vardexc in a scratch copy once per temperature, the data file's first line
carrying "TSAMP t" and the control file's title naming this script; each run's nacl_n.prf becomes nacl_tTTT.prf.
Beside them go a copy of one of them cut after a third of its lines (truncated.prf), an empty file (empty.prf) and a
text file of another kind renamed (notes.prf). expected.txt lists, after its banner, one line per "*.prf" file in
name order:
  NAME readable T NPTS    T and NPTS from this script's own parse: the value after "TEMP:" in line 1 and the
                          point count of line 4 (columns 4-10)
  NAME unreadable
Usage: make_quickview.py VARDEXC OUTPUT_FOLDER
"""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLES = os.path.normpath(os.path.join(HERE, '..', '..', 'examples'))
GENERATOR = 'tools/plotvane_fixtures/make_quickview.py'
BANNER = 'Written by %s from the NaCl job of examples/ run by vardexc.' % GENERATOR
TEMPERATURES = (10.0, 150.0, 300.0)


def run_job(vardexc, work, t):
    """The NaCl job at temperature t in the folder work; returns the profile file's text."""
    os.makedirs(work)
    for f in ('nacl_n.pcr', 'nacl_n.dat'):
        shutil.copy(os.path.join(EXAMPLES, f), os.path.join(work, f))
    pcr = os.path.join(work, 'nacl_n.pcr')
    with open(pcr) as f:
        lines = f.read().split('\n')
    lines[0] = 'NaCl at %.0f K by %s' % (t, GENERATOR)
    with open(pcr, 'w') as f:
        f.write('\n'.join(lines))
    dat = os.path.join(work, 'nacl_n.dat')
    with open(dat) as f:
        lines = f.read().split('\n')
    lines[0] = lines[0].rstrip() + '  TSAMP %.2f' % t
    with open(dat, 'w') as f:
        f.write('\n'.join(lines))
    with open(os.path.join(work, 'run.log'), 'w') as log:
        subprocess.run([vardexc, 'nacl_n'], cwd=work, stdin=subprocess.DEVNULL, stdout=log, stderr=log, check=True)
    with open(os.path.join(work, 'nacl_n.prf'), newline='') as f:
        return f.read()


def parse(text):
    """Temperature and point count of an engine profile file of the classic layout, by its lines alone."""
    lines = text.split('\n')
    first = lines[0]
    k = first.index('TEMP:')
    t = float(first[k + 5:].split()[0])
    npts = int(lines[3][3:10])
    return t, npts


def main(vardexc, out):
    os.makedirs(out, exist_ok=True)
    files, expected = {}, {}
    with tempfile.TemporaryDirectory() as scratch:
        for t in TEMPERATURES:
            name = 'nacl_t%03d.prf' % round(t)
            files[name] = run_job(vardexc, os.path.join(scratch, name[:-4]), t)
            read_t, npts = parse(files[name])
            if abs(read_t - t) > 0.005:
                sys.exit('%s: the engine wrote the temperature %s' % (name, read_t))
            expected[name] = 'readable %.2f %d' % (read_t, npts)
    cut = files['nacl_t150.prf'].split('\n')
    files['truncated.prf'] = '\n'.join(cut[:len(cut) // 3]) + '\n'
    files['empty.prf'] = ''
    files['notes.prf'] = 'Notes of another program, not a profile file (%s)\nline two\n' % BANNER
    for name in ('truncated.prf', 'empty.prf', 'notes.prf'):
        expected[name] = 'unreadable'
    for name, text in files.items():
        with open(os.path.join(out, name), 'w', newline='') as f:
            f.write(text)
    with open(os.path.join(out, 'expected.txt'), 'w') as f:
        f.write('# ' + BANNER + '\n')
        for name in sorted(expected):
            f.write('%s %s\n' % (name, expected[name]))


if __name__ == '__main__':
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(os.path.abspath(sys.argv[1]), sys.argv[2])
