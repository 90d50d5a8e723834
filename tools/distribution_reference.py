#!/usr/bin/env python3
"""Expected rows of the dose-distribution table, worked out apart from uvred
(tests/e2e/distribution_test.cpp holds what it prints): the RED with the
program's single-precision rounding points, emulated by packing each stored
value into 4 bytes; percentiles from a sort; every number in the shortest
form that reads back, as std::to_chars writes it (the shorter of plain and
exponent form, plain on a tie, an integral plain form exact to the last
digit).

    python3 tools/distribution_reference.py"""
import math, struct, sys

def f32(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]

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
    shown = (lambda v: to_chars(v)) if model == 1 else (lambda v: to_chars(v, True))
    values = sorted(doses)
    n = len(values)
    picks = [values[0]] + [values[rank(p, n) - 1] for p in (5, 10, 50, 90, 95)] + [values[-1]]
    total = 0.0
    for d in doses:
        total += conv(d)
    mean = total / n
    fields = [settings, label, str(n)] + [shown(conv(v)) for v in picks] + \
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

if __name__ == '__main__':
    # Where to_chars and a naive repr part ways.
    assert to_chars(0.0001) == '1e-04' and to_chars(1234567.0) == '1234567'
    assert to_chars(f32(0.1), True) == '0.1' and to_chars(f32(0.1)) == '0.10000000149011612'
    assert to_chars(f32(91135804.0), True) == '91135808'
    second = [["80", "160", "240"], ["100", "50", "75", "300", "125"]]
    for line in (table("quad.txt", boundary_realizations(), 1, 18.5, 2.0) +
                 table("lin.txt", boundary_realizations(), 2, 0.0, 0.01) +
                 table("other.txt", second, 2, 0.05, 0.0085)):
        print(line)
