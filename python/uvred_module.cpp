// The Python module _uvred: the engine's reading, evaluation, distribution,
// picture and settings-file run, with numpy arrays over the engine's own
// memory. Nothing is worked out here: every figure comes from the same
// functions the command line calls. The interpreter's lock is let go while
// a file is read or evaluated; the reading checks for Ctrl+C as often as it
// reports its bytes (a block on one thread, a range on several). Failures
// raise the classes of uvred/_errors.py.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "base/fatal_error.h"
#include "base/file_name.h"
#include "base/warning.h"
#include "dose/dose_distribution.h"
#include "dose/dose_unit.h"
#include "dose/fractions_below.h"
#include "dose/realization_result.h"
#include "dose/red_bias.h"
#include "dose/statistics.h"
#include "output/convergence_table.h"
#include "output/csv.h"
#include "output/distribution_table.h"
#include "output/dose_picture.h"
#include "output/histogram_table.h"
#include "output/red_figures.h"
#include "particles/column_reader.h"
#include "run/batch.h"
#include "run/command_line.h"
#include "run/organisms_table.h"
#include "run/particle_sample.h"
#include "run/reading_threads.h"
#include "run/results_file.h"
#include "run/run_convergence.h"
#include "run/run_distribution.h"
#include "run/settings_check.h"
#include "run/settings_file_run.h"
#include "run/study.h"
#include "run/study_results.h"

namespace py = pybind11;

namespace {

// Samples alive, for the tests that their memory goes with them.
std::atomic<int64_t> liveSamples{0};

// Owns the memory that the numpy views of this module point into. Copying is deleted, so one
// file's data has one owner, shared through shared_ptr, and liveSamples goes up once and down once
// for each object. Python code gets it from readSample, after the reading has succeeded.
struct Sample {
  std::string name;  // the particle file as given
  ParticleSample data;
  // The count the file was read with. red uses it again when its own threads argument is None, and
  // residence works with it too.
  int threads = 1;
  Sample() { ++liveSamples; }
  Sample(const Sample&) = delete;
  Sample& operator=(const Sample&) = delete;
  ~Sample() { --liveSamples; }
  // Both counts dereference what the reading filled in: tables must be set and starts must not be
  // empty. They are therefore for a Sample whose readParticleSample has returned, not for one just
  // constructed.
  int32_t realizations() const { return data.tables->doseTable.realizations; }
  // The last entry of starts is the total of all realizations. With realizations of 3 and 2
  // particles the starts are 0, 3 and 5, so this gives 5, which is also the length of the doses,
  // weights and times arrays.
  int64_t records() const { return data.starts.back(); }
};

// A completed evaluation: of a Sample (red) or of a settings file (run).
struct Result {
  // One of sample and run is set and the other stays empty: red fills sample, runSettings fills
  // run. completed and particleName choose their branch by that, so a new way of making a Result
  // must keep to it.
  std::shared_ptr<Sample> sample;  // red's
  std::shared_ptr<RunState> run;   // run's: its tables, kept for the picture
  std::string label;               // the picture's name of the run
  ModelCode modelCode = ModelCode::Quadratic;
  float a = 0.0f;
  float b = 0.0f;
  std::vector<float> reds;
  // Filled by red alone. After runSettings it stays empty, and the property log_inactivations
  // turns that into None.
  std::vector<float> logInactivations;
  std::vector<int32_t> counts;
  // May be absent even when there are REDs. The mean then comes from the REDs themselves through
  // meanRedOf, and sd, se, t and ci95 are None.
  std::optional<RunSummary> summary;
  std::optional<SummaryRow> row;  // run's
  Warnings warnings;              // the sample's or the run's, then the evaluation's
  // The run as the distribution and the picture take it.
  CompletedRun completed() const {
    // A settings-file run has its tables in RunState, so sample is null here and must not be
    // touched. The lines below this one serve a Result of red.
    if (run) return completedRunOf(label, *run);
    CompletedRun completed;
    completed.settings = label;
    completed.particleName = sample->name;
    completed.particlePath = sample->data.path;
    completed.unit = unitOf(modelCode);
    completed.columns = sampleColumns(sample->data);
    // A pointer into this Result's own vector, not a copy: the CompletedRun must not outlive the
    // Result, and reds must not grow while one is in use.
    completed.redList = reds.data();
    completed.summary = summary;
    return completed;
  }
  std::string particleName() const {
    // The sample's name was trimmed when it was read, but the settings keep the name in a field of
    // fixed width, so its padding has to go here.
    return sample ? sample->name : trimmedName(run->settings.particleFileName);
  }

 private:
  static DoseUnit unitOf(ModelCode code) {
    // A model code with no RED unit gives no value here, and the caller gets a ValueError instead
    // of a distribution in a wrong unit.
    const std::optional<DoseUnit> unit = redUnitOf(code);
    if (!unit) throw py::value_error("a distribution needs the unit of a dose-response model");
    return *unit;
  }
};

// Needs the interpreter's lock, as it imports. After the first call Python finds the module in
// sys.modules, so asking again costs a lookup and no static Python object has to be kept.
py::object errorsModule() { return py::module_::import("uvred._errors"); }

// The engine's warnings as uvred.Warning objects.
py::tuple warningObjects(const Warnings& warnings) {
  // The tuple is made at its full size with empty slots, and the loop fills slot i from warning i,
  // so the order of the engine's warnings is kept.
  py::tuple objects(warnings.size());
  const py::object make = errorsModule().attr("_warning");
  for (std::size_t i = 0; i < warnings.size(); ++i) {
    const Warning& warning = warnings[i];
    // A line of 0 means that the warning belongs to no line, as with the turning point that red
    // reports; Python sees None then, not a line number 0.
    objects[i] = make(warningText(warning), warning.path,
                      warning.line > 0 ? py::object(py::int_(warning.line)) : py::none());
  }
  return objects;
}

// Said through Python's warnings, at the user's line: the innermost Python
// frame is the package's function (uvred/__init__.py) that called this
// module, the one above it the caller of that.
void warnAll(const Warnings& warnings) {
  constexpr int callerOfThePackage = 2;
  // The category is passed as None because the message is already a Warning object, and Python
  // then takes the object's own class. Under a filter that turns warnings into errors this call
  // throws, the remaining warnings are not said, and the calling function ends without its result.
  const py::object warn = py::module_::import("warnings").attr("warn");
  for (const py::handle warning : warningObjects(warnings))
    warn(warning, py::none(), callerOfThePackage);
}

// The warnings of a particle file's reading, each naming the file: of them
// only a suspicious split names none. Python's default filter says a text
// once for each line of code, so that a loop over files would otherwise show
// the split of its first file alone.
void nameTheFile(Warnings& warnings, const std::string& path) {
  for (Warning& warning : warnings)
    if (warning.path.empty()) warning.path = path;
}

// The engine's failure as the Python exception of its class, with the
// diagnostic the command line prints.
[[noreturn]] void raiseFatal(const FatalError& error) {
  // The text is made for a terminal, so it is stripped for an exception: line ends at its end go,
  // however many, and one at its start. "\nA\nB\n" becomes "A\nB"; line ends between the lines
  // stay.
  std::string diagnostic = diagnosticText(error);
  while (!diagnostic.empty() && diagnostic.back() == '\n') diagnostic.pop_back();
  // The math stop's three lines begin with an empty one.
  if (!diagnostic.empty() && diagnostic.front() == '\n') diagnostic.erase(0, 1);
  // The Python side picks the class from the kind and returns a finished exception object.
  // Everything here runs Python code, so the lock must be held: a step inside withoutLock throws
  // FatalError and leaves this call to withoutLock.
  const py::object exception =
      errorsModule().attr("_from_engine")(kindText(error.kind), error.path, diagnostic,
                                          exitStatus(error.kind), error.line, error.column);
  // The error is set with the object's own type, so the class that _from_engine chose is the one
  // that user code catches. error_already_set then takes the pending error over from the thread
  // state, which is why it is thrown after this line and not before.
  PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(exception.ptr())), exception.ptr());
  throw py::error_already_set();
}

// An interrupt seen while the lock was let go; the KeyboardInterrupt waits
// in the thread's error state.
struct Interrupted {};

// Checks for Ctrl+C each time the reader reports its bytes, and while a
// pipe or a FIFO has no input for it, taking the lock for that moment.
class InterruptCheck final : public RealizationProgress, public InputWait {
 public:
  // Closed realizations are not reported to Python. The function has to exist for the interface,
  // and the check for an interrupt hangs on the bytes alone.
  void realizationClosed(int32_t, int32_t, bool) override {}
  void particleBytesRead(int64_t) override { check(); }
  void stillWaiting() override { check(); }

