// An interrupt from the console (SIGINT, SIGTERM, SIGHUP) ends the run at
// once, in any state: one line naming the signal on standard error and the
// exit status 128 + its number. Nothing is lost by ending so abruptly,
// since every console and report line is written the moment it is complete
// and nothing is buffered. The one step that must not be cut in two, the
// report's header and the cut after it, holds interrupts back around itself.
// These calls cannot fail with valid arguments, so they report nothing and
// do not ask the fault point of os.h.
#pragma once

// Installs the handlers; also ignores SIGPIPE, so that a console that went
// away shows as a failed write instead of ending the run silently.
void catchInterrupts();

// Holds interrupts back until allowInterrupts; one that arrived meanwhile
// takes effect right after.
void deferInterrupts();
void allowInterrupts();
