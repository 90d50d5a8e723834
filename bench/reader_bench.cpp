// One particle record's free-form statement, as readParticleFile issues it
// (13 reals, the dose, a text of 5 and the name), over an in-memory file of
// many identical records: the cost per record of the free-form reader
// without the disk. One row per way the generator writes numbers (tools/
// generate_particles.cpp): 7 digits and blanks, 9 and 5 digits with E and
// tabs, 4 to 6 digits.
#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "input/free_form_reader.h"
#include "input/line_source.h"

namespace {

struct RecordRow {
  const char* label;
  const char* line;
};

constexpr RecordRow recordRows[] = {
    {"7 digits, blanks",
     "((-4.287562e-01 -2.895603e-02 9.044985e-02 1.232336e+00 3.989954e-02 6.679440e-03 "
     "9.603135e-07 2.982314e+02 4.628660e-16 4.628660e-16 1.000000e+00 3.649367e-02 "
     "3.649367e-02 1.762549e+03) injection-0:1)"},
    {"9 and 5 digits, E, tabs",
     "((4.58677450E-01\t1.72266770E-02\t-2.87794384E-02\t9.0952E-01\t3.1041E-03\t-4.5502E-03\t"
     "1.0046E-06\t2.9816E+02\t5.2983E-16\t5.2983E-16\t1.0000E+00\t1.0173E+00\t1.0173E+00\t"
     "1.7775E+02) injection-1:6)"},
    {"4 to 6 digits, blanks",
     "((-1.09844e-01 4.09009e-02 4.64396e-02 1.046e+00 -2.685e-02 4.489e-02 9.6495e-07 "
     "2.9776e+02 4.69602e-16 4.69602e-16 1.000e+00 3.22844e-01 3.2284e-01 1.984e+02) "
     "injection-2:5)"},
};

constexpr int recordsPerFile = 1 << 16;

// A file of two header lines and recordsPerFile copies of the line, in memory
// where the system allows it.
int makeParticleFile(const char* line) {
  int fd = memfd_create("particles", 0);
  if (fd < 0) {
    std::FILE* file = std::tmpfile();
    if (file == nullptr) return -1;
    fd = dup(fileno(file));
    std::fclose(file);
  }
  std::string text = "(particle sample file)\n(x y z u v w diameter t ... uv-dose name)\n";
  text.reserve(text.size() + recordsPerFile * (std::strlen(line) + 1));
  for (int i = 0; i < recordsPerFile; ++i) {
    text += line;
    text += '\n';
  }
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t wrote = write(fd, p, left);
    if (wrote <= 0) return -1;
    p += wrote;
    left -= static_cast<std::size_t>(wrote);
  }
  return fd;
}

// Opens the source at the file's start and passes over the header lines.
void rewind(LineSource& source, int fd) {
  lseek(fd, 0, SEEK_SET);
  source = LineSource{};
  openLineSource(source, fd, "reader_bench particle file", false);
  nextLine(source);
  nextLine(source);
}

void readParticleRecord(benchmark::State& state) {
  const RecordRow& row = recordRows[state.range(0)];
  const int fd = makeParticleFile(row.line);
  if (fd < 0) {
    state.SkipWithError("cannot create the particle file");
    return;
  }
  float numbers[13] = {};
  float dose = 0.0f;
  char shortText[5];
  char name[30];
  Destination destinations[16];
  for (int i = 0; i < 13; ++i) destinations[i] = realDestination(numbers[i]);
  destinations[13] = realDestination(dose);
  destinations[14] = textDestination(shortText, 5);
  destinations[15] = textDestination(name, 30);

  LineSource source;
  rewind(source, fd);
  FreeFormReader reader;
  reader.source = &source;
  for (auto _ : state) {
    if (!nextLine(source)) {
      rewind(source, fd);
      nextLine(source);
    }
    source.position = 2;
    source.continueInLine = true;
    readStatement(reader, destinations, 16);
    benchmark::DoNotOptimize(dose);
    benchmark::DoNotOptimize(name);
  }
  close(fd);
  const auto records = static_cast<int64_t>(state.iterations());
  state.SetItemsProcessed(records);
  state.SetBytesProcessed(records * static_cast<int64_t>(std::strlen(row.line) + 1));
  state.SetLabel(row.label);
}

}  // namespace

BENCHMARK(readParticleRecord)->DenseRange(0, 2);
