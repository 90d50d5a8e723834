"""The Python module against the command line: the same figures bit for bit,
the same failures, the lock let go while files are read, arrays that are views.

UVRED_PROGRAM names the uvred program to compare with (ctest sets it to the
one built beside the module); the module is whichever `import uvred` finds.
"""

import csv
import gc
import os
import shutil
import subprocess
import sys
import textwrap
import threading
import warnings

import numpy as np
import pytest

import uvred

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
EXAMPLES = os.path.join(ROOT, "examples")
ORGANISMS = ["ms2.txt", "t1uv.txt", "qbeta.txt"]
PROGRAM = os.environ.get("UVRED_PROGRAM", shutil.which("uvred") or "uvred")


@pytest.fixture
def examples(tmp_path):
    """A copy of examples/, the working folder of one test."""
    folder = tmp_path / "examples"
    shutil.copytree(EXAMPLES, folder, ignore=shutil.ignore_patterns("*_report.txt", "*.csv", "*.svg"))
    return folder


def uvred_cli(folder, *arguments):
    return subprocess.run([PROGRAM, *arguments], cwd=folder, capture_output=True)


def without_settings(stderr, settings):
    """A batch's diagnostic as the engine gives it, without the settings file
    that the batch names in it."""
    return stderr.replace(f"uvred: {settings}: ".encode(), b"uvred: ", 1)


def settings_of(path):
    """The seven settings' first words, as the settings file gives them."""
    with open(path) as file:
        values = [line.split()[0] for line in file if line.strip()]
    return {"particles": values[0], "model": int(values[3]), "A": values[4], "B": values[5],
            "report": values[6]}


def csv_rows(path):
    with open(path, newline="") as file:
        return list(csv.DictReader(file))


def f32(text):
    # A float's shortest form read back exactly: through a double is exact,
    # since the text holds at most nine digits.
    return np.float32(float(text))


def expect_row_figures(result, row):
    assert result.realizations == int(row["realizations"])
    assert int(result.counts.sum()) == int(row["particles"])
    assert int(result.counts.min()) == int(row["min_particles"])
    assert int(result.counts.max()) == int(row["max_particles"])
    assert result.unit == row["unit"]
    assert result.model == int(row["model"])
    assert result.A == f32(row["A"]) and result.B == f32(row["B"])
    for name, column in (("mean", "mean_red"), ("sd", "sd_red"), ("se", "se_red"), ("t", "t"),
                         ("ci95", "ci95")):
        value = getattr(result, name)
        assert isinstance(value, np.float32), name
        assert value.tobytes() == f32(row[column]).tobytes(), name


DOSES = ("dose_min", "dose_p05", "dose_p10", "dose_p50", "dose_p90", "dose_p95", "dose_max")


def expect_distribution(table, rows, unit):
    """The structured rows against the CLI's, value for value: doubles as
    doubles, floats (the doses in either unit, REDs) as floats."""
    assert len(table) == len(rows)
    for got, want in zip(table, rows):
        assert got["realization"] == (0 if want["realization"] == "all" else int(want["realization"]))
        assert got["particles"] == int(want["particles"])
        for name in DOSES:
            assert got[name].dtype == np.float32, name
            assert got[name].tobytes() == f32(want[name]).tobytes(), name
        for name in ("dose_mean", "red_to_mean"):
            assert got[name] == float(want[name]), name
        assert np.float32(got["red"]).tobytes() == f32(want["red"]).tobytes()


@pytest.fixture
def batch(examples):
    """The command line's tables and picture of the three organisms."""
    done = uvred_cli(examples, "--summary", "summary.csv", "--distribution", "distribution.csv",
                     "--plot", "doses.svg", *ORGANISMS)
    assert done.returncode == 0, done.stderr
    summary = {row["settings"]: row for row in csv_rows(examples / "summary.csv")}
    distribution = {}
    for row in csv_rows(examples / "distribution.csv"):
        distribution.setdefault(row["settings"], []).append(row)
    svg = (examples / "doses.svg").read_text(encoding="utf-8")
    reports = {name: (examples / settings_of(examples / name)["report"]).read_bytes()
               for name in ORGANISMS}
    return {"summary": summary, "distribution": distribution, "svg": svg, "reports": reports}


@pytest.fixture(scope="module")
def large_file(tmp_path_factory):
    """A file large enough for the reader to cut it into ranges (8 MiB a thread)."""
    folder = tmp_path_factory.mktemp("large")
    generator = os.path.join(os.path.dirname(PROGRAM), "generate_particles")
    if not os.path.exists(generator):
        pytest.skip("generate_particles is not built beside uvred")
    subprocess.run([generator, "--realizations", "40", "--particles", "3000", "--bytes",
                    "40000000", str(folder / "large.dpm")], check=True, capture_output=True)
    (folder / "run.txt").write_text("large.dpm\n10000\n100\n1\n17.5\n1.5\nlarge.red\n")
    return folder, folder / "large.dpm"


def red_of(folder, name, sample):
    settings = settings_of(folder / name)
    return uvred.red(sample, settings["model"], float(settings["A"]), float(settings["B"]),
                     label=name)


class TestFiguresAsTheCommandLine:
    def test_red_gives_the_summary_and_distribution_rows_bit_for_bit(self, examples, batch):
        sample = uvred.read_sample(examples / "output.dpm")
        for name in ORGANISMS:
            result = red_of(examples, name, sample)
            expect_row_figures(result, batch["summary"][name])
            expect_distribution(uvred.distribution(result), batch["distribution"][name], result.unit)
            rows = batch["distribution"][name][:-1]
            assert [f32(row["red"]).tobytes() for row in rows] == [r.tobytes() for r in result.reds]

    def test_run_writes_the_same_report_and_returns_its_summary_row(self, examples, batch):
        # From another folder: names are taken beside the settings file, as a batch takes them.
        for name in ORGANISMS:
            report = examples / settings_of(examples / name)["report"]
            report.write_bytes(b"an earlier report\r\n")
            result = uvred.run(examples / name)
            assert report.read_bytes() == batch["reports"][name]
            row = batch["summary"][name]
            expect_row_figures(result, row)
            assert (result.settings, result.particle_file, result.report_file, result.status) == (
                str(examples / name), row["particle_file"], row["report_file"], "ok")
            expect_distribution(uvred.distribution(result), batch["distribution"][name], result.unit)

    def test_picture_is_the_plot_of_the_command_line(self, examples, batch, monkeypatch):
        # The picture names the particle file as it was given.
        monkeypatch.chdir(examples)
        sample = uvred.read_sample("output.dpm")
        picture = uvred.picture([red_of(examples, name, sample) for name in ORGANISMS])
        assert picture == batch["svg"]
        assert picture._repr_svg_() == batch["svg"]
        assert uvred.picture([uvred.run(name) for name in ORGANISMS]) == batch["svg"]

    def test_runs_from_two_folders_draw_each_folders_particle_file(self, examples, monkeypatch):
        # Each settings file's particle file is the one beside it: two
        # folders' "output.dpm" are two files, as the command line draws them.
        shutil.copytree(examples, examples.parent / "second")
        monkeypatch.chdir(examples.parent)
        names = ["examples/ms2.txt", "second/ms2.txt"]
        done = uvred_cli(examples.parent, "-q", "--plot", "both.svg", *names)
        assert done.returncode == 0, done.stderr
        picture = uvred.picture([uvred.run(name) for name in names])
        assert picture == (examples.parent / "both.svg").read_text(encoding="utf-8")

    @pytest.mark.parametrize("threads", [1, 2, 7])
    def test_threads_change_no_bit(self, large_file, threads):
        folder, path = large_file
        done = uvred_cli(folder, "-q", "--summary", "summary.csv", "--threads", str(threads),
                         "--distribution", "distribution.csv", "run.txt")
        assert done.returncode == 0, done.stderr
        tmp_path = folder
        sample = uvred.read_sample(path, threads=threads)
        result = uvred.red(sample, 1, 17.5, 1.5)
        expect_row_figures(result, csv_rows(tmp_path / "summary.csv")[0])
        expect_distribution(uvred.distribution(result), csv_rows(tmp_path / "distribution.csv"), result.unit)
        realizations = np.split(sample.doses, sample.realization_starts[1:])
        assert [len(r) for r in realizations] == list(sample.counts)

    def test_a_sample_holds_the_file_in_order(self, examples):
        sample = uvred.read_sample(os.path.join(examples, "output.dpm"))
        with open(examples / "output.dpm") as file:
            lines = file.read().splitlines()
        doses = [np.float32(line.split()[13].rstrip(")")) for line in lines[2:]]
        assert sample.doses.dtype == np.float32
        assert sample.doses.tolist() == doses
        assert sample.realization_starts.dtype == np.int64
        assert sample.realization_starts.tolist() == [0, 300, 599, 899, 1198]
        assert sample.columns == lines[1].strip("()").split()
        assert (sample.path, sample.size, sample.records, sample.weights) == (
            str(examples / "output.dpm"), os.path.getsize(examples / "output.dpm"), 1498, None)

    def test_a_sample_distribution_in_either_unit(self, examples, batch):
        sample = uvred.read_sample(examples / "output.dpm")
        table = uvred.distribution(sample, unit="J/m^2")
        want = batch["distribution"]["qbeta.txt"]
        assert [np.float32(row["dose_p50"]) for row in table] == [f32(row["dose_p50"]) for row in want]
        assert np.isnan(table["red"]).all()
        frame = uvred.distribution(sample, unit="mJ/cm^2").to_pandas()
        assert list(frame["dose_max"]) == [f32(r["dose_max"]) for r in batch["distribution"]["ms2.txt"]]
        with pytest.raises(ValueError):
            uvred.distribution(sample)