 private:
  static void check() {
    // The reader calls this with the lock released, so it is taken again before Python is asked.
    // PyErr_CheckSignals runs handlers in the main thread alone and answers 0 in others, so a
    // report from another reading thread does not stop the read.
    const py::gil_scoped_acquire lock;
    // Interrupted carries nothing: the real exception stays pending in the thread state until
    // withoutLock raises it. The throw unwinds the engine's reading, and the lock taken above is
    // given back on the way.
    if (PyErr_CheckSignals() != 0) throw Interrupted{};
  }
};

// Runs step() without the lock; the engine's failures become Python's.
template <typename Step>
void withoutLock(Step&& step) {
  // The failure is carried out of the inner block by pointer, because turning it into a Python
  // exception needs the lock, and the lock comes back when unlocked is destroyed at the block's
  // end. The step itself must not touch Python objects, nor count their references.
  std::exception_ptr failure;
  {
    const py::gil_scoped_release unlocked;
    try {
      step();
    } catch (...) {
      // Catches whatever the step throws, not just the engine's failures. A kind that the handlers
      // below do not name, such as std::bad_alloc, passes through them after the lock is back, and
      // pybind11 translates it.
      failure = std::current_exception();
    }
  }
  if (!failure) return;
  try {
    std::rethrow_exception(failure);
  } catch (const Interrupted&) {
    // No new error is set here: the constructor picks up the KeyboardInterrupt, or whatever else
    // the signal handler raised, that check left pending.
    throw py::error_already_set();
  } catch (const FatalError& error) {
    raiseFatal(error);
  }
}

// Arguments are checked before anything is read: a wrong type is a
// TypeError that names the argument (pybind11's own would name none, and
// None would reach the engine as an empty object); a value that cannot be
// a setting is the ValueError of the batch's invalid setting.

std::string textOf(const py::handle& object) { return py::str(object).cast<std::string>(); }

// The bare class name, without its module: None gives "NoneType" and a numpy array "ndarray".
std::string typeName(const py::handle& object) {
  return textOf(py::type::handle_of(object).attr("__name__"));
}

[[noreturn]] void refuseType(const std::string& argument, const char* wanted,
                             const py::handle& given) {
  // For bins=10.0 this reads "bins must be an int, not float". The argument's name comes first,
  // with its index if it is an item of a sequence.
  throw py::type_error(argument + " must be " + wanted + ", not " + typeName(given));
}

// An int of Python or numpy, but no bool, which would read True as 1.
bool isInteger(const py::handle& object) {
  // The bool test has to come first, since Python's bool is a subclass of int and would pass as
  // Integral. Going through the abstract class lets numpy's integers in, which are no subclass of
  // int.
  return !PyBool_Check(object.ptr()) &&
         py::isinstance(object, py::module_::import("numbers").attr("Integral"));
}

// A real number of Python or numpy, but no bool.
bool isReal(const py::handle& object) {
  // Integral numbers are Real as well, so an int passes here too. A complex number does not, nor
  // does a str that spells a number.
  return !PyBool_Check(object.ptr()) &&
         py::isinstance(object, py::module_::import("numbers").attr("Real"));
}

// The value of an int argument, or nothing where it lies outside [least,
// most] (2**63 too).
std::optional<int64_t> integerWithin(const py::object& object, int64_t least, int64_t most) {
  // Callers must have checked isInteger first, because this conversion would cut a float such as
  // 2.7 to 2 without a word. For a numpy integer it makes the Python int that the next call
  // requires.
  const py::int_ value(object);
  int overflow = 0;
  const long long number = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
  // The overflow flag is tested before the number: for 2**63 the call returns -1 with overflow set
  // to 1, and a range that holds -1 would take that for the value given.
  if (overflow != 0 || number < least || number > most) return std::nullopt;
  return number;
}

// A value of the right type that the command line would refuse: the
// ValueError in the command line's words after the argument and the value
// ("bins 0 is not a number of bins from 1 to 1000", where --bins 0 gives
// "'0' is not a number of bins from 1 to 1000").
[[noreturn]] void refuseValue(const std::string& argument, const py::handle& given,
                              const std::string& wanted) {
  // A str is shown by its repr, so that its quotes mark where it begins and ends: an axis of cubic
  // is reported as axis 'cubic'. Numbers are shown plainly.
  const std::string value =
      py::isinstance<py::str>(given) ? textOf(py::repr(given)) : textOf(given);
  throw py::value_error(argument + " " + value + " " + wanted);
}

// An int argument (no bool, no float, no str) from least to most.
int64_t wholeOf(const py::object& object, const std::string& argument, int64_t least, int64_t most,
                const std::string& wanted) {
  // The type is judged before the range, so bins=True or bins=5.0 is a TypeError while bins=0 is a
  // ValueError. Within the limits the value fits int64_t, and a caller whose upper limit fits
  // int32_t may narrow it.
  if (!isInteger(object)) refuseType(argument, "an int", object);
  const std::optional<int64_t> number = integerWithin(object, least, most);
  if (!number) refuseValue(argument, object, wanted);
  return *number;
}

// A real argument: an int or a float of Python or numpy (no bool, no str).
double realOf(const py::object& object, const std::string& argument) {
  if (!isReal(object)) refuseType(argument, "a real number", object);
  // NaN and the infinities are real numbers and pass. A caller with a range must test for them
  // itself, as belowDoseOf does.
  return py::float_(object).cast<double>();
}

std::string textArgument(const py::object& object, const std::string& argument) {
  // The check also keeps bytes out, which the cast to std::string would accept, and None.
  if (!py::isinstance<py::str>(object)) refuseType(argument, "a str", object);
  return object.cast<std::string>();
}

// A seed takes every value of 64 bits, as --seed does.
uint64_t seedOf(const py::object& seed) {
  if (!isInteger(seed)) refuseType("seed", "an int", seed);
  const py::int_ value(seed);
  // This call reports a failure through Python's error state. Its return value on failure is 2**64
  // - 1, which is also a valid seed, so the state has to be asked and not the number: -1 and 2**64
  // are refused, 2**64 - 1 is taken.
  const unsigned long long number = PyLong_AsUnsignedLongLong(value.ptr());
  if (PyErr_Occurred() != nullptr) {
    // The pending OverflowError is cleared first, because refuseValue runs Python code to make its
    // text, and that must not start with an error already set.
    PyErr_Clear();
    refuseValue("seed", value, seedWanted);
  }
  return number;
}

int threadsOf(const py::object& threads) {
  if (threads.is_none()) {
    // With no count given, the choice comes from readingThreads, and a remark it makes is said as
    // a RuntimeWarning. The last character of that text is cut off; the test for an empty text
    // keeps size() - 1 from wrapping round.
    const ThreadChoice choice = readingThreads();
    if (!choice.warning.empty())
      py::module_::import("warnings")
          .attr("warn")(choice.warning.substr(0, choice.warning.size() - 1),
                        py::module_::import("builtins").attr("RuntimeWarning"), 2);
    return choice.threads;
  }
  // One wording serves both failures: threads="4" gives a TypeError and threads=0 a ValueError,
  // each naming the same range.
  const std::string range = "an int from 1 to " + std::to_string(maxReadingThreads);
  if (!isInteger(threads)) refuseType("threads", range.c_str(), threads);
  const std::optional<int64_t> count = integerWithin(threads, 1, maxReadingThreads);
  if (!count) throw py::value_error("threads must be " + range + ", not " + textOf(threads));
  // The cast cannot lose anything, as the count was just held to 1 up to maxReadingThreads.
  return static_cast<int>(*count);
}

bool isFileName(const py::object& object) {
  // organismsOf and runFile also use this test to tell the path of a table from a list of
  // organisms. It must come before a test for an iterable there, since a str is iterable too.
  return py::isinstance<py::str>(object) || py::isinstance<py::bytes>(object) ||
         py::hasattr(object, "__fspath__");
}

// The name of a file argument: a str or an os.PathLike (bytes too), not
// empty.
std::string fileNameOf(const py::object& path, const char* argument) {
  if (!isFileName(path)) refuseType(argument, "a str or an os.PathLike", path);
  // os.fsdecode makes one str of the three forms: it calls __fspath__ where there is one and
  // decodes bytes by the file system's encoding.
  const std::string name = py::module_::import("os").attr("fsdecode")(path).cast<std::string>();
  if (trimmedName(name).empty())
    raiseFatal(FatalError{FailureKind::InvalidFileName, "", "no file name given"});
  // A name of blanks alone was refused above, but the name is returned with its blanks. readSample
  // and runFile trim it themselves, while runSettings passes it on as given.
  return name;
}

