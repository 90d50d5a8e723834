// The program from its start to its exit status. With no argument, the
// dialogue: the explanation, the answer, one run, the Enter wait. With
// arguments, the command line (command_line.h): a batch, the help, the
// version, or a usage error (status 64). This is the one place where a
// run's FatalError is caught (a batch catches it per settings file): it
// writes the diagnostic to standard error and gives the exit status of its
// kind (see fatal_error.h). An interrupt (SIGINT, SIGTERM, SIGHUP; on
// Windows Ctrl+C, Ctrl+Break, the console window closing) ends the program
// with a diagnostic naming it and a status of its own (interrupts.h); every
// line already written is in place, since nothing is ever held back.
#pragma once

#include <string>
#include <vector>

// The arguments after the program's name.
int runProgram(const std::vector<std::string>& arguments);
