# The Python module: _uvred over the same layer libraries as the program,
# and the package uvred around it, put together in <build>/python/uvred so
# that the tests (and PYTHONPATH=<build>/python) import it from the tree.
# Debian's python3 by default, where Debian's numpy and pybind11 are; pip
# (setup.py) names the interpreter that runs it.
if(NOT DEFINED Python3_EXECUTABLE AND EXISTS /usr/bin/python3)
  set(Python3_EXECUTABLE /usr/bin/python3)
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter Development.Module)
find_package(pybind11 CONFIG REQUIRED)

set(UVRED_PYTHON_PACKAGE ${CMAKE_BINARY_DIR}/python/uvred)
pybind11_add_module(_uvred ${PROJECT_SOURCE_DIR}/python/uvred_module.cpp)
target_link_libraries(_uvred PRIVATE uvred_run uvred_os_fault_point)
# pybind11 links the module with -flto, whose last stage then runs serially
# and says so when no make job server is there to share (Ninja); "auto"
# takes the job server where there is one, else the cores.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_link_options(_uvred PRIVATE -flto=auto)
endif()
target_compile_definitions(_uvred PRIVATE UVRED_VERSION="${PROJECT_VERSION}")
set_target_properties(_uvred PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${UVRED_PYTHON_PACKAGE})

set(UVRED_PYTHON_FILES __init__.py __init__.pyi _errors.py py.typed)
foreach(file IN LISTS UVRED_PYTHON_FILES)
  configure_file(${PROJECT_SOURCE_DIR}/python/uvred/${file} ${UVRED_PYTHON_PACKAGE}/${file} COPYONLY)
endforeach()
# The version, from project(), for the installed package's metadata too.
file(WRITE ${UVRED_PYTHON_PACKAGE}/_version.py "__version__ = \"${PROJECT_VERSION}\"\n")

# pip's build (setup.py) installs the package from here.
install(TARGETS _uvred LIBRARY DESTINATION uvred COMPONENT python EXCLUDE_FROM_ALL)
foreach(file IN LISTS UVRED_PYTHON_FILES)
  install(FILES ${UVRED_PYTHON_PACKAGE}/${file} DESTINATION uvred COMPONENT python EXCLUDE_FROM_ALL)
endforeach()
install(FILES ${UVRED_PYTHON_PACKAGE}/_version.py DESTINATION uvred COMPONENT python EXCLUDE_FROM_ALL)