// A column as --dose and --weight take it: its name, or its number from 1.
std::string columnOf(const py::object& column, const char* argument) {
  // A str goes through unchanged, even one of digits, and a number ends as its decimal text. So 14
  // and "14" are the same request to the column reader.
  if (py::isinstance<py::str>(column)) return column.cast<std::string>();
  if (!isInteger(column)) refuseType(argument, "a column's name (str) or number (int)", column);
  const std::optional<int64_t> number =
      integerWithin(column, 1, std::numeric_limits<int32_t>::max());
  if (!number)
    throw py::value_error(std::string(argument) + " must be a column's number from 1, not " +
                          textOf(column));
  return std::to_string(*number);
}

// The command line's --dose, --split, --weight and --time: a column by its
// name or its number from 1; the others only with a dose column. Nothing
// for the default layout.
std::optional<ColumnReading> columnReadingOf(const py::object& dose, const py::object& splitRule,
                                             const py::object& weight, const py::object& time) {
  // Read before dose is looked at, so a split of the wrong type is a TypeError with the default
  // layout too.
  const std::string split = textArgument(splitRule, "split");
  if (dose.is_none()) {
    // The message names the first argument that differs from its default, in the order split,
    // weight, time. With weight="w" and time="t" but no dose, it is weight that needs a dose
    // column.
    if (split != "position" || !weight.is_none() || !time.is_none())
      throw py::value_error(std::string(split != "position" ? "split"
                                        : !weight.is_none() ? "weight"
                                                            : "time") +
                            " needs a dose column: the default layout has its dose "
                            "as the 14th number of each record and splits by position");
    // No value stands for the default layout, and readSample hands it to the reader as a null
    // pointer. It is not the same as a ColumnReading with empty fields.
    return std::nullopt;
  }
  ColumnReading reading;
  reading.dose = columnOf(dose, "dose");
  // Besides judging the text, the call stores the rule in reading, so it has to come before
  // reading is returned even when the split is the default one.
  if (!parseSplitRule(split, reading))
    throw py::value_error("split must be \"position\", \"name\" or \"count:N\", not \"" + split +
                          "\"");
  if (!weight.is_none()) reading.weight = columnOf(weight, "weight");
  if (!time.is_none()) reading.time = columnOf(time, "time");
  return reading;
}

std::shared_ptr<Sample> readSample(const py::object& path, const py::object& dose,
                                   const py::object& splitRule, const py::object& weight,
                                   const py::object& threads, const py::object& time) {
  // The arguments are turned into C++ values while the lock is held, so that the step below uses
  // no Python object. A mistake in an argument is also reported before the file is opened.
  const std::string name = trimmedName(fileNameOf(path, "path"));
  const std::optional<ColumnReading> reading = columnReadingOf(dose, splitRule, weight, time);
  auto sample = std::make_shared<Sample>();
  sample->name = name;
  sample->threads = threadsOf(threads);
  withoutLock([&] {
    // One object plays two parts: the reader reports its bytes to it, and calls it while it waits
    // for input. Both lead to the same check for Ctrl+C.
    InterruptCheck progress;
    readParticleSample(sample->name, sample->threads, progress, sample->data,
                       reading ? &*reading : nullptr, &progress);
  });
  // The path has to be filled in before the warnings are said. Since it is stored in the sample
  // itself, its warnings property and the Results made from it name the file as well.
  nameTheFile(sample->data.warnings, sample->data.path);
  warnAll(sample->data.warnings);
  return sample;
}

