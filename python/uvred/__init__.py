"""uvred from Python: the RED of a UV reactor's particle sample file, with the
very figures of the uvred program, as numpy arrays.

    import uvred
    sample = uvred.read_sample("output.dpm")
    ms2 = uvred.red(sample, uvred.QUADRATIC, 17.5, 1.5)
    print(ms2.mean, ms2.ci95)

The reading and the arithmetic are uvred's own engine, compiled in: a file is
read on every core, and every figure is bit for bit the one the command line
writes for the same file and settings.
"""

import enum as _enum

import numpy as _np

from . import _uvred
from ._errors import Error, FileError, InputError, MathError, TableError, Warning
from ._version import __version__

__all__ = [
    "read_sample", "red", "distribution", "run", "picture", "red_bias", "below", "histogram",
    "residence", "run_file", "merge", "Study", "RunResult", "FileResults", "Sample", "Result",
    "Picture", "Distribution", "Table", "Convergence", "Model", "QUADRATIC", "LINEAR", "Error",
    "FileError", "InputError", "MathError", "TableError", "Warning", "__version__",
]


class Model(_enum.IntEnum):
    """The dose-response models, by the code the settings file gives them."""

    QUADRATIC = 1  #: d = A*L + B*L^2 for a dose d in mJ/cm^2; REDs in mJ/cm^2
    LINEAR = 2  #: L = B*D - A for a dose D in J/m^2; REDs in J/m^2


QUADRATIC = Model.QUADRATIC
LINEAR = Model.LINEAR

Sample = _uvred.Sample
Result = _uvred.Result


def read_sample(path, dose=None, split="position", weight=None, threads=None, time=None):
    """Read a particle sample file written by the solver; return a Sample.

    path     -- the particle file (str or os.PathLike)
    dose     -- the dose column, by name (any case) or number from 1, read as
                --dose reads it; None, the default layout: each record's 14th
                number is its dose
    split    -- where a realization begins, with a dose column: "position"
                (every record at exactly the first record's position starts
                the next), "name" or "count:N", as --split
    weight   -- a weight column, with a dose column, as --weight; None: every
                particle weighs 1
    threads  -- reading threads, an int from 1 to 1024; None: UVRED_THREADS,
                else every processor the process may use (a file under 16 MiB
                is read on one thread)
    time     -- a residence-time column, with a dose column, as --time; the
                times are read only when it is given (s.times, residence())

    An argument of a wrong type (None for path among them) raises a TypeError
    that names it; an empty path raises FileError "no file name given".

    The Sample holds doses (float32, J/m^2, in file order), realization_starts
    (int64 offsets: np.split(s.doses, s.realization_starts[1:]) gives the
    realizations), counts (int32 per realization), weights (float32 beside doses,
    or None without a weight column), columns (the
    names of the header's second line), path (full), size (bytes) and records.
    The arrays are read-only views of the memory the file was read into, with
    no copy; they keep it as long as any of them or the Sample lives.

    The interpreter's lock is released while the file is read, so threads read
    files at once; Ctrl+C raises KeyboardInterrupt within a block's read, and
    within 0.1 s while a pipe or a FIFO has nothing to give. A file
    that cannot be used raises uvred.Error: FileError (an OSError) for a file
    that cannot be opened or read, InputError (a ValueError) for a value that
    cannot be read, with .line and .column, TableError (a MemoryError) for a
    file beyond the tables' 4 GiB. A dose that is negative is an InputError. A
    record line that ends right after its numbers' ")" is a whole record without
    a name, as the command line reads it. Nothing is printed: what the command
    line warns of on standard error (a header that shows the 14th number is not
    the dose, a suspicious split, a further record on a record's line, bytes
    after a 0x1A end mark) is said through warnings.warn as a uvred.Warning (a
    UserWarning) at the caller's line, naming the file, and kept in s.warnings.
    """
    return _uvred.read_sample(path, dose, split, weight, threads, time)


