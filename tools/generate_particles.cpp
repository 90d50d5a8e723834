// generate_particles: writes a realistic particle sample file, as the solver
// Fluent writes it, for the benchmarks and the example run; and checks one.
//
//   generate_particles [--realizations R] [--particles P] [--seed S]
//                      [--bytes N] [--crlf] [--layout L] [--output PATH | PATH]
//   generate_particles --check PATH
//
// --realizations R  R realizations (default 5).
// --particles P     P particles injected per realization (default 300); up to
//                   0.5 % of them are lost in the reactor and never sampled,
//                   as in real runs, so a realization holds P or a few fewer.
// --seed S          seed of the std::mt19937_64 engine (default 1).
// --bytes N         instead of R: realizations until about N bytes are
//                   written (the last realization is cut where N is reached).
// --crlf            CR LF line ends instead of LF.
// --layout L        the records' layout: "default" (below), or one that the
//                   solver writes, read with uvred --dose uv-dose: "solver"
//                   (the first header line "(reactor-outlet 14)", the
//                   records as below), "ids" (also two ids before "((", as
//                   sampling routines run in parallel write them) or
//                   "no-name" (also no name: "((...))"). --check knows the
//                   default layout only.
// --output PATH     the file to write; standard output when absent.
// --check PATH      reads a file written by this program and checks its
//                   layout (below); exit status 1 and a message if it fails.
//
// On standard error (standard output with --check) one summary line:
//   generate_particles: realizations=5 records=1497 particle_capacity=301 bytes=283456
// particle_capacity is the particle capacity the file needs: the largest
// count + 1 of a realization that is not the last (the record that opens the
// next realization is read into the slot after its last particle), or the
// last one's count.
//
// Layout: two header lines, then one record per line: the lead "((", the 13
// numbers x y z u v w diameter t parcel-mass mass n-in-parcel flow-time time,
// the dose in J/m^2 directly followed by ")", one blank and a name
// "injection-K:I)" where I counts the realization's records from 0. Numbers
// are in exponent form with 4 to 9 significant digits, written differently by
// the three injections (e or E, blanks or tabs), as different solver versions
// and sampling functions write them. Every realization's first record (I = 0)
// is at the inlet point, always with the same text; no other record is at a
// position that reads as the same three single-precision values: each one is
// read back with strtof and moved if it does.
//
// The output is the same on every machine: std::mt19937_64 is fully defined,
// and everything drawn from it goes through IEEE arithmetic alone (uniforms
// from the top 53 bits, normals as a sum of 12 uniforms, an exponential from
// a fixed polynomial; no library distribution and no libm call whose last bit
// may differ); std::to_chars rounds exactly.
#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Options {
  long long realizations = 5;
  long long particles = 300;
  uint64_t seed = 1;
  long long bytes = 0;  // 0: as many realizations as asked
  bool crlf = false;
  std::string layout = "default";
  std::string output;  // empty: standard output
  std::string checkPath;
};

// ---- Deterministic random values ------------------------------------------

struct Random {
  std::mt19937_64 engine;
};

double uniform(Random& random) { return static_cast<double>(random.engine() >> 11) * 0x1.0p-53; }

// Irwin-Hall: exact enough for plausible data, bounded to +-6, and made of
// additions only.
double normal(Random& random) {
  double sum = 0.0;
  for (int i = 0; i < 12; ++i) sum += uniform(random);
  return sum - 6.0;
}

// e^x from basic operations only, so that it rounds the same everywhere.
double portableExp(double x) {
  constexpr double ln2High = 0x1.62e42fee00000p-1;
  constexpr double ln2Low = 0x1.a39ef35793c76p-33;
  const double k = std::floor(x * 0x1.71547652b82fep0 + 0.5);
  const double r = (x - k * ln2High) - k * ln2Low;
  double term = 1.0;
  double sum = 1.0;
  for (int n = 1; n <= 14; ++n) {
    term = term * r / n;
    sum += term;
  }
  return std::ldexp(sum, static_cast<int>(k));
}

// ---- Records --------------------------------------------------------------

constexpr int numberCount = 14;  // the 13 numbers and the dose
constexpr double pi = 3.141592653589793;
constexpr double waterDensity = 998.2;  // kg/m^3
constexpr double medianDose = 170.0;    // J/m^2
constexpr double doseSpread = 0.9;      // of the logarithm

// How one injection's sampling writes its numbers: digits after the point of
// each of the 14 numbers, the exponent letter and the separator.
struct NumberStyle {
  int precision[numberCount];
  char exponentLetter;
  char separator;
};

