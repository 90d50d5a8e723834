// The files an interrupt takes away (removeOnInterrupt, interrupts.h), kept
// for both platforms' handlers. A handler may run on any thread while
// another lists or forgets a file, so the list is a fixed row of atomic
// slots, and a name is freed only while no handler reads it.
#pragma once

// Takes away every file listed, by `remove`, which on POSIX must be
// async-signal-safe (unlink). The names are never freed after this.
void removeListedFiles(void (*remove)(const char* name));