// A read-only array over memory that `owner` keeps.
template <typename T>
py::array_t<T> viewOf(const T* data, int64_t count, const py::object& owner) {
  // Passing an owner makes pybind11 refer to the memory instead of copying it, and the array then
  // holds a reference to the owner. The data lives as long as the array does, even when the user
  // has dropped the Sample or the Result.
  py::array_t<T> array({static_cast<py::ssize_t>(count)}, {static_cast<py::ssize_t>(sizeof(T))},
                       data, owner);
  // pybind11 marks an array with such an owner as writable. Without this line an assignment in
  // Python would change the engine's own doses or results, and with them every later figure made
  // from that object.
  py::detail::array_proxy(array.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
  return array;
}

// One of the two models, by uvred.QUADRATIC, uvred.LINEAR or their codes:
// any other code is the batch's invalid setting, in its words
// (settings_check.h).
ModelCode modelOf(const py::object& model, const std::string& argument = "model") {
  if (!isInteger(model))
    refuseType(argument, "uvred.QUADRATIC, uvred.LINEAR or their code, an int", model);
  const py::int_ value(model);
  int overflow = 0;
  const long long code = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
  // A code too large for long long is judged by its text, since the number returned with an
  // overflow is just -1 and would be misreported. Other codes are judged as numbers.
  const std::string fault = overflow != 0 ? modelCodeFault(textOf(value)) : modelCodeFault(code);
  if (!fault.empty()) raiseFatal(FatalError{FailureKind::InvalidSetting, "", fault});
  // Reached when modelCodeFault found nothing wrong, so the cast gives one of the codes it
  // accepts.
  return static_cast<ModelCode>(code);
}

// A coefficient, stored in single precision as the settings are.
float coefficientOf(const py::object& coefficient, const std::string& argument) {
  // The rounding happens before the checks, so these judge the value that the evaluation will use:
  // 0.1 is held as about 0.100000001.
  return static_cast<float>(realOf(coefficient, argument));
}

// The Sample or the Result an argument must be.
template <typename T>
std::shared_ptr<T> objectOf(const py::object& object, const std::string& argument,
                            const char* wanted) {
  if (!py::isinstance<T>(object)) refuseType(argument, wanted, object);
  // The pointer shares ownership with the Python object, so what it points to stays alive while
  // the lock is released, even if another Python thread drops its last reference.
  return object.cast<std::shared_ptr<T>>();
}

int32_t codeOf(ModelCode model) { return static_cast<int32_t>(model); }

std::shared_ptr<Result> red(const py::object& sampleArgument, const py::object& model,
                            const py::object& a, const py::object& b, const py::object& label,
                            const py::object& threads) {
  // The checks run from the cheap to the costly: types and the curve's coefficients first, then
  // the turning point's warning, then the curve against the doses, and last the evaluation.
  // Nothing reaches Python until the whole Result is filled, since a failure on the way throws.
  const std::shared_ptr<Sample> sample =
      objectOf<Sample>(sampleArgument, "sample", "a uvred.Sample (of uvred.read_sample)");
  auto result = std::make_shared<Result>();
  result->sample = sample;
  result->a = coefficientOf(a, "A");
  result->b = coefficientOf(b, "B");
  result->modelCode = modelOf(model);
  // The batch's checks of a curve, in the batch's words (settings_check.h):
  // the model code's are modelOf's.
  if (const std::string fault = coefficientBFault(result->modelCode, result->b); !fault.empty())
    raiseFatal(FatalError{FailureKind::InvalidSetting, "", fault});
  if (!label.is_none() && !py::isinstance<py::str>(label)) refuseType("label", "a str", label);
  result->label = label.is_none() ? "model " + std::to_string(codeOf(result->modelCode))
                                  : label.cast<std::string>();
  // None means the threads the sample was read with, not a new choice by readingThreads, so no
  // warning about that choice is repeated here.
  const int used = threads.is_none() ? sample->threads : threadsOf(threads);
  Warnings curveWarnings;
  if (const std::string turning = turningPointText(result->modelCode, result->a, result->b);
      !turning.empty())
    curveWarnings.push_back({turning, "", 0});
  // Said before the doses are looked at, as a batch says it before the read.
  warnAll(curveWarnings);
  withoutLock([&] {
    // The columns describe the sample's memory without reading the file again, one for each
    // realization. They stay valid because result holds the sample.
    const std::vector<DoseColumn> columns = sampleColumns(sample->data);
    if (const std::string fault =
            curveFaultOnDoses(result->modelCode, result->a, result->b, columns,
                              DoseUnit::JoulePerSquareMetre, sample->data.path);
        !fault.empty())
      throw FatalError{FailureKind::InvalidSetting, "", fault};
    // One slot for each column, filled in by index, so the order of the results does not depend on
    // which thread finishes first.
    std::vector<RealizationResult> results(columns.size());
    std::exception_ptr failure;
    const std::size_t failed =
        evaluateRealizations(columns.data(), columns.size(), 1, result->modelCode, result->a,
                             result->b, used, results.data(), failure);
    // A return value equal to the number of columns means that none failed. A smaller one means
    // that failure holds the exception; it is thrown again here so that withoutLock can turn it
    // into Python's.
    if (failed < columns.size()) std::rethrow_exception(failure);
    // The three vectors grow together, so index r holds realization r + 1 in each. The views that
    // Python gets rely on that to line up.
    for (const RealizationResult& one : results) {
      result->reds.push_back(one.red);
      result->logInactivations.push_back(one.logInactivation);
      result->counts.push_back(one.particleCount);
    }
    result->summary =
        summarizeRealizations(result->reds.data(), static_cast<int32_t>(result->reds.size()));
  });
  // The sample's warnings were said when it was read and are only recorded here, so several
  // evaluations of one sample do not say them again.
  result->warnings = sample->data.warnings;
  result->warnings.insert(result->warnings.end(), curveWarnings.begin(), curveWarnings.end());
  return result;
}

std::shared_ptr<Result> runSettings(const py::object& settings, const py::object& threads) {
  auto result = std::make_shared<Result>();
  // The state is made before the run and owned by the Result, because the tables it holds are
  // needed later for the distribution and the picture.
  result->run = std::make_shared<RunState>();
  const std::string name = fileNameOf(settings, "settings_path");
  result->label = name;
  const int used = threadsOf(threads);
  withoutLock([&] {
    InterruptCheck progress;
    result->row = runSettingsFileAlone(name, used, progress, *result->run);
  });
  // The figures are copied out of the state from here on, once the run has succeeded. A failure
  // inside the step leaves through withoutLock, and no half-filled Result is returned.
  RunState& run = *result->run;
  result->modelCode = run.settings.modelCode;
  result->a = run.settings.coefficientA;
  result->b = run.settings.coefficientB;
  const DoseTable& table = run.tables.doseTable;
  result->reds.assign(run.tables.redList, run.tables.redList + table.realizations);
  // countOf numbers the realizations from 1, unlike the vector it fills: realization 1 lands at
  // index 0.
  for (int32_t r = 1; r <= table.realizations; ++r) result->counts.push_back(countOf(table, r));
  result->summary = run.summary;
  result->warnings = run.warnings;
  nameTheFile(result->warnings, fullPathOf(run.particleName));
  warnAll(result->warnings);
  return result;
}

DoseUnit unitNamed(const std::string& unit) {
  // Both spellings of each unit are taken, with and without the caret; any other text, also one
  // that differs in case, is refused.
  if (unit == "mJ/cm^2" || unit == "mJ/cm2") return DoseUnit::MilliJoulePerSquareCentimetre;
  if (unit == "J/m^2" || unit == "J/m2") return DoseUnit::JoulePerSquareMetre;
  throw py::value_error("unit must be \"mJ/cm^2\" or \"J/m^2\", not \"" + unit + "\"");
}

// The distribution table's columns of a run's rows, by the table's names
// (but its first, the settings file, which a distribution of one run has no
// use for): the realization's number (0 on the row of all particles), its
// particles, the seven doses, the mean, the RED and red / mean, as separate
// arrays for uvred/__init__.py to join.
py::dict distribution(const CompletedRun& run, int threads) {
  RunDistribution described;
  // The engine does its work without the lock; the numpy arrays are made afterwards, since
  // creating them needs it.
  withoutLock([&] { described = distributionOfRun(run, threads); });
  const std::size_t n = described.rows.size();
  py::array_t<int32_t> realization(n);
  py::array_t<int64_t> particles(n);
  std::vector<py::array_t<float>> doses;
  for (std::size_t k = 0; k < shownDoses; ++k) doses.emplace_back(n);
  py::array_t<double> mean(n);
  py::array_t<float> red(n);
  py::array_t<double> ratio(n);
  const double none = std::numeric_limits<double>::quiet_NaN();
  for (std::size_t i = 0; i < n; ++i) {
    const DoseDistribution& row = described.rows[i];
    // A realization without particles has no smallest dose or mean. Its doses and its mean are
    // NaN, while its particle count, RED and ratio are taken as the engine gives them.
    const bool empty = row.particles <= 0;
    // The last row is the one of all particles. A run of two realizations has n = 3, and the
    // numbers come out as 1, 2 and 0.
    realization.mutable_at(i) = i + 1 < n ? static_cast<int32_t>(i + 1) : 0;
    particles.mutable_at(i) = row.particles;
    const std::array<float, shownDoses> values = shownDosesOf(row);
    for (std::size_t k = 0; k < shownDoses; ++k)
      doses[k].mutable_at(i) = empty ? std::numeric_limits<float>::quiet_NaN()
                                     : distributionDose(values[k], described.unit);
    mean.mutable_at(i) = empty ? none : row.mean;
    red.mutable_at(i) = described.reds[i];
    ratio.mutable_at(i) = redToMeanDose(described.reds[i], row);
  }
  py::dict table;
  // Starts at 1 to pass over the name of the settings column. The assignments below must keep the
  // order of distributionColumnNames: with seven doses, realization is 1, particles 2, the doses 3
  // to 9, the mean 10, the RED 11 and the ratio 12.
  std::size_t column = 1;
  table[distributionColumnNames[column++]] = realization;
  table[distributionColumnNames[column++]] = particles;
  for (std::size_t k = 0; k < shownDoses; ++k) table[distributionColumnNames[column++]] = doses[k];
  table[distributionColumnNames[column++]] = mean;
  table[distributionColumnNames[column++]] = red;
  table[distributionColumnNames[column++]] = ratio;
  return table;
}

// A Result has one realization at least: a run of none is a math error.
float resultMeanRed(const Result& result) { return meanRedOf(result.summary, result.reds.data()); }

// The items of an iterable argument, each a T: None among them would
// reach the engine as an empty object.
template <typename T>
std::vector<std::shared_ptr<T>> objectsOf(const py::object& objects, const std::string& argument,
                                          const char* kind, const char* wanted) {
  // A str is iterable, so without the second test it would be taken apart and its first letter
  // reported as a wrong item.
  if (!py::isinstance<py::iterable>(objects) || py::isinstance<py::str>(objects))
    refuseType(argument, ("an iterable of " + std::string(kind)).c_str(), objects);
  std::vector<std::shared_ptr<T>> kept;
  // The size of kept before the push is the index of the item at hand, so a None in third place is
  // reported as results[2].
  for (const py::handle object : objects)
    kept.push_back(objectOf<T>(py::reinterpret_borrow<py::object>(object),
                               argument + "[" + std::to_string(kept.size()) + "]", wanted));
  return kept;
}

std::vector<CompletedRun> completedRunsOf(const py::object& results) {
  std::vector<CompletedRun> runs;
  for (const auto& result : objectsOf<Result>(results, "results", "uvred.Result",
                                              "a uvred.Result (of uvred.red or uvred.run)"))
    runs.push_back(result->completed());
  return runs;
}

std::string picture(const py::object& results) {
  // Done while the lock is held: it walks a Python iterable, and completed can raise a ValueError
  // for a model without a unit.
  const std::vector<CompletedRun> runs = completedRunsOf(results);
  std::string svg;
  withoutLock([&] {
    RunsPicture picture;
    // Called for what it adds to picture, not for the distribution it returns. The runs are added
    // one after another in the order given, and the drawing is turned into SVG after the last.
    for (const CompletedRun& run : runs) (void)distributionOfRun(run, 1, &picture);
    svg = dosePictureSvg(picture.drawing);
  });
  return svg;
}

// A numpy scalar keeps the figure in single precision. As a Python float, 0.1 in single precision
// would show as 0.10000000149011612.
py::object float32(float value) { return py::module_::import("numpy").attr("float32")(value); }

// Both arguments are worked out before the call, so a caller must not read an absent summary to
// make the second; the properties of Result pass 0 in that case, and it is dropped here.
py::object optionalFloat32(bool present, float value) {
  return present ? float32(value) : py::none();
}

// A study's results for one particle file (uvred.run_file), or a merge of
// several (uvred.merge): the records the command line's results file
// holds, which pickle as that file's text.
struct StudyPart {
  StudyResults results;
};

struct MergedPart {
  MergedStudy merged;
};

// The organisms as a list of (name, model, A, B) or the path of a table;
// the table's checks, or the same ones for a list.
std::vector<Organism> organismsOf(const py::object& organisms) {
  // The path is tested for first, because a str would also pass the test for an iterable below and
  // be read letter by letter.
  if (isFileName(organisms)) {
    std::vector<Organism> table;
    const std::string name = fileNameOf(organisms, "organisms");
    withoutLock([&] { table = readOrganismsTable(name); });
    return table;
  }
  const char* const wanted = "a list of (name, model, A, B) or the path of an organisms table";
  if (!py::isinstance<py::iterable>(organisms)) refuseType("organisms", wanted, organisms);
  std::vector<Organism> list;
  for (const py::handle item : organisms) {
    const std::string argument = "organisms[" + std::to_string(list.size()) + "]";
    // Other sequences are refused: a str of four letters has four items and would otherwise pass
    // the count and fail later with a less clear message.
    if (!py::isinstance<py::tuple>(item) && !py::isinstance<py::list>(item))
      refuseType(argument, "a tuple (name, model, A, B)", item);
    const auto fields = py::reinterpret_borrow<py::sequence>(item);
    if (fields.size() != 4)
      throw py::value_error(argument + " must be a tuple (name, model, A, B), not one of " +
                            std::to_string(fields.size()));
    Organism organism;
    organism.name = textArgument(fields[0], argument + " name");
    organism.modelCode = modelOf(fields[1], argument + " model");
    organism.coefficientA = coefficientOf(fields[2], argument + " A");
    organism.coefficientB = coefficientOf(fields[3], argument + " B");
    // The name's fault is tested before the coefficient's, and the first one found is raised with
    // the index of its item.
    for (const std::string& fault : {organismNameFault(organism.name),
                                     coefficientBFault(organism.modelCode, organism.coefficientB)})
      if (!fault.empty()) throw py::value_error(argument + ": " + fault);
    // Each organism is compared with those already kept, so the message points at the later of the
    // two. sameOrganism decides what counts as the same name, not a plain comparison here.
    for (const Organism& other : list)
      if (sameOrganism(other.name, organism.name))
        throw py::value_error(argument + ": the organism \"" + organism.name + "\" is named twice");
    list.push_back(std::move(organism));
  }
  // An empty list is refused rather than giving a study with no runs.
  if (list.empty()) throw py::value_error("no organism given");
  return list;
}

std::shared_ptr<StudyPart> runFile(const py::object& path, const py::object& organisms,
                                   const py::object& dose, const py::object& split,
                                   const py::object& weight, const py::object& doseUnitName,
                                   const py::object& threads) {
  const std::vector<Organism> list = organismsOf(organisms);
  BatchOptions options;
  // The path is noted in the options only when a table was given. Left empty, as for a list, it
  // makes the organisms' warnings below name no file.
  if (isFileName(organisms)) options.organisms = fileNameOf(organisms, "organisms");
  // run_file takes no time column, so None stands in for it. The checks are those of read_sample,
  // including the refusal of split or weight without a dose column.
  if (const std::optional<ColumnReading> reading =
          columnReadingOf(dose, split, weight, py::none())) {
    options.byColumns = true;
    options.columns = *reading;
  }
  const std::string doseUnit = textArgument(doseUnitName, "dose_unit");
  // The spellings of J/m^2 fall through both tests and leave the unit of the options at its
  // default; a text that is neither unit is refused.
  if (doseUnit == "mJ/cm2" || doseUnit == "mJ/cm^2")
    options.doseUnit = DoseUnit::MilliJoulePerSquareCentimetre;
  else if (doseUnit != "J/m2" && doseUnit != "J/m^2")
    throw py::value_error("dose_unit must be \"J/m2\" or \"mJ/cm2\", not \"" + doseUnit + "\"");
  const std::string name = trimmedName(fileNameOf(path, "path"));
  const int used = threadsOf(threads);
  auto part = std::make_shared<StudyPart>();
  // Said before the file is read, as the command line says them.
  warnAll(organismWarnings(
      list, options.organisms.empty() ? std::string() : fullPathOf(options.organisms)));
  Warnings read;
  withoutLock([&] {
    FileStudyNeeds needs;
    needs.hashed = true;
    needs.described = true;
    InterruptCheck interrupts;
    // The study reports an unreadable file in readError instead of throwing. The line after the
    // call throws it again inside the step, where withoutLock turns it into the Python exception.
    FileStudy study = studyOfFile(name, list, {}, options, used, needs, interrupts);
    // A file that cannot be read raises as uvred.read_sample raises.
    if (study.readError) std::rethrow_exception(study.readError);
    part->results = std::move(study.results);
    // Moved out of the study, which ends with this step, because the warnings can be said only
    // once the lock is back.
    read = std::move(study.readWarnings);
  });
  nameTheFile(read, fullPathOf(name));
  warnAll(read);
  return part;
}

std::shared_ptr<MergedPart> mergeParts(const py::object& results) {
  // The shared pointers keep the parts alive during the merge, when other Python threads may run
  // and drop their own references.
  const std::vector<std::shared_ptr<StudyPart>> parts = objectsOf<StudyPart>(
      results, "results", "uvred.FileResults", "a uvred.FileResults (of uvred.run_file)");
  auto merged = std::make_shared<MergedPart>();
  withoutLock([&] {
    std::vector<StudyResults> results;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      // Copied, not moved: the FileResults belong to the user and may be read, pickled or merged
      // again afterwards. Each gets a name by its place, "results 1" for the first, at the same
      // index as its copy.
      results.push_back(parts[i]->results);
      names.push_back("results " + std::to_string(i + 1));
    }
    merged->merged = mergeStudies(results, names);
  });
  return merged;
}

