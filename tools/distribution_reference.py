#!/usr/bin/env python3
"""Expected rows of the dose-distribution table, worked out apart from uvred
(tests/e2e/distribution_test.cpp holds what it prints): the RED with the
program's single-precision rounding points, emulated by packing each stored
value into 4 bytes; percentiles from a sort; a dose in mJ/cm^2 as the single nearest its
quotient by 10, found with exact fractions; every number in the shortest
form that reads back, as std::to_chars writes it (the shorter of plain and
exponent form, plain on a tie, an integral plain form exact to the last
digit).

    python3 tools/distribution_reference.py [--layouts]

With --layouts it reads the sample files of tests/data/ too, in the solver's own layout,
as simply as it can be done (tests/e2e/layouts_test.cpp holds what it
prints for them): one record a line, the columns by the header's names,
the realizations split by position, name or count, and with a weight
column the weighted mean surviving fraction and weighted percentiles."""
import math, struct, sys
from fractions import Fraction

def f32(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]

def next_single(x, step):
    """The single beside the positive single x, above it (step 1) or below (-1)."""
    bits = struct.unpack('<I', struct.pack('<f', x))[0]
    return struct.unpack('<f', struct.pack('<I', bits + step))[0]

def single_over_ten(stored):
    """The single nearest stored / 10, exactly: the quotient as a fraction,
    against the singles on either side of a first guess."""
    if stored == 0:
        return stored
    quotient = Fraction(stored) / 10
    guess = abs(f32(stored / 10.0))
    candidates = [guess, next_single(guess, 1)] + ([next_single(guess, -1)] if guess > 0 else [])
    best = min(candidates, key=lambda c: abs(Fraction(c) - abs(quotient)))
    return -best if stored < 0 else best

def shortest_digits(x, single):
    """(digits, exponent) of the shortest decimal that reads back as x."""
    for p in range(0, 17 if not single else 9):
        s = '%.*e' % (p, x)
        back = float(s)
        if (f32(back) if single else back) == x:
            mant, exp = s.split('e')
            return mant.replace('.', '').lstrip('-'), int(exp)
    raise ValueError(x)

def to_chars(x, single=False):
    if math.isinf(x): return '-inf' if x < 0 else 'inf'
    if math.isnan(x): return 'nan'
    if x == 0: return '-0' if math.copysign(1, x) < 0 else '0'
    sign = '-' if x < 0 else ''
    digits, e = shortest_digits(abs(x), single)
    digits = digits.rstrip('0') or '0'
    # scientific: d[.ddd]e+XX
    sci = digits[0] + ('.' + digits[1:] if len(digits) > 1 else '') + \
          'e' + ('-' if e < 0 else '+') + '%02d' % abs(e)
    # fixed
    n = len(digits)
    if e >= n - 1:
        # As long as any other, and exact: the integer itself.
        fix = str(int(abs(x)))
    elif e >= 0:
        fix = digits[:e + 1] + '.' + digits[e + 1:]
    else:
        fix = '0.' + '0' * (-e - 1) + digits
    return sign + (fix if len(fix) <= len(sci) else sci)

def red_of(doses, model, a, b):
    a, b = f32(a), f32(b)
    s = 0.0
    for d in doses:
        if model == 1:
            x = -(math.sqrt(a * a + (d / 10.0) * (4.0 * b)) - a) / (2.0 * b)
        else:
            x = a - b * d
        s = f32(s + 10.0 ** x)
    m = s / len(doses)
    p = math.log10(m)
    l = f32(-p)
    if model == 1:
        return f32((l * l * b) + (a * l))
    return f32((a - p) / b)

def mean_red(reds):
    n = f32(len(reds))
    mean = 0.0
    for r in reds:
        mean = f32(mean + r / n)
    return mean