constexpr NumberStyle styles[] = {
    // the solver's own sampling: 7 significant digits throughout
    {{6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6}, 'e', ' '},
    // an older solver version: 9 digits for positions, 5 for the rest, tabs
    {{8, 8, 8, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4}, 'E', '\t'},
    // a user-defined sampling function: 4 to 6 digits
    {{5, 5, 5, 3, 3, 3, 4, 4, 5, 5, 3, 5, 4, 3}, 'e', ' '},
};
constexpr int styleCount = sizeof styles / sizeof styles[0];

// The inlet point, on the reactor's axis, as injection-0 writes it.
constexpr std::string_view referenceText = "-4.750000e-01 0.000000e+00 0.000000e+00";
constexpr double referenceX = -0.475;

struct Reference {
  float x, y, z;
};

Reference referencePosition() {
  const std::string text(referenceText);
  char* end = nullptr;
  Reference reference{};
  reference.x = std::strtof(text.c_str(), &end);
  reference.y = std::strtof(end, &end);
  reference.z = std::strtof(end, &end);
  return reference;
}

// One particle as it reaches the sample plane: x y z u v w diameter t
// parcel-mass mass n-in-parcel flow-time time dose.
void drawParticle(Random& random, long long realization, bool atInlet, double values[]) {
  double y = 0.0, z = 0.0;
  for (;;) {  // a point of the pipe's cross-section, 0.12 m in radius
    const double a = 2.0 * uniform(random) - 1.0;
    const double b = 2.0 * uniform(random) - 1.0;
    if (a * a + b * b <= 1.0) {
      y = 0.12 * a;
      z = 0.12 * b;
      break;
    }
  }
  const double x = -0.47 + 0.95 * uniform(random);
  const double u = 1.2 + 0.15 * normal(random);
  const double diameter = 1.0e-6 * (1.0 + 0.03 * normal(random));
  const double mass = waterDensity * pi / 6.0 * diameter * diameter * diameter;
  const double inParcel = 1.0 + std::floor(4.0 * uniform(random));
  double time = atInlet ? 0.0 : (x - referenceX) / u * (1.0 + 0.1 * normal(random));
  if (time < 0.0) time = 0.0;
  values[0] = atInlet ? referenceX : x;
  values[1] = atInlet ? 0.0 : y;
  values[2] = atInlet ? 0.0 : z;
  values[3] = u;
  values[4] = 0.05 * normal(random);
  values[5] = 0.05 * normal(random);
  values[6] = diameter;
  values[7] = 298.15 + 0.3 * normal(random);
  values[8] = mass * inParcel;
  values[9] = mass;
  values[10] = inParcel;
  values[11] = 0.25 * static_cast<double>(realization) + time;
  values[12] = time;
  values[13] = medianDose * portableExp(doseSpread * normal(random));
}

char* putNumber(char* p, double value, int precision, char exponentLetter) {
  const std::to_chars_result result =
      std::to_chars(p, p + 48, value, std::chars_format::scientific, precision);
  if (exponentLetter != 'e') {
    for (char* q = result.ptr - 1; q > p; --q) {
      if (*q == 'e') {
        *q = exponentLetter;
        break;
      }
    }
  }
  return result.ptr;
}

char* putInteger(char* p, long long value) { return std::to_chars(p, p + 24, value).ptr; }

bool atReference(const char* x, const Reference& reference) {
  char* end = nullptr;
  if (std::strtof(x, &end) != reference.x) return false;
  if (std::strtof(end, &end) != reference.y) return false;
  return std::strtof(end, &end) == reference.z;
}