def red(sample, model, A, B, label=None, threads=None):
    """The REDs of a Sample under a dose-response model; return a Result.

    sample   -- a Sample of read_sample
    model    -- uvred.QUADRATIC or uvred.LINEAR (or 1, 2, as an int), as in a
                settings file
    A, B     -- the coefficients, real numbers, stored in single precision as a
                settings file stores them (np.float32(A))
    label    -- the run's name in a picture (a str; default "model N")
    threads  -- evaluating threads, an int from 1 to 1024; None: those the
                sample was read with

    An argument of a wrong type (None, a str for model) raises a TypeError
    that names it. A model other than 1 and 2, model 1 with B = 0 (no root),
    and a dose of the sample beyond the turning point of model 1 with B < 0
    (which is warned of first) raise InputError, a ValueError, of kind
    "invalid setting", in the words the command line refuses such a settings
    file with.

    The Result holds reds and log_inactivations (float32, realization 1 first),
    counts, and mean, sd, se, t, ci95 as the report holds them (np.float32; with
    one realization mean is its RED and the others are None), model, A, B and
    unit ("mJ/cm^2" under model 1, "J/m^2" under model 2). A square root or
    logarithm outside its domain raises uvred.MathError. Its warnings holds the
    sample's, then those of the evaluation, which are said as uvred.Warning.
    """
    return _uvred.red(sample, model, A, B, label, threads)


def run(settings_path, threads=None):
    """Run one settings file as `uvred SETTINGS` does, writing its report file;
    return its summary row as a Result.

    Besides the figures of red (but log_inactivations, None here) the Result
    holds the row's settings, particle_file, report_file and status ("ok").
    It keeps the run's doses for picture() and distribution() while it lives.
    A run that fails raises uvred.Error as read_sample does, with the
    diagnostic the command line prints in .message; a report file left as the
    command line leaves it. The run's warnings are said as uvred.Warning and
    kept in .warnings.
    """
    return _uvred.run(settings_path, threads)


FileResults = _uvred.FileResults


class RunResult:
    """One run of a study (uvred.run_file, uvred.merge): label ("MS2 on run07.dpm"),
    organism (or settings for a settings file's run), particle_file, model, A, B,
    unit, dose_unit, status ("ok" or the kind of its failure), warnings, reds and
    counts (numpy, realization 1 first), and mean, sd, se, t, ci95 as float32, as the
    report holds them (sd to ci95 None with one realization; all None for a run that
    failed)."""

    def __init__(self, record):
        self.__dict__.update(record)

    @property
    def realizations(self):
        return len(self.reds)

    def __repr__(self):
        if self.status != "ok":
            return f"<uvred.RunResult {self.label!r}: failed: {self.status}>"
        spread = f" +- {self.ci95!s} (95%)" if self.ci95 is not None else ""
        return (f"<uvred.RunResult {self.label!r}: {self.realizations} realizations: "
                f"RED {self.mean!s} {self.unit}{spread}>")


def run_file(path, organisms, dose=None, split="position", weight=None, dose_unit="J/m2",
             threads=None):
    """Every organism on one particle file, as `uvred --organisms` runs it; return
    a FileResults, which pickles (as the text of its --json results file) so that
    a cluster's workers can send it back.

    organisms -- a list of (name, model, A, B) tuples, or the path of an organisms
                 table (CSV: name,model,A,B), checked as --organisms checks it
    dose, split, weight -- the reading, as read_sample takes it (--dose, --split,
                 --weight)
    dose_unit -- "J/m2" (the default) or "mJ/cm2": what the dose column holds
    threads   -- reading threads, as read_sample takes them

    The file is read once, on every core, with the interpreter's lock let go;
    each organism's figures are those of its settings-file run to the bit. A
    file that cannot be read raises uvred.Error as read_sample does; an
    organism whose run meets the math stop has that status in its RunResult.
    FileResults.runs lists the runs (dicts; uvred.merge turns them into
    RunResults), FileResults.json the results file.
    """
    return _uvred.run_file(path, organisms, dose, split, weight, dose_unit, threads)


class Study:
    """The runs of many FileResults as one study (uvred.merge): results lists every
    run's RunResult, in order; write() writes the tables, the picture, the report
    page and the results file as `uvred --merge` does, the same bytes."""

    def __init__(self, merged):
        self._merged = merged
        self.results = [RunResult(record) for record in merged.runs]

    def write(self, summary=None, distribution=None, plot=None, report=None, json=None):
        """Writes each output given a file name (each written beside its place
        and put there whole); raises uvred.Error as the command line fails."""
        self._merged.write(summary, distribution, plot, report, json)


