# Run after a test program is built: writes OUT with one CTest test per GoogleTest suite of PROGRAM,
# named NAME.Suite, labelled LABEL, with TIMEOUT seconds when given (as on an idle machine, stretched
# by cmake/TestTimeouts.cmake, which the file that includes OUT has read).
#   cmake -D PROGRAM=... -D NAME=... -D LABEL=... -D TIMEOUT=... -D OUT=... -P ListTestSuites.cmake
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
  OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${result}):\n${listing}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
# A suite whose every test was skipped (nothing passed, nothing failed after the list of skipped ones).
set(skipped [==["\\[  PASSED  \\] 0 tests\\.\n\\[  SKIPPED \\] [0-9]+ tests?, listed below:\n(\\[  SKIPPED \\] [^\n]*\n)*$"]==])
set(script "")
foreach(line IN LISTS lines)
  # Suites start in the first column and end with a dot (typed suites add a comment).
  if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( +#.*)?$")
    set(suite "${CMAKE_MATCH_1}")
    string(APPEND script
      "add_test([==[${NAME}.${suite}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${NAME}.${suite}]==] PROPERTIES LABELS ${LABEL}"
      " ENVIRONMENT OVRIX_AUDIO_OUTPUT=silent SKIP_REGULAR_EXPRESSION ${skipped})\n")
    if(TIMEOUT)
      string(APPEND script "ovrix_scaled_timeout(${TIMEOUT} [==[${NAME}.${suite}]==])\n")
    endif()
  endif()
endforeach()
file(WRITE "${OUT}" "${script}")