// Writes one record at p and returns its end. A record longer than 512
// bytes cannot be formed from these styles.
char* putRecord(char* p, Random& random, long long realization, long long index,
                const Reference& reference, const Options& options) {
  const bool atInlet = index == 0;
  const int styleNumber =
      atInlet ? 0 : static_cast<int>(uniform(random) * static_cast<double>(styleCount));
  const NumberStyle& style = styles[styleNumber];
  if (options.layout == "ids") {
    p = putInteger(p, styleNumber + 1);
    *p++ = ' ';
    p = putInteger(p, realization * 1000000 + index);
    *p++ = ' ';
  }
  char* const start = p;
  double values[numberCount];
  for (;;) {
    p = start;
    drawParticle(random, realization, atInlet, values);
    *p++ = '(';
    *p++ = '(';
    if (atInlet) {
      std::memcpy(p, referenceText.data(), referenceText.size());
      p += referenceText.size();
      break;
    }
    for (int i = 0; i < 3; ++i) {
      if (i > 0) *p++ = style.separator;
      p = putNumber(p, values[i], style.precision[i], style.exponentLetter);
    }
    *p = ' ';  // stops strtof
    if (!atReference(start + 2, reference)) break;
  }
  for (int i = 3; i < numberCount; ++i) {
    *p++ = style.separator;
    p = putNumber(p, values[i], style.precision[i], style.exponentLetter);
  }
  if (options.layout == "no-name") {
    *p++ = ')';
    *p++ = ')';
  } else {
    static constexpr std::string_view injection = ") injection-";
    std::memcpy(p, injection.data(), injection.size());
    p += injection.size();
    *p++ = static_cast<char>('0' + styleNumber);
    *p++ = ':';
    p = putInteger(p, index);
    *p++ = ')';
  }
  if (options.crlf) *p++ = '\r';
  *p++ = '\n';
  return p;
}

// ---- Output ---------------------------------------------------------------

struct Output {
  std::FILE* file = nullptr;
  std::vector<char> buffer = std::vector<char>(std::size_t{8} << 20);
  std::size_t used = 0;
  unsigned long long written = 0;  // bytes handed to the file, and in the buffer
};

void flush(Output& output) {
  if (output.used != 0 &&
      std::fwrite(output.buffer.data(), 1, output.used, output.file) != output.used) {
    std::perror("generate_particles: write");
    std::exit(1);
  }
  output.used = 0;
}

// Room for one more record or header line.
char* reserve(Output& output) {
  if (output.buffer.size() - output.used < 1024) flush(output);
  return output.buffer.data() + output.used;
}

void commit(Output& output, char* end) {
  const std::size_t length = static_cast<std::size_t>(end - (output.buffer.data() + output.used));
  output.used += length;
  output.written += length;
}

void putLine(Output& output, std::string_view text, bool crlf) {
  char* p = reserve(output);
  std::memcpy(p, text.data(), text.size());
  p += text.size();
  if (crlf) *p++ = '\r';
  *p++ = '\n';
  commit(output, p);
}

struct Summary {
  long long realizations = 0;
  long long records = 0;
  long long particleCapacity = 0;
  unsigned long long bytes = 0;
};

void printSummary(std::FILE* stream, const Summary& summary) {
  std::fprintf(stream,
               "generate_particles: realizations=%lld records=%lld particle_capacity=%lld "
               "bytes=%llu\n",
               summary.realizations, summary.records, summary.particleCapacity, summary.bytes);
}

int generate(const Options& options) {
  Output output;
  output.file = stdout;
  if (!options.output.empty()) {
    output.file = std::fopen(options.output.c_str(), "wb");
    if (output.file == nullptr) {
      std::perror(("generate_particles: " + options.output).c_str());
      return 1;
    }
  }
  Random random{std::mt19937_64(options.seed)};
  const Reference reference = referencePosition();

  char header[160];
  std::snprintf(header, sizeof header,
                "(particle sample file \"reactor-outlet\", fluent 19.2.0, dpm sample of "
                "%lld particles per release, seed %" PRIu64 ")",
                options.particles, options.seed);
  putLine(output, options.layout == "default" ? header : "(reactor-outlet 14)", options.crlf);
  putLine(output,
          options.layout == "no-name"
              ? "(x y z u v w diameter t parcel-mass mass n-in-parcel flow-time time uv-dose)"
              : "(x y z u v w diameter t parcel-mass mass n-in-parcel flow-time time uv-dose name)",
          options.crlf);

  Summary summary;
  const unsigned long long limit = static_cast<unsigned long long>(options.bytes);
  bool done = false;
  long long lastCount = 0;
  for (long long realization = 0; !done; ++realization) {
    if (options.bytes == 0 && realization == options.realizations) break;
    const long long lost =
        static_cast<long long>(uniform(random) * static_cast<double>(options.particles / 200 + 1));
    const long long count = options.particles - lost;
    long long index = 0;
    for (; index < count; ++index) {
      if (options.bytes != 0 && output.written >= limit) {
        done = true;
        break;
      }
      char* p = reserve(output);
      commit(output, putRecord(p, random, realization, index, reference, options));
    }
    if (index == 0) break;
    // A realization that is not the last needs one slot more.
    if (summary.realizations > 0)
      summary.particleCapacity = std::max(summary.particleCapacity, lastCount + 1);
    lastCount = index;
    ++summary.realizations;
    summary.records += index;
  }
  summary.particleCapacity = std::max(summary.particleCapacity, lastCount);
  flush(output);
  summary.bytes = output.written;
  if (output.file != stdout ? std::fclose(output.file) != 0 : std::fflush(stdout) != 0) {
    std::perror("generate_particles: close");
    return 1;
  }
  printSummary(stderr, summary);
  return 0;
}

