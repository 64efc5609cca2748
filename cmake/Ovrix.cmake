# Helpers that keep each module's CMakeLists.txt to a few lines.

# ovrix_pkg(<pkg-config name>...) -> imported targets PkgConfig::<name> (created once).
function(ovrix_pkg)
  foreach(name IN LISTS ARGN)
    string(MAKE_C_IDENTIFIER "${name}" id)
    if(NOT TARGET PkgConfig::${id})
      pkg_check_modules(${id} REQUIRED IMPORTED_TARGET GLOBAL ${name})
    endif()
  endforeach()
endfunction()

# Precompiled headers (when OVRIX_USE_PCH). Four are compiled once per build by small host targets and
# reused: the standard library for libraries and programs, the same with GoogleTest for test programs,
# and both again with the view runtime's headers for the targets that build views. Every target
# compiles with the flags the headers depend on (-pthread everywhere; the definitions that test
# programs add appear in no header); -Winvalid-pch makes a mismatch fail the build.
set(OVRIX_PCH_STD <algorithm> <array> <atomic> <cmath> <condition_variable> <cstdint> <cstdio> <cstdlib>
  <cstring> <deque> <filesystem> <fstream> <functional> <limits> <map> <memory> <mutex> <optional> <span>
  <string> <string_view> <thread> <utility> <variant> <vector>)
set(OVRIX_PCH_TESTS <gtest/gtest.h> <gmock/gmock.h>)
set(OVRIX_PCH_VIEWS "platform/ui/View.hpp" "platform/ui/Stacks.hpp" "platform/ui/Text.hpp"
  "platform/ui/Image.hpp" "platform/ui/Button.hpp" "platform/ui/State.hpp" "platform/ui/Environment.hpp"
  "platform/ui/ObservedObject.hpp" "platform/ui/GeometryReader.hpp")

function(ovrix_precompiled_headers)
  if(NOT OVRIX_USE_PCH)
    return()
  endif()
  set(source ${PROJECT_BINARY_DIR}/ovrix_pch_host.cpp)
  file(WRITE ${source} "")
  set(kinds std view_std)
  if(NOT OVRIX_FRAMEWORK_ONLY)
    list(APPEND kinds tests view_tests)
  endif()
  foreach(kind IN LISTS kinds)
    add_library(ovrix_pch_${kind} OBJECT ${source})
    # A precompiled header records the absolute paths of the headers it was made from: one taken
    # from the cache of another checkout would stand for that checkout's headers (or for files gone).
    set_target_properties(ovrix_pch_${kind} PROPERTIES CXX_COMPILER_LAUNCHER "")
    target_include_directories(ovrix_pch_${kind} PRIVATE ${PROJECT_SOURCE_DIR})
    set(headers ${OVRIX_PCH_STD})
    if(kind MATCHES "tests")
      target_link_libraries(ovrix_pch_${kind} PRIVATE GTest::gtest GTest::gmock)
      list(APPEND headers ${OVRIX_PCH_TESTS})
    endif()
    if(kind MATCHES "view")
      list(APPEND headers ${OVRIX_PCH_VIEWS})
    endif()
    target_precompile_headers(ovrix_pch_${kind} PRIVATE ${headers})
  endforeach()
endfunction()

# ovrix_use_pch(<target> <std|tests> [its dependencies...]): the variant with the view runtime's
# headers when one of the dependencies is the runtime, the screens or the gallery's screens.
function(ovrix_use_pch target kind)
  if(NOT OVRIX_USE_PCH)
    return()
  endif()
  foreach(dep IN LISTS ARGN)
    if(dep MATCHES "^(platform_ui|ovrix_ui|gallery_screens)$")
      set(kind view_${kind})
      break()
    endif()
  endforeach()
  target_precompile_headers(${target} REUSE_FROM ovrix_pch_${kind})
endfunction()

# ovrix_module(<target> [DEPS targets...] [PKGS pkg-config names...] [EXCLUDE file names...]
#              [LIBRARY OvrixKit|Simulator])
# A static library from every .cpp below the current folder (but the excluded ones). Headers are
# included by their path from the project root: #include "platform/foundation/FileError.hpp".
# Its objects are part of one of the installed package's libraries (cmake/Package.cmake): the
# framework's (the default) or the simulated phone's.
function(ovrix_module target)
  cmake_parse_arguments(M "" "LIBRARY" "DEPS;PKGS;EXCLUDE" ${ARGN})
  if(NOT M_LIBRARY)
    set(M_LIBRARY OvrixKit)
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(name IN LISTS M_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "/${name}$")
  endforeach()
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC Threads::Threads ${M_DEPS})
  ovrix_pkg(${M_PKGS})
  foreach(name IN LISTS M_PKGS)
    string(MAKE_C_IDENTIFIER "${name}" id)
    target_link_libraries(${target} PUBLIC PkgConfig::${id})
  endforeach()
  ovrix_use_pch(${target} std ${target} ${M_DEPS})
  set_property(GLOBAL APPEND PROPERTY OVRIX_PACKAGE_MODULES_${M_LIBRARY} ${target})
  set_property(GLOBAL APPEND PROPERTY OVRIX_PACKAGE_PKGS_${M_LIBRARY} ${M_PKGS})
