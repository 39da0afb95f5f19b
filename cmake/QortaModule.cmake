# The engine's modules. cmake/layers.txt orders them in layers from the bottom
# up, each with its folder; the layer check (scripts/check_layers.py) reads the
# same file.
#
# qorta_module(<name> [<lower neighbour>...]): the calling folder is module
# <name>, a static library "qorta_<name>" of every source under it (except its
# tests/ folders and a program's main.cpp) that links the named lower modules
# and, through them, theirs. A neighbour that is not in a lower layer stops the
# configuration. The folder's tests/ become one GoogleTest program
# "<name>_tests" registered with CTest.
#
# Sources are found by globbing so that a module's files are its own business;
# CONFIGURE_DEPENDS makes new files show up without touching any CMakeLists.

set(QORTA_LAYERS_FILE ${CMAKE_SOURCE_DIR}/cmake/layers.txt)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QORTA_LAYERS_FILE})

# Gives a test entry a device container of its own in the build tree (its
# preferences, saves and caches): apart from every other entry's, which may run
# at the same time, and from the user's own data folder, which the tests would
# otherwise fill and wipe.
function(qorta_test_device_root test)
  set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "QORTA_DEVICE_ROOT=${CMAKE_BINARY_DIR}/test-devices/${test}")
endfunction()

# Reads the layer file into QORTA_MODULES (bottom up) and, for each module,
# QORTA_LAYER_<name> (its layer's index) and QORTA_FOLDER_<name>.
function(qorta_read_layers)
  file(STRINGS ${QORTA_LAYERS_FILE} _lines)
  set(_layer 0)
  set(_modules)
  foreach(_line IN LISTS _lines)
    string(REGEX REPLACE "#.*$" "" _line "${_line}")
    string(STRIP "${_line}" _line)
    if(_line STREQUAL "")
      continue()
    endif()
    if(NOT _line MATCHES "^[a-z0-9_]+:(.+)$")
      message(FATAL_ERROR "${QORTA_LAYERS_FILE}: '${_line}' is not '<layer>: <module>=<folder> ...'")
    endif()
    separate_arguments(_entries UNIX_COMMAND "${CMAKE_MATCH_1}")
    foreach(_entry IN LISTS _entries)
      if(NOT _entry MATCHES "^([a-z0-9_]+)=(.+)$")
        message(FATAL_ERROR "${QORTA_LAYERS_FILE}: '${_entry}' is not <module>=<folder>")
      endif()
      list(APPEND _modules ${CMAKE_MATCH_1})
      set(QORTA_LAYER_${CMAKE_MATCH_1} ${_layer} PARENT_SCOPE)
      set(QORTA_FOLDER_${CMAKE_MATCH_1} ${CMAKE_MATCH_2} PARENT_SCOPE)
    endforeach()
    math(EXPR _layer "${_layer} + 1")
  endforeach()
  set(QORTA_MODULES ${_modules} PARENT_SCOPE)
endfunction()
qorta_read_layers()

# Most of a file's compile time goes to the standard headers and, in a test,
# to GoogleTest's: each library and test program parses them once into a
# precompiled header that its C++ files take first.
set(QORTA_ENGINE_PRECOMPILED <algorithm> <atomic> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <functional>
    <limits> <map> <memory> <mutex> <set> <string> <unordered_map> <utility> <vector>)
