include(${CMAKE_CURRENT_LIST_DIR}/layers.cmake)

# Files a unity build (WORK_UNITY_BUILD) compiles alone, outside the
# batches of their folder: each defines, in its anonymous namespace, a
# name that a neighbour defines as well (kHelp, kWidth, Column), which one
# joined translation unit would see twice.
#
#   work_unity_alone(<file>...)
function(work_unity_alone)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# One library per folder: every source file in the folder belongs to it, so
# adding a file needs no edit here. What it links and includes is checked
# against the layers (cmake/layers.cmake).
#
#   work_library(<target> [LINKS <targets>...])
function(work_library target)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  work_check_layers(${target} "${sources};${headers}" "${ARG_LINKS}")
  if(sources)
    add_library(${target} STATIC ${sources} ${headers})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_LINKS})
  else()
    # A folder that has no code yet still gives its target, so that the
    # targets above it link as they will later.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_LINKS})
  endif()
endfunction()

# What the code of every test program is built with: its fixtures, the
# folder of its settings (a test that reaches the settings store without a
# file of its own writes into the build tree, never the user's
# configuration: tests/test_main.cpp), the sanitizers' suppressions. The
# tests' own code is built for debugging rather than speed: -Og compiles it
# in half the time -O2 takes (their GoogleTest macros are most of the
# build), and the libraries they test keep the build's optimisation. Its
# debugging information is line tables only (-g1): a failure's backtrace
# keeps its files, lines and functions, and the compiler spends a quarter
# less time than on full information about every GoogleTest type.
function(work_test_settings target)
  target_compile_definitions(${target} PRIVATE
    WORK_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
    WORK_TEST_CONFIG="${CMAKE_BINARY_DIR}/test-config"
    WORK_TSAN_SUPPRESSIONS="${PROJECT_SOURCE_DIR}/tests/tsan.supp"
    WORK_LSAN_SUPPRESSIONS="${PROJECT_SOURCE_DIR}/tests/lsan.supp")
  target_compile_options(${target} PRIVATE -Og $<$<CONFIG:RelWithDebInfo,Debug>:-g1>)
endfunction()

# One test program per folder of tests/, each test case registered with
# CTest; its main is work_test_main's (tests/CMakeLists.txt).
#
#   work_tests(<target> [SERVER | SERVER_FILTER <pattern>] [SERVER_ALONE <pattern>] [LINKS <targets>...])
include(GoogleTest)
find_package(GTest REQUIRED)
function(work_tests target)
  cmake_parse_arguments(ARG "SERVER" "SERVER_FILTER;SERVER_ALONE" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_LINKS} work_test_main work_test_support GTest::gtest GTest::gmock)
  work_test_settings(${target})
  # Labelled by program, so that CTest runs one program's tests (-L store_tests).
  # A program built under a sanitizer on a busy machine takes more than the
  # five seconds CMake allows by default to list its tests.
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                       PROPERTIES LABELS ${target})
  # SERVER: the program's tests once more with the store on a PostgreSQL
  # server, named "….server": the run's shared one (tests/CMakeLists.txt),
  # a database of its own each test (tests/support/pg_server.h).
  # SERVER_FILTER: only the tests its GoogleTest filter names, where the
  # whole program on a server would cost more time than it tells (the
  # writes, locks and copies of the store, not every window once more).
  # SERVER_ALONE: the tests its filter names run on a server of their own,
  # started by the test: they count what other databases' commits on a
  # shared server would change (the server's commit stamp, a read ahead's
  # statements).
  if(ARG_SERVER OR DEFINED ARG_SERVER_FILTER)
    if(DEFINED ARG_SERVER_FILTER)
      set(shared "${ARG_SERVER_FILTER}")
    else()
      set(shared "*")
    endif()
    if(DEFINED ARG_SERVER_ALONE)
      gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 TEST_SUFFIX .server
                           TEST_FILTER "${ARG_SERVER_ALONE}"
                           PROPERTIES LABELS server:${target} ENVIRONMENT WORK_TEST_ENGINE=server)
      if(shared MATCHES "-")
        set(shared "${shared}:${ARG_SERVER_ALONE}")
      else()
        set(shared "${shared}-${ARG_SERVER_ALONE}")
      endif()
    endif()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 TEST_SUFFIX .server
                         TEST_FILTER "${shared}"
                         PROPERTIES LABELS server:${target} ENVIRONMENT WORK_TEST_ENGINE=server
                         ENVIRONMENT_MODIFICATION
                         "WORK_TEST_SERVER=set:${WORK_TEST_SERVER_FOLDER}:${WORK_TEST_SERVER_PORT}"
                         FIXTURES_REQUIRED work_test_server)
  endif()
endfunction()
