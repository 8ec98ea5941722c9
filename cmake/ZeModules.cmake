# One static library per source folder, one GoogleTest program per test folder, one program per benchmark.
# Sources are collected from the folder so that adding a module needs no edit here.
#
# The libraries form tiers, lowest first: platform; engine core; engine render; engine scene and engine pc
# side by side; the game tier (game, levels, actors, ai, frontend, editors); the game loop; the program.
# Each library names the libraries below it that it uses (DEPS), and a program links only what it names,
# so a call upward is an undefined symbol at link time. Only the game tier's libraries call each other
# freely: they are linked as one group that the linker rescans (ze_game_tier).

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
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# The game tier as one library: its members, rescanned as a group, and what they stand on.
function(ze_game_tier)
  set(members ${ARGN})
  set(archives "")
  foreach(member ${members})
    get_target_property(type ${member} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
      list(APPEND archives ${member})
    endif()
  endforeach()
  list(JOIN archives "," grouped)
  add_library(ze_game_tier INTERFACE)
  target_link_libraries(ze_game_tier INTERFACE "$<LINK_GROUP:RESCAN,${grouped}>" ${members})
endfunction()

# A test folder's program links its own tier (LIBS) and the test support; nothing above. The program is
# one test: its cases run in one process (each case in a process of its own cost a sanitizer start-up
# per case, most of the test time), and a failure prints the cases that failed. A program whose cases add up
# to minutes is dealt over SHARDS entries instead (ze_test_shards).
function(ze_test name)
  cmake_parse_arguments(ARG "" "SHARDS" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} ze_test_support GTest::gtest GTest::gtest_main Threads::Threads)
  if(ARG_SHARDS)
    ze_test_shards(${name} ${name} * ${ARG_SHARDS})
  else()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "ZE_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp")
  endif()
endfunction()

# The cases of a test program that match the filter, dealt over ctest entries NAME_0 to NAME_<shards - 1>
# (GoogleTest's sharding: every case runs in exactly one of them), so that cases that each play the game
# for long add up to no entry that runs long on a busy machine.
function(ze_test_shards name program filter shards)
  math(EXPR last "${shards} - 1")
  foreach(shard RANGE ${last})
    add_test(NAME ${name}_${shard} COMMAND ${program} --gtest_filter=${filter})
    set_tests_properties(${name}_${shard} PROPERTIES ENVIRONMENT
                         "ZE_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp;GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${shard}")
  endforeach()
endfunction()

function(ze_benchmark name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE game_loop benchmark::benchmark Threads::Threads)
  # Built with every configuration so it keeps compiling; the smoke run only checks that it runs. A minimum
  # time of zero runs each benchmark once, one iteration: a longer minimum makes the library call the
  # benchmark again with more iterations, which repeats its set-up (device, level, fixture files) for
  # nothing the smoke run looks at.
  add_test(NAME ${name}_smoke COMMAND ${name} --benchmark_min_time=0)
  set_tests_properties(${name}_smoke PROPERTIES LABELS bench)
endfunction()
