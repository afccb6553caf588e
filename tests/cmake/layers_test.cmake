# The layers check (cmake/layers.cmake) on planted files: each case checks a
# file of tests/fixtures/layers as one library's, in a CMake of its own, as
# a failed check ends the configuration.
#
#   cmake -DWORK_SOURCE=<the source tree> -P layers_test.cmake
cmake_minimum_required(VERSION 3.25)
set(fixtures ${WORK_SOURCE}/tests/fixtures/layers)

if(DEFINED CASE_TARGET)
  set(PROJECT_SOURCE_DIR ${WORK_SOURCE})
  include(${WORK_SOURCE}/cmake/layers.cmake)
  string(REPLACE "," ";" links "${CASE_LINKS}")
  work_check_layers(${CASE_TARGET} "${fixtures}/${CASE_FILE}" "${links}")
  return()
endif()

#   <file> <library it is checked as> <links, comma-separated or -> <what the check says, or ok>
set(cases
  downward.h     work_documents    -                  ok
  quoted.h       work_runtime      -                  "includes core/tables.h (work_core, layer 5)"
  spaced.h       work_core         -                  "includes documents/stock_list.h (work_documents"
  conditional.h  work_reports      -                  "includes app/frame/commands.h (work_frame"
  angled.h       work_store        -                  "includes reports/cash_book.h (work_reports"
  neighbour.h    work_ui           -                  "includes platform/report/page.h (work_report, layer 2)"
  test_support.h work_frame        -                  "includes tests/support/procedure_fixture.h (work_test_support, layer test)"
  test_file.h    work_officedoc    -                  "includes tests/officedoc/recording_fake.h (tests, layer test)"
  downward.h     work_frame        work_test_support  "links work_test_support (layer test)"
  conditional.h  work_test_support work_frame,work_core ok
)

set(failures "")
list(LENGTH cases n)
math(EXPR last "${n} - 1")
foreach(i RANGE 0 ${last} 4)
  math(EXPR t "${i} + 1")
  math(EXPR l "${i} + 2")
  math(EXPR e "${i} + 3")
  list(GET cases ${i} file)
  list(GET cases ${t} target)
  list(GET cases ${l} links)
  list(GET cases ${e} expected)
  if(links STREQUAL "-")
    set(links "")
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DWORK_SOURCE=${WORK_SOURCE} -DCASE_FILE=${file}
            -DCASE_TARGET=${target} -DCASE_LINKS=${links} -P ${CMAKE_CURRENT_LIST_FILE}
    RESULT_VARIABLE result ERROR_VARIABLE said OUTPUT_QUIET)
  string(REGEX REPLACE "[ \t\r\n]+" " " said "${said}")
  set(name "${file} as ${target}")
  if(expected STREQUAL "ok")
    if(NOT result EQUAL 0)
      string(APPEND failures "${name}: refused, where it holds: ${said}\n")
    endif()
  elseif(result EQUAL 0)
    string(APPEND failures "${name}: passed, where it should say \"${expected}\"\n")
  else()
    string(FIND "${said}" "${expected}" at)
    if(at EQUAL -1)
      string(APPEND failures "${name}: said \"${said}\", where \"${expected}\"\n")
    endif()
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