py::object optionalSingle(const std::optional<RunSummary>& summary, float RunSummary::*field) {
  // The pointer to a member says which figure is wanted, so one test for an absent summary serves
  // sd, se, t and ci95.
  return summary ? float32((*summary).*field) : py::none();
}

// One run of a study as a dictionary of its figures, for uvred.Study.
py::dict runRecordOf(const StudyRun& run) {
  const SummaryRow& row = run.row;
  py::dict record;
  record["label"] = runLabel(row);
  // The engine keeps an absent organism or settings name as an empty text; Python sees None. The
  // casts to py::object give both sides of the choice a common type.
  record["organism"] = row.organism.empty() ? py::object(py::none()) : py::str(row.organism);
  record["settings"] = row.settings.empty() ? py::object(py::none()) : py::str(row.settings);
  record["particle_file"] = row.particleFile;
  record["model"] = static_cast<int32_t>(row.modelCode);
  record["A"] = float32(row.coefficientA);
  record["B"] = float32(row.coefficientB);
  record["unit"] = std::string(redUnitText(row.modelCode));
  record["dose_unit"] = row.doseUnit;
  record["status"] = row.status;
  record["warnings"] = run.warnings;
  py::array_t<float> reds(static_cast<py::ssize_t>(run.reds.size()));
  py::array_t<int32_t> counts(static_cast<py::ssize_t>(run.counts.size()));
  // One index runs over both arrays, so counts must have as many entries as reds. The values are
  // copied, and the arrays do not depend on the study afterwards.
  for (std::size_t r = 0; r < run.reds.size(); ++r) {
    reds.mutable_at(r) = run.reds[r];
    counts.mutable_at(r) = run.counts[r];
  }
  record["reds"] = reds;
  record["counts"] = counts;
  // Three cases come from here: a row without figures has None for all five numbers; figures
  // without a summary give their first RED as the mean and None for the other four; figures with a
  // summary give all five.
  const std::optional<RunSummary> summary =
      row.figures ? row.figures->summary : std::optional<RunSummary>();
  record["mean"] = row.figures ? float32(summary ? summary->meanRed : row.figures->firstRed)
                               : py::object(py::none());
  record["sd"] = optionalSingle(summary, &RunSummary::standardDeviation);
  record["se"] = optionalSingle(summary, &RunSummary::standardError);
  record["t"] = optionalSingle(summary, &RunSummary::tValue);
  record["ci95"] = optionalSingle(summary, &RunSummary::halfWidth);
  return record;
}

py::list runRecordsOf(const StudyResults& results) {
  py::list records;
  for (const StudyRun& run : results.runs) records.append(runRecordOf(run));
  return records;
}

