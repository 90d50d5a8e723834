# Fatal errors, the operating-system seam and the console: what every
# subsystem may use.
add_library(uvred_base STATIC
  ${PROJECT_SOURCE_DIR}/src/run/fatal_error.cpp
  ${PROJECT_SOURCE_DIR}/src/run/os.cpp
  ${PROJECT_SOURCE_DIR}/src/run/console.cpp
  ${PROJECT_SOURCE_DIR}/src/run/file_name.cpp)

# The product's fault point; fault-injection tests link their own instead.
# An object library, so that it lands in the program itself and not in a
# library that the linker may have passed before uvred_base asks for it.
add_library(uvred_os_fault_point OBJECT ${PROJECT_SOURCE_DIR}/src/run/os_fault_point.cpp)
