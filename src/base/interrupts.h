// An interrupt from the console ends the run at once, in any state: one line
// naming the event on standard error and an exit status of its own. On POSIX
// the events are SIGINT, SIGTERM and SIGHUP, with the status 128 + the
// signal's number; on Windows Ctrl+C (130), Ctrl+Break (149), the console
// window closing (129), logoff and shutdown (143). Nothing is lost by ending
// so abruptly, since every console and report line is written the moment it
// is complete and nothing is buffered. The one step that must not be cut in
// two, the report's header and the cut after it, holds interrupts back around
// itself. These calls cannot fail with valid arguments, so they report
// nothing and do not ask the fault point of os.h. One implementation per
// platform: interrupts_posix.cpp, interrupts_windows.cpp.
#pragma once

// Installs the handlers; on POSIX also ignores SIGPIPE, so that a console
// that went away shows as a failed write instead of ending the run silently
// (on Windows a write to a closed pipe fails by itself).
void catchInterrupts();

// Holds interrupts back until allowInterrupts; one that arrived meanwhile
// takes effect right after. On POSIX this holds them back for the calling
// thread, which is enough because the program defers them only while no
// other thread runs (threads live only inside a read or an evaluation).
void deferInterrupts();
void allowInterrupts();
