# The managed build: C# assemblies compiled with mcs against Debian's Mono class
# library, the Managed folders they are copied into, and the managed test
# assemblies that run inside the engine's own Mono host.
#
# qorta_managed_assembly(<target> OUTPUT <dir/File.dll> SOURCES <.cs...>
#                        [REFERENCES <dll paths or targets' outputs...>] [DEPENDS <targets...>])
# qorta_managed_folder(<target> FOLDER <dir> FILES <files...> [DEPENDS <targets...>])
#   copies the files into <dir> (a "Managed" folder) together with the host
#   runtime configuration that the class library's native helpers need.
# qorta_managed_tests(<name> SOURCES <.cs...> [REFERENCES ...] [DEPENDS <targets...>] [WILL_FAIL])
#   one NUnit test assembly, run by NUnit's own runner inside the engine's test
#   host as one CTest test that passes on the host's exit status alone (0: every
#   test passed and at least one ran). WILL_FAIL inverts it, for an assembly
#   whose tests fail on purpose. The referenced assemblies are copied into the
#   test's Managed folder beside it.

find_program(QORTA_MCS mcs REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(MONO REQUIRED mono-2)
pkg_get_variable(QORTA_MONO_PREFIX mono-2 prefix)
get_filename_component(QORTA_MONO_PREFIX "${QORTA_MONO_PREFIX}" ABSOLUTE)

# The 4.5 profile stands in for the 2.0 profile the engine names.
set(QORTA_MONO_CLASS_LIBRARY "${QORTA_MONO_PREFIX}/lib/mono/4.5" CACHE PATH "The Mono class library folder")
set(QORTA_MONO_CONFIG_ROOT "/etc" CACHE PATH "Folder holding mono/config")
file(GLOB QORTA_NUNIT_FRAMEWORK "${QORTA_MONO_PREFIX}/lib/cli/nunit.framework-*/nunit.framework.dll")
list(GET QORTA_NUNIT_FRAMEWORK 0 QORTA_NUNIT_FRAMEWORK)
# NUnit's own runner core (Debian's libnunit-core*-cil), loaded by the host.
file(GLOB QORTA_NUNIT_CORE "${QORTA_MONO_PREFIX}/lib/cli/nunit.core-*/nunit.core.dll")
file(GLOB QORTA_NUNIT_CORE_INTERFACES "${QORTA_MONO_PREFIX}/lib/cli/nunit.core.interfaces-*/nunit.core.interfaces.dll")
if(NOT QORTA_NUNIT_CORE OR NOT QORTA_NUNIT_CORE_INTERFACES)
  message(FATAL_ERROR "NUnit's runner core is missing: run scripts/setup.sh (libnunit-core2.6.3-cil)")
endif()
list(GET QORTA_NUNIT_CORE 0 QORTA_NUNIT_CORE)
list(GET QORTA_NUNIT_CORE_INTERFACES 0 QORTA_NUNIT_CORE_INTERFACES)
set(QORTA_MANAGED_TEST_RUNNER "${CMAKE_BINARY_DIR}/managed/host/QortaTestRunner.dll")

set(QORTA_MANAGED_OUTPUT "${CMAKE_BINARY_DIR}/managed")

function(qorta_managed_assembly target)
  cmake_parse_arguments(A "" "OUTPUT" "SOURCES;REFERENCES;DEPENDS" ${ARGN})
  set(_refs)
  foreach(_r ${A_REFERENCES})
    list(APPEND _refs "-r:${_r}")
  endforeach()
  get_filename_component(_dir "${A_OUTPUT}" DIRECTORY)
  add_custom_command(OUTPUT "${A_OUTPUT}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${_dir}"
    COMMAND ${QORTA_MCS} -nologo -warnaserror+ -debug- -optimize+ -target:library "-out:${A_OUTPUT}" ${_refs} ${A_SOURCES}
    DEPENDS ${A_SOURCES} ${A_REFERENCES} ${A_DEPENDS}
    WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
    COMMENT "Compiling managed assembly ${target}" VERBATIM)
  add_custom_target(${target} ALL DEPENDS "${A_OUTPUT}")
endfunction()

function(qorta_managed_folder target)
  cmake_parse_arguments(A "" "FOLDER" "FILES;DEPENDS" ${ARGN})
  set(_outputs)
  foreach(_f ${A_FILES})
    get_filename_component(_name "${_f}" NAME)
    add_custom_command(OUTPUT "${A_FOLDER}/${_name}"
      COMMAND ${CMAKE_COMMAND} -E copy_if_different "${_f}" "${A_FOLDER}/${_name}"
      DEPENDS "${_f}" ${A_DEPENDS} VERBATIM)
    list(APPEND _outputs "${A_FOLDER}/${_name}")
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${_outputs})
endfunction()

# ALONE <entry> <test>: one more entry that runs only that test, first in a host
# of its own (for what only a run's first moments show).
function(qorta_managed_tests name)
  cmake_parse_arguments(A "WILL_FAIL" "" "SOURCES;REFERENCES;DEPENDS;ALONE" ${ARGN})
  set(_folder "${QORTA_MANAGED_OUTPUT}/tests/${name}/Managed")
  set(_engine "${QORTA_MANAGED_OUTPUT}/engine/QortaEngine.dll")
  qorta_managed_assembly(${name}_assembly OUTPUT "${QORTA_MANAGED_OUTPUT}/tests/${name}/${name}.dll"
    SOURCES ${A_SOURCES} REFERENCES "${_engine}" "${QORTA_NUNIT_FRAMEWORK}" ${A_REFERENCES}
    DEPENDS QortaEngine ${A_DEPENDS})
  qorta_managed_folder(${name}_folder FOLDER "${_folder}"
    FILES "${_engine}" "${QORTA_NUNIT_FRAMEWORK}" "${QORTA_NUNIT_CORE}" "${QORTA_NUNIT_CORE_INTERFACES}"
          "${QORTA_MANAGED_TEST_RUNNER}" "${QORTA_MANAGED_OUTPUT}/tests/${name}/${name}.dll" ${A_REFERENCES}
    DEPENDS QortaEngine QortaTestRunner ${name}_assembly ${A_DEPENDS})
  # The managed world does not run under the thread sanitizer's filtered pass.
  if(QORTA_BUILD_TESTS AND NOT QORTA_TEST_FILTER)
    add_test(NAME ${name} COMMAND qorta_managed_test_host "${_folder}" "${name}.dll")
    set_tests_properties(${name} PROPERTIES LABELS managed TIMEOUT 300 ENVIRONMENT "${QORTA_TEST_ENVIRONMENT}")
    if(A_WILL_FAIL)
      set_tests_properties(${name} PROPERTIES WILL_FAIL TRUE)
    endif()
    if(A_ALONE)
      list(GET A_ALONE 0 _entry)
      list(GET A_ALONE 1 _test)
      add_test(NAME ${_entry} COMMAND qorta_managed_test_host "${_folder}" "${name}.dll")
      set_tests_properties(${_entry} PROPERTIES LABELS managed TIMEOUT 120
                           ENVIRONMENT "${QORTA_TEST_ENVIRONMENT};QORTA_MANAGED_TESTS=${_test}")
    endif()
  endif()
endfunction()

add_subdirectory(${CMAKE_SOURCE_DIR}/managed ${CMAKE_BINARY_DIR}/managed-build)
