# What is installed and packaged: the statically linked program, run beside
# the one the other tests run.
if(TARGET uvred_static)
  add_test(NAME static_program
           COMMAND ${PROJECT_SOURCE_DIR}/tests/install/static_program
                   $<TARGET_FILE:uvred_static> $<TARGET_FILE:uvred>)
endif()
