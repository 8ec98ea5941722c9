# Writes the sample world with its writer and plays it headless: the program must exit 0, load and start
# the story level, and write no error line.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/user)
execute_process(COMMAND ${WRITER} ${WORK}/data RESULT_VARIABLE written OUTPUT_QUIET ERROR_VARIABLE writer_err
                TIMEOUT 60)
if(NOT written EQUAL 0)
  message(FATAL_ERROR "the sample-world writer failed (${written}):\n${writer_err}")
endif()
execute_process(COMMAND ${PROGRAM} -headless -data ${WORK}/data -user ${WORK}/user -level c01_a -step 0.0166667
                        -frames 120
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "exit code ${result}\n${out}\n${err}")
endif()
file(READ ${WORK}/user/Log.txt log)
string(FIND "${log}" "Finished level load for level:" loaded_at)
if(loaded_at EQUAL -1)
  message(FATAL_ERROR "the story level did not load:\n${log}")
endif()
string(FIND "${log}" "ZEERROR" error_at)
if(NOT error_at EQUAL -1)
  message(FATAL_ERROR "the run reported an error:\n${log}")
endif()