// The convergence table's columns of a Result's series (but its first two,
// the settings file and the unit, which the Result has), and the figures of
// its own row, for uvred/__init__.py to join.
py::dict convergence(const py::object& resultArgument, const py::object& precisionArgument,
                     const py::object& bootstrap, const py::object& seed,
                     const py::object& threads) {
  const std::shared_ptr<Result> kept =
      objectOf<Result>(resultArgument, "result", "a uvred.Result (of uvred.red or uvred.run)");
  const Result& result = *kept;
  ConvergenceAsked asked;
  const double precision = realOf(precisionArgument, "precision");
  // The refusal shows the argument as the user gave it, not the double made from it.
  if (!precisionAllowed(precision)) refuseValue("precision", precisionArgument, precisionWanted);
  asked.precision = precision;
  // With None the bootstrap field keeps its default. A count is held to 1 up to
  // mostBootstrapReplicates, so the narrowing cast keeps its value.
  if (!bootstrap.is_none())
    asked.bootstrap = static_cast<int32_t>(
        wholeOf(bootstrap, "bootstrap", 1, mostBootstrapReplicates, resamplingsWanted()));
  asked.seed = seedOf(seed);
  // For None just the count of the choice is taken, so a warning that comes with it is not said by
  // this function.
  const int used = threads.is_none() ? readingThreads().threads : threadsOf(threads);
  // Made while the lock is held, as it can raise a ValueError. The Result it borrows its REDs from
  // is kept alive by kept.
  const CompletedRun run = result.completed();
  RunConvergence figures;
  withoutLock(
      [&] { figures = convergenceOfRun(run, result.modelCode, result.a, result.b, asked, used); });
  const std::vector<ConvergenceLevel>& levels = figures.convergence.levels;
  const std::size_t n = levels.size();
  py::array_t<int32_t> halvings(n), minimum(n), maximum(n);
  py::array_t<int64_t> particles(n);
  std::vector<py::array_t<float>> reals;
  // These names and the array values in the loop below are matched by position. A figure added to
  // one has to be added to the other at the same place, or the columns would carry each other's
  // names.
  const char* const realNames[] = {"mean_red", "sd_red",     "se_red",   "t",        "ci95",
                                   "t_exact",  "ci95_exact", "delta_sd", "delta_se", "delta_ci95"};
  for (std::size_t k = 0; k < std::size(realNames); ++k) reals.emplace_back(n);
  const float none = std::numeric_limits<float>::quiet_NaN();
  for (std::size_t i = 0; i < n; ++i) {
    const ConvergenceLevel& level = levels[i];
    halvings.mutable_at(i) = level.level;
    particles.mutable_at(i) = level.particles;
    minimum.mutable_at(i) = level.minParticles;
    maximum.mutable_at(i) = level.maxParticles;
    const std::optional<RunSummary>& summary = level.summary;
    // A level without a summary has NaN for its six figures of spread, the exact ones included.
    // The mean and the three deltas are passed on as the engine set them.
    const float values[] = {level.meanRed,
                            summary ? summary->standardDeviation : none,
                            summary ? summary->standardError : none,
                            summary ? summary->tValue : none,
                            summary ? summary->halfWidth : none,
                            summary ? level.tExact : none,
                            summary ? level.ci95Exact : none,
                            level.deltaSd,
                            level.deltaSe,
                            level.deltaCi95};
    for (std::size_t k = 0; k < std::size(realNames); ++k) reals[k].mutable_at(i) = values[k];
  }
  py::dict rows;
  rows["halvings"] = halvings;
  rows["particles"] = particles;
  rows["min_particles"] = minimum;
  rows["max_particles"] = maximum;
  for (std::size_t k = 0; k < std::size(realNames); ++k) rows[realNames[k]] = reals[k];
  py::dict answer;
  answer["rows"] = rows;
  // None where the engine gives no count, so that Python can tell that from a number.
  const auto needed = [](const std::optional<ParticlesNeeded>& count) -> py::object {
    if (!count) return py::none();
    return py::float_(count->perRealization);
  };
  answer["precision"] = precision;
  answer["particles_needed"] = needed(figures.convergence.needed);
  answer["particles_needed_delta"] = needed(figures.convergence.neededByDelta);
  answer["said"] = particlesNeededSentence(result.label, figures.convergence, PlusMinus::Ascii);
  // The tuple is low, high and standard error, in that order. None means that the figures hold no
  // bootstrap.
  if (figures.bootstrap)
    answer["bootstrap"] =
        py::make_tuple(float32(figures.bootstrap->low), float32(figures.bootstrap->high),
                       float32(figures.bootstrap->standardError));
  else
    answer["bootstrap"] = py::none();
  return answer;
}

// The --residence rows of a Sample read with a time column: the
// realization (0 on the row of all particles), its particles and its times'
// smallest, 10th, 50th and 90th percentiles, largest and mean.
py::dict residence(const py::object& sampleArgument) {
  const std::shared_ptr<Sample> sample =
      objectOf<Sample>(sampleArgument, "sample", "a uvred.Sample (of uvred.read_sample)");
  // A run without REDs: the path and the times are filled in here, and the other fields keep their
  // defaults.
  CompletedRun run;
  run.particlePath = sample->data.path;
  run.times = sampleTimes(sample->data);
  // An empty list of times is how a Sample read without a time column shows itself, so the check
  // comes before the rows are worked out.
  if (run.times.empty())
    throw py::value_error("residence needs a Sample read with a time column (time=...)");
  std::vector<DoseDistribution> rows;
  withoutLock([&] { rows = timesDistribution(run, sample->threads); });
  const std::size_t n = rows.size();
  py::array_t<int32_t> realization(n);
  py::array_t<int64_t> particles(n);
  std::vector<py::array_t<float>> times;
  for (int k = 0; k < 5; ++k) times.emplace_back(n);
  py::array_t<double> mean(n);
  for (std::size_t i = 0; i < n; ++i) {
    const DoseDistribution& row = rows[i];
    const bool empty = row.particles <= 0;
    // As in distribution, the last row is that of all particles and is numbered 0.
    realization.mutable_at(i) = i + 1 < n ? static_cast<int32_t>(i + 1) : 0;
    particles.mutable_at(i) = row.particles;
    // The order is that of the names further down, from the smallest to the largest, with the 50th
    // percentile in the middle.
    const float values[] = {row.min, row.p10, row.p50, row.p90, row.max};
    for (std::size_t k = 0; k < 5; ++k)
      times[k].mutable_at(i) = empty ? std::numeric_limits<float>::quiet_NaN() : values[k];
    mean.mutable_at(i) = empty ? std::numeric_limits<double>::quiet_NaN() : row.mean;
  }
  py::dict table;
  table["realization"] = realization;
  table["particles"] = particles;
  const char* const names[] = {"time_min", "time_p10", "time_p50", "time_p90", "time_max"};
  for (std::size_t k = 0; k < 5; ++k) table[names[k]] = times[k];
  table["time_mean"] = mean;
  return table;
}

std::vector<DoseColumn> columnsOf(const py::object& of) {
  // A Result is tried first. An object that is neither fails in the next line, where the message
  // names both classes.
  if (py::isinstance<Result>(of)) return of.cast<std::shared_ptr<Result>>()->completed().columns;
  return sampleColumns(objectOf<Sample>(of, "of", "a uvred.Result or a uvred.Sample")->data);
}

// A dose of --below: finite, 0 or more.
double belowDoseOf(const py::object& dose, const std::string& argument) {
  const double value = realOf(dose, argument);
  // Written as a negated comparison so that NaN, for which each comparison is false, is refused
  // along with the negative doses. The second test takes out infinity.
  if (!(value >= 0.0) || !std::isfinite(value)) refuseValue(argument, dose, belowDoseWanted);
  return value;
}

// One dose, or an iterable of them (a numpy array too), each given once.
std::vector<double> belowDosesOf(const py::object& doses) {
  const char* const wanted = "a dose or a sequence of doses (real numbers, mJ/cm^2)";
  // A numpy array's items as Python's numbers, and a 0-d array as one.
  const py::object items = py::isinstance<py::array>(doses) ? doses.attr("tolist")() : doses;
  // A single number becomes a list of one and is called "doses" in a message, without an index.
  if (isReal(items)) return {belowDoseOf(items, "doses")};
  if (!py::isinstance<py::iterable>(items) || py::isinstance<py::str>(items) ||
      py::isinstance<py::bytes>(items))
    refuseType("doses", wanted, doses);
  std::vector<double> list;
  // A two-dimensional array has become lists within a list by now, and its first row is refused as
  // doses[0], being no real number.
  for (const py::handle item : items) {
    const std::string argument = "doses[" + std::to_string(list.size()) + "]";
    // Compared as doubles, so 10 and 10.0 count as the same dose. Each dose names a column of the
    // answer, and two equal ones would ask for the same key of the dictionary.
    const double dose = belowDoseOf(py::reinterpret_borrow<py::object>(item), argument);
    if (std::find(list.begin(), list.end(), dose) != list.end())
      throw py::value_error(argument + ": the dose " + shortestReal(dose) + " is given twice");
    list.push_back(dose);
  }
  if (list.empty()) throw py::value_error("below needs one dose at least (mJ/cm^2)");
  return list;
}

