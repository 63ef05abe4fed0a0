# Translation units. The headers a source file includes (Qt's, above all) cost seconds per unit even
# precompiled, since GCC instantiates their templates in each unit again: far more than most files'
# own code. So the sources of a library and the test files of a folder are compiled in GROUPS groups,
# each group one unit (a "unity" build). A file's group follows from its name alone, so adding a file
# never moves another one into a new group; a file listed under OWN_UNIT is compiled on its own.
# The files of a group share one unit's names: what a .cpp defines at file scope (anonymous
# namespace, static) must not be defined by another file of its library or test folder, nor may its
# macros or file-scope using-directives change how another file reads. A clash is a compile error
# that names both files: rename, or list the file under OWN_UNIT.
# -DGALV_UNITY=OFF compiles every file on its own (to check a change's names, or to edit one file
# of a large group often).
option(GALV_UNITY "Compile the files of a library or test folder in groups (see cmake/galv.cmake)" ON)

# galv_unity(TARGET GROUPS OWN_UNIT FILE...): puts FILEs, but the OWN_UNIT ones (file names), into
# GROUPS groups of TARGET.
function(galv_unity target groups own_unit)
  if(NOT GALV_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # GCC holds back this warning for a class in the file it compiles, and warns for every class of a
  # grouped file: a class with a member of a type from its file's anonymous namespace is no fault
  # there.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  foreach(f ${ARGN})
    get_filename_component(name ${f} NAME)
    get_filename_component(base ${f} NAME_WE)
    if(NOT name IN_LIST own_unit)
      string(MD5 hash ${base})
      string(SUBSTRING ${hash} 0 6 hash)
      math(EXPR group "0x${hash} % ${groups}")
      set_source_files_properties(${f} PROPERTIES UNITY_GROUP ${group})
    endif()
  endforeach()
endfunction()

# galv_library(NAME DIR [AUTOMOC] [GROUPS N] [OWN_UNIT FILE ...] [EXCLUDE FILE ...] [LIBS ...]): a
# static library of every .cpp under DIR (not recursive) but the EXCLUDE ones, compiled in N groups
# (default 1; see above).
function(galv_library name dir)
  cmake_parse_arguments(A "AUTOMOC" "GROUPS" "LIBS;EXCLUDE;OWN_UNIT" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  foreach(e ${A_EXCLUDE})
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${e})
  endforeach()
  file(GLOB hdrs CONFIGURE_DEPENDS ${dir}/*.h)
  if(NOT srcs)
    # Nothing to compile yet: still a target, so dependents link.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${A_LIBS})
    return()
  endif()
  add_library(${name} STATIC ${srcs} ${hdrs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${A_LIBS})
  if(A_AUTOMOC)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  endif()
  if(NOT A_GROUPS)
    set(A_GROUPS 1)
  endif()
  galv_unity(${name} ${A_GROUPS} "${A_OWN_UNIT}" ${srcs})
endfunction()

# galv_tests(DIR [GUI] [GROUPS N] [OWN_UNIT FILE ...] LIBS ...): one test program per test folder,
# <dir>_tests (slashes become underscores), built from every tests/DIR/test_*.cpp and DIR/*_fixture.cpp,
# linking LIBS. Each test file is one ctest entry, <dir>_test_<name>, which runs the program with
# --galv_file=test_<name>: the file's tests in a process of their own. A new test_*.cpp joins without
# a CMake edit. The test files are compiled in N groups (default 1; see above).
function(galv_tests dir)
  cmake_parse_arguments(A "GUI" "GROUPS" "LIBS;OWN_UNIT" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/test_*.cpp)
  file(GLOB helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*_fixture.cpp)
  if(NOT tests)
    return()
  endif()
  if(NOT A_GROUPS)
    set(A_GROUPS 1)
  endif()
  string(REPLACE "/" "_" prefix ${dir})
  set(exe ${prefix}_tests)
  add_executable(${exe} ${tests} ${helpers})
  if(A_GUI)
    # The window tests type and click as galvtool's window commands do (galv_test_gui).
    target_link_libraries(${exe} PRIVATE galv_test_gui)
  endif()
  target_link_libraries(${exe} PRIVATE galv_test_main ${A_LIBS} GTest::gtest)
  target_include_directories(${exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  galv_unity(${exe} ${A_GROUPS} "${A_OWN_UNIT}" ${tests} ${helpers})
  if(A_GUI)
    set_target_properties(${exe} PROPERTIES AUTOMOC ON)
    # No test file declares a Qt object yet: the (empty) moc unit needs no precompiled header.
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${exe}_autogen/mocs_compilation.cpp
      PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
  galv_test_flags(${exe})
  # The precompiled header of every test program is built once, by the test main's library (the window
  # test helpers' library for the window tests), with the same flags.
  if(A_GUI)
    target_precompile_headers(${exe} REUSE_FROM galv_test_gui)
  else()
    target_precompile_headers(${exe} REUSE_FROM galv_test_main)
  endif()
  foreach(t ${tests})
    get_filename_component(base ${t} NAME_WE)
    add_test(NAME ${prefix}_${base} COMMAND ${exe} --galv_file=${base})
    set_tests_properties(${prefix}_${base} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
  endforeach()
endfunction()

# galv_test_flags(TARGET): what every test program and the test libraries compile with; a precompiled
# header is shared only between units compiled alike.
function(galv_test_flags target)
  target_compile_definitions(${target} PRIVATE GALV_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    GALV_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  # The code under test is built as the program ships it; the test files themselves need no more than
  # -O1, which compiles them (and their precompiled header) in about half the time.
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O1>)
endfunction()