class TestFailures:
    def test_a_value_that_cannot_be_read_raises_with_its_line_and_column(self, examples):
        # The records without their dose: the closing parenthesis stands where it is read.
        with open(examples / "output.dpm") as file:
            lines = file.read().splitlines(keepends=True)
        cut = [line.replace(line.split()[13], "", 1) if i > 1 else line
               for i, line in enumerate(lines)]
        (examples / "nodose.dpm").write_text("".join(cut))
        (examples / "nodose.txt").write_text("nodose.dpm\n5000\n20\n1\n17.5\n1.5\nnodose.red\n")
        cli = uvred_cli(examples, "nodose.txt")
        with pytest.raises(uvred.InputError) as caught:
            uvred.read_sample(examples / "nodose.dpm")
        error = caught.value
        assert isinstance(error, ValueError) and isinstance(error, uvred.Error)
        assert (error.kind, error.path, error.status) == (
            "value syntax error", str(examples / "nodose.dpm"), cli.returncode)
        assert (error.message + "\n").encode() == without_settings(cli.stderr, "nodose.txt")
        assert f"line {error.line}, column {error.column}: " in cli.stderr.decode()
        assert error.line == 3 and error.column > 100
        # The interpreter goes on, and so does the module.
        assert uvred.read_sample(examples / "output.dpm").records == 1498

    def test_a_file_that_ends_early_gives_its_last_line(self, examples):
        (examples / "short.dpm").write_text("(header)\n")
        with pytest.raises(uvred.InputError) as caught:
            uvred.read_sample(examples / "short.dpm")
        assert caught.value.line == 1 and caught.value.column is None

    @pytest.mark.parametrize("name", ["absent.dpm", "folder"])
    def test_a_file_that_cannot_be_opened_is_an_os_error(self, examples, name, monkeypatch):
        (examples / "folder").mkdir()
        (examples / "bad.txt").write_text(f"{name}\n5000\n20\n1\n17.5\n1.5\nbad.red\n")
        cli = uvred_cli(examples, "bad.txt")
        monkeypatch.chdir(examples)
        with pytest.raises(OSError) as caught:
            uvred.read_sample(name)
        error = caught.value
        assert isinstance(error, uvred.FileError)
        assert (error.message + "\n").encode() == without_settings(cli.stderr, "bad.txt")
        assert (error.status, error.filename, error.path) == (cli.returncode, str(examples / name),
                                                             str(examples / name))
        with pytest.raises(uvred.FileError) as caught:
            uvred.run("bad.txt")
        assert (caught.value.message + "\n").encode() == without_settings(cli.stderr, "bad.txt")
        assert not (examples / "bad.red").exists()

    def test_a_math_stop_in_a_run_and_in_red(self, examples, monkeypatch):
        # Every surviving fraction 0: the logarithm of their mean is singular.
        (examples / "math.txt").write_text("output.dpm\n5000\n20\n2\n0\n1e30\nmath.red\n")
        cli = uvred_cli(examples, "math.txt")
        monkeypatch.chdir(examples)
        with pytest.raises(uvred.MathError) as caught:
            uvred.run("math.txt")
        assert caught.value.status == cli.returncode == 3
        assert caught.value.message in cli.stderr.decode()
        with pytest.raises(ArithmeticError):
            uvred.red(uvred.read_sample("output.dpm"), uvred.LINEAR, 0, 1e30)

    def test_split_and_weight_need_a_dose_column(self, examples):
        for options in ({"split": "name"}, {"weight": 11}):
            with pytest.raises(ValueError, match="needs a dose column"):
                uvred.read_sample(examples / "output.dpm", **options)
        with pytest.raises(ValueError, match="split must be"):
            uvred.read_sample(examples / "output.dpm", dose="uv-dose", split="count:0")
        with pytest.raises(uvred.InputError, match="unknown column"):
            uvred.read_sample(os.path.join(ROOT, "tests", "data", "fractional_parcels.dpm"),
                              dose="nope")
        with pytest.raises(ValueError, match="threads"):
            uvred.read_sample(examples / "output.dpm", threads=0)


class TestThreadsAndInterrupts:
    def test_two_threads_read_two_files_at_once_without_the_lock(self, examples):
        # Each file is a FIFO that this thread writes while the readers wait
        # in read_sample: holding the lock there, they would never let it.
        with open(examples / "output.dpm", "rb") as file:
            content = file.read()
        fifos = [examples / "first.fifo", examples / "second.fifo"]
        for fifo in fifos:
            os.mkfifo(fifo)
        samples = {}
        readers = [threading.Thread(target=lambda f=f: samples.__setitem__(f, uvred.read_sample(f)))
                   for f in fifos]
        for reader in readers:
            reader.start()
        writers = [open(fifo, "wb") for fifo in fifos]
        half = len(content) // 2
        for writer in writers:  # both readers hold half a file at once
            writer.write(content[:half])
            writer.flush()
        for writer in writers:
            writer.write(content[half:])
            writer.close()
        for reader in readers:
            reader.join(30)
            assert not reader.is_alive()
        reference = uvred.read_sample(examples / "output.dpm").doses
        for fifo in fifos:
            assert np.array_equal(samples[fifo].doses, reference)

    def test_run_file_lets_another_thread_run_while_it_reads(self, examples):
        # run_file reads a FIFO that the main thread writes, half a file,
        # then a loop of Python, then the rest: held by a reader that kept
        # the lock, the writer could not run and the script would hang.
        fifo = examples / "study.fifo"
        os.mkfifo(fifo)
        script = textwrap.dedent(f"""
            import threading, uvred
            content = open({str(examples / 'output.dpm')!r}, 'rb').read()
            done = {{}}
            def study():
                done['results'] = uvred.run_file({str(fifo)!r}, [('MS2', 1, 17.5, 1.5)])
            reader = threading.Thread(target=study, daemon=True)
            reader.start()
            with open({str(fifo)!r}, 'wb') as writer:
                writer.write(content[:len(content) // 2])
                writer.flush()
                steps = sum(1 for _ in range(100000))
                print(steps, reader.is_alive())
                writer.write(content[len(content) // 2:])
            reader.join(30)
            print(done['results'].runs[0]['mean'])
        """)
        done = subprocess.run([sys.executable, "-c", script], capture_output=True, timeout=60,
                              env={**os.environ, "PYTHONPATH": os.pathsep.join(sys.path)})
        assert done.stdout == b"100000 True\n13.303694\n", done.stderr

    @pytest.mark.parametrize("call", ["read_sample({fifo!r})",
                                      "run_file({fifo!r}, [('MS2', 1, 17.5, 1.5)])"])
    def test_ctrl_c_raises_keyboard_interrupt_within_a_block(self, examples, call):
        fifo = examples / "slow.fifo"
        os.mkfifo(fifo)
        script = textwrap.dedent(f"""
            import os, signal, threading, time, uvred
            lines = open({str(examples / 'output.dpm')!r}, 'rb').read().splitlines(keepends=True)
            def write():
                with open({str(fifo)!r}, 'wb') as fifo:
                    fifo.write(b''.join(lines[:100])); fifo.flush()
                    time.sleep(0.2)
                    os.kill(os.getpid(), signal.SIGINT)
                    for line in lines[100:200]:
                        time.sleep(0.05); fifo.write(line); fifo.flush()
                    time.sleep(20)  # no end of file: only the interrupt ends the read
            threading.Thread(target=write, daemon=True).start()
            try:
                uvred.{call.format(fifo=str(fifo))}
                print('read to the end')
            except KeyboardInterrupt:
                print('interrupted')
        """)
        done = subprocess.run([sys.executable, "-c", script], capture_output=True, timeout=15,
                              env={**os.environ, "PYTHONPATH": os.pathsep.join(sys.path)})
        assert done.stdout == b"interrupted\n", done.stderr


    @pytest.mark.parametrize("writer", ["none", "silent"])
    def test_ctrl_c_ends_the_wait_on_a_stalled_fifo(self, examples, writer):
        # No writer at all, or one that opened the FIFO and writes nothing:
        # the read waits, and Ctrl+C must end the wait at once.
        fifo = examples / "stalled.fifo"
        os.mkfifo(fifo)
        script = textwrap.dedent(f"""
            import os, signal, threading, time, uvred
            def interrupt():
                if {writer!r} == 'silent':
                    held = os.open({str(fifo)!r}, os.O_RDWR)  # a writer that never writes
                time.sleep(0.3)
                os.kill(os.getpid(), signal.SIGINT)
            threading.Thread(target=interrupt, daemon=True).start()
            start = time.monotonic()
            try:
                uvred.read_sample({str(fifo)!r})
                print('read to the end')
            except KeyboardInterrupt:
                print('interrupted' if time.monotonic() - start < 1.5 else 'late')
        """)
        done = subprocess.run([sys.executable, "-c", script], capture_output=True, timeout=15,
                              env={**os.environ, "PYTHONPATH": os.pathsep.join(sys.path)})
        assert done.stdout == b"interrupted\n", done.stderr


