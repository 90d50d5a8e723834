// uvred_texts writes the texts installed beside the program, made at build
// time from its own table of options, so that they cannot drift from
// --help: the manual page and the bash completion script.
//
//   uvred_texts manual FILE
//   uvred_texts completion FILE
#include <string>

#include "output/output_file.h"
#include "run/manual_page.h"
#include "run/run_failure.h"
#include "run/shell_completion.h"

int main(int argc, char** argv) {
  const std::string text = argc != 3                              ? std::string()
                           : std::string(argv[1]) == "manual"     ? manualPage()
                           : std::string(argv[1]) == "completion" ? bashCompletion()
                                                                  : std::string();
  if (text.empty()) {
    writeToStandardError("usage: uvred_texts manual|completion FILE\n");
    return 64;
  }
  if (const auto failure = failureOf([&] { replaceOutputFile(argv[2], text); })) {
    writeToStandardError(failure->diagnostic);
    return failure->status;
  }
  return 0;
}