// The fractions below each dose (mJ/cm^2) of a Result's or a Sample's
// realizations and of all its particles, a column each, named as the
// distribution table names them.
py::dict below(const py::object& of, const py::object& dosesArgument) {
  const std::vector<DoseColumn> columns = columnsOf(of);
  const std::vector<double> doses = belowDosesOf(dosesArgument);
  std::vector<std::vector<double>> fractions;
  // The result has one row for each column and a last one for all particles, and in each row one
  // fraction for each dose, in the order the doses were given.
  withoutLock([&] { fractions = fractionsBelow(columns, doses, readingThreads().threads); });
  const std::size_t n = fractions.size();
  py::array_t<int32_t> realization(n);
  py::array_t<int64_t> particles(n);
  int64_t all = 0;
  for (std::size_t i = 0; i < n; ++i) {
    realization.mutable_at(i) = i + 1 < n ? static_cast<int32_t>(i + 1) : 0;
    // The last row has no column of its own, so columns must not be indexed there; it takes the
    // sum of the rows before it. Columns of 3 and 2 doses give 3, 2 and 5.
    const int64_t count = i + 1 < n ? static_cast<int64_t>(dosesIn(columns[i])) : all;
    particles.mutable_at(i) = count;
    all += count;
  }
  py::dict table;
  table["realization"] = realization;
  table["particles"] = particles;
  const std::vector<std::string> names = distributionHeaderFields(false, doses);
  // The names of the doses stand at the end of the header, so they are counted from there: with 15
  // names and 2 doses they are those at 13 and 14, whatever stands before them.
  for (std::size_t d = 0; d < doses.size(); ++d) {
    py::array_t<double> column(n);
    for (std::size_t i = 0; i < n; ++i) column.mutable_at(i) = fractions[i][d];
    table[py::str(names[names.size() - doses.size() + d])] = column;
  }
  return table;
}

HistogramAxis axisNamed(const py::object& axis) {
  // None leaves the choice of the axis to the engine; it is not a short form of one of the two
  // names.
  if (axis.is_none()) return HistogramAxis::Chosen;
  if (!py::isinstance<py::str>(axis)) refuseType("axis", "\"log\", \"linear\" or None", axis);
  const auto name = axis.cast<std::string>();
  if (name == "log") return HistogramAxis::Logarithmic;
  if (name == "linear") return HistogramAxis::Linear;
  // refuseValue does not return, so the function needs no value after it.
  refuseValue("axis", axis, axisWanted);
}

// The --histogram rows of those runs' particle files, as the picture of the
// same runs draws them.
py::dict histogram(const py::object& results, const py::object& bins, const py::object& axis) {
  const std::vector<CompletedRun> runs = completedRunsOf(results);
  RunsPicture picture;
  // The bins and the axis are set before the runs are added to the picture. None leaves binsAsked
  // at its default.
  if (!bins.is_none())
    picture.drawing.histograms.binsAsked =
        static_cast<int32_t>(wholeOf(bins, "bins", 1, mostBinsAsked, binsWanted()));
  picture.drawing.histograms.axis = axisNamed(axis);
  std::vector<HistogramRow> rows;
  withoutLock([&] {
    // The picture is filled as for picture, but its rows are taken instead of its SVG text.
    for (const CompletedRun& run : runs) (void)distributionOfRun(run, 1, &picture);
    rows = histogramRows(picture.drawing);
  });
  const std::size_t n = rows.size();
  std::vector<std::string> files;
  py::array_t<int64_t> bin(n), particles(n);
  py::array_t<double> low(n), high(n), weight(n), fraction(n), cumulative(n);
  for (std::size_t i = 0; i < n; ++i) {
    const HistogramRow& row = rows[i];
    // A row refers to its file by index into the drawing's list, and the name is looked up here,
    // so rows of the same file repeat it.
    files.push_back(picture.drawing.files[row.file].name);
    bin.mutable_at(i) = row.bin;
    low.mutable_at(i) = row.low;
    high.mutable_at(i) = row.high;
    particles.mutable_at(i) = row.particles;
    weight.mutable_at(i) = row.weight;
    fraction.mutable_at(i) = row.fraction;
    cumulative.mutable_at(i) = row.cumulative;
  }
  py::dict table;
  // The type is given as text, since an empty list would otherwise become an array of floats.
  table["particle_file"] = py::module_::import("numpy").attr("array")(files, "U");
  table["bin"] = bin;
  table["dose_low"] = low;
  table["dose_high"] = high;
  table["particles"] = particles;
  table["weight"] = weight;
  table["fraction"] = fraction;
  table["cumulative"] = cumulative;
  // There is one unit for the whole table, that of the drawing, and not one for each run.
  table["unit"] =
      picture.drawing.unit == DoseUnit::MilliJoulePerSquareCentimetre ? "mJ/cm^2" : "J/m^2";
  return table;
}

}  // namespace

