// The bash completion of uvred, made from the command line's table of
// options (command_line.h), so that it completes every option --help shows
// and no other: options, and their values by kind (an output's file names
// by its extension, the columns of the particle file the command line
// names, the split rules), and settings files as the operands. Nothing here
// fails.
#pragma once

#include <string>
#include <string_view>

// How the value of the option of that long name and value name completes,
// as the script's _uvred_value says it: "file csv" (files of that
// extension, and folders), "file" (any file), "directory", "column",
// "words WORD..." or "none".
std::string valueCompletion(std::string_view longName, std::string_view valueName);

// The script, to be sourced by bash (bash-completion loads it by the
// program's name from share/bash-completion/completions).
std::string bashCompletion();