endfunction()

# ovrix_support(<target> DEPS targets...)
# What tests, benchmarks and the programs in apps/ share beside the framework (testing/): a static
# library from every .cpp below the current folder, never part of the installed package, and not
# built at all with OVRIX_FRAMEWORK_ONLY.
function(ovrix_support target)
  if(OVRIX_FRAMEWORK_ONLY)
    return()
  endif()
  cmake_parse_arguments(S "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${S_DEPS})
  ovrix_use_pch(${target} std ${S_DEPS})
endfunction()

# ovrix_tests(<name> LABEL <label> DIR <folder>... DEPS targets... [TIMEOUT seconds] [EACH_CASE])
# One GoogleTest program from every .cpp below the folders. Each test suite is a CTest test
# `<name>.<Suite>` labelled <label> (most cases take less time than starting a process, above all
# under the sanitizers); EACH_CASE makes each test case a CTest test of its own instead, for programs
# whose cases are long. Without TIMEOUT, ctest's --timeout applies; a TIMEOUT, as on an idle machine,
# is stretched when CTest runs (cmake/TestTimeouts.cmake).
function(ovrix_tests name)
  if(OVRIX_FRAMEWORK_ONLY)
    return()
  endif()
  cmake_parse_arguments(T "EACH_CASE" "LABEL;TIMEOUT" "DIR;DEPS" ${ARGN})
  list(TRANSFORM T_DIR APPEND /*.cpp OUTPUT_VARIABLE patterns)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${patterns})
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${name} ${srcs})
  target_link_libraries(test_${name} PRIVATE ${T_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(test_${name} PRIVATE
    OVRIX_SOURCE_DIR="${PROJECT_SOURCE_DIR}" OVRIX_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
  ovrix_use_pch(test_${name} tests ${T_DEPS})
  if(T_EACH_CASE)
    gtest_discover_tests(test_${name}
      PROPERTIES LABELS ${T_LABEL} ENVIRONMENT OVRIX_AUDIO_OUTPUT=silent
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60)
    if(T_TIMEOUT)
      # Read after the file that lists the cases (test_<name>_TESTS).
      set(timeouts ${CMAKE_CURRENT_BINARY_DIR}/test_${name}_timeouts.cmake)
      file(WRITE ${timeouts} "include([==[${PROJECT_SOURCE_DIR}/cmake/TestTimeouts.cmake]==])\n"
                             "if(test_${name}_TESTS)\n  ovrix_scaled_timeout(${T_TIMEOUT} \${test_${name}_TESTS})\nendif()\n")
      set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${timeouts})
    endif()
    return()
  endif()
  set(suites ${CMAKE_CURRENT_BINARY_DIR}/test_${name}_suites.cmake)
  add_custom_command(TARGET test_${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D PROGRAM=$<TARGET_FILE:test_${name}> -D NAME=${name} -D LABEL=${T_LABEL}
            -D TIMEOUT=${T_TIMEOUT} -D OUT=${suites} -P ${PROJECT_SOURCE_DIR}/cmake/ListTestSuites.cmake
    BYPRODUCTS ${suites}
    VERBATIM)
  set(include ${CMAKE_CURRENT_BINARY_DIR}/test_${name}_include.cmake)
  file(WRITE ${include} "include([==[${PROJECT_SOURCE_DIR}/cmake/TestTimeouts.cmake]==])\n"
                        "if(EXISTS [==[${suites}]==])\n  include([==[${suites}]==])\n"
                        "else()\n  add_test(test_${name}_NOT_BUILT test_${name}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()

# ovrix_test_timeout(<seconds> <test>...): the TIMEOUT, as on an idle machine, of tests this directory
# added, stretched when CTest runs (cmake/TestTimeouts.cmake). CTest reads a directory's included
# files before its tests: the setting is read from a directory of its own, after this one, so this
# comes after the tests are added.
function(ovrix_test_timeout seconds)
  set(OVRIX_TIMEOUT_SECONDS ${seconds})
  set(OVRIX_TIMEOUT_TESTS ${ARGN})
  add_subdirectory(${PROJECT_SOURCE_DIR}/cmake/timeouts ${CMAKE_CURRENT_BINARY_DIR}/timeouts-${seconds})
endfunction()

# ovrix_benchmark(<name> SOURCES... DEPS targets...)
function(ovrix_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(bench_${name} ${B_SOURCES})
  target_link_libraries(bench_${name} PRIVATE ${B_DEPS} benchmark::benchmark benchmark::benchmark_main)
  ovrix_use_pch(bench_${name} std ${B_DEPS})
endfunction()
