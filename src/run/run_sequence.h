// The one pass of a run, from the explanation to the Enter wait, and the one
// place where a FatalError is caught: it writes the diagnostic to standard
// error and gives the exit status of its kind (see fatal_error.h). An
// interrupt (SIGINT, SIGTERM, SIGHUP; on Windows Ctrl+C, Ctrl+Break, the
// console window closing) ends the run with a diagnostic naming it and a
// status of its own (interrupts.h); every line already written is in place,
// since nothing is ever held back.
#pragma once

int runProgram();
