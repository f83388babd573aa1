# GoogleTest programs as CTest sees them, for the host and the Windows build.
#
# A test passes only on GoogleTest's own report that it ran and passed, never
# on the exit status alone: a test during which the process ends with status
# 0 (the recovery routine's end-the-process path, for one) prints no report
# and fails. Each program also runs whole, once, as the test <target>.whole
# (label "whole", never beside another test), so that a test that ends the
# program, or that depends on what another test left behind, fails the run.
#
#   sfx_add_gtest_program(target [SERIAL] [ENVIRONMENT var=value...] [TIMEOUT s]
#                         [DISCOVERY discovery arguments...])
# SERIAL runs each of the program's tests with no other test beside it.

include(GoogleTest)

# One test run alone: its report ends with exactly one passed test.
set(SFX_GTEST_PASS_PATTERN "\\[  PASSED  \\] 1 test\\.")
# The whole program: every test it ran passed, and it ran to its report.
set(SFX_GTEST_WHOLE_PASS_PATTERN "\\[  PASSED  \\] [0-9]+ tests?\\.")
set(SFX_GTEST_FAIL_PATTERN "\\[  FAILED  \\]")

function(sfx_add_gtest_program target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "SERIAL" "TIMEOUT" "ENVIRONMENT;DISCOVERY")
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  set(environment_property)
  if(ARG_ENVIRONMENT)
    set(environment_property ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
  set(serial_property)
  if(ARG_SERIAL)
    set(serial_property RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${target} ${ARG_DISCOVERY}
    PROPERTIES TIMEOUT ${ARG_TIMEOUT}
               ${serial_property}
               ${environment_property}
               PASS_REGULAR_EXPRESSION "${SFX_GTEST_PASS_PATTERN}"
               FAIL_REGULAR_EXPRESSION "${SFX_GTEST_FAIL_PATTERN}")
  add_test(NAME ${target}.whole COMMAND ${target})
  set_tests_properties(${target}.whole PROPERTIES
    TIMEOUT 900
    LABELS whole
    RUN_SERIAL TRUE
    ${environment_property}
    PASS_REGULAR_EXPRESSION "${SFX_GTEST_WHOLE_PASS_PATTERN}"
    FAIL_REGULAR_EXPRESSION "${SFX_GTEST_FAIL_PATTERN}")
endfunction()
