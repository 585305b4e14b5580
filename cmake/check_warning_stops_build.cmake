# Run by the test BuildOptions.ANewWarningStopsTheBuild: compiles a small file holding an unused
# variable with the options every source of the project gets and passes only when the compiler
# refuses it for that warning. COMPILER, FLAGS (separated by "|") and WORK_DIR come from
# tests/CMakeLists.txt.
string(REPLACE "|" ";" FLAGS "${FLAGS}")
set(source "${WORK_DIR}/unused_variable.cpp")
file(WRITE "${source}" "int probe()\n{\n  int unused = 1;\n  return 0;\n}\n")
execute_process(
  COMMAND "${COMPILER}" ${FLAGS} -c "${source}" -o "${WORK_DIR}/unused_variable.o"
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(result EQUAL 0)
  message(FATAL_ERROR "a file with an unused variable compiled; the build does not stop on a "
    "warning (is KORVA_WERROR off?)\n${output}")
endif()
if(NOT output MATCHES "-Werror=unused-variable")
  message(FATAL_ERROR "the compiler refused the file, but not for the unused variable:\n${output}")
endif()
