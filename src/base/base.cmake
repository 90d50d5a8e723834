# The ground floor: every other layer may use it, and it uses nothing of
# theirs. Only the operating-system seam and the interrupt handling have a
# source per platform, chosen here.
if(WIN32)
  set(UVRED_PLATFORM windows)
else()
  set(UVRED_PLATFORM posix)
endif()
add_library(uvred_base STATIC
  ${PROJECT_SOURCE_DIR}/src/base/console.cpp
  ${PROJECT_SOURCE_DIR}/src/base/cpu_features.cpp
  ${PROJECT_SOURCE_DIR}/src/base/fatal_error.cpp
  ${PROJECT_SOURCE_DIR}/src/base/file_name.cpp
  ${PROJECT_SOURCE_DIR}/src/base/interrupt_removals.cpp
  ${PROJECT_SOURCE_DIR}/src/base/interrupts_${UVRED_PLATFORM}.cpp
  ${PROJECT_SOURCE_DIR}/src/base/os_${UVRED_PLATFORM}.cpp
  ${PROJECT_SOURCE_DIR}/src/base/sha256.cpp
  ${PROJECT_SOURCE_DIR}/src/base/worker_threads.cpp)
find_package(Threads REQUIRED)
target_link_libraries(uvred_base PUBLIC Threads::Threads)

# The product's fault point; fault-injection tests link their own instead.
# An object library, so that it lands in the program itself and not in a
# library that the linker may have passed before uvred_base asks for it.
add_library(uvred_os_fault_point OBJECT ${PROJECT_SOURCE_DIR}/src/base/os_fault_point.cpp)