# Each call with arguments it cannot take: None, a wrong type, a float for
# an int, a bool, a number in a str and a value out of range, with the
# exception it must raise (its class's name) and words of its message; a
# few calls that must go through beside them. s is a Sample of output.dpm,
# r its Result under MS2's curve, t a Sample with a time column, f a
# FileResults of run_file and m the Study that merges it. None once
# reached the engine as an empty object and ended the interpreter (SIGSEGV);
# a float for an int gave pybind11's "Unable to cast Python instance", a
# str was taken as a dose.
ARGUMENTS = [
    # red, read_sample, run, distribution, picture
    ("uvred.red(None, 1, 17.5, 1.5)", "TypeError", "sample must be a uvred.Sample"),
    ("uvred.red(s, '1', 17.5, 1.5)", "TypeError",
     "model must be uvred.QUADRATIC, uvred.LINEAR or their code"),
    ("uvred.red(s, None, 17.5, 1.5)", "TypeError", "model must be"),
    ("uvred.red(s, 1.0, 17.5, 1.5)", "TypeError", "model must be"),
    ("uvred.red(s, 1, None, 1.5)", "TypeError", "A must be a real number, not NoneType"),
    ("uvred.red(s, 1, 17.5, '1.5')", "TypeError", "B must be a real number, not str"),
    ("uvred.red(s, 1, 17.5, 1.5, label=3)", "TypeError", "label must be a str, not int"),
    ("uvred.red(s, 1, 17.5, 1.5, threads=2.5)", "TypeError",
     "threads must be an int from 1 to 1024, not float"),
    ("uvred.red(s, 1, 17.5, 1.5, threads='4')", "TypeError",
     "threads must be an int from 1 to 1024, not str"),
    ("uvred.red(s, 1, 17.5, 1.5, threads=True)", "TypeError",
     "threads must be an int from 1 to 1024, not bool"),
    ("uvred.read_sample(None)", "TypeError", "path must be a str or an os.PathLike, not NoneType"),
    ("uvred.read_sample(3)", "TypeError", "path must be a str or an os.PathLike, not int"),
    ("uvred.read_sample('output.dpm', threads=2.5)", "TypeError", "threads must be an int"),
    ("uvred.read_sample('output.dpm', dose=1.5)", "TypeError",
     "dose must be a column's name (str) or number"),
    ("uvred.read_sample('output.dpm', dose='uv-dose', split=None)", "TypeError",
     "split must be a str, not NoneType"),
    ("uvred.read_sample('output.dpm', dose='uv-dose', weight=[1])", "TypeError",
     "weight must be a column's"),
    ("uvred.run(None)", "TypeError", "settings_path must be a str or an os.PathLike, not NoneType"),
    ("uvred.distribution(None)", "TypeError",
     "sample must be a uvred.Sample or a uvred.Result, not NoneType"),
    ("uvred.distribution(None, 'mJ/cm^2')", "TypeError",
     "sample must be a uvred.Sample or a uvred.Result"),
    ("uvred.distribution(s, unit=None)", "ValueError", "needs its unit"),
    ("uvred.picture(None)", "TypeError",
     "results must be an iterable of uvred.Result, not NoneType"),
    ("uvred.picture([None])", "TypeError", "results[0] must be a uvred.Result"),
    ("uvred.picture([r, None])", "TypeError", "results[1] must be a uvred.Result"),
    # read_sample's time column
    ("uvred.read_sample(T, dose='uv-dose', time=1.5)", "TypeError",
     "time must be a column's name (str) or number (int), not float"),
    ("uvred.read_sample(T, dose='uv-dose', time=True)", "TypeError",
     "time must be a column's name (str) or number (int), not bool"),
    ("uvred.read_sample(T, dose='uv-dose', time=0)", "ValueError",
     "time must be a column's number from 1, not 0"),
    ("uvred.read_sample(T, time='time')", "ValueError", "time needs a dose column"),
    ("uvred.read_sample(T, dose='uv-dose', time='2').records", None, ""),
    # Result.convergence
    ("uvred.Result.convergence(None)", "TypeError",
     "result must be a uvred.Result (of uvred.red or uvred.run), not NoneType"),
    ("r.convergence(precision=None)", "TypeError", "precision must be a real number, not NoneType"),
    ("r.convergence(precision='1')", "TypeError", "precision must be a real number, not str"),
    ("r.convergence(precision=True)", "TypeError", "precision must be a real number, not bool"),
    ("r.convergence(precision=0)", "ValueError",
     "precision 0 is not a percentage above 0 and up to 100 (1 for +-1% of the RED)"),
    ("r.convergence(precision=100.5)", "ValueError", "precision 100.5 is not a percentage"),
    ("r.convergence(precision=float('nan'))", "ValueError", "precision nan is not a percentage"),
    ("r.convergence(bootstrap=2.5)", "TypeError", "bootstrap must be an int, not float"),
    ("r.convergence(bootstrap='10')", "TypeError", "bootstrap must be an int, not str"),
    ("r.convergence(bootstrap=True)", "TypeError", "bootstrap must be an int, not bool"),
    ("r.convergence(bootstrap=0)", "ValueError",
     "bootstrap 0 is not a number of resamplings from 1 to 1000000"),
    ("r.convergence(bootstrap=2**70)", "ValueError",
     "bootstrap 1180591620717411303424 is not a number of resamplings from 1 to 1000000"),
    ("r.convergence(bootstrap=20, seed=None)", "TypeError", "seed must be an int, not NoneType"),
    ("r.convergence(bootstrap=20, seed=1.5)", "TypeError", "seed must be an int, not float"),
    ("r.convergence(bootstrap=20, seed='7')", "TypeError", "seed must be an int, not str"),
    ("r.convergence(bootstrap=20, seed=True)", "TypeError", "seed must be an int, not bool"),
    ("r.convergence(bootstrap=20, seed=-1)", "ValueError",
     "seed -1 is not a seed from 0 to 18446744073709551615"),
    ("r.convergence(bootstrap=20, seed=2**64)", "ValueError",
     "seed 18446744073709551616 is not a seed from 0 to 18446744073709551615"),
    ("r.convergence(threads=2.5)", "TypeError", "threads must be an int from 1 to 1024, not float"),
    ("r.convergence(threads=0)", "ValueError", "threads must be an int from 1 to 1024, not 0"),
    ("r.convergence(precision=np.float32(2), bootstrap=np.int64(20), seed=2**64 - 1).said[:4]",
     None, ""),
    # red_bias
    ("uvred.red_bias(None, r)", "TypeError",
     "result must be a uvred.Result (of uvred.red or uvred.run), not NoneType"),
    ("uvred.red_bias(r, None)", "TypeError",
     "reference must be a uvred.Result (of uvred.red or uvred.run), not NoneType"),
    ("uvred.red_bias(r, s)", "TypeError", "reference must be a uvred.Result"),
    ("uvred.red_bias(r, 1.5)", "TypeError", "reference must be a uvred.Result"),
    # below
    ("uvred.below(None, [5])", "TypeError",
     "of must be a uvred.Result or a uvred.Sample, not NoneType"),
    ("uvred.below(3, [5])", "TypeError", "of must be a uvred.Result or a uvred.Sample, not int"),
    ("uvred.below(r, None)", "TypeError",
     "doses must be a dose or a sequence of doses (real numbers, mJ/cm^2), not NoneType"),
    ("uvred.below(r, '5')", "TypeError", "doses must be a dose or a sequence of doses"),
    ("uvred.below(r, ['5'])", "TypeError", "doses[0] must be a real number, not str"),
    ("uvred.below(r, [5, True])", "TypeError", "doses[1] must be a real number, not bool"),
    ("uvred.below(r, [5, None])", "TypeError", "doses[1] must be a real number, not NoneType"),
    ("uvred.below(r, True)", "TypeError", "doses must be a dose or a sequence of doses"),
    ("uvred.below(r, [-1])", "ValueError", "doses[0] -1 is not a dose of 0 or more (mJ/cm^2)"),
    ("uvred.below(r, float('inf'))", "ValueError", "doses inf is not a dose of 0 or more"),
    ("uvred.below(r, [])", "ValueError", "below needs one dose at least"),
    ("uvred.below(r, [5, 5.0])", "ValueError", "doses[1]: the dose 5 is given twice"),
    ("uvred.below(s, np.array([5.0, 10.0])).dtype.names[2:]", None, ""),
    ("uvred.below(r, np.int64(5)).dtype.names[2:]", None, ""),
    # histogram
    ("uvred.histogram(None)", "TypeError",
     "results must be an iterable of uvred.Result, not NoneType"),
    ("uvred.histogram([None])", "TypeError", "results[0] must be a uvred.Result"),
    ("uvred.histogram([r, s])", "TypeError", "results[1] must be a uvred.Result"),
    ("uvred.histogram(r, bins=2.5)", "TypeError", "bins must be an int, not float"),
    ("uvred.histogram(r, bins='40')", "TypeError", "bins must be an int, not str"),
    ("uvred.histogram(r, bins=True)", "TypeError", "bins must be an int, not bool"),
    ("uvred.histogram(r, bins=0)", "ValueError", "bins 0 is not a number of bins from 1 to 1000"),
    ("uvred.histogram(r, bins=1001)", "ValueError", "bins 1001 is not a number of bins"),
    ("uvred.histogram(r, axis=3)", "TypeError", 'axis must be "log", "linear" or None, not int'),
    ("uvred.histogram(r, axis='logarithmic')", "ValueError",
     "axis 'logarithmic' is neither log nor linear"),
    ("len(uvred.histogram(r, bins=np.int32(40)))", None, ""),
    # residence
    ("uvred.residence(None)", "TypeError",
     "sample must be a uvred.Sample (of uvred.read_sample), not NoneType"),
    ("uvred.residence(r)", "TypeError", "sample must be a uvred.Sample"),
    ("uvred.residence(s)", "ValueError", "residence needs a Sample read with a time column"),
    # run_file
    ("uvred.run_file(None, O)", "TypeError", "path must be a str or an os.PathLike, not NoneType"),
    ("uvred.run_file('output.dpm', None)", "TypeError",
     "organisms must be a list of (name, model, A, B) or the path of an organisms table, "
     "not NoneType"),
    ("uvred.run_file('output.dpm', 5)", "TypeError", "organisms must be a list of"),
    ("uvred.run_file('output.dpm', [None])", "TypeError",
     "organisms[0] must be a tuple (name, model, A, B), not NoneType"),
    ("uvred.run_file('output.dpm', [('MS2', 1, 17.5)])", "ValueError",
     "organisms[0] must be a tuple (name, model, A, B), not one of 3"),
    ("uvred.run_file('output.dpm', [(None, 1, 17.5, 1.5)])", "TypeError",
     "organisms[0] name must be a str, not NoneType"),
    ("uvred.run_file('output.dpm', [('MS2', '1', 17.5, 1.5)])", "TypeError",
     "organisms[0] model must be uvred.QUADRATIC, uvred.LINEAR or their code, an int, not str"),
    ("uvred.run_file('output.dpm', [('MS2', 1.0, 17.5, 1.5)])", "TypeError",
     "organisms[0] model must be"),
    ("uvred.run_file('output.dpm', [('MS2', True, 17.5, 1.5)])", "TypeError",
     "organisms[0] model must be"),
    ("uvred.run_file('output.dpm', O + [('T1', 1, '17.5', 1.5)])", "TypeError",
     "organisms[1] A must be a real number, not str"),
    ("uvred.run_file('output.dpm', [('MS2', 1, 17.5, None)])", "TypeError",
     "organisms[0] B must be a real number, not NoneType"),
    ("uvred.run_file('output.dpm', [('MS2', 1, 17.5, True)])", "TypeError",
     "organisms[0] B must be a real number, not bool"),
    ("uvred.run_file('output.dpm', [('MS2', 3, 17.5, 1.5)])", "InputError",
     "model code 3 is neither 1 (quadratic) nor 2 (linear)"),
    ("uvred.run_file('output.dpm', [('MS2', 1, 17.5, 0.0)])", "ValueError",
     "organisms[0]: model 1 with B = 0 has no root"),
    ("uvred.run_file('output.dpm', [('', 1, 17.5, 1.5)])", "ValueError",
     "organisms[0]: the organism has no name"),
    ("uvred.run_file('output.dpm', [('a/b', 1, 17.5, 1.5)])", "ValueError",
     'organisms[0]: the name "a/b" holds a character that no file name may hold'),
    ("uvred.run_file('output.dpm', O + [('ms2', 1, 17.5, 1.5)])", "ValueError",
     'organisms[1]: the organism "ms2" is named twice'),
    ("uvred.run_file('output.dpm', [])", "ValueError", "no organism given"),
    ("uvred.run_file('output.dpm', O, dose=1.5)", "TypeError", "dose must be a column's name"),
    ("uvred.run_file('output.dpm', O, split=None)", "TypeError", "split must be a str, not NoneType"),
    ("uvred.run_file('output.dpm', O, dose_unit=None)", "TypeError",
     "dose_unit must be a str, not NoneType"),
    ("uvred.run_file('output.dpm', O, dose_unit='mJ')", "ValueError",
     'dose_unit must be "J/m2" or "mJ/cm2", not "mJ"'),
    ("uvred.run_file('output.dpm', O, threads=2.5)", "TypeError",
     "threads must be an int from 1 to 1024, not float"),
    ("uvred.run_file('output.dpm', O, threads='4')", "TypeError",
     "threads must be an int from 1 to 1024, not str"),
    ("uvred.run_file('output.dpm', O, threads=True)", "TypeError",
     "threads must be an int from 1 to 1024, not bool"),
    ("uvred.run_file('output.dpm', O, threads=1025)", "ValueError",
     "threads must be an int from 1 to 1024, not 1025"),
    ("len(uvred.run_file('output.dpm', [('MS2', np.int64(1), np.float32(17.5), 1.5)]).runs)",
     None, ""),
    # merge and Study.write
    ("uvred.merge(None)", "TypeError",
     "results must be an iterable of uvred.FileResults, not NoneType"),
    ("uvred.merge('f')", "TypeError", "results must be an iterable of uvred.FileResults, not str"),
    ("uvred.merge([None])", "TypeError",
     "results[0] must be a uvred.FileResults (of uvred.run_file), not NoneType"),
    ("uvred.merge([f, r])", "TypeError", "results[1] must be a uvred.FileResults"),
    ("m.write(summary=3)", "TypeError", "summary must be a str or an os.PathLike, not int"),
    ("m.write(plot=True)", "TypeError", "plot must be a str or an os.PathLike, not bool"),
    ("m.write(json=1.5)", "TypeError", "json must be a str or an os.PathLike, not float"),
    ("m.write(report='')", "FileError", "uvred: invalid file name: no file name given"),
]