set(QORTA_TEST_PRECOMPILED ${QORTA_ENGINE_PRECOMPILED} <chrono> <thread> <gtest/gtest.h>)
function(qorta_precompile target)
  if(QORTA_PRECOMPILED_HEADERS)
    foreach(_header IN LISTS ARGN)
      target_precompile_headers(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${_header}>")
    endforeach()
  endif()
endfunction()

# Programs compiled alike (the test programs, the benchmarks, the fuzz
# targets) share one precompiled header, made once by an empty library
# compiled like them: `shared` names that library, made at its first use with
# the given usage requirements (LINK), compile options (OPTIONS) and headers.
function(qorta_precompile_alike target shared)
  if(NOT QORTA_PRECOMPILED_HEADERS)
    return()
  endif()
  cmake_parse_arguments(_pch "" "" "LINK;OPTIONS;HEADERS" ${ARGN})
  # Every user must compile as the first one asked: the header is made once.
  if(TARGET ${shared})
    get_target_property(_made_with ${shared} QORTA_PRECOMPILED_WITH)
    if(NOT _made_with STREQUAL "${ARGN}")
      message(FATAL_ERROR "qorta_precompile_alike(${target} ${shared}): ${shared} was made with other arguments")
    endif()
  else()
    set(_empty ${CMAKE_BINARY_DIR}/${shared}.cpp)
    file(CONFIGURE OUTPUT ${_empty} CONTENT "// A shared precompiled header is made here.\n")
    add_library(${shared} OBJECT ${_empty})
    target_include_directories(${shared} PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${shared} PRIVATE ${_pch_LINK})
    target_compile_options(${shared} PRIVATE ${_pch_OPTIONS})
    qorta_precompile(${shared} ${_pch_HEADERS})
    set_target_properties(${shared} PROPERTIES QORTA_PRECOMPILED_WITH "${ARGN}")
  endif()
  # A header the compiler cannot take (other flags) is never silently parsed
  # again in every file: GCC gets -Winvalid-pch from CMake, clang refuses it.
  target_precompile_headers(${target} REUSE_FROM ${shared})
endfunction()

function(qorta_test_precompile target)
  qorta_precompile_alike(${target} qorta_test_precompiled LINK Threads::Threads GTest::gtest GTest::gmock
                         OPTIONS -O0 ${QORTA_DRIVER_CODE_OPTIONS} HEADERS ${QORTA_TEST_PRECOMPILED})
endfunction()

# A unity build merges a library's sources, sixteen at a time, into one
# compilation, so the headers they share are read once a batch; the files
# listed in cmake/unity-exclusions.txt still compile alone.
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_SOURCE_DIR}/cmake/unity-exclusions.txt)
file(STRINGS ${CMAKE_SOURCE_DIR}/cmake/unity-exclusions.txt QORTA_UNITY_EXCLUSIONS REGEX "^[^#]")
function(qorta_unity target batch)
  if(QORTA_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
    foreach(_excluded IN LISTS QORTA_UNITY_EXCLUSIONS)
      set_property(SOURCE ${CMAKE_SOURCE_DIR}/${_excluded} TARGET_DIRECTORY ${target}
                   PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
    endforeach()
  endif()
endfunction()

# The umbrella over every module library, for the programs that run the whole
# engine (the player, the data builder, tests, benchmarks and fuzz targets).
add_library(qorta_runtime INTERFACE)

function(qorta_module name)
  if(NOT DEFINED QORTA_LAYER_${name})
    message(FATAL_ERROR "qorta_module(${name}): the module is not in cmake/layers.txt")
  endif()
  if(NOT "${CMAKE_SOURCE_DIR}/${QORTA_FOLDER_${name}}" STREQUAL "${CMAKE_CURRENT_SOURCE_DIR}")
    message(FATAL_ERROR "qorta_module(${name}): cmake/layers.txt puts it in ${QORTA_FOLDER_${name}}")
  endif()
  set(_neighbours)
  foreach(_lower IN LISTS ARGN)
    if(NOT DEFINED QORTA_LAYER_${_lower} OR NOT QORTA_LAYER_${_lower} LESS QORTA_LAYER_${name})
      message(FATAL_ERROR "qorta_module(${name}): ${_lower} is not a module of a lower layer (cmake/layers.txt)")
    endif()
    list(APPEND _neighbours qorta_${_lower})
  endforeach()

  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(FILTER _sources EXCLUDE REGEX "/tests/")
  list(FILTER _sources EXCLUDE REGEX "/main\\.cpp$")
  add_library(qorta_${name} STATIC ${_sources})
  target_include_directories(qorta_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(qorta_${name} PUBLIC ${_neighbours} Threads::Threads ${CMAKE_DL_LIBS})
  # The raise helpers answer a [[nodiscard]] token (runtime/scripting/ScriptingGlue.h):
  # engine code that raises and then carries on does not build.
  target_compile_options(qorta_${name} PRIVATE -Werror=unused-result)
  # A merged batch reads the standard headers once anyway: a library's own
  # precompiled header pays only when its files compile one by one.
  if(NOT QORTA_UNITY_BUILD)
    qorta_precompile(qorta_${name} ${QORTA_ENGINE_PRECOMPILED})
  endif()
  qorta_unity(qorta_${name} 16)
  target_link_libraries(qorta_runtime INTERFACE qorta_${name})

  if(QORTA_BUILD_TESTS)
    file(GLOB_RECURSE _tests CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
    # A sanitizer pass that runs only some suites compiles only the test files
    # that hold them, with the support files that hold no tests, and skips
    # programs left without a matching file.
    if(QORTA_TEST_SOURCES_MATCHING)
      set(_kept)
      set(_matched FALSE)
      foreach(_t ${_tests})
        file(STRINGS ${_t} _hits REGEX "${QORTA_TEST_SOURCES_MATCHING}" LIMIT_COUNT 1)
        file(STRINGS ${_t} _defines_tests REGEX "^(TEST|TEST_F|TEST_P|TYPED_TEST)\\(" LIMIT_COUNT 1)
        if(_hits)
          list(APPEND _kept ${_t})
          set(_matched TRUE)
        elseif(NOT _defines_tests)
          list(APPEND _kept ${_t})
        endif()
      endforeach()
      set(_tests)
      if(_matched)
        set(_tests ${_kept})
      endif()
    endif()
    if(_tests)
      add_executable(${name}_tests ${_tests})
      target_link_libraries(${name}_tests PRIVATE qorta_${name} qorta_test_main GTest::gtest GTest::gmock)
      qorta_test_precompile(${name}_tests)
      # Test files compile in any grouping (file-local names are distinct
      # within a program), so a filtered program merges its few files too.
      qorta_unity(${name}_tests 32)
      # A fixture in a test file's unnamed namespace is right there, but in a
      # merged batch GCC takes the file for a header and warns about every
      # test class derived from it.
      if(QORTA_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${name}_tests PRIVATE -Wno-subobject-linkage)
      endif()
      # Test code is mostly GoogleTest's expanded macros, which the optimizer
      # spends a third of the compile on for no gain (the suite runs as fast
      # without it); the engine under test keeps its own flags.
      target_compile_options(${name}_tests PRIVATE -O0 ${QORTA_DRIVER_CODE_OPTIONS})  # qorta_test_precompiled's flags too
      # From the object model up, tests start the managed runtime and the
      # module table: the program installs the engine's registrations.
      if(NOT QORTA_LAYER_${name} LESS QORTA_LAYER_scene)
        target_link_libraries(${name}_tests PRIVATE qorta_test_registrations)
      endif()
      set(_args --gtest_brief=1)
      if(QORTA_TEST_FILTER)
        list(APPEND _args --gtest_filter=${QORTA_TEST_FILTER})
      endif()
      # A program whose tests run long one after another (QORTA_TEST_SHARDS_<name>,
      # set before qorta_module) is registered as that many entries, each
      # running every n-th test (GoogleTest's own sharding), so that they run
      # side by side; the costliest start first.
      set(_shards 1)
      if(DEFINED QORTA_TEST_SHARDS_${name})
        set(_shards ${QORTA_TEST_SHARDS_${name}})
      endif()
      # (A filtered pass, such as the thread sanitizer's, runs few tests a program: one entry.)
      if(_shards GREATER 1 AND NOT QORTA_TEST_FILTER)
        math(EXPR _last "${_shards} - 1")
        foreach(_shard RANGE ${_last})
          math(EXPR _number "${_shard} + 1")
          set(_entry ${name}_tests_${_number}of${_shards})
          add_test(NAME ${_entry} COMMAND ${name}_tests ${_args} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
          set_tests_properties(${_entry} PROPERTIES LABELS ${name} TIMEOUT 900 COST 1000
                               ENVIRONMENT "${QORTA_TEST_ENVIRONMENT};GTEST_TOTAL_SHARDS=${_shards};GTEST_SHARD_INDEX=${_shard}")
          qorta_test_device_root(${_entry})
        endforeach()
      else()
        add_test(NAME ${name}_tests COMMAND ${name}_tests ${_args}
                 WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
        set_tests_properties(${name}_tests PROPERTIES LABELS ${name} TIMEOUT 900
                             ENVIRONMENT "${QORTA_TEST_ENVIRONMENT}")
        qorta_test_device_root(${name}_tests)
      endif()
    endif()
  endif()
endfunction()
