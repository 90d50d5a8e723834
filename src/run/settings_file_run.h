// One run of one settings file, the engine under both faces of the program:
// open the settings file, read the seven settings, create the tables, open
// the particle file and the report file, read the particles, then evaluate
// every realization (its report line, and its result lines where the
// dialogue shows them) and write the summary block. The dialogue and the batch
// differ only in what they show and in what a particle file that cannot be
// opened means; everything else, down to the bytes of the report, is this.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "base/console.h"
#include "base/warning.h"
#include "dose/convergence.h"
#include "dose/statistics.h"
#include "output/report_file.h"
#include "particles/column_reader.h"
#include "particles/particle_file_reader.h"
#include "particles/realization_progress.h"
#include "run/kept_read.h"
#include "run/settings.h"
#include "run/tables.h"

struct RunState;

// How a run is set up by the face that starts it: what it shows, what it
// checks and how it reads. batchRunSetup (batch.h) gives the batch's.
struct RunSetup {
  RealizationProgress& progress;
  // The console that shows each realization's result lines; none in a batch.
  Console* resultConsole = nullptr;
  // A particle file that cannot be opened fails the run (a batch) instead
  // of ending it early without a report (the dialogue).
  bool particleFileMustOpen = false;
  // The report, once open, is checked against the run's own files and the
  // standard streams (file_plan.h): the dialogue's one check. A batch has
  // checked every file of every run before it opened any.
  bool checkReport = true;
  // The length the settings' names are read with (settings.h), and whether
  // a relative one is taken beside the settings file instead of in the
  // current folder.
  int32_t nameLength = fileNameLength;
  bool namesBesideSettingsFile = false;
  // The threads that read the particle file (reading_threads.h).
  int threads = 1;
  // What the particle file's dose column holds (--dose-unit); the
  // dialogue's files hold J/m^2.
  DoseUnit doseUnit = DoseUnit::JoulePerSquareMetre;
  // A batch's last read, which a run whose read is the same takes over
  // instead of reading the file again (kept_read.h); none in the dialogue.
  KeptRead* keptRead = nullptr;
  // The dialogue asks for the particle-name table, so that its capacities
  // fail where they always have; a batch asks only for the tables it fills,
  // so that capacities that fit are never refused (tables.h).
  bool nameTableAsked = true;
  // A report file that the run created is taken away again when the run
  // fails, as a batch has it; the dialogue leaves it, empty.
  bool leaveNoNewReport = false;
  // Settings that cannot be right are refused before the particle file is
  // opened, a curve that does not fit its doses right after they are read,
  // and a particle file without a record (settings_check.h), as a batch
  // does; the dialogue takes them, and warns of the settings it reads
  // other than as written.
  bool settingsChecked = false;
  // Read the particle file in the solver's own layout by these columns and
  // split rule (column_reader.h); none: the default reading.
  const ColumnReading* columns = nullptr;
  // A dose that cannot be is read as written and warned of (the dialogue),
  // or refused (particle_file_reader.h).
  ImpossibleDoses doses = ImpossibleDoses::ReadAsWritten;
  // A record line that ends after its numbers' ")" takes its name from the
  // next line, as the dialogue reads it (and warns of), or is a whole
  // record without a name (record_format.h).
  NamelessRecords nameless = NamelessRecords::NameFromNextLine;
  // A split into realizations that looks wrong is warned of, as a batch
  // does (suspicious_split.h).
  bool splitChecked = false;
  // Told of each warning of the run as it is found, after it is kept in
  // the run; none: only kept.
  std::function<void(const Warning&)> warned = nullptr;
  // The run's realizations evaluated with the convergence's subsample series
  // beside them (RunState's series), for a batch that shows it, so that the
  // surviving fractions are worked out once.
  bool convergenceSeries = false;
  // Called, where given, once the doses are read and every check of the read
  // passed, with the threads it may use: what the face works out of the
  // doses alone goes there, on the other threads while the curve is checked
  // against the doses on one, a pass that no thread can share. It may not
  // throw; what it worked out stands unused where the run then fails.
  std::function<void(const RunState&, int threads)> besideTheCurveCheck = nullptr;
  // Told of the particle file the moment it is open, before it is read, so
  // that the face can work on it beside the reading threads; what it raises
  // fails the run.
  std::function<void(const RunState&)> particleFileOpened = nullptr;
};

// What a run has opened and produced so far; the caller owns it, so that it
// holds whatever the run reached when a failure ended it.
struct RunState {
  std::string inputPath;  // full path of the settings file
  int inputFd = -1;
  bool settingsRead = false;  // all seven settings were read
  RunSettings settings;
  SettingsPlaces places;  // where they stood in the settings file
  // The names the two files are opened by: trimmed, and beside the settings
  // file where the set-up says so; each set once the settings gave it.
  std::string particleName;
  std::string reportName;
  Tables tables;
  int particleFd = -1;  // -1 also when the particle file could not be opened
  // The particle file's state as it was opened (particle_file_state.h),
  // which it must still be in once read; none for a pipe, a FIFO or a
  // device.
  std::optional<os::FileState> particleState;
  ReportFile report;
  std::optional<RunSummary> summary;  // with two or more realizations
  // Where the set-up asks for it, once every realization is evaluated.
  std::optional<ConvergenceSeries> series;
  // The read the dose table holds, once the particle file has been read to
  // its end (or its read taken over), when a later run may take it over.
  std::optional<ParticleRead> particleRead;
  // Every warning of the run, in order; of them, those of the particle
  // file's reading, which go with a kept read.
  Warnings warnings;
  Warnings readingWarnings;
};

// Opens the settings file of the (trimmed) name and reads its seven
// settings. Raises openFailure's kinds (fatal_error.h) naming its full path,
// those of readRunSettings and startTextFile (line_source.h), and, where
// the set-up checks the settings, InvalidSetting (settings_check.h) with all
// seven kept; the names read before a failure are kept.
void readSettingsFile(const std::string& name, const RunSetup& setup, RunState& run);

// The run on the settings read: creates the tables, opens the particle file
// and the report file, reads the particles and reports every realization.
// Raises openFailure's kinds for the report file and, where the set-up says
// so, the particle file (its full path); CannotOpen for a report that
// refuseClashes (file_plan.h) refuses, where the set-up checks it; and those
// of createTables, readParticleFile, the report's writes and the math error
// stop. The report's lines are put in place as the run ends (finishReport),
// after the math error stop too. A particle file that cannot be opened in
// the dialogue returns early with particleFd -1 and no report opened.
void runOnSettings(const RunSetup& setup, RunState& run);

// Both of the above.
void runSettingsFile(const std::string& name, const RunSetup& setup, RunState& run);

// Closes the files the run opened; of a run that failed, takes away its
// lines (and a report file it created, where the set-up says so), leaving
// the report as it was. A report written straight (a device, a pipe)
// whose close fails may have lost what was written: FatalError
// WriteFailure naming it. A failed close of a file that was only read, or
// of a report whose lines went beside it, loses nothing and is not a
// failure.
void closeRunFiles(RunState& run);