@pytest.fixture(scope="module")
def argument_outcomes(tmp_path_factory):
    """What each call of ARGUMENTS gave, as "Class: message" or "no error",
    run in child interpreters: a call that ends its interpreter is recorded
    with its status, and the calls after it run in a fresh one."""
    folder = tmp_path_factory.mktemp("arguments")
    shutil.copy(os.path.join(EXAMPLES, "output.dpm"), folder)
    shutil.copy(os.path.join(DATA, "unsteady_13_columns.dpm"), folder)
    prelude = textwrap.dedent("""\
        import numpy as np
        import uvred
        T = 'unsteady_13_columns.dpm'
        O = [('MS2', 1, 17.5, 1.5)]
        s = uvred.read_sample('output.dpm')
        r = uvred.red(s, 1, 17.5, 1.5)
        t = uvred.read_sample(T, dose='uv-dose', time='time')
        f = uvred.run_file('output.dpm', O)
        m = uvred.merge([f])
        """)
    calls = [call for call, _, _ in ARGUMENTS]
    outcomes = []
    while len(outcomes) < len(calls):
        script = prelude + "".join(
            f"try:\n    {call}\n    print('no error', flush=True)\n"
            "except Exception as error:\n"
            "    print(type(error).__name__ + ': ' + str(error), flush=True)\n"
            for call in calls[len(outcomes):])
        done = subprocess.run([sys.executable, "-c", script], capture_output=True, timeout=300,
                              cwd=folder,
                              env={**os.environ, "PYTHONPATH": os.pathsep.join(sys.path)})
        outcomes += done.stdout.decode().splitlines()
        if done.returncode != 0 and len(outcomes) < len(calls):
            outcomes.append(f"ended the interpreter: status {done.returncode}: "
                            f"{done.stderr.decode()[-300:]}")
    return dict(zip(calls, outcomes))


