# The Python module's tests, run by pytest against the module built in the
# tree and compared with the uvred program built beside it.
add_test(NAME python_module
         COMMAND ${Python3_EXECUTABLE} -m pytest -q -p no:cacheprovider
                 ${PROJECT_SOURCE_DIR}/tests/python)
set_tests_properties(python_module PROPERTIES
  ENVIRONMENT "PYTHONPATH=${CMAKE_BINARY_DIR}/python;UVRED_PROGRAM=$<TARGET_FILE:uvred>")
