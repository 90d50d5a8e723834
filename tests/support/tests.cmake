# What the tests share, in two libraries, so that a layer's unit tests build
# that layer and what lies under it, never the whole program: uvred_test_files
# for every test, and uvred_test_runner for the end-to-end tests and the
# fault sweeps only, since the runner needs the program (and peak_memory,
# which measures a run's memory apart from the test's) built first. The
# scripted fault point is a library of its own, since linking it replaces
# the product's fault point.
add_library(uvred_test_files STATIC
  ${PROJECT_SOURCE_DIR}/tests/support/picture_checks.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/temporary_folder.cpp)
target_include_directories(uvred_test_files PUBLIC ${PROJECT_SOURCE_DIR}/tests/support)
if(UVRED_SANITIZE)
  target_compile_definitions(uvred_test_files PUBLIC UVRED_SANITIZED)
endif()

add_executable(peak_memory ${PROJECT_SOURCE_DIR}/tests/support/peak_memory.cpp)
add_library(uvred_test_runner STATIC ${PROJECT_SOURCE_DIR}/tests/support/run_uvred.cpp)
target_link_libraries(uvred_test_runner PUBLIC uvred_test_files)
target_compile_definitions(uvred_test_runner PRIVATE UVRED_PATH="$<TARGET_FILE:uvred>"
                                                     UVRED_PEAK_MEMORY_PATH="$<TARGET_FILE:peak_memory>")
add_dependencies(uvred_test_runner uvred peak_memory)

add_library(uvred_scripted_faults STATIC ${PROJECT_SOURCE_DIR}/tests/support/scripted_faults.cpp)
target_include_directories(uvred_scripted_faults PUBLIC ${PROJECT_SOURCE_DIR}/tests/support)
target_link_libraries(uvred_scripted_faults PUBLIC uvred_base)