// ---- Check ----------------------------------------------------------------

[[noreturn]] void fail(long long lineNumber, const char* what) {
  std::fprintf(stderr, "generate_particles: check failed at line %lld: %s\n", lineNumber, what);
  std::exit(1);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// An exponent-form number with 4 to 9 significant digits: -d.ddde+dd.
std::size_t numberLength(std::string_view line, std::size_t at) {
  std::size_t i = at;
  if (i < line.size() && line[i] == '-') ++i;
  if (i >= line.size() || !isDigit(line[i])) return 0;
  ++i;
  if (i >= line.size() || line[i] != '.') return 0;
  ++i;
  const std::size_t fraction = i;
  while (i < line.size() && isDigit(line[i])) ++i;
  if (i - fraction < 3 || i - fraction > 8) return 0;
  if (i >= line.size() || (line[i] != 'e' && line[i] != 'E')) return 0;
  ++i;
  if (i >= line.size() || (line[i] != '+' && line[i] != '-')) return 0;
  ++i;
  const std::size_t exponent = i;
  while (i < line.size() && isDigit(line[i])) ++i;
  if (i - exponent < 2 || i - exponent > 3) return 0;
  return i - at;
}

int check(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    std::perror(("generate_particles: " + path).c_str());
    return 1;
  }
  const Reference reference = referencePosition();
  std::vector<char> block(std::size_t{4} << 20);
  std::string carry;
  long long lineNumber = 0;
  int lineEnd = 0;  // 1 LF, 2 CR LF
  Summary summary;
  long long count = 0;  // records of the current realization
  long long previousIndex = -1;
  double doseMin = 1e300, doseMax = 0.0, doseSum = 0.0;

  auto checkLine = [&](std::string_view line) {
    ++lineNumber;
    const int thisEnd = !line.empty() && line.back() == '\r' ? 2 : 1;
    if (thisEnd == 2) line.remove_suffix(1);
    if (lineEnd == 0) lineEnd = thisEnd;
    if (thisEnd != lineEnd) fail(lineNumber, "LF and CR LF line ends mixed");
    if (line.find('\r') != std::string_view::npos) fail(lineNumber, "a CR inside the line");
    if (lineNumber <= 2) {
      if (line.empty() || line.front() != '(' || line.back() != ')')
        fail(lineNumber, "a header line not in parentheses");
      return;
    }
    if (line.size() < 2 || line[0] != '(' || line[1] != '(') fail(lineNumber, "no lead \"((\"");
    std::size_t at = 2;
    std::size_t starts[numberCount];
    char separator = 0;
    for (int i = 0; i < numberCount; ++i) {
      if (i > 0) {
        if (at >= line.size() || (line[at] != ' ' && line[at] != '\t'))
          fail(lineNumber, "numbers not separated by one blank or tab");
        if (separator == 0) separator = line[at];
        if (line[at] != separator) fail(lineNumber, "blanks and tabs mixed in one record");
        ++at;
      }
      const std::size_t length = numberLength(line, at);
      if (length == 0) fail(lineNumber, "a number not in exponent form with 4 to 9 digits");
      starts[i] = at;
      at += length;
    }
    if (line.substr(at, 2) != ") ") fail(lineNumber, "the dose not followed by \") \"");
    const std::string_view name = line.substr(at + 2);
    if (name.size() > 30) fail(lineNumber, "a name longer than 30 characters");
    if (name.find_first_of(" \t,/") != std::string_view::npos)
      fail(lineNumber, "a blank, tab, comma or slash in the name");
    if (name.substr(0, 10) != "injection-" || name.size() < 14 || !isDigit(name[10]) ||
        name[11] != ':' || name.back() != ')')
      fail(lineNumber, "a name not of the form injection-K:I)");
    long long index = 0;
    const auto parsed = std::from_chars(name.data() + 12, name.data() + name.size() - 1, index);
    if (parsed.ec != std::errc() || parsed.ptr != name.data() + name.size() - 1)
      fail(lineNumber, "a name not of the form injection-K:I)");

    const std::string numbers(line.substr(2, at - 2));
    char* end = nullptr;
    const float x = std::strtof(numbers.c_str(), &end);
    const float y = std::strtof(end, &end);
    const float z = std::strtof(end, &end);
    const bool isReference = x == reference.x && y == reference.y && z == reference.z;
    if (isReference != (index == 0))
      fail(lineNumber, isReference ? "a record at the reference position within a realization"
                                   : "a realization that does not start at the reference position");
    if (isReference && line.substr(2, referenceText.size()) != referenceText)
      fail(lineNumber, "the reference position written differently");
    if (index != 0 && index != previousIndex + 1) fail(lineNumber, "a record missing");
    previousIndex = index;
    const float dose = std::strtof(numbers.c_str() + (starts[13] - 2), &end);
    if (!(dose > 0.0f) || !std::isfinite(dose)) fail(lineNumber, "a dose that is not positive");
    doseMin = std::min(doseMin, static_cast<double>(dose));
    doseMax = std::max(doseMax, static_cast<double>(dose));
    doseSum += dose;

    if (index == 0) {
      if (summary.realizations > 0)
        summary.particleCapacity = std::max(summary.particleCapacity, count + 1);
      ++summary.realizations;
      count = 0;
    }
    ++count;
    ++summary.records;
  };

  for (;;) {
    const std::size_t got = std::fread(block.data(), 1, block.size(), file);
    summary.bytes += got;
    if (got == 0) break;
    std::string_view data(block.data(), got);
    for (;;) {
      const std::size_t lf = data.find('\n');
      if (lf == std::string_view::npos) {
        carry.append(data);
        break;
      }
      if (carry.empty()) {
        checkLine(data.substr(0, lf));
      } else {
        carry.append(data.substr(0, lf));
        checkLine(carry);
        carry.clear();
      }
      data.remove_prefix(lf + 1);
    }
  }
  const bool readFailed = std::ferror(file) != 0;
  std::fclose(file);
  if (readFailed) {
    std::perror(("generate_particles: " + path).c_str());
    return 1;
  }
  if (!carry.empty()) fail(lineNumber + 1, "the last line has no line end");
  if (lineNumber < 2) fail(lineNumber, "fewer than two header lines");
  summary.particleCapacity = std::max(summary.particleCapacity, count);
  printSummary(stdout, summary);
  if (summary.records > 0)
    std::printf("generate_particles: doses from %.6g to %.6g J/m^2, mean %.6g; check passed\n",
                doseMin, doseMax, doseSum / static_cast<double>(summary.records));
  return 0;
}