class TestArguments:
    @pytest.mark.parametrize("call, kind, words", ARGUMENTS, ids=[call for call, _, _ in ARGUMENTS])
    def test_each_argument_it_cannot_take_raises_naming_it(self, argument_outcomes, call, kind,
                                                          words):
        outcome = argument_outcomes[call]
        if kind is None:
            assert outcome == "no error"
        else:
            assert outcome.startswith(kind + ": ") and words in outcome, outcome

    @pytest.mark.parametrize("model, B", [(0, 1.5), (3, 1.5), (-1, 1.5), (2**40, 1.5), (2**70, 1.5),
                                          (1, 0.0), (1, -0.5)])
    def test_a_curve_that_cannot_be_is_the_invalid_setting_of_the_batch(self, examples, model, B):
        sample = uvred.read_sample(examples / "output.dpm")
        with pytest.raises(uvred.InputError) as raised:
            uvred.red(sample, model, 17.5, B)
        assert isinstance(raised.value, ValueError)
        assert raised.value.kind == "invalid setting"
        if model not in (1, 2):
            assert raised.value.message == (f"uvred: invalid setting: model code {model} is "
                                            "neither 1 (quadratic) nor 2 (linear)")
        elif B == 0:
            assert "model 1 with B = 0 has no root" in raised.value.message
        else:
            # The turning point: -A^2 / (4B) = 17.5^2 / 2 mJ/cm^2, which the
            # file's doses pass (red() warned of it first).
            assert "lies beyond the turning point 153.125 mJ/cm\u00b2" in raised.value.message
        # The batch's own words for the same model code.
        if model == 3:
            settings = (examples / "ms2.txt").read_text().replace("\n1 ", "\n3 ", 1)
            (examples / "three.txt").write_text(settings)
            batch = uvred_cli(examples, "-q", "three.txt")
            assert b"model code 3 is neither 1 (quadratic) nor 2 (linear)" in batch.stderr

    @pytest.mark.parametrize("threads", [0, 1025, -1, 2**63])
    def test_threads_out_of_range_is_a_value_error(self, examples, threads):
        with pytest.raises(ValueError, match=f"threads must be an int from 1 to 1024, not {threads}"):
            uvred.read_sample(examples / "output.dpm", threads=threads)

    def test_threads_and_models_of_numpy_are_ints(self, examples):
        sample = uvred.read_sample(examples / "output.dpm", threads=np.int64(2))
        result = uvred.red(sample, np.int32(1), np.float32(17.5), np.float64(1.5))
        assert result.model == 1 and result.A == np.float32(17.5)

    @pytest.mark.parametrize("call", [lambda: uvred.read_sample(""),
                                      lambda: uvred.read_sample("   "),
                                      lambda: uvred.run("")])
    def test_an_empty_path_names_no_file(self, call):
        with pytest.raises(uvred.FileError) as raised:
            call()
        assert raised.value.message == "uvred: invalid file name: no file name given"


class TestViews:
    def test_arrays_are_views_of_the_samples_memory(self, examples):
        sample = uvred.read_sample(examples / "output.dpm")
        doses = sample.doses
        assert not doses.flags.owndata and not doses.flags.writeable
        assert doses.ctypes.data == sample.doses.ctypes.data
        assert doses.base is sample
        assert sample.realization_starts.base is sample

    def test_memory_goes_with_the_sample_and_its_arrays(self, examples):
        gc.collect()
        before = uvred._uvred._live_samples()
        sample = uvred.read_sample(examples / "output.dpm")
        doses = sample.doses
        result = uvred.red(sample, 1, 17.5, 1.5)
        assert uvred._uvred._live_samples() == before + 1
        del sample
        gc.collect()
        assert uvred._uvred._live_samples() == before + 1  # the array and the result hold it
        assert float(doses.sum()) > 0
        del doses, result
        gc.collect()
        assert uvred._uvred._live_samples() == before


def test_version_and_documentation():
    with open(os.path.join(ROOT, "CMakeLists.txt")) as file:
        version = file.read().split("project(uvred VERSION ")[1].split()[0]
    assert uvred.__version__ == version
    assert "realization_starts" in uvred.read_sample.__doc__
    assert "MathError" in uvred.red.__doc__


def documented_block(start):
    """The fenced block of docs/python.md whose first line begins with `start`."""
    with open(os.path.join(ROOT, "docs", "python.md"), encoding="utf-8") as file:
        blocks = file.read().split("```")
    for block in blocks[1::2]:
        body = block.split("\n", 1)[1]
        if body.startswith(start):
            return body
    raise LookupError(start)


def test_the_documented_example_prints_what_its_page_says(examples):
    pytest.importorskip("matplotlib")
    (examples / "cases" / "a").mkdir(parents=True)
    shutil.copy(examples / "output.dpm", examples / "cases" / "a")
    (examples / "cases" / "b").mkdir()
    (examples / "cases" / "b" / "output.dpm").write_text("(a header only)\n")
    (examples / "example.py").write_text(documented_block("import glob"))
    done = subprocess.run([sys.executable, "example.py"], cwd=examples, capture_output=True,
                          env={**os.environ, "MPLBACKEND": "Agg",
                               "PYTHONPATH": os.pathsep.join(sys.path)})
    assert done.returncode == 0, done.stderr
    lines = done.stdout.decode().splitlines()
    assert lines[:3] == documented_block("MS2 ").splitlines()
    assert lines[3] == "cases/a/output.dpm 13.303694 +- 0.38241664"
    assert lines[4].startswith("cases/b/output.dpm failed: uvred: end of file during a read: ")
    assert (examples / "doses.png").stat().st_size > 0


def test_the_documented_questions_after_the_red_print_what_the_page_says(examples):
    (examples / "questions.py").write_text(documented_block("import uvred\n\nsample"))
    done = subprocess.run([sys.executable, "questions.py"], cwd=examples, capture_output=True,
                          env={**os.environ, "PYTHONPATH": os.pathsep.join(sys.path)})
    assert done.returncode == 0, done.stderr
    assert done.stdout.decode() == documented_block("ms2.txt: about ")


def realizations_file(path, counts):
    """Realizations of the given counts, built from the example's records:
    each begins with its first record, at the reference position."""
    with open(os.path.join(EXAMPLES, "output.dpm")) as file:
        lines = file.read().splitlines(keepends=True)
    reference, others = lines[2], [line for line in lines[3:]
                                   if line.split()[:3] != lines[2].split()[:3]]
    records = []
    for count in counts:
        records += [reference] + [others[(len(records) + i) % len(others)] for i in range(count - 1)]
    path.write_text("".join(lines[:2] + records))


@pytest.mark.parametrize("counts", [
    [7],                          # one realization: the first look reads it all
    [2, 400, 1300, 5],            # realizations far beyond the first: read again
    [300] * 4 + [1],              # a last one of a single particle
    [1] * 50,                     # single records at the reference position
])
def test_the_tables_fit_every_shape_of_file(tmp_path, counts):
    realizations_file(tmp_path / "shape.dpm", counts)
    (tmp_path / "run.txt").write_text("shape.dpm\n2000\n60\n2\n0.05\n0.0085\nshape.red\n")
    done = uvred_cli(tmp_path, "-q", "--summary", "summary.csv", "--distribution",
                     "distribution.csv", "run.txt")
    assert done.returncode == 0, done.stderr
    sample = uvred.read_sample(tmp_path / "shape.dpm")
    assert sample.counts.tolist() == counts
    result = uvred.red(sample, uvred.LINEAR, 0.05, 0.0085)
    row = csv_rows(tmp_path / "summary.csv")[0]
    assert result.mean.tobytes() == f32(row["mean_red"]).tobytes()
    if len(counts) > 1:
        expect_row_figures(result, row)
    expect_distribution(uvred.distribution(result), csv_rows(tmp_path / "distribution.csv"),
                        "J/m^2")


def test_run_refuses_the_settings_a_batch_refuses(examples):
    (examples / "code3.txt").write_text("output.dpm\n5000\n20\n3\n0\n0.01\ncode3.red\n")
    cli = uvred_cli(examples, "code3.txt")
    with pytest.raises(uvred.Error) as caught:
        uvred.run(examples / "code3.txt")
    assert (caught.value.message + "\n").encode() == without_settings(cli.stderr, "code3.txt")
    assert caught.value.status == cli.returncode and caught.value.line == 4
    assert not (examples / "code3.red").exists()


DATA = os.path.join(ROOT, "tests", "data")


def layout_batch(tmp_path, name, *options):
    """The command line's summary and distribution rows of the data file
    `name`, read with the column options given."""
    shutil.copy(os.path.join(DATA, name), tmp_path / name)
    (tmp_path / "run.txt").write_text(f"{name}\n2000\n60\n2\n0.05\n0.0085\nlayout.red\n")
    done = uvred_cli(tmp_path, "-q", *options, "--summary", "summary.csv", "--distribution",
                     "distribution.csv", "run.txt")
    assert done.returncode == 0, done.stderr
    return csv_rows(tmp_path / "summary.csv")[0], csv_rows(tmp_path / "distribution.csv")


@pytest.mark.parametrize("name, sample_options, cli_options", [
    ("fractional_parcels.dpm", {"dose": "uv-dose", "weight": "n-in-parcel"},
     ["--dose", "uv-dose", "--weight", "n-in-parcel"]),
    ("fractional_parcels.dpm", {"dose": 14, "weight": 11}, ["--dose", "14", "--weight", "11"]),
    ("unsteady_13_columns.dpm", {"dose": "uv-dose"}, ["--dose", "uv-dose"]),
    ("steady_12_columns.dpm", {"dose": "uv-dose", "split": "name"},
     ["--dose", "uv-dose", "--split", "name"]),
    ("steady_12_columns.dpm", {"dose": "uv-dose", "split": "count:75"},
     ["--dose", "uv-dose", "--split", "count:75"]),
    ("appended_trials.dpm", {"dose": "uv-dose", "split": "name"},
     ["--dose", "uv-dose", "--split", "name"]),
])
def test_the_solvers_layouts_give_the_command_lines_rows(tmp_path, name, sample_options,
                                                         cli_options):
    row, rows = layout_batch(tmp_path, name, *cli_options)
    sample = uvred.read_sample(tmp_path / name, **sample_options)
    result = uvred.red(sample, uvred.LINEAR, 0.05, 0.0085)
    expect_row_figures(result, row)
    expect_distribution(uvred.distribution(result), rows, "J/m^2")
    assert [f32(r["red"]).tobytes() for r in rows[:-1]] == [r.tobytes() for r in result.reds]


