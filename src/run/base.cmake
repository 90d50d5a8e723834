# Fatal errors, the operating-system seam and the console: what every
# subsystem may use.
add_library(uvred_base STATIC
  ${PROJECT_SOURCE_DIR}/src/run/fatal_error.cpp
  ${PROJECT_SOURCE_DIR}/src/run/os.cpp
  ${PROJECT_SOURCE_DIR}/src/run/console.cpp
  ${PROJECT_SOURCE_DIR}/src/run/file_name.cpp)

# The product's fault point; fault-injection tests link their own instead.
add_library(uvred_os_fault_point STATIC ${PROJECT_SOURCE_DIR}/src/run/os_fault_point.cpp)
