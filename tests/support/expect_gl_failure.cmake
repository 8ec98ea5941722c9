# Runs a test program's OpenGL cases (FILTER) on a virtual display whose OpenGL is held at version 2.1,
# where no OpenGL 3.3 context can be made. The cases must fail, not skip: a display without a usable
# OpenGL never passes for one that works.
execute_process(COMMAND ${CMAKE_COMMAND} -E env MESA_GL_VERSION_OVERRIDE=2.1 ${ON_VIRTUAL_DISPLAY}
                        ${PROGRAM} --gtest_filter=${FILTER}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
if(result EQUAL 0 OR NOT out MATCHES "\\[  FAILED  \\]" OR out MATCHES "\\[  SKIPPED \\]")
  message(FATAL_ERROR "without OpenGL 3.3 the cases did not fail (exit code ${result}):\n${out}\n${err}")
endif()
