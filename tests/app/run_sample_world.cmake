# Writes the sample world with its writer and plays it headless twice with the same scripted input (PADS, a
# script the writer puts beside the world; walk.pads unless given, "none" for no script) from LEVEL (the
# start-up screens when not given), in language LANG when given, at the fixed step STEP (1/60 s unless
# given; "none" runs on the program's own clock): each run must exit 0, write the TRACES in order and no
# error line; at a fixed step the two logs must be the same
# (the run is deterministic) once the folders and buffer addresses that differ between runs are masked. The
# stream tracks' refills, which a sound thread would make at its own times, follow the frames on the
# headless sound device, so their lines come at the same frames in both runs.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${WRITER} ${WORK}/data RESULT_VARIABLE written OUTPUT_QUIET ERROR_VARIABLE writer_err
                TIMEOUT 60)
if(NOT written EQUAL 0)
  message(FATAL_ERROR "the sample-world writer failed (${written}):\n${writer_err}")
endif()

if(NOT DEFINED PADS)
  set(PADS walk.pads)
endif()
if(NOT DEFINED STEP)
  set(STEP 0.0166667)
endif()
set(options)
if(DEFINED LEVEL)
  list(APPEND options -level ${LEVEL})
endif()
if(DEFINED LANG)
  list(APPEND options -lang ${LANG})
endif()
if(NOT STEP STREQUAL "none")
  list(APPEND options -step ${STEP})
endif()
if(NOT PADS STREQUAL "none")
  list(APPEND options -pads ${WORK}/data/${PADS})
endif()

function(play run)
  file(MAKE_DIRECTORY ${WORK}/${run})
  execute_process(COMMAND ${PROGRAM} -headless -data ${WORK}/data -user ${WORK}/${run} ${options} -frames ${FRAMES}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 300)
  file(READ ${WORK}/${run}/Log.txt log)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${run}: exit code ${result}\n${out}\n${err}\n${log}")
  endif()
  string(FIND "${log}" "ZEERROR" error_at)
  if(NOT error_at EQUAL -1)
    message(FATAL_ERROR "${run}: the run reported an error:\n${log}")
  endif()
  # The traces that must come, in this order.
  set(from 0)
  foreach(trace ${TRACES})
    string(SUBSTRING "${log}" ${from} -1 rest)
    string(FIND "${rest}" "${trace}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${run}: no \"${trace}\" after the traces before it:\n${log}")
    endif()
    math(EXPR from "${from} + ${at} + 1")
  endforeach()
  string(REPLACE "${WORK}/${run}" "<user>" log "${log}")
  string(REGEX REPLACE "0x[0-9a-fA-F]+" "<address>" log "${log}")
  set(${run}_log "${log}" PARENT_SCOPE)
endfunction()

play(first)
if(STEP STREQUAL "none")
  return()  # frame times from the clock: the second run's frames would not match the first's
endif()
play(second)
if(NOT first_log STREQUAL second_log)
  file(WRITE ${WORK}/first.masked.txt "${first_log}")
  file(WRITE ${WORK}/second.masked.txt "${second_log}")
  message(FATAL_ERROR "two runs with the same input wrote different logs: compare ${WORK}/first.masked.txt and "
                      "${WORK}/second.masked.txt")
endif()
