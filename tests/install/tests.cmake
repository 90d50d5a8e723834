# What is installed and packaged: the statically linked program, run beside
# the one the other tests run; the manual page and the bash completion that
# the build writes from the option table; where cmake --install puts them.
if(TARGET uvred_static)
  add_test(NAME static_program
           COMMAND ${PROJECT_SOURCE_DIR}/tests/install/static_program
                   $<TARGET_FILE:uvred_static> $<TARGET_FILE:uvred>)
  add_test(NAME installed_files
           COMMAND ${PROJECT_SOURCE_DIR}/tests/install/installed ${CMAKE_COMMAND}
                   ${CMAKE_BINARY_DIR})
endif()
if(TARGET uvred_texts)
  add_test(NAME manual_page
           COMMAND ${PROJECT_SOURCE_DIR}/tests/install/manual_page $<TARGET_FILE:uvred>
                   ${CMAKE_BINARY_DIR}/uvred.manual)
  add_test(NAME shell_completion
           COMMAND ${PROJECT_SOURCE_DIR}/tests/install/completion $<TARGET_FILE:uvred>
                   ${CMAKE_BINARY_DIR}/uvred.completion)
endif()
