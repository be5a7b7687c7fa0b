# Runs a scenario that must fail and checks how: the exit code and a piece of its message.
execute_process(COMMAND ${RUNNER} ${FOLDERS} ${SCRIPT} RESULT_VARIABLE code ERROR_VARIABLE errors OUTPUT_QUIET)
if(NOT code STREQUAL EXPECTED_CODE)
  message(FATAL_ERROR "exit code ${code}, expected ${EXPECTED_CODE}; stderr:\n${errors}")
endif()
string(FIND "${errors}" "${EXPECTED_MESSAGE}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "stderr lacks '${EXPECTED_MESSAGE}':\n${errors}")
endif()
