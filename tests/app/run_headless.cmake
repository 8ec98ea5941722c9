# Runs the program with empty data and user folders and checks that it exits 0 and writes its log.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/data ${WORK}/user)
execute_process(COMMAND ${PROGRAM} -headless -frames 10 -data ${WORK}/data -user ${WORK}/user
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "exit code ${result}\n${out}\n${err}")
endif()
file(READ ${WORK}/user/Log.txt log)
string(FIND "${log}" "-- Log Started --" at)
if(NOT at EQUAL 0)
  message(FATAL_ERROR "Log.txt does not start with the banner:\n${log}")
endif()
