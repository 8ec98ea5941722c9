# Runs the program headless from a folder of its own with relative -data, -user and -pads names: they
# name what lies in that folder, not beside the program. The log names both roots, and a data folder
# that does not exist is reported once, and refused as a folder without the game's data.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/run/mydata)
# One of the files the game starts from, so that the start goes on without the rest.
file(WRITE ${WORK}/run/mydata/stuff/english.txt "52 Loading\n")
file(REAL_PATH ${WORK}/run run)
file(WRITE ${run}/pads.txt "0 pad 0 plug\n10 key 0x39 down\n")

execute_process(COMMAND ${PROGRAM} -headless -frames 30 -step 0.0166667 -data mydata -user myuser -pads pads.txt
                WORKING_DIRECTORY ${run} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "exit code ${result}\n${out}\n${err}")
endif()
if(NOT EXISTS ${run}/myuser/Log.txt)
  message(FATAL_ERROR "no Log.txt in the user folder named from the starting folder\n${err}")
endif()
file(READ ${run}/myuser/Log.txt log)
foreach(line "data folder: ${run}/mydata" "user folder: ${run}/myuser" "pads file \"${run}/pads.txt\": 2 changes")
  string(FIND "${log}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the log does not say \"${line}\":\n${log}")
  endif()
endforeach()
foreach(fault "ZEERROR" "does not exist")
  string(FIND "${log}" "${fault}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the log reports \"${fault}\":\n${log}")
  endif()
endforeach()

# A data folder that is not there: said once, by its name from the starting folder, and the run ends with
# a failure status before any level (nothing the game starts from is there).
execute_process(COMMAND ${PROGRAM} -headless -lang 0 -frames 480 -step 0.0166667 -data absent -user myuser
                WORKING_DIRECTORY ${run} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
if(result EQUAL 0 OR NOT result MATCHES "^[0-9]+$")
  message(FATAL_ERROR "a missing data folder gave exit code ${result}, not a failure status\n${out}\n${err}")
endif()
file(READ ${run}/myuser/Log.txt log)
string(REGEX MATCHALL "[^\n]*data folder ${run}/absent does not exist[^\n]*" found "${log}")
list(LENGTH found n)
if(NOT n EQUAL 1)
  message(FATAL_ERROR "the missing data folder was reported ${n} times, not once:\n${log}")
endif()
string(FIND "${log}" "the data folder ${run}/absent holds none of the files the game starts from" refused_at)
string(FIND "${log}" "ZEDEBUG: NewMode" mode_at)
if(refused_at EQUAL -1 OR NOT mode_at EQUAL -1)
  message(FATAL_ERROR "the missing data folder was not refused before the loops:\n${log}")
endif()
