# Runs a test program's cases that need the system's fonts (FILTER) under a font configuration that names
# no font folder, as on a machine where the fonts the set-up installs are missing. Every case must fail,
# none skip or pass: a machine without the fonts never passes for one that has them.
set(config ${WORK}/no_fonts.conf)
file(WRITE ${config} "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
                     "  <cachedir>${WORK}/no_fonts_cache</cachedir>\n</fontconfig>\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E env FONTCONFIG_FILE=${config} ZE_TEST_TMP=${WORK}/test-tmp
                        ${PROGRAM} --gtest_filter=${FILTER}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 240)
if(result EQUAL 0 OR NOT out MATCHES "\\[  FAILED  \\]" OR out MATCHES "\\[  SKIPPED \\]"
   OR out MATCHES "\\[       OK \\]")
  message(FATAL_ERROR "without the system's fonts the cases did not all fail (exit code ${result}):\n${out}\n${err}")
endif()