def merge(results):
    """One Study of the FileResults given (run_file's, in any order they came
    back in: the study's order is the list's). A run given twice (the same
    particle file, read alike, and the same organism) raises uvred.Error, as
    --merge refuses it."""
    return Study(_uvred.merge(results))


class Distribution(_np.ndarray):
    """The rows of the dose-distribution table as a numpy structured array:
    one per realization, then one (realization 0) for all the particles."""

    def to_pandas(self):
        """The rows as a pandas DataFrame (needs pandas)."""
        import pandas

        return pandas.DataFrame({name: _np.asarray(self[name]) for name in self.dtype.names})

    def _repr_html_(self):
        head = "".join(f"<th>{name}</th>" for name in self.dtype.names)
        body = "".join(
            "<tr>" + "".join(f"<td>{row[name]}</td>" for name in self.dtype.names) + "</tr>"
            for row in self)
        return f"<table><tr>{head}</tr>{body}</table>"


def distribution(sample, unit=None):
    """The dose distribution of a Sample or a Result, as the --distribution
    table gives it; return a Distribution (a structured array).

    sample   -- a Result (of red or run): doses in the unit of its REDs, with
                its red and red_to_mean; or a Sample, with the unit named
    unit     -- for a Sample: "mJ/cm^2" (a stored dose over 10) or "J/m^2"
                (the stored dose); red and red_to_mean are then NaN

    Fields: realization (0 on the row of all particles), particles, dose_min,
    dose_p05, dose_p10, dose_p50, dose_p90, dose_p95, dose_max (nearest-rank,
    float32: in mJ/cm^2 the single nearest the stored dose over 10, as the
    table writes it), dose_mean (float64), red (float32), red_to_mean
    (float64). .to_pandas() gives a DataFrame.
    """
    if isinstance(sample, Result):
        if unit is not None and unit != sample.unit:
            raise ValueError(f"a Result's distribution is in its unit {sample.unit}, not {unit}")
        columns = _uvred.result_distribution(sample)
    elif not isinstance(sample, Sample):
        raise TypeError("sample must be a uvred.Sample or a uvred.Result, not "
                        f"{type(sample).__name__}")
    else:
        if unit is None:
            raise ValueError('the distribution of a Sample needs its unit: "mJ/cm^2" or "J/m^2"')
        columns = _uvred.sample_distribution(sample, unit)
    # The engine names the columns, in the table's order, and types them.
    rows = _np.empty(len(columns["realization"]),
                     dtype=[(name, array.dtype) for name, array in columns.items()])
    for name, array in columns.items():
        rows[name] = array
    return rows.view(Distribution)


class Table(Distribution):
    """Rows of one of uvred's tables as a numpy structured array; .to_pandas()
    gives a DataFrame."""


def _table(columns, kind=Table):
    # The engine names the columns, in the table's order, and types them.
    rows = _np.empty(len(next(iter(columns.values()))),
                     dtype=[(name, _np.asarray(array).dtype) for name, array in columns.items()])
    for name, array in columns.items():
        rows[name] = array
    return rows.view(kind)


class Convergence(Table):
    """The rows of --convergence for one run: halvings (k: the first
    ceil(n / 2^k) particles of each realization), particles, min_particles,
    max_particles, mean_red, sd_red, se_red, t, ci95 (the report's figures at
    that size), t_exact, ci95_exact (the exact Student-t quantile's), delta_sd,
    delta_se, delta_ci95 (the delta method's), float32, NaN where there is no
    figure. Beside them: precision (percent), particles_needed and
    particles_needed_delta (per realization, or None), bootstrap ((low, high,
    se) as np.float32, or None) and said, the count said plainly."""

    precision = None
    particles_needed = None
    particles_needed_delta = None
    bootstrap = None
    said = ""


def _convergence(self, precision=1.0, bootstrap=None, seed=1, threads=None):
    """How this run's RED converges with its particles, as --convergence gives
    it; return a Convergence (a structured array with the run's figures).

    precision -- the 95% half-width asked for, in percent of the mean RED
                 (above 0, up to 100), as --precision
    bootstrap -- resamplings of every realization (1 to 1000000), as
                 --bootstrap; None for none
    seed      -- the seed of the bootstrap's draws, as --seed
    threads   -- None: UVRED_THREADS, else every processor

    The figures are the command line's, bit for bit, at every thread count.
    """
    answer = _uvred.convergence(self, precision, bootstrap, seed, threads)
    rows = _table(answer["rows"], Convergence)
    rows.precision = answer["precision"]
    rows.particles_needed = answer["particles_needed"]
    rows.particles_needed_delta = answer["particles_needed_delta"]
    rows.bootstrap = answer["bootstrap"]
    rows.said = answer["said"]
    return rows


