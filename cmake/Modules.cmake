# Helpers that turn a folder into a static library and its *_test.cpp files into
# GoogleTest executables, one per folder that holds tests.

set(ARCADE_WARNINGS -Wall -Wextra -Wpedantic -Wno-unused-parameter)

function(arcade_apply_flags target)
  target_compile_options(${target} PRIVATE ${ARCADE_WARNINGS})
  if(ARCADE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(ARCADE_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                             -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
    if(ARCADE_FUZZ)
      # clang 14 cannot emit coroutine frames with coverage and the function-type check
      # together ("Cannot represent a difference across sections").
      target_compile_options(${target} PRIVATE -fno-sanitize=function)
    endif()
  endif()
endfunction()

# arcade_library(NAME DIR folder [EXCLUDE subfolders...] DEPS targets...)
# Sources: every .cpp below the folder except *_test.cpp and the excluded subfolders or
# files (given relative to the folder; they belong to libraries of their own). Tests: one executable per
# folder holding *_test.cpp files, named after the folder ("engine/core" -> engine_core_tests).
function(arcade_library name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS;EXCLUDE" ${ARGN})
  set(dir ${CMAKE_SOURCE_DIR}/${ARG_DIR})
  if(NOT EXISTS ${dir})
    return()
  endif()
  file(GLOB_RECURSE all_sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  foreach(sub ${ARG_EXCLUDE})
    list(FILTER all_sources EXCLUDE REGEX "^${dir}/${sub}(/|$)")
  endforeach()
  set(sources)
  set(tests)
  foreach(src ${all_sources})
    if(src MATCHES "_test\\.cpp$")
      list(APPEND tests ${src})
    else()
      list(APPEND sources ${src})
    endif()
  endforeach()

  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    arcade_apply_flags(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
  set_property(GLOBAL APPEND PROPERTY ARCADE_LIBRARIES ${name})

  if(ARCADE_TESTS AND tests)
    set_property(GLOBAL APPEND PROPERTY ARCADE_TEST_LIBS ${name})
    set_property(GLOBAL PROPERTY ARCADE_TESTS_${name} ${tests})
  endif()
endfunction()

# Called once after every library exists, so any test may link the shared test support.
function(arcade_add_tests)
  get_property(libs GLOBAL PROPERTY ARCADE_TEST_LIBS)
  foreach(name ${libs})
    get_property(tests GLOBAL PROPERTY ARCADE_TESTS_${name})
    set(folders)
    foreach(t ${tests})
      get_filename_component(f ${t} DIRECTORY)
      list(APPEND folders ${f})
    endforeach()
    list(REMOVE_DUPLICATES folders)
    foreach(f ${folders})
      file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${f})
      string(REPLACE "/" "_" exe ${rel})
      set(exe ${exe}_tests)
      set(folder_tests)
      foreach(t ${tests})
        get_filename_component(tf ${t} DIRECTORY)
        if(tf STREQUAL f)
          list(APPEND folder_tests ${t})
        endif()
      endforeach()
      add_executable(${exe} ${folder_tests})
      target_link_libraries(${exe} PRIVATE ${name} GTest::gmock GTest::gtest_main)
      if(TARGET arcade_testing AND NOT name STREQUAL "arcade_testing")
        target_link_libraries(${exe} PRIVATE arcade_testing)
      endif()
      # Tests above the engine also get the framework's test support (the state reset).
      if(TARGET arcade_testing_framework AND NOT name MATCHES "^(engine_|arcade_testing)")
        target_link_libraries(${exe} PRIVATE arcade_testing_framework)
      endif()
      arcade_apply_flags(${exe})
      gtest_discover_tests(${exe}
        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "ARCADE_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
    endforeach()
  endforeach()
endfunction()

# A CTest entry NAME that runs the test executable TARGET (only the cases matching FILTER,
# when given) under xvfb-run, for the tests that skip without a display. Under the
# sanitizers leak checking is off: Mesa's software driver and libdbus keep small blocks to
# the end of the process.
function(arcade_xvfb_test name target)
  cmake_parse_arguments(XVFB "" "FILTER" "" ${ARGN})
  set(filter)
  if(XVFB_FILTER)
    set(filter --gtest_filter=${XVFB_FILTER})
  endif()
  add_test(NAME ${name} COMMAND xvfb-run -a $<TARGET_FILE:${target}> ${filter}
           WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  # The same environment as the discovered entries: the assets are found from a build
  # folder anywhere, not only below the source tree.
  set(environment "ARCADE_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  if(ARCADE_SANITIZE)
    list(APPEND environment ASAN_OPTIONS=detect_leaks=0)
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}")
endfunction()
