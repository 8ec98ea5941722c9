# The program's edges as a user meets them, run headless with a data folder that holds the language text
# alone (one of the files the game starts from):
# - an option warning reaches the log as well as standard error;
# - a user folder that cannot be written (a plain file) is said once on standard error, and the run goes on;
# - a -level that names no level is refused before anything starts: the option list, status 2, no log;
# - SIGINT and SIGTERM close the program through its normal quit path (exit status 0, not 130 or 143).
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/data ${WORK}/user)
file(WRITE ${WORK}/data/stuff/english.txt "52 Loading\n")
set(run ${PROGRAM} -headless -data ${WORK}/data)

execute_process(COMMAND ${run} -frames 5 -bogus -user ${WORK}/user
                RESULT_VARIABLE result ERROR_VARIABLE err OUTPUT_QUIET TIMEOUT 60)
file(READ ${WORK}/user/Log.txt log)
string(FIND "${log}" "unknown option \"-bogus\"" at)
if(NOT result EQUAL 0 OR at EQUAL -1)
  message(FATAL_ERROR "exit code ${result}; the option warning is not in the log:\n${log}\n${err}")
endif()

file(WRITE ${WORK}/plain "not a folder")
execute_process(COMMAND ${run} -frames 5 -user ${WORK}/plain
                RESULT_VARIABLE result ERROR_VARIABLE err OUTPUT_QUIET TIMEOUT 60)
string(REGEX MATCHALL "nothing will be logged or saved" said "${err}")
list(LENGTH said times)
string(FIND "${err}" "${WORK}/plain" named)
if(NOT result EQUAL 0 OR NOT times EQUAL 1 OR named EQUAL -1)
  message(FATAL_ERROR "exit code ${result}; the unwritable user folder was said ${times} times:\n${err}")
endif()

foreach(level nosuch 127 c02_ "")
  file(REMOVE_RECURSE ${WORK}/user_level)
  file(MAKE_DIRECTORY ${WORK}/user_level)
  execute_process(COMMAND ${run} -frames 5 -user ${WORK}/user_level -level "${level}"
                  RESULT_VARIABLE result ERROR_VARIABLE err OUTPUT_QUIET TIMEOUT 60)
  string(FIND "${err}" "-level NAME|N" listed)
  if(NOT result EQUAL 2 OR listed EQUAL -1 OR EXISTS ${WORK}/user_level/Log.txt)
    message(FATAL_ERROR "-level \"${level}\": exit code ${result} (2 expected), the option list and no log:\n${err}")
  endif()
endforeach()

foreach(signal INT TERM)
  file(REMOVE ${WORK}/user/Log.txt)
  execute_process(COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/signal_after_loop.sh ${signal} ${WORK}/user/Log.txt
                          ${run} -lang 0 -step 0.0166667 -user ${WORK}/user
                  RESULT_VARIABLE result ERROR_VARIABLE err OUTPUT_QUIET TIMEOUT 90)
  file(READ ${WORK}/user/Log.txt log)
  string(FIND "${log}" "NewMode" looped)
  if(NOT result EQUAL 0 OR looped EQUAL -1)
    message(FATAL_ERROR "SIG${signal}: exit code ${result} (0 is the normal quit path):\n${log}\n${err}")
  endif()
endforeach()
