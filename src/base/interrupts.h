// An interrupt from the console ends the run at once, in any state: one line
// naming the event on standard error and an exit status of its own. On POSIX
// the events are SIGINT, SIGTERM and SIGHUP, with the status 128 + the
// signal's number; on Windows Ctrl+C (130), Ctrl+Break (149), the console
// window closing (129), logoff and shutdown (143). Nothing is lost by ending
// so abruptly: every console line is written the moment it is complete, and
// every file the program writes is written beside its place and renamed over
// it once whole, so an interrupt leaves the earlier file; the temporary file
// beside it is taken away first (removeOnInterrupt). The steps that must not
// be cut in two (a rename and the forgetting of its temporary name) hold
// interrupts back around themselves. These calls cannot fail with valid
// arguments, so they report nothing and do not ask the fault point of os.h.
// One implementation per platform: interrupts_posix.cpp,
// interrupts_windows.cpp; the files to take away are kept in
// interrupt_removals.cpp for both.
#pragma once

#include <string>

// Installs the handlers; on POSIX also ignores SIGPIPE, so that a console
// that went away shows as a failed write instead of ending the run silently
// (on Windows a write to a closed pipe fails by itself), and SIGXFSZ, so
// that a write beyond the file size limit (ulimit -f) fails with EFBIG as a
// full disk does, instead of ending the process with a file cut short.
void catchInterrupts();

// Holds interrupts back until allowInterrupts, for the whole process
// whichever thread the interrupt comes to; one that arrived meanwhile takes
// effect right after. Pairs may nest.
void deferInterrupts();
void allowInterrupts();

// A file that an interrupt takes away before it ends the process: a
// temporary file of the program's own, which must not outlive the run. The
// name as the program opened it (the current folder never changes). Returns
// a ticket for forgetOnInterrupt, or -1 where too many files are listed
// already (the file then stays should an interrupt come). Kept until
// forgotten; the list has room for every output a batch writes at once.
int removeOnInterrupt(const std::string& name);
// The file is the program's no longer (it was renamed into place, or taken
// away): an interrupt leaves it. -1 is no ticket.
void forgetOnInterrupt(int ticket);
