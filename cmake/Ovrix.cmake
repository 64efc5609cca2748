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

# ovrix_module(<target> [DEPS targets...] [PKGS pkg-config names...])
# A static library from every .cpp below the current folder. Headers are included by their path from
# the project root: #include "platform/foundation/FileError.hpp".
function(ovrix_module target)
  cmake_parse_arguments(M "" "" "DEPS;PKGS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC Threads::Threads ${M_DEPS})
  ovrix_pkg(${M_PKGS})
  foreach(name IN LISTS M_PKGS)
    string(MAKE_C_IDENTIFIER "${name}" id)
    target_link_libraries(${target} PUBLIC PkgConfig::${id})
  endforeach()
endfunction()

# ovrix_tests(<name> LABEL <label> DIR <folder>... DEPS targets...)
# One GoogleTest program from every .cpp below the folders; each test case is a CTest test labelled <label>.
function(ovrix_tests name)
  cmake_parse_arguments(T "" "LABEL" "DIR;DEPS" ${ARGN})
  list(TRANSFORM T_DIR APPEND /*.cpp OUTPUT_VARIABLE patterns)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${patterns})
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${name} ${srcs})
  target_link_libraries(test_${name} PRIVATE ${T_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(test_${name} PRIVATE
    OVRIX_SOURCE_DIR="${PROJECT_SOURCE_DIR}" OVRIX_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
  gtest_discover_tests(test_${name}
    PROPERTIES LABELS ${T_LABEL} ENVIRONMENT OVRIX_AUDIO_OUTPUT=silent
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60)
endfunction()

# ovrix_benchmark(<name> SOURCES... DEPS targets...)
function(ovrix_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(bench_${name} ${B_SOURCES})
  target_link_libraries(bench_${name} PRIVATE ${B_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