def red_bias(result, reference):
    """The RED bias of a Result over another on the same particle file, both
    in mJ/cm^2, as red_bias of --bias-against (np.float32, or None where a RED
    is not finite or the reference's is 0). Results of different particle
    files raise ValueError."""
    return _uvred.red_bias(result, reference)


def below(of, doses):
    """The fraction of the particles (with weights, of their weight) below
    each dose, in mJ/cm^2 whatever the run's unit, as --below gives it in the
    distribution table; return a Table: realization (0 on the row of all
    particles), particles, and below_D (float64) for each dose D.

    of    -- a Result or a Sample
    doses -- a dose or a sequence of doses, 0 or more
    """
    return _table(_uvred.below(of, doses))


def residence(sample):
    """The residence times of a Sample read with a time column, as --residence
    gives them; return a Table: realization (0 on the row of all particles),
    particles, time_min, time_p10, time_p50, time_p90, time_max (float32,
    nearest-rank; with weights, weighted), time_mean (float64, with weights
    sum(w t) / sum(w))."""
    return _table(_uvred.residence(sample))


def histogram(results, bins=None, axis=None):
    """The histogram of --histogram for a Result or a list of them: each
    particle file's bins as the picture of the same runs draws them; return
    a Table: particle_file, bin (from 1), dose_low, dose_high (in the unit of
    the first run), particles, weight (of the bin's particles, or their count
    without weights), fraction, cumulative.

    bins  -- the bins of every file, 1 to 1000, as --bins; None: each file's
             own by the Freedman-Diaconis rule
    axis  -- "log", "linear" or None (log when the largest dose is over 100
             times the smallest), as --axis
    """
    if isinstance(results, Result):
        results = [results]
    columns = _uvred.histogram(results, bins, axis)
    unit = columns.pop("unit")
    rows = _table(columns)
    rows.unit = unit
    return rows


class Picture(str):
    """An SVG document (a str) that a notebook shows."""

    def _repr_svg_(self):
        return str(self)


def picture(results):
    """The picture of --plot for a list of Results: the histogram of each
    particle file's doses, each run's mean RED over its 95% band, and each
    run's REDs by realization, as the SVG text (a Picture, a str) that
    `uvred --plot` writes for the same runs (named by their labels)."""
    return Picture(_uvred.picture(results))


def _sample_html(self):
    counts = self.counts
    span = f"{counts.min()} to {counts.max()}" if len(counts) else "none"
    return ("<table>"
            f"<tr><th>particle file</th><td>{self.path}</td></tr>"
            f"<tr><th>bytes</th><td>{self.size}</td></tr>"
            f"<tr><th>realizations</th><td>{self.realizations}</td></tr>"
            f"<tr><th>particles</th><td>{self.records} ({span} a realization)</td></tr>"
            "</table>")


def _sample_repr(self):
    return (f"<uvred.Sample {self.name!r}: {self.realizations} realizations, "
            f"{self.records} particles>")


def _result_html(self):
    rows = "".join(
        f"<tr><td>{r + 1}</td><td>{self.counts[r]}</td><td>{self.reds[r]}</td></tr>"
        for r in range(self.realizations))
    figures = "".join(
        f"<tr><th>{name}</th><td colspan=2>{value}</td></tr>"
        for name, value in (("mean RED", f"{self.mean!s} {self.unit}"), ("sd", self.sd),
                            ("se", self.se), ("t", self.t), ("95% half-width", self.ci95)))
    return (f"<table><tr><th>realization</th><th>particles</th><th>RED</th></tr>{rows}"
            f"{figures}</table>")


def _result_repr(self):
    spread = f" +- {self.ci95!s} (95%)" if self.ci95 is not None else ""
    return (f"<uvred.Result {self.label!r}: {self.realizations} realizations: "
            f"RED {self.mean!s} {self.unit}{spread}>")


Result.convergence = _convergence
Sample._repr_html_ = _sample_html
Sample.__repr__ = _sample_repr
Result._repr_html_ = _result_html
Result.__repr__ = _result_repr
