// The one pass of a run, from the explanation to the Enter wait, and the one
// place where a FatalError is caught: it writes the diagnostic to standard
// error and gives the exit status of its kind (see fatal_error.h). An
// interrupt (SIGINT, SIGTERM, SIGHUP) ends the run with a diagnostic naming
// the signal and the status 128 + its number; every line already written is
// in place, since nothing is ever held back.
#pragma once

int runProgram();