def test_the_weights_are_the_weight_column_in_file_order(tmp_path):
    sample = uvred.read_sample(os.path.join(DATA, "fractional_parcels.dpm"), dose="uv-dose",
                               weight="n-in-parcel")
    with open(os.path.join(DATA, "fractional_parcels.dpm")) as file:
        records = [line.replace("(", " ").replace(")", " ").split() for line in file
                   if line.startswith("((")]
    assert sample.weights.dtype == np.float32
    assert sample.weights.tolist() == [float(np.float32(r[10])) for r in records]
    assert sample.doses.tolist() == [float(np.float32(r[13])) for r in records]
    assert len(set(sample.weights.tolist())) > 1
    assert not sample.weights.flags.writeable
    assert uvred.read_sample(os.path.join(DATA, "fractional_parcels.dpm"),
                             dose="uv-dose").weights is None


def test_weights_change_the_figures(tmp_path):
    path = os.path.join(DATA, "fractional_parcels.dpm")
    weighted = uvred.red(uvred.read_sample(path, dose="uv-dose", weight="n-in-parcel"),
                         uvred.LINEAR, 0.05, 0.0085)
    plain = uvred.red(uvred.read_sample(path, dose="uv-dose"), uvred.LINEAR, 0.05, 0.0085)
    assert weighted.counts.tolist() == plain.counts.tolist()
    assert weighted.reds.tobytes() != plain.reds.tobytes()


class TestTheQuestionsAfterTheRed:
    """Result.convergence, sensitivity, red_bias, below and histogram against
    the tables of the command line, value for value."""

    @pytest.fixture
    def tables(self, examples):
        done = uvred_cli(examples, "-q", "--convergence", "convergence.csv", "--bootstrap", "500",
                         "--seed", "7", "--summary", "summary.csv", "--bias-against", "t1uv.txt",
                         "--distribution", "distribution.csv", "--below", "5,10,20",
                         "--histogram", "histogram.csv", "--bins", "40", *ORGANISMS)
        assert done.returncode == 0, done.stderr
        sample = uvred.read_sample(examples / "output.dpm")
        results = {name: red_of(examples, name, sample) for name in ORGANISMS}
        return examples, results

    def test_convergence_is_the_tables_rows(self, tables):
        folder, results = tables
        rows = csv_rows(folder / "convergence.csv")
        for name, result in results.items():
            table = result.convergence(bootstrap=500, seed=7)
            want = [row for row in rows if row["settings"] == name]
            assert len(table) == len(want)
            for got, row in zip(table, want):
                assert got["halvings"] == int(row["halvings"])
                assert got["particles"] == int(row["particles"])
                for column in ("mean_red", "sd_red", "ci95", "t_exact", "ci95_exact", "delta_sd",
                               "delta_se", "delta_ci95"):
                    assert got[column].tobytes() == f32(row[column]).tobytes(), column
            assert table.particles_needed == float(want[0]["particles_needed"])
            assert table.particles_needed_delta == float(want[0]["particles_needed_delta"])
            low, high, se = table.bootstrap
            assert (low, high, se) == (f32(want[0]["bootstrap_low"]),
                                       f32(want[0]["bootstrap_high"]),
                                       f32(want[0]["bootstrap_se"]))
            assert table.said.startswith(name + ": about ")
        # The same bits on one thread as on all; no bootstrap without one.
        one = results["ms2.txt"].convergence(bootstrap=500, seed=7, threads=1)
        assert one.bootstrap == results["ms2.txt"].convergence(bootstrap=500, seed=7).bootstrap
        assert results["ms2.txt"].convergence().bootstrap is None

    def test_sensitivity_and_red_bias_are_the_summarys(self, tables):
        folder, results = tables
        summary = {row["settings"]: row for row in csv_rows(folder / "summary.csv")}
        for name, result in results.items():
            assert result.sensitivity.tobytes() == f32(summary[name]["sensitivity"]).tobytes()
            bias = uvred.red_bias(result, results["t1uv.txt"])
            assert bias.tobytes() == f32(summary[name]["red_bias"]).tobytes()

    def test_below_is_the_distribution_tables_columns(self, tables):
        folder, results = tables
        rows = [row for row in csv_rows(folder / "distribution.csv") if row["settings"] == "ms2.txt"]
        table = uvred.below(results["ms2.txt"], [5, 10, 20])
        assert table.dtype.names == ("realization", "particles", "below_5", "below_10",
                                     "below_20")
        for got, row in zip(table, rows):
            for column in ("below_5", "below_10", "below_20"):
                assert got[column] == float(row[column]), column
        # A Sample's doses give the same fractions, and one dose is a list of one.
        assert uvred.below(results["ms2.txt"].sample, 10)["below_10"].tolist() == \
            table["below_10"].tolist()

    def test_histogram_is_the_tables_bins(self, tables):
        folder, results = tables
        rows = csv_rows(folder / "histogram.csv")
        table = uvred.histogram([results[name] for name in ORGANISMS], bins=40)
        assert table.unit == rows[0]["unit"]
        assert len(table) == len(rows) == 40
        for got, row in zip(table, rows):
            # The sample was read by its full path; the settings name it alone.
            assert os.path.basename(got["particle_file"]) == row["particle_file"]
            assert (got["dose_low"], got["dose_high"]) == (float(row["dose_low"]),
                                                           float(row["dose_high"]))
            assert got["particles"] == int(row["particles"])
            assert got["cumulative"] == float(row["cumulative"])

    def test_bad_arguments_are_refused_as_the_command_line_refuses_them(self, tables):
        _, results = tables
        ms2 = results["ms2.txt"]
        with pytest.raises(ValueError, match="precision 0 is not a percentage above 0"):
            ms2.convergence(precision=0)
        with pytest.raises(ValueError, match="bootstrap -1 is not a number of resamplings"):
            ms2.convergence(bootstrap=-1)
        with pytest.raises(ValueError, match=r"doses\[0\] -5 is not a dose of 0 or more"):
            uvred.below(ms2, [-5])
        with pytest.raises(ValueError, match="below needs one dose at least"):
            uvred.below(ms2, [])
        with pytest.raises(ValueError, match="axis 'logarithmic' is neither log nor linear"):
            uvred.histogram(ms2, axis="logarithmic")
        other = uvred.red(uvred.read_sample(os.path.join(ROOT, "tests", "data",
                                                         "steady_outlet.dpm")),
                          uvred.QUADRATIC, 17.5, 1.5)
        with pytest.raises(ValueError, match="one particle file"):
            uvred.red_bias(ms2, other)
def cli_warnings(tmp_path, name, *options):
    """The warnings the command line gives reading the data file `name`, as
    their text after "uvred: run.txt: warning: "."""
    shutil.copy(os.path.join(DATA, name), tmp_path / name)
    (tmp_path / "run.txt").write_text(f"{name}\n2000\n60\n2\n0.05\n0.0085\nlayout.red\n")
    done = uvred_cli(tmp_path, "-q", *options, "run.txt")
    prefix = "uvred: run.txt: warning: "
    lines = done.stderr.decode().splitlines()
    assert all(line.startswith(prefix) for line in lines), lines
    return [line[len(prefix):] for line in lines]


@pytest.mark.parametrize("name, sample_options, cli_options", [
    ("steady_12_columns.dpm", {"dose": "uv-dose"}, ["--dose", "uv-dose"]),
    ("upper_case_uvt.dpm", {}, []),
])
def test_every_warning_of_the_command_line_is_said_and_kept(tmp_path, name, sample_options,
                                                            cli_options):
    # Each names the particle file; the command line names that of a split
    # in its line's settings file.
    path = str(tmp_path / name)
    expected = [w if w.startswith(path + ": ") else path + ": " + w
                for w in cli_warnings(tmp_path, name, *cli_options)]
    assert expected, "the command line warns of this file"
    with pytest.warns(uvred.Warning) as said:
        sample = uvred.read_sample(tmp_path / name, **sample_options)
    assert [str(w.message) for w in said] == expected
    assert all(issubclass(w.category, UserWarning) for w in said)
    assert [str(w) for w in sample.warnings] == expected
    assert all(isinstance(w, uvred.Warning) for w in sample.warnings)
    result = uvred.red(sample, uvred.LINEAR, 0.05, 0.0085)
    assert [str(w) for w in result.warnings] == expected


def test_each_warning_points_at_the_callers_line(tmp_path):
    """A split, a curve that turns back, in each call that warns."""
    shutil.copy(os.path.join(DATA, "steady_12_columns.dpm"), tmp_path / "s.dpm")
    shutil.copy(os.path.join(EXAMPLES, "output.dpm"), tmp_path / "output.dpm")
    (tmp_path / "run.txt").write_text("output.dpm\n2000\n60\n1\n4.2\n-0.01\nr.red\n")
    organisms = [("T1UV", 1, 4.2, 0.11)]
    with warnings.catch_warnings(record=True) as said:
        warnings.simplefilter("always")
        line = sys._getframe().f_lineno + 1
        sample = uvred.read_sample(tmp_path / "s.dpm", dose="uv-dose")
        uvred.red(sample, uvred.QUADRATIC, 4.2, -0.01)  # turns back, beyond its doses
        uvred.run(tmp_path / "run.txt")
        uvred.run_file(tmp_path / "s.dpm", organisms, dose="uv-dose")
    lines = [w.lineno - line for w in said]
    assert [w.filename for w in said] == [__file__] * len(said)
    assert 0 in lines and 1 in lines and 2 in lines and 3 in lines, lines
    assert all(0 <= n <= 3 for n in lines), lines