// ---- Command line ---------------------------------------------------------

[[noreturn]] void usage(const char* problem) {
  std::fprintf(
      stderr,
      "generate_particles: %s\n"
      "usage: generate_particles [--realizations R] [--particles P] [--seed S]\n"
      "                          [--bytes N] [--crlf] [--layout L] [--output PATH | PATH]\n"
      "       generate_particles --check PATH\n",
      problem);
  std::exit(2);
}

long long number(const char* text, long long lowest) {
  long long value = 0;
  const char* end = text + std::strlen(text);
  const auto result = std::from_chars(text, end, value);
  if (result.ec != std::errc() || result.ptr != end || value < lowest)
    usage((std::string("not a usable number: ") + text).c_str());
  return value;
}

Options parseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) usage((std::string(argument) + " needs a value").c_str());
      return argv[++i];
    };
    if (argument == "--realizations") {
      options.realizations = number(value(), 1);
    } else if (argument == "--particles") {
      options.particles = number(value(), 1);
    } else if (argument == "--seed") {
      options.seed = static_cast<uint64_t>(number(value(), 0));
    } else if (argument == "--bytes") {
      options.bytes = number(value(), 1);
    } else if (argument == "--crlf") {
      options.crlf = true;
    } else if (argument == "--layout") {
      options.layout = value();
      if (options.layout != "default" && options.layout != "solver" && options.layout != "ids" &&
          options.layout != "no-name")
        usage(("unknown layout " + options.layout).c_str());
    } else if (argument == "--output" || argument == "-o") {
      options.output = value();
    } else if (argument == "--check") {
      options.checkPath = value();
    } else if (!argument.empty() && argument[0] == '-') {
      usage((std::string("unknown option ") + argv[i]).c_str());
    } else if (options.output.empty()) {
      options.output = argv[i];
    } else {
      usage("more than one output file");
    }
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = parseOptions(argc, argv);
  if (!options.checkPath.empty()) return check(options.checkPath);
  return generate(options);
}
