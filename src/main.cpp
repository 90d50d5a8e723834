/*
 * Passes the arguments after the program name, none when argc is 0, to runProgram and exits with
 * its result.
 */
#include <string>
#include <vector>

#include "run/run_program.h"

int main(int argc, char** argv) {
  return runProgram(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
}
