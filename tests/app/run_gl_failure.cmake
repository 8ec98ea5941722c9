# Runs the program with its real window on a virtual display whose OpenGL is held at version 2.1, where
# no OpenGL 3.3 device can be made: it reports the fatal message and ends with a failure status before
# its loops start.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/data ${WORK}/user)
execute_process(COMMAND ${CMAKE_COMMAND} -E env MESA_GL_VERSION_OVERRIDE=2.1 ${ON_VIRTUAL_DISPLAY}
                        ${PROGRAM} -frames 60 -data ${WORK}/data -user ${WORK}/user
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
if(result EQUAL 0 OR NOT result MATCHES "^[0-9]+$")
  message(FATAL_ERROR "exit code ${result}, not a failure status\n${out}\n${err}")
endif()
file(READ ${WORK}/user/Log.txt log)
string(FIND "${log}" "Failed to create d3d device. Application will now exit" fatal_at)
if(fatal_at EQUAL -1)
  message(FATAL_ERROR "the device failure was not reported:\n${log}")
endif()
foreach(late "ZEDEBUG: NewLevel" "D3DERR_INVALIDDEVICE")
  string(FIND "${log}" "${late}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the program went on without its device (\"${late}\"):\n${log}")
  endif()
endforeach()
