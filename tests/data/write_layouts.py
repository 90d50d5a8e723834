#!/usr/bin/env python3
"""Writes the sample files of tests/data/ in the layouts the solver really
writes (README.md there says what each shows). Deterministic: run it again
and the files come out the same.

    python3 tests/data/write_layouts.py"""
import math, os, random

HERE = os.path.dirname(os.path.abspath(__file__))

STEADY = 'x y z u v w diameter t mass-flow mass frequency time'.split()
UNSTEADY = 'x y z u v w diameter t parcel-mass mass n-in-parcel time flow-time'.split()
INLET = (-0.475, 0.0, 0.0)

def e(x):
    return '%.6e' % x

def rounded5(x):
    return float('%.4e' % x)

def particle(rng, columns, at_inlet, parcels=None):
    """A dict of the solver's columns for one sampled particle."""
    if at_inlet:
        x, y, z = INLET
    else:
        x, y, z = rounded5(rng.uniform(-0.3, 0.9)), rounded5(rng.uniform(-0.1, 0.1)), \
            rounded5(rng.uniform(-0.1, 0.1))
    values = {'x': x, 'y': y, 'z': z, 'u': rng.gauss(1.2, 0.1), 'v': rng.gauss(0, 0.05),
              'w': rng.gauss(0, 0.05), 'diameter': rng.uniform(0.95e-6, 1.05e-6),
              't': rng.uniform(297.5, 298.5), 'mass-flow': rng.uniform(1e-12, 3e-12),
              'mass': rng.uniform(5e-16, 6e-16), 'frequency': rng.uniform(0.5, 2.0),
              'time': rng.uniform(0.0, 2.0), 'parcel-mass': rng.uniform(2e-15, 2.2e-15),
              'n-in-parcel': parcels if parcels is not None else 4.0,
              'flow-time': rng.uniform(0.0, 2.0)}
    return [values[c] for c in columns]

def dose(rng):
    return math.exp(rng.gauss(math.log(150.0), 0.6))

def write(name, header, lines, crlf=False):
    end = '\r\n' if crlf else '\n'
    with open(os.path.join(HERE, name), 'w', newline='') as f:
        f.write(header[0] + end + header[1] + end)
        for line in lines:
            f.write(line + end)

def record(values, name, lead='((', sep=' '):
    text = lead + sep.join(e(v) for v in values) + ')'
    return text + (' ' + name + ')' if name is not None else ')')

def realizations(rng, sizes, columns, user, name=True, recurring=(), parcels=False,
                 lead='((', sep=' ', ids=False, inlet_starts=True):
    lines = []
    serial = 0
    for r, size in enumerate(sizes):
        for i in range(size):
            at_inlet = (i == 0 and (inlet_starts or r == 0)) or (r, i) in recurring
            n = round(rng.uniform(0.25, 3.75), 2) if parcels else None
            values = particle(rng, columns, at_inlet, n) + [f(rng) for f in user]
            text = record(values, 'injection-0:%d' % i if name else None, lead, sep)
            if ids:
                text = '%d %d %s' % (r + 1, 4000 + serial, text)
            serial += 1
            lines.append(text)
    return lines

def uvt(rng):
    return rng.uniform(0.88, 0.95)

def main():
    rng = random.Random(2026)
    cols = STEADY + ['uv-dose']
    write('steady_12_columns.dpm', ('(outlet 13)', '(' + ' '.join(cols) + ' name)'),
          realizations(rng, [75, 75, 75, 75], STEADY, [dose],
                       recurring={(0, 70), (1, 3), (2, 1), (2, 72)}))
    cols = UNSTEADY + ['uv-dose']
    write('unsteady_13_columns.dpm', ('(injection-outlet 14)', '(' + ' '.join(cols) + ' name)'),
          realizations(rng, [60, 60, 60, 60, 60], UNSTEADY, [dose]))
    cols = [c.upper() if len(c) == 1 or c in ('diameter', 'parcel-mass', 'mass', 'n-in-parcel',
                                               'time', 'flow-time') else c for c in UNSTEADY]
    cols = [c.upper() for c in cols] + ['UVT', 'UV-Dose']
    write('upper_case_uvt.dpm', ('(OUTLET.2_a=b-3 15)', '(' + ' '.join(cols) + ' name)'),
          realizations(rng, [60, 60, 60, 60, 60], UNSTEADY, [uvt, dose]))
    cols = STEADY + ['uv-dose']
    half = realizations(rng, [50, 50, 50], STEADY, [dose], sep='\t', ids=True)
    # Every other record without a blank after "((" and one with it.
    half = [l.replace('((', '(( ', 1) if k % 2 else l for k, l in enumerate(half)]
    write('ids_tabs.dpm', ('(plane-1 13)', '(' + '\t'.join(cols) + '\tname)'), half)
    cols = UNSTEADY + ['uv-dose']
    write('crlf.dpm', ('(outlet 14)', '(' + ' '.join(cols) + ' name)'),
          realizations(rng, [50, 50, 50, 50], UNSTEADY, [dose]), crlf=True)
    write('no_name.dpm', ('(outlet 14)', '(' + ' '.join(cols) + ')'),
          realizations(rng, [60, 60, 60, 60, 60], UNSTEADY, [dose], name=False))
    first = realizations(rng, [80, 70], UNSTEADY, [dose], inlet_starts=False)
    second = realizations(rng, [75, 75], UNSTEADY, [dose], inlet_starts=False)
    header = ('(outlet 14)', '(' + ' '.join(cols) + ' name)')
    write('appended_trials.dpm', header, first + [')', ''] + list(header) + second)
    write('fractional_parcels.dpm', ('(outlet 14)', '(' + ' '.join(cols) + ' name)'),
          realizations(rng, [60, 60, 60, 60], UNSTEADY, [dose], parcels=True))

if __name__ == '__main__':
    main()