def test_a_loop_over_files_shows_each_files_warning_under_the_default_filter(tmp_path):
    """Python's default filter says a text once for each line of code: the
    warning names its file, so that the second file's is shown too; a
    script's own line is named, at its top level too."""
    for name in ("a.dpm", "b.dpm"):
        shutil.copy(os.path.join(DATA, "steady_12_columns.dpm"), tmp_path / name)
    script = tmp_path / "loop.py"
    script.write_text("import uvred\n"
                      "for name in ['a.dpm', 'b.dpm']:\n"
                      "    uvred.read_sample(name, dose='uv-dose')\n")
    done = subprocess.run([sys.executable, str(script)], cwd=tmp_path, capture_output=True)
    assert done.returncode == 0, done.stderr
    said = [line for line in done.stderr.decode().splitlines() if ": Warning: " in line]
    first = f"{script}:3: Warning: {tmp_path / 'a.dpm'}: realization 2 holds 5 particles"
    second = f"{script}:3: Warning: {tmp_path / 'b.dpm'}: realization 2 holds 5 particles"
    assert any(line.startswith(first) for line in said), said
    assert any(line.startswith(second) for line in said), said
    assert len(said) == 8, said


def test_a_record_line_ending_after_its_numbers_is_a_whole_record(tmp_path):
    """tests/data/no_name.dpm ends each record at "))": every line is a record,
    as --dose reads it, with nothing to warn of."""
    path = os.path.join(DATA, "no_name.dpm")
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        plain = uvred.read_sample(path)
    by_column = uvred.read_sample(path, dose="uv-dose")
    assert plain.records == 300 and plain.warnings == ()
    assert np.array_equal(plain.doses, by_column.doses)
    assert np.array_equal(plain.counts, by_column.counts)
    ms2 = uvred.red(plain, uvred.QUADRATIC, 18.5, 2.0)
    assert ms2.mean == np.float32(14.186579) and ms2.ci95 == np.float32(1.6055381)


def test_a_record_joined_to_the_one_before_is_warned_of(examples):
    lines = (examples / "output.dpm").read_text().split("\n")
    lines[10:12] = [lines[10] + lines[11]]
    (examples / "joined.dpm").write_text("\n".join(lines))
    with pytest.warns(uvred.Warning) as said:
        sample = uvred.read_sample(examples / "joined.dpm")
    expected = [f"{examples / 'joined.dpm'}: line 11: a further record \"((\" follows the "
                "record on this line and is not read"]
    assert [str(w.message) for w in said] == expected
    assert [str(w) for w in sample.warnings] == expected
    assert sample.records == 1497


@pytest.mark.parametrize("after, unread", [
    ("\n", "the 1 byte after it is"),
    ("((1 2 3) x)\n", "the 12 bytes after it are"),
])
def test_the_bytes_after_the_end_mark_are_counted_in_words(examples, after, unread):
    lines = (examples / "output.dpm").read_text().split("\n")
    (examples / "cut.dpm").write_text("\n".join(lines[:700]) + "\n\x1a\n" + after)
    with pytest.warns(uvred.Warning) as said:
        uvred.read_sample(examples / "cut.dpm")
    assert [str(w.message) for w in said if "0x1A" in str(w.message)] == [
        f"{examples / 'cut.dpm'}: line 701: the line 0x1A ends the file here, as it always "
        f"does, and {unread} not read"]


def test_a_negative_dose_is_an_input_error_at_its_line_and_column(tmp_path):
    path = tmp_path / "negative.dpm"
    path.write_text("(outlet 4)\n(x y z uv-dose name)\n((1 2 3 4) a)\n((1 2 5 -4.5) b)\n")
    with pytest.raises(uvred.InputError) as raised:
        uvred.read_sample(path, dose="uv-dose")
    assert (raised.value.line, raised.value.column) == (4, 9)
    assert "a dose cannot be negative" in str(raised.value)
    plain = tmp_path / "plain.dpm"
    plain.write_text("(a)\n(b)\n((1 2 3 4 5 6 7 8 9 10 11 12 13 -1.5) p:0)\n")
    with pytest.raises(uvred.InputError) as raised:
        uvred.read_sample(plain)
    assert (raised.value.line, raised.value.column) == (3, 33)


def test_a_realization_that_weighs_nothing_is_an_input_error_at_its_first_line(tmp_path):
    # Realization 2 begins on line 5 with the first position again; its two
    # particles weigh 0, so it has no weighted mean.
    path = tmp_path / "weightless.dpm"
    path.write_text("(outlet 5)\n(x y z uv-dose mass-flow name)\n((1 2 3 100 1) a)\n"
                    "((1 2 4 100 2) b)\n((1 2 3 100 0) c)\n((1 2 5 100 0) d)\n")
    with pytest.raises(uvred.InputError) as raised:
        uvred.read_sample(path, dose="uv-dose", weight="mass-flow")
    assert raised.value.kind == "value conversion error"
    assert raised.value.line == 5
    assert "realization 2 weighs nothing" in str(raised.value)


def test_run_file_and_merge_give_the_study_of_the_command_line(examples):
    """Two organisms on the example, one call per file as a cluster would make
    them, pickled there and back, merged: the figures of `uvred --organisms`,
    and every output the bytes of the one-call study (the page but for its
    command line)."""
    import pickle

    organisms = [("MS2", 1, 17.5, 1.5), ("Qbeta", 2, 0.05, 0.0085)]
    shutil.copy(examples / "output.dpm", examples / "second.dpm")
    parts = [pickle.loads(pickle.dumps(uvred.run_file(examples / name, organisms, threads=2)))
             for name in ("output.dpm", "second.dpm")]
    study = uvred.merge(parts)
    assert [r.label for r in study.results] == [
        "MS2 on " + str(examples / "output.dpm"), "Qbeta on " + str(examples / "output.dpm"),
        "MS2 on " + str(examples / "second.dpm"), "Qbeta on " + str(examples / "second.dpm")]
    ms2 = study.results[0]
    assert ms2.status == "ok" and ms2.realizations == 5
    assert ms2.mean == np.float32(13.303694) and ms2.ci95 == np.float32(0.38241664)
    study.write(summary=examples / "s1.csv", distribution=examples / "d1.csv",
                plot=examples / "p1.svg", report=examples / "r1.html")
    (examples / "organisms.csv").write_text("name,model,A,B\nMS2,1,17.5,1.5\nQbeta,2,0.05,0.0085\n")
    cli = uvred_cli(examples, "-q", "--organisms", "organisms.csv", "--summary", "s2.csv",
                    "--distribution", "d2.csv", "--plot", "p2.svg", "--report", "r2.html",
                    str(examples / "output.dpm"), str(examples / "second.dpm"))
    assert cli.returncode == 0, cli.stderr
    for name in ("s", "d", "p"):
        assert (examples / f"{name}1.csv" if name != "p" else examples / "p1.svg").read_bytes() \
            == (examples / f"{name}2.csv" if name != "p" else examples / "p2.svg").read_bytes()

    def without_command_line(page):
        return [line for line in page.splitlines()
                if 'class="about"' not in line and 'class="made"' not in line]
    assert without_command_line((examples / "r1.html").read_text()) == \
        without_command_line((examples / "r2.html").read_text())
    with pytest.raises(uvred.Error, match="duplicate run"):
        uvred.merge([parts[0], parts[0]])
    with pytest.raises(uvred.FileError):
        uvred.run_file(examples / "missing.dpm", organisms)
    with pytest.raises(ValueError, match="neither 1"):
        uvred.run_file(examples / "output.dpm", [("X", 3, 1.0, 1.0)])


def test_run_file_warns_as_the_study_of_the_command_line_does(tmp_path):
    """The organism's curve that turns back, then the file's suspicious split:
    Python's warnings are the command line's lines after their prefixes, the
    split's naming its file by its full path, as the line does by its
    operand."""
    shutil.copy(os.path.join(DATA, "steady_outlet.dpm"), tmp_path / "outlet.dpm")
    (tmp_path / "turn.csv").write_text("name,model,A,B\nTurn,1,17.5,-0.01\n")
    cli = uvred_cli(tmp_path, "-q", "--organisms", "turn.csv", "outlet.dpm")
    assert cli.returncode == 0, cli.stderr
    lines = cli.stderr.decode().splitlines()
    prefixes = ["uvred: warning: ", "uvred: outlet.dpm: warning: "]
    assert [line[:len(prefix)] for line, prefix in zip(lines, prefixes)] == prefixes
    with pytest.warns(uvred.Warning) as said:
        uvred.run_file(tmp_path / "outlet.dpm", tmp_path / "turn.csv")
    named = ["", str(tmp_path / "outlet.dpm") + ": "]
    assert [str(w.message) for w in said] == \
        [name + line[len(prefix):] for line, prefix, name in zip(lines, prefixes, named)]
    assert "organism Turn: model 1 with B = -0.01 < 0 turns back" in lines[0]


