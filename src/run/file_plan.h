// The files a run or a batch touches, each with its role, and the one rule
// over them: no file may be written in two roles, nor written while a run
// reads it. A batch lists every file before it opens any for writing (its
// settings files read, their names resolved); the dialogue lists its run's
// files once the report is open. Either way refuseClashes checks the list.
//
// "The same file" is the same identity (os.h's FileIdentity) where the file
// is there: links, "./x", "a/../x" and a second spelling on Windows all
// reach one identity. A file not there yet is its folder's identity and its
// last component; where even the folder is missing, the name as given (the
// file can then not be opened anyway). The standard streams take part by
// their identity, so "> r1.txt" and "--summary /dev/stdout" are caught. A
// character device (the null device, a terminal) keeps nothing and is never
// the same file as anything.
//
// A new role is one enumerator below and one row of the table in
// file_plan.cpp: its words and whether it writes.
#pragma once

#include <string>
#include <vector>

#include "base/os.h"

enum class FileRole {
  StandardOutput,
  StandardError,
  Settings,
  Particle,
  Report,
  SummaryTable,
  DistributionTable,
  Picture,
  ReportPage,
  OrganismsTable,
  ResultsFile,    // written by --json
  MergedResults,  // read by --merge
  ConvergenceTable,
  HistogramTable,
  ResidenceTable,
};

struct PlannedFile {
  FileRole role = FileRole::Settings;
  std::string name;           // the name it is opened by; "" for a standard stream
  std::string shown;          // what a clash calls it: "the particle file p2.dpm of s2.txt"
  os::FileIdentity identity;  // of the file, where it is there
  os::FileIdentity folder;    // of its folder, where the file is not there yet
  std::string leaf;           // its last component, then
  // The settings file it belongs to: the same settings file given twice
  // writes the same report again, which is no clash.
  os::FileIdentity owner;
};

// The words for a file of the role: "the report file r.txt of s1.txt",
// "the summary table", "standard output"; name and owner where given.
std::string shownAs(FileRole role, const std::string& name = "", const std::string& owner = "");

// Whether two planned files are the same file, as the header says; a
// device is never the same file as anything.
bool sameFile(const PlannedFile& a, const PlannedFile& b);

// Whether the role writes its file.
bool writes(FileRole role);

// A file as its name reaches it now, there or not (the name examined, links
// followed); a standard stream or a file already open by its descriptor.
PlannedFile plannedByName(FileRole role, const std::string& name, const std::string& shown);
PlannedFile plannedOpen(FileRole role, int fd, const std::string& name, const std::string& shown);

// Raises FatalError CannotOpen at the first pair of files in the list that
// are the same file where one of them writes: naming the writer (the later
// one where both write) by its full path ("standard output" or "standard
// error" for a stream), with the reason "it is " and the other's words.
// Standard output and standard error may be one file (2>&1), and a report
// given by the same settings file twice is one report.
void refuseClashes(const std::vector<PlannedFile>& files);
