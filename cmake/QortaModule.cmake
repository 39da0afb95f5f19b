# qorta_module(<name>): adds every source under the calling folder (except its
# tests/ folders and a program's main.cpp) to the engine library, and builds the folder's tests/ into
# one GoogleTest program "<name>_tests" registered with CTest.
#
# Sources are found by globbing so that a module's files are its own business;
# CONFIGURE_DEPENDS makes new files show up without touching any CMakeLists.
function(qorta_module name)
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(FILTER _sources EXCLUDE REGEX "/tests/")
  list(FILTER _sources EXCLUDE REGEX "/main\\.cpp$")
  target_sources(qorta_runtime PRIVATE ${_sources})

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
      target_link_libraries(${name}_tests PRIVATE qorta_test_main qorta_runtime GTest::gtest GTest::gmock)
      set(_args --gtest_brief=1)
      if(QORTA_TEST_FILTER)
        list(APPEND _args --gtest_filter=${QORTA_TEST_FILTER})
      endif()
      add_test(NAME ${name}_tests COMMAND ${name}_tests ${_args}
               WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
      set_tests_properties(${name}_tests PROPERTIES LABELS ${name} TIMEOUT 900
                           ENVIRONMENT "${QORTA_TEST_ENVIRONMENT}")
    endif()
  endif()
endfunction()
