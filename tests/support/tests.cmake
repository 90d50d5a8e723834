# What the tests share: temporary folders and files, the inputs and expected
# pieces of end-to-end runs, the runner of the built program, the printf
# reference of the formatter tests, the checks of a picture. The scripted
# fault point is a library of its own, since linking it replaces the
# product's fault point.
add_library(uvred_test_support STATIC
  ${PROJECT_SOURCE_DIR}/tests/support/picture_checks.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/run_uvred.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/temporary_folder.cpp)
target_include_directories(uvred_test_support PUBLIC ${PROJECT_SOURCE_DIR}/tests/support)
target_compile_definitions(uvred_test_support PRIVATE UVRED_PATH="$<TARGET_FILE:uvred>")
add_dependencies(uvred_test_support uvred)
if(UVRED_SANITIZE)
  target_compile_definitions(uvred_test_support PUBLIC UVRED_SANITIZED)
endif()

add_library(uvred_scripted_faults STATIC ${PROJECT_SOURCE_DIR}/tests/support/scripted_faults.cpp)
target_include_directories(uvred_scripted_faults PUBLIC ${PROJECT_SOURCE_DIR}/tests/support)
target_link_libraries(uvred_scripted_faults PUBLIC uvred_base)
