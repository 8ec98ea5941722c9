# Runs the program headless for 600 frames with an empty user folder and a data folder that holds the
# language text alone (one of the files the game starts from, so the start goes on without the rest), its
# language given so the start-up screens (about 410 passes) go on to the titles, and checks that it exits
# 0, writes its log with the level and mode traces and a resident memory sample every 100 frames, and
# reports each missing file once. A data folder that holds none of those files is refused.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/data ${WORK}/user)
file(WRITE ${WORK}/data/stuff/english.txt "52 Loading\n")
execute_process(COMMAND ${PROGRAM} -headless -lang 0 -frames 600 -step 0.0166667 -memory 100 -data ${WORK}/data
                        -user ${WORK}/user
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "exit code ${result}\n${out}\n${err}")
endif()
file(READ ${WORK}/user/Log.txt log)
string(FIND "${log}" "-- Log Started --" at)
if(NOT at EQUAL 0)
  message(FATAL_ERROR "Log.txt does not start with the banner:\n${log}")
endif()

# Counts the lines of the log that contain text.
function(count_lines text out)
  string(REGEX MATCHALL "[^\n]*${text}[^\n]*" found "${log}")
  list(LENGTH found n)
  set(${out} ${n} PARENT_SCOPE)
endfunction()

count_lines("ZEDEBUG: NewLevel" levels)
count_lines("ZEDEBUG: NewMode" modes)
if(NOT levels EQUAL 1 OR NOT modes EQUAL 1)
  message(FATAL_ERROR "expected one NewLevel and one NewMode trace, found ${levels} and ${modes}:\n${log}")
endif()
string(FIND "${log}" "ZEDEBUG: NewLevel" level_at)
string(FIND "${log}" "ZEDEBUG: NewMode" mode_at)
if(mode_at LESS level_at)
  message(FATAL_ERROR "NewMode comes before NewLevel:\n${log}")
endif()

# The memory samples fall on frames 100 to 600, each with a size.
string(REGEX MATCHALL "memory at frame [0-9]+: [0-9]+ kB resident" samples "${log}")
string(REGEX REPLACE "memory at frame ([0-9]+): [0-9]+ kB resident" "\\1" sampled_frames "${samples}")
if(NOT "${sampled_frames}" STREQUAL "100;200;300;400;500;600")
  message(FATAL_ERROR "expected memory samples at frames 100 to 600, found \"${samples}\":\n${log}")
endif()

# Each missing file is reported once.
foreach(name "Audio\\\\Audio.cfg" "stuff\\\\general.ptl" "stuff\\\\char.ptl" "levels\\\\titles\\\\titles.gsc"
             "stuff\\\\pc_legal.gsc" "stuff\\\\tamo_font_06.fnt")
  count_lines("cannot open \"${name}\"" n)
  if(NOT n EQUAL 1)
    message(FATAL_ERROR "\"${name}\" reported ${n} times, not once:\n${log}")
  endif()
endforeach()
string(FIND "${log}" "ZEERROR" error_at)
if(NOT error_at EQUAL -1)
  message(FATAL_ERROR "the run reported an error:\n${log}")
endif()

# An empty data folder holds none of the files the game starts from (the start-up font, the language text
# and legal screen, the titles' scene), started as a player starts it (the program's own clock): standard
# error's first line and the log name the folder and those files, and with no window to show the message
# the run ends at once, before its first frame (a memory sample every frame would say otherwise), with a
# failure status.
file(MAKE_DIRECTORY ${WORK}/nodata ${WORK}/user_nodata)
execute_process(COMMAND ${PROGRAM} -headless -lang 0 -memory 1 -data ${WORK}/nodata -user ${WORK}/user_nodata
                RESULT_VARIABLE refused OUTPUT_QUIET ERROR_VARIABLE refused_err TIMEOUT 60)
file(READ ${WORK}/user_nodata/Log.txt refused_log)
if(NOT refused EQUAL 1)
  message(FATAL_ERROR "an empty data folder gave exit code ${refused}, not 1\n${refused_err}")
endif()
string(CONCAT refusal "the data folder ${WORK}/nodata holds none of the files the game starts from "
       "(stuff\\tamo_font_06.fnt, stuff\\english.txt, stuff\\pc_legal.gsc, levels\\titles\\titles.gsc)")
string(REGEX MATCH "^[^\n]*" first_line "${refused_err}")
foreach(said first_line refused_log)
  string(FIND "${${said}}" "${refusal}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${said} does not say \"${refusal}\":\n${${said}}")
  endif()
endforeach()
foreach(unwanted "NewLevel" "memory at frame")
  string(FIND "${refused_log}" "${unwanted}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "a run from an empty data folder went on (\"${unwanted}\"):\n${refused_log}")
  endif()
endforeach()

# A malformed option is refused before anything runs.
execute_process(COMMAND ${PROGRAM} -frames ten RESULT_VARIABLE bad OUTPUT_QUIET ERROR_VARIABLE bad_err TIMEOUT 60)
if(NOT bad EQUAL 2)
  message(FATAL_ERROR "a malformed option gave exit code ${bad}, not 2\n${bad_err}")
endif()

# A headless run opens none of the libraries of the back ends it does not start: SDL, the window system,
# OpenGL and the movie decoders stay unmapped (the loader's own list of the libraries it starts). The font
# libraries are not among them: every start looks for the text font's file on a thread of its own.
execute_process(COMMAND ${CMAKE_COMMAND} -E env LD_DEBUG=libs ${PROGRAM} -headless -frames 1 -data ${WORK}/data
                        -user ${WORK}/user
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE loader TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the one-frame run gave exit code ${result}\n${loader}")
endif()
string(REGEX MATCHALL "calling init: [^\n]*" started "${loader}")
if(NOT started)
  message(FATAL_ERROR "the loader listed no library it started:\n${loader}")
endif()
foreach(library libSDL2 libGL libGLX libX11 libxcb libwayland-client libasound libpulse libavcodec libavformat)
  if("${started}" MATCHES "/${library}[.-][^;]*")
    message(FATAL_ERROR "a headless run started ${CMAKE_MATCH_0}")
  endif()
endforeach()
