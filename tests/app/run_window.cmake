# Runs the program with its real window on a virtual display through the start-up screens (its language
# given) into the titles: it opens the SDL window and quits through the window's close path when the frame
# count is reached. The data folder holds the language text alone, one of the files the game starts from.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/data ${WORK}/user)
file(WRITE ${WORK}/data/stuff/english.txt "52 Loading\n")
execute_process(COMMAND ${ON_VIRTUAL_DISPLAY} ${PROGRAM} -lang 0 -step 0.0166667 -frames 480 -data ${WORK}/data
                        -user ${WORK}/user
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "exit code ${result}\n${out}\n${err}")
endif()
file(READ ${WORK}/user/Log.txt log)
string(FIND "${log}" "window: using the sdl back end" sdl_at)
string(FIND "${log}" "Direct3D: using the gl back end" gl_at)
string(FIND "${log}" "ZEDEBUG: NewMode" mode_at)
if(sdl_at EQUAL -1 OR gl_at EQUAL -1 OR mode_at EQUAL -1)
  message(FATAL_ERROR "the window or the loops did not start:\n${log}")
endif()
