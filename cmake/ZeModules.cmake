# One static library per source folder, one GoogleTest program per test folder, one program per benchmark.
# Sources are collected from the folder so that adding a module needs no edit here.
#
# The libraries call each other both ways where the system does (the game's subsystems serve each other,
# the entry point calls the game's main routine), so programs link them all as one group that the
# linker rescans: ze_all.

function(ze_library name)
  cmake_parse_arguments(ARG "RECURSE" "" "DEPS" ${ARGN})
  if(ARG_RECURSE)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    set_property(GLOBAL APPEND PROPERTY ZE_LIBRARIES ${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
  set_property(GLOBAL APPEND PROPERTY ZE_ALL_TARGETS ${name})
endfunction()

# Called once every library is declared.
function(ze_make_link_group)
  get_property(libraries GLOBAL PROPERTY ZE_LIBRARIES)
  get_property(targets GLOBAL PROPERTY ZE_ALL_TARGETS)
  list(JOIN libraries "," grouped)
  add_library(ze_all INTERFACE)
  target_link_libraries(ze_all INTERFACE "$<LINK_GROUP:RESCAN,${grouped}>")
  # Interface libraries carry only include folders and external dependencies.
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      target_link_libraries(ze_all INTERFACE ${target})
    endif()
  endforeach()
endfunction()

function(ze_test name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ze_test_support ze_all GTest::gtest GTest::gtest_main Threads::Threads)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "ZE_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp")
endfunction()

function(ze_benchmark name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE ze_all benchmark::benchmark Threads::Threads)
  # Built with every configuration so it keeps compiling; the smoke run only checks that it runs.
  add_test(NAME ${name}_smoke COMMAND ${name} --benchmark_min_time=0.001)
  set_tests_properties(${name}_smoke PROPERTIES LABELS bench)
endfunction()