PYBIND11_MODULE(_uvred, m) {
  m.doc() = "The engine of uvred; use the package uvred.";
  m.attr("__version__") = UVRED_VERSION;

  // The holder is a shared_ptr, as objectOf casts to one and the Results share their Sample. No
  // constructor is bound, so Python code cannot make an empty Sample, whose counts could not be
  // read.
  py::class_<Sample, std::shared_ptr<Sample>>(
      m, "Sample",
      "A particle sample file as uvred.read_sample read it: doses (float32, J/m^2, in file\n"
      "order), realization_starts (int64), counts, weights, columns, path, size, records.\n"
      "The arrays are read-only views of its memory, which lives as long as any of them.")
      .def_property_readonly("doses",
                             [](py::object self) {
                               // These functions take self as a Python object and not as a Sample,
                               // because viewOf needs that object as the owner which keeps the
                               // memory alive.
                               const Sample& s = self.cast<const Sample&>();
                               return viewOf(s.data.tables->doseTable.doses, s.records(), self);
                             })
      .def_property_readonly("realization_starts",
                             [](py::object self) {
                               const Sample& s = self.cast<const Sample&>();
                               // The view leaves out the closing total at the end of starts: its
                               // length is the number of realizations, so it lines up with counts.
                               return viewOf(s.data.starts.data(), s.realizations(), self);
                             })
      .def_property_readonly("counts",
                             [](py::object self) {
                               const Sample& s = self.cast<const Sample&>();
                               return viewOf(s.data.tables->doseTable.counts, s.realizations(),
                                             self);
                             })
      .def_property_readonly("weights",
                             [](const py::object& self) -> py::object {
                               const Sample& s = self.cast<const Sample&>();
                               const float* weights = s.data.tables->doseTable.weights;
                               // A null pointer means that the file was read without weights, and
                               // that is None rather than an array of ones.
                               if (weights == nullptr) return py::none();
                               return viewOf(weights, s.records(), self);
                             })
      .def_property_readonly("times",
                             [](const py::object& self) -> py::object {
                               const Sample& s = self.cast<const Sample&>();
                               const float* times = s.data.tables->doseTable.times;
                               if (times == nullptr) return py::none();
                               return viewOf(times, s.records(), self);
                             })
      .def_property_readonly("columns", [](const Sample& s) { return s.data.columns; })
      .def_property_readonly("path", [](const Sample& s) { return s.data.path; })
      .def_property_readonly("name", [](const Sample& s) { return s.name; })
      .def_property_readonly("size", [](const Sample& s) { return s.data.fileSize; })
      .def_property_readonly("records", &Sample::records)
      .def_property_readonly("realizations", &Sample::realizations)
      .def_property_readonly("threads", [](const Sample& s) { return s.threads; })
      .def_property_readonly("warnings",
                             [](const Sample& s) { return warningObjects(s.data.warnings); });

  py::class_<Result, std::shared_ptr<Result>>(
      m, "Result",
      "The REDs of a run, from uvred.red or uvred.run: reds and log_inactivations (float32\n"
      "per realization), counts, and mean, sd, se, t, ci95 as the report holds them.")
      .def_property_readonly("reds",
                             [](py::object self) {
                               const Result& r = self.cast<const Result&>();
                               return viewOf(r.reds.data(), static_cast<int64_t>(r.reds.size()),
                                             self);
                             })
      .def_property_readonly("log_inactivations",
                             [](py::object self) -> py::object {
                               const Result& r = self.cast<const Result&>();
                               // Both conditions are needed to tell a settings-file run, which
                               // keeps no such figures, from a Result of red.
                               if (r.logInactivations.empty() && r.run) return py::none();
                               return viewOf(r.logInactivations.data(),
                                             static_cast<int64_t>(r.logInactivations.size()), self);
                             })
      .def_property_readonly("counts",
                             [](py::object self) {
                               const Result& r = self.cast<const Result&>();
                               return viewOf(r.counts.data(), static_cast<int64_t>(r.counts.size()),
                                             self);
                             })
      .def_property_readonly("realizations", [](const Result& r) { return r.reds.size(); })
      .def_property_readonly("mean", [](const Result& r) { return float32(resultMeanRed(r)); })
      .def_property_readonly("sd",
                             [](const Result& r) {
                               // The 0 is never shown: without a summary the first argument is
                               // false and the answer is None. The same holds for se, t and ci95.
                               return optionalFloat32(r.summary.has_value(),
                                                      r.summary ? r.summary->standardDeviation : 0);
                             })
      .def_property_readonly("se",
                             [](const Result& r) {
                               return optionalFloat32(r.summary.has_value(),
                                                      r.summary ? r.summary->standardError : 0);
                             })
      .def_property_readonly("t",
                             [](const Result& r) {
                               return optionalFloat32(r.summary.has_value(),
                                                      r.summary ? r.summary->tValue : 0);
                             })
      .def_property_readonly("ci95",
                             [](const Result& r) {
                               return optionalFloat32(r.summary.has_value(),
                                                      r.summary ? r.summary->halfWidth : 0);
                             })
      .def_property_readonly("model", [](const Result& r) { return codeOf(r.modelCode); })
      .def_property_readonly("A", [](const Result& r) { return float32(r.a); })
      .def_property_readonly("B", [](const Result& r) { return float32(r.b); })
      .def_property_readonly("unit",
                             [](const Result& r) { return std::string(redUnitText(r.modelCode)); })
      .def_property_readonly("label", [](const Result& r) { return r.label; })
      .def_property_readonly("sample",
                             [](const Result& r) -> py::object {
                               // While the user's Sample object is alive, pybind11 finds it by its
                               // pointer, so this gives back that same object and not a second
                               // wrapper.
                               if (r.sample) return py::cast(r.sample);
                               return py::none();
                             })
      .def_property_readonly("particle_file", &Result::particleName)
      .def_property_readonly("settings",
                             [](const Result& r) -> py::object {
                               // Only runSettings sets row, so a Result of red has None here and
                               // for report_file.
                               if (r.row) return py::str(r.row->settings);
                               return py::none();
                             })
      .def_property_readonly("report_file",
                             [](const Result& r) -> py::object {
                               if (r.row) return py::str(r.row->reportFile);
                               return py::none();
                             })
      .def_property_readonly("status", [](const Result&) { return std::string("ok"); })
      .def_property_readonly("warnings", [](const Result& r) { return warningObjects(r.warnings); })
      .def_property_readonly("sensitivity",
                             [](const Result& r) -> py::object {
                               // Worked out from the mean RED each time it is asked for, and None
                               // where the model and its coefficients give no value.
                               const std::optional<float> sensitivity =
                                   sensitivityOf(resultMeanRed(r), r.modelCode, r.a, r.b);
                               if (!sensitivity) return py::none();
                               return float32(*sensitivity);
                             })
      .def_property_readonly("particle_path",
                             [](const Result& r) { return r.completed().particlePath; });

  // The names are matched to the parameters of readSample by position, so a new parameter must be
  // added at the same place in both lists.
  m.def("read_sample", &readSample, py::arg("path"), py::arg("dose") = py::none(),
        py::arg("split") = "position", py::arg("weight") = py::none(),
        py::arg("threads") = py::none(), py::arg("time") = py::none());
  m.def("red", &red, py::arg("sample"), py::arg("model"), py::arg("A"), py::arg("B"),
        py::arg("label") = py::none(), py::arg("threads") = py::none());
  m.def("run", &runSettings, py::arg("settings_path"), py::arg("threads") = py::none());
  m.def("sample_distribution", [](const py::object& argument, const py::object& unitName) {
    const std::shared_ptr<Sample> sample =
        objectOf<Sample>(argument, "sample", "a uvred.Sample or a uvred.Result");
    if (!py::isinstance<py::str>(unitName)) refuseType("unit", "a str", unitName);
    const std::string unit = unitName.cast<std::string>();
    // A sample by itself has no REDs and no model, so the unit comes from the caller instead of
    // from unitOf.
    CompletedRun run;
    run.settings = sample->name;
    run.particlePath = sample->data.path;
    run.unit = unitNamed(unit);
    run.columns = sampleColumns(sample->data);
    return distribution(run, readingThreads().threads);
  });
  m.def("result_distribution", [](const py::object& argument) {
    const std::shared_ptr<Result> result = objectOf<Result>(argument, "sample", "a uvred.Result");
    return distribution(result->completed(), readingThreads().threads);
  });
  m.def("picture", &picture, py::arg("results"));
  py::class_<StudyPart, std::shared_ptr<StudyPart>>(
      m, "FileResults",
      "Every organism of uvred.run_file on one particle file: runs (a dict per run) and\n"
      "json (the results file --json writes). Pickles as that text, for Dask and the like.")
      .def_property_readonly("runs",
                             [](const StudyPart& part) { return runRecordsOf(part.results); })
      .def_property_readonly("json",
                             [](const StudyPart& part) { return resultsJson(part.results); })
      .def(py::pickle(
          [](const StudyPart& part) { return py::make_tuple(resultsJson(part.results)); },
          [](const py::tuple& state) {
            // The state is a tuple with the JSON text as its one item, as the function above makes
            // it. Parsing that text rebuilds the runs in another process.
            auto part = std::make_shared<StudyPart>();
            const std::string text = state[0].cast<std::string>();
            try {
              part->results = parseResults(text, "a pickled uvred.FileResults");
            } catch (const FatalError& error) {
              // The lock is held here, so the failure can be raised directly, without going
              // through withoutLock.
              raiseFatal(error);
            }
            return part;
          }));

  py::class_<MergedPart, std::shared_ptr<MergedPart>>(
      m, "MergedStudy", "The runs of several FileResults as one study; uvred.merge makes it.")
      .def_property_readonly(
          "runs", [](const MergedPart& part) { return runRecordsOf(part.merged.results); })
      .def("write",
           [](const MergedPart& part, const py::object& summary, const py::object& distribution,
              const py::object& plot, const py::object& report, const py::object& json) {
             // None: that output is not asked for.
             const auto outputNamed = [](const py::object& name, const char* argument) {
               // fileNameOf refuses a blank name, so an empty text in the options can only come
               // from None, and a mistyped empty path is not passed over in silence.
               return name.is_none() ? std::string() : fileNameOf(name, argument);
             };
             BatchOptions options;
             // All names are checked before the first output is written, so a wrong argument
             // leaves no part of the set behind.
             options.summary = outputNamed(summary, "summary");
             options.distribution = outputNamed(distribution, "distribution");
             options.plot = outputNamed(plot, "plot");
             options.reportPage = outputNamed(report, "report");
             options.json = outputNamed(json, "json");
             options.quiet = true;
             withoutLock([&] { writeStudyOutputs(options, part.merged); });
           });

  m.def("run_file", &runFile, py::arg("path"), py::arg("organisms"), py::arg("dose") = py::none(),
        py::arg("split") = "position", py::arg("weight") = py::none(),
        py::arg("dose_unit") = "J/m2", py::arg("threads") = py::none());
  m.def("merge", &mergeParts, py::arg("results"));

  m.def("convergence", &convergence, py::arg("result"), py::arg("precision") = 1.0,
        py::arg("bootstrap") = py::none(), py::arg("seed") = 1, py::arg("threads") = py::none());
  m.def(
      "red_bias",
      [](const py::object& resultArgument, const py::object& referenceArgument) -> py::object {
        const char* const wanted = "a uvred.Result (of uvred.red or uvred.run)";
        const std::shared_ptr<Result> result = objectOf<Result>(resultArgument, "result", wanted);
        const std::shared_ptr<Result> reference =
            objectOf<Result>(referenceArgument, "reference", wanted);
        // The paths are compared as text. Two runs on different files would differ by their
        // particles as well as by their models, and the bias would mean nothing.
        if (result->completed().particlePath != reference->completed().particlePath)
          throw py::value_error(
              "a RED bias sets two runs on one particle file side by side: " + result->label +
              " reads " + result->completed().particlePath + ", " + reference->label + " reads " +
              reference->completed().particlePath);
        const std::optional<float> bias =
            redBiasOf(resultMeanRed(*result), result->modelCode, resultMeanRed(*reference),
                      reference->modelCode);
        // None where redBiasOf gives no value for this pair of runs.
        if (!bias) return py::none();
        return float32(*bias);
      },
      py::arg("result"), py::arg("reference"));
  m.def("below", &below, py::arg("of"), py::arg("doses"));
  m.def("residence", &residence, py::arg("sample"));
  m.def("histogram", &histogram, py::arg("results"), py::arg("bins") = py::none(),
        py::arg("axis") = py::none());
  // Counts the C++ objects and not Python's wrappers, so a Sample that a Result or an array still
  // holds is counted after its variable is deleted.
  m.def("_live_samples", [] { return liveSamples.load(); });
}