def test_the_documented_study_runs_as_its_page_shows(examples):
    for name in ("run01.dpm", "run02.dpm"):
        shutil.copy(examples / "output.dpm", examples / name)
    (examples / "study.py").write_text(documented_block("import uvred\norganisms"))
    done = subprocess.run([sys.executable, "study.py"], cwd=examples, capture_output=True,
                          env={**os.environ, "PYTHONPATH": os.pathsep.join(sys.path)})
    assert done.returncode == 0, done.stderr
    assert "('MS2 on run01.dpm', 13.303694, 0.38241664)" in done.stdout.decode()
    assert (examples / "summary.csv").read_bytes().startswith(b"settings,organism,")
    assert b"Qbeta on run02.dpm" in (examples / "study.html").read_bytes()


@pytest.mark.parametrize("model, a, b, line", [
    (3, 17.5, 1.5, 4),        # no model
    (1, 17.5, 0, 6),          # no root
    (1, 17.5, -0.0, 6),       # no root either
    (1, 4.2, -5, 6),          # doses beyond the turning point
    (1, 17.5, 1e-20, 6),      # a B lost against A at the file's doses
])
def test_red_refuses_the_curves_a_batch_refuses_in_its_words(examples, model, a, b, line):
    (examples / "x.txt").write_text(f"output.dpm\n5000\n20\n{model}\n{a}\n{b}\nx.red\n")
    cli = uvred_cli(examples, "x.txt")
    assert cli.returncode == 1
    diagnostic = cli.stderr.decode().splitlines()[-1]
    prefix = f"uvred: x.txt: invalid setting: {examples / 'x.txt'}: line {line}: "
    assert diagnostic.startswith(prefix), diagnostic
    sample = uvred.read_sample(examples / "output.dpm")
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", uvred.Warning)
        with pytest.raises(ValueError) as raised:
            uvred.red(sample, model, a, b)
    assert isinstance(raised.value, uvred.InputError)
    assert str(raised.value) == "uvred: invalid setting: " + diagnostic[len(prefix):]


def test_red_warns_of_a_curve_that_turns_back_as_a_batch_does(examples):
    (examples / "x.txt").write_text("output.dpm\n5000\n20\n1\n17.5\n-0.01\nx.red\n")
    cli = uvred_cli(examples, "-q", "x.txt")
    assert cli.returncode == 0
    prefix = f"uvred: x.txt: warning: {examples / 'x.txt'}: line 6: "
    lines = cli.stderr.decode().splitlines()
    assert len(lines) == 1 and lines[0].startswith(prefix), lines
    with pytest.warns(uvred.Warning) as said:
        result = uvred.red(uvred.read_sample(examples / "output.dpm"), 1, 17.5, -0.01)
    assert [str(w.message) for w in said] == [lines[0][len(prefix):]]
    assert [str(w) for w in result.warnings] == [lines[0][len(prefix):]]
    assert "turns back at the dose" in lines[0]


def test_a_file_without_a_record_holds_no_record(examples):
    (examples / "empty.dpm").write_text("(particle sample file)\n(second header line)\n")
    (examples / "x.txt").write_text("empty.dpm\n5000\n20\n1\n17.5\n1.5\nx.red\n")
    cli = uvred_cli(examples, "x.txt")
    with pytest.raises(ValueError) as raised:
        uvred.read_sample(examples / "empty.dpm")
    assert isinstance(raised.value, uvred.InputError)
    assert "holds no record" in str(raised.value)
    assert (str(raised.value) + "\n").encode() == without_settings(cli.stderr, "x.txt")
    assert raised.value.status == cli.returncode == 1


SOLVER_FILES = ["appended_trials", "crlf", "fractional_parcels", "ids_tabs", "no_name",
                "steady_12_columns", "unsteady_13_columns", "upper_case_uvt"]


def test_a_study_on_a_dask_cluster_is_the_one_call_batch(examples):
    """run_file spread by client.map over a LocalCluster of worker processes,
    its results pickled back, merged: every output the bytes of the one-call
    `uvred --organisms` batch (the page but for its command line)."""
    distributed = pytest.importorskip(
        "distributed", reason="python3-distributed is not installed (.ci/run installs it)")
    (examples / "cases").mkdir()
    files = []
    for name in SOLVER_FILES:
        shutil.copy(os.path.join(ROOT, "tests", "data", name + ".dpm"), examples / "cases")
        files.append(str(examples / "cases" / (name + ".dpm")))
    organisms = [("MS2", 1, 17.5, 1.5), ("T1UV", 1, 4.2, 0.11), ("Qbeta", 2, 0.05, 0.0085)]
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        workers = client.run(os.getpid)
        futures = client.map(uvred.run_file, files, organisms=organisms, dose="uv-dose")
        parts = client.gather(futures)
    # Read in two other processes, and come back through pickles.
    assert len(set(workers.values())) == 2 and os.getpid() not in workers.values()
    assert all(isinstance(part, uvred.FileResults) for part in parts)
    study = uvred.merge(parts)
    assert [r.label for r in study.results] == \
        [f"{organism[0]} on {name}" for name in files for organism in organisms]
    assert all(result.status == "ok" for result in study.results)
    study.write(summary=examples / "dask-summary.csv", distribution=examples / "dask.csv",
                plot=examples / "dask.svg", report=examples / "dask.html")
    (examples / "organisms.csv").write_text(
        "name,model,A,B\nMS2,1,17.5,1.5\nT1UV,1,4.2,0.11\nQbeta,2,0.05,0.0085\n")
    cli = uvred_cli(examples, "-q", "--organisms", "organisms.csv", "--dose", "uv-dose",
                    "--summary", "one-summary.csv", "--distribution", "one.csv", "--plot",
                    "one.svg", "--report", "one.html", *files)
    assert cli.returncode == 0, cli.stderr
    for merged, one in (("dask-summary.csv", "one-summary.csv"), ("dask.csv", "one.csv"),
                        ("dask.svg", "one.svg")):
        assert (examples / merged).read_bytes() == (examples / one).read_bytes(), merged

    def without_command_line(page):
        return [line for line in page.splitlines()
                if 'class="about"' not in line and 'class="made"' not in line]
    assert without_command_line((examples / "dask.html").read_text()) == \
        without_command_line((examples / "one.html").read_text())
    # Each run's Result holds the summary's figures, as float32.
    for result, row in zip(study.results, csv_rows(examples / "one-summary.csv")):
        assert (result.realizations, result.mean, result.sd, result.ci95) == \
            (int(row["realizations"]), f32(row["mean_red"]), f32(row["sd_red"]), f32(row["ci95"]))


def test_the_documented_dask_study_runs_as_its_page_shows(examples):
    pytest.importorskip("distributed", reason="python3-distributed is not installed")
    with open(os.path.join(ROOT, "docs", "cluster.md"), encoding="utf-8") as file:
        block = next(b.split("\n", 1)[1] for b in file.read().split("```")[1::2]
                     if b.startswith("python\nimport distributed"))
    for name in ("run01.dpm", "run02.dpm"):
        shutil.copy(examples / "output.dpm", examples / name)
    (examples / "dask_study.py").write_text(block)
    done = subprocess.run([sys.executable, "dask_study.py"], cwd=examples, capture_output=True,
                          env={**os.environ, "PYTHONPATH": os.pathsep.join(sys.path)})
    assert done.returncode == 0, done.stderr
    rows = (examples / "summary.csv").read_text().splitlines()
    assert len(rows) == 7 and rows[1].startswith(",MS2,run01.dpm,")
    assert b"Qbeta on run02.dpm" in (examples / "study.html").read_bytes()


def test_residence_is_the_tables_rows(tmp_path):
    name = "unsteady_13_columns.dpm"
    shutil.copy(os.path.join(DATA, name), tmp_path / name)
    (tmp_path / "run.txt").write_text(f"{name}\n2000\n60\n2\n0.05\n0.0085\nlayout.red\n")
    done = uvred_cli(tmp_path, "-q", "--dose", "uv-dose", "--weight", "n-in-parcel", "--time",
                     "time", "--residence", "residence.csv", "run.txt")
    assert done.returncode == 0, done.stderr
    rows = csv_rows(tmp_path / "residence.csv")
    sample = uvred.read_sample(tmp_path / name, dose="uv-dose", weight="n-in-parcel", time="time")
    table = uvred.residence(sample)
    assert len(table) == len(rows)
    for got, row in zip(table, rows):
        assert got["realization"] == (0 if row["realization"] == "all" else int(row["realization"]))
        for column in ("time_min", "time_p10", "time_p50", "time_p90", "time_max"):
            assert got[column].tobytes() == f32(row[column]).tobytes(), column
        assert got["time_mean"] == float(row["time_mean"])
    assert sample.times.dtype == np.float32 and len(sample.times) == sample.records
    with pytest.raises(ValueError, match="time needs a dose column"):
        uvred.read_sample(tmp_path / name, time="time")
    with pytest.raises(ValueError, match="residence needs a Sample read with a time column"):
        uvred.residence(uvred.read_sample(tmp_path / name, dose="uv-dose"))
