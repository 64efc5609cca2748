# Read by CTest as it reads the tests, not by CMake: a test's TIMEOUT is written as on an idle
# machine and stretched by OVRIX_TEST_TIME_SCALE, how much slower the machine runs now, which
# scripts/test measures once for its run (docs/conventions.md, "Time limits"). Unset or not a
# number: 1, as on an idle machine.
#   ovrix_scaled_timeout(<seconds> <test>...)
function(ovrix_scaled_timeout seconds)
  # CTest counts in whole numbers: the scale in tenths, from 1 to 10 as the tests' own limits take it.
  set(tenths 10)
  if("$ENV{OVRIX_TEST_TIME_SCALE}" MATCHES "^([0-9]+)(\\.([0-9]))?[0-9]*$")
    set(digit "${CMAKE_MATCH_3}")
    if(digit STREQUAL "")
      set(digit 0)
    endif()
    math(EXPR tenths "${CMAKE_MATCH_1} * 10 + ${digit}")
    if(tenths LESS 10)
      set(tenths 10)
    elseif(tenths GREATER 100)
      set(tenths 100)
    endif()
  endif()
  math(EXPR scaled "(${seconds} * ${tenths} + 9) / 10")
  set_tests_properties(${ARGN} PROPERTIES TIMEOUT ${scaled})
endfunction()