def rank(percent, n):
    return max(1, -(-percent * n // 100))

def row(settings, label, doses, model, red):
    conv = (lambda d: d / 10.0) if model == 1 else (lambda d: d)
    shown = (lambda d: to_chars(single_over_ten(d), True)) if model == 1 else \
            (lambda d: to_chars(d, True))
    values = sorted(doses)
    n = len(values)
    picks = [values[0]] + [values[rank(p, n) - 1] for p in (5, 10, 50, 90, 95)] + [values[-1]]
    total = 0.0
    for d in doses:
        total += conv(d)
    mean = total / n
    fields = [settings, label, str(n)] + [shown(v) for v in picks] + \
             [to_chars(mean), to_chars(red, True), to_chars(red / mean)]
    return ','.join(fields)

def table(settings, realizations, model, a, b):
    """realizations: lists of decimal dose strings, in file order."""
    columns = [[f32(float(d)) for d in r] for r in realizations]
    reds = [red_of(c, model, a, b) for c in columns]
    lines = [row(settings, str(i + 1), c, model, reds[i]) for i, c in enumerate(columns)]
    everything = [d for c in columns for d in c]
    lines.append(row(settings, 'all', everything, model, reds[0] if len(reds) == 1 else mean_red(reds)))
    return lines

def decimal(value):
    text = '%f' % value
    return text.rstrip('0').rstrip('.')

# The fixture of tests/e2e/distribution_test.cpp.
def boundary_realizations():
    realizations = [["150.5"], ["210", "90.25"]]
    for count, step, stride, offset in ((19, 10, 7, 0.5), (20, 12, 3, 0.25), (21, 9, 5, 0.1)):
        realizations.append([decimal(step * ((stride * k) % count + 1) + offset)
                             for k in range(count)])
    realizations.append(["123.4"] * 4)
    return realizations

def red_weighted(doses, weights, model, a, b):
    a, b = f32(a), f32(b)
    s = sw = 0.0
    for d, w in zip(doses, weights):
        if model == 1:
            x = -(math.sqrt(a * a + (d / 10.0) * (4.0 * b)) - a) / (2.0 * b)
        else:
            x = a - b * d
        s += w * 10.0 ** x
        sw += w
    p = math.log10(f32(s / sw))
    l = f32(-p)
    if model == 1:
        return f32((l * l * b) + (a * l))
    return f32((a - p) / b)

def weighted_row(settings, label, doses, weights, model, red):
    conv = (lambda d: d / 10.0) if model == 1 else (lambda d: d)
    shown = (lambda d: to_chars(single_over_ten(d), True)) if model == 1 else \
            (lambda d: to_chars(d, True))
    pairs = sorted(zip(doses, weights), key=lambda pair: pair[0])
    total = 0.0
    for _, w in pairs:
        total += w
    picks = [pairs[0][0]]
    for p in (5, 10, 50, 90, 95):
        cumulative, i = pairs[0][1], 0
        while cumulative < total * p / 100.0 and i + 1 < len(pairs):
            i += 1
            cumulative += pairs[i][1]
        picks.append(pairs[i][0])
    picks.append(pairs[-1][0])
    weighted = weight = 0.0
    for d, w in zip(doses, weights):
        weighted += w * conv(d)
        weight += w
    mean = weighted / weight
    fields = [settings, label, str(len(doses))] + [shown(v) for v in picks] + \
             [to_chars(mean), to_chars(red, True), to_chars(red / mean)]
    return ','.join(fields)

def read_layout(path, dose, weight=None, split='position'):
    """The realizations of a sample file in the solver's own layout: lists
    of (dose, weight) in file order."""
    lines = [line.rstrip('\r') for line in open(path, newline='').read().split('\n')]
    first, second = lines[0], lines[1]
    n = int(first.strip()[1:-1].split()[-1])
    names = [name.lower() for name in second.strip()[1:-1].split()][:n]
    column = lambda c: int(c) - 1 if c.isdigit() else names.index(c.lower())
    realizations, reference = [], None
    for line in lines[2:]:
        if line.strip() in ('', ')') or line in (first, second):
            continue
        numbers, rest = line[line.index('((') + 2:].split(')', 1)
        values = numbers.split()
        assert len(values) == n, line
        name = rest.strip()[:-1].strip()
        key = name if split == 'name' else tuple(f32(float(v)) for v in values[:3])
        if split.startswith('count:'):
            starts = not realizations or len(realizations[-1]) == int(split[6:])
        else:
            starts = reference is None or key == reference
        if reference is None:
            reference = key
        if starts:
            realizations.append([])
        w = f32(float(values[column(weight)])) if weight else 1.0
        realizations[-1].append((f32(float(values[column(dose)])), w))
    return realizations

def layout_table(settings, path, model, a, b, dose, weight=None, split='position'):
    realizations = read_layout(path, dose, weight, split)
    doses = [[d for d, _ in r] for r in realizations]
    if not weight:
        reds = [red_of(c, model, a, b) for c in doses]
        lines = [row(settings, str(i + 1), c, model, reds[i]) for i, c in enumerate(doses)]
        everything = [d for c in doses for d in c]
        lines.append(row(settings, 'all', everything, model,
                         reds[0] if len(reds) == 1 else mean_red(reds)))
        return lines
    weights = [[w for _, w in r] for r in realizations]
    reds = [red_weighted(c, w, model, a, b) for c, w in zip(doses, weights)]
    lines = [weighted_row(settings, str(i + 1), c, w, model, reds[i])
             for i, (c, w) in enumerate(zip(doses, weights))]
    lines.append(weighted_row(settings, 'all', [d for c in doses for d in c],
                              [x for w in weights for x in w], model,
                              reds[0] if len(reds) == 1 else mean_red(reds)))
    return lines

# The runs of tests/e2e/layouts_test.cpp: settings file, sample file, model,
# A, B, then the options.
LAYOUT_RUNS = (
    ('steady.txt', 'steady_12_columns.dpm', 1, 18.5, 2.0, 'uv-dose', None, 'name'),
    ('unsteady.txt', 'unsteady_13_columns.dpm', 1, 18.5, 2.0, 'uv-dose', None, 'position'),
    ('upper.txt', 'upper_case_uvt.dpm', 2, 0.05, 0.0085, 'uv-dose', None, 'position'),
    ('ids.txt', 'ids_tabs.dpm', 1, 18.5, 2.0, '13', None, 'count:50'),
    ('crlf.txt', 'crlf.dpm', 1, 18.5, 2.0, 'UV-DOSE', None, 'position'),
    ('no_name.txt', 'no_name.dpm', 1, 18.5, 2.0, 'uv-dose', None, 'position'),
    ('appended.txt', 'appended_trials.dpm', 1, 18.5, 2.0, 'uv-dose', None, 'name'),
    ('parcels.txt', 'fractional_parcels.dpm', 1, 18.5, 2.0, 'uv-dose', 'n-in-parcel', 'name'),
    ('parcels_linear.txt', 'fractional_parcels.dpm', 2, 0.05, 0.0085, 'uv-dose', 'n-in-parcel',
     'position'),
)

if __name__ == '__main__':
    if sys.argv[1:] == ['--layouts']:
        import os
        data = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'data')
        for settings, name, model, a, b, dose, weight, split in LAYOUT_RUNS:
            for line in layout_table(settings, os.path.join(data, name), model, a, b, dose,
                                     weight, split):
                print(line)
        sys.exit(0)
    # Where to_chars and a naive repr part ways.
    assert to_chars(0.0001) == '1e-04' and to_chars(1234567.0) == '1234567'
    assert to_chars(f32(0.1), True) == '0.1' and to_chars(f32(0.1)) == '0.10000000149011612'
    assert to_chars(f32(91135804.0), True) == '91135808'
    assert to_chars(single_over_ten(f32(184.64)), True) == '18.464'
    second = [["80", "160", "240"], ["100", "50", "75", "300", "125"]]
    for line in (table("quad.txt", boundary_realizations(), 1, 18.5, 2.0) +
                 table("lin.txt", boundary_realizations(), 2, 0.0, 0.01) +
                 table("other.txt", second, 2, 0.05, 0.0085)):
        print(line)
