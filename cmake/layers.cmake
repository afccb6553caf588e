# The layers, bottom up: a library links, and its files include, only
# libraries of lower layers (and its own files). A library of the same layer
# is a neighbour, not a dependency: the window layer and the report engine
# know nothing of each other. Checked when the build is configured.
#
# The tests' support stands outside that order, in the layer `test`: it may
# link and include any library of the program, and no library of the program
# includes anything under tests/ or links it.
#
#   <library> <layer> <folder its files are included by>
set(WORK_LAYERS
  work_runtime       0  platform/runtime
  work_crypto        0  platform/crypto
  work_store         1  platform/store
  work_zip           1  platform/zip
  work_xml           1  platform/xml
  work_net           1  platform/net
  work_formula       1  platform/formula
  work_officedoc     1  officedoc
  work_mail          1  platform/mail
  work_ui            2  platform/ui
  work_report        2  platform/report
  work_ui_qt         3  platform/ui/qt
  work_dict          4  core/dict
  work_core          5  core
  work_preview       6  printing/preview
  work_document_rules 6 documents/rules
  work_shell         7  shell
  work_directories   8  directories
  work_documents     9  documents
  work_printing      10 printing
  work_service       11 service
  work_reports       11 reports
  work_theme         13 app/theme
  work_frame         14 app/frame
  work_test_support  test tests/support
)

# The layer and folder of a library; fails for one the table lacks.
function(work_layer_of target out_layer out_folder)
  list(FIND WORK_LAYERS ${target} i)
  if(i EQUAL -1)
    message(FATAL_ERROR "${target}: not in the table of layers (cmake/layers.cmake)")
  endif()
  math(EXPR l "${i} + 1")
  math(EXPR f "${i} + 2")
  list(GET WORK_LAYERS ${l} layer)
  list(GET WORK_LAYERS ${f} folder)
  set(${out_layer} ${layer} PARENT_SCOPE)
  set(${out_folder} ${folder} PARENT_SCOPE)
endfunction()

# The library whose folder an include path lies in: the longest folder of
# the table that prefixes it; empty when none does.
function(work_library_of_include path out)
  set(best "")
  set(bestLength 0)
  list(LENGTH WORK_LAYERS n)
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 3)
    math(EXPR f "${i} + 2")
    list(GET WORK_LAYERS ${i} target)
    list(GET WORK_LAYERS ${f} folder)
    string(LENGTH "${folder}/" length)
    string(SUBSTRING "${path}" 0 ${length} head)
    if(head STREQUAL "${folder}/" AND length GREATER bestLength)
      set(best ${target})
      set(bestLength ${length})
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

# The path a line of C++ includes, whatever its form ("…" or <…>, blanks
# before or after the '#'); empty for any other line.
function(work_included_path line out)
  set(path "")
  if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"]")
    set(path "${CMAKE_MATCH_1}")
  endif()
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

# Whether a library of layer `layer` may use one of layer `used`: a lower
# layer for the program's libraries, any of the program's for the tests'
# support, which none of the program's may use.
function(work_may_use layer used out)
  if(layer STREQUAL "test")
    set(may TRUE)
  elseif(used STREQUAL "test")
    set(may FALSE)
  elseif(used LESS layer)
    set(may TRUE)
  else()
    set(may FALSE)
  endif()
  set(${out} ${may} PARENT_SCOPE)
endfunction()

# Fails the configuration when `target` links or includes anything of its
# own layer or above, or a library of the program anything of the tests.
# Every include is read, in a conditional or not: what a build on another
# machine would compile must keep the order too.
function(work_check_layers target sources links)
  work_layer_of(${target} layer folder)
  foreach(link ${links})
    if(link MATCHES "^work_")
      work_layer_of(${link} linkLayer linkFolder)
      work_may_use(${layer} ${linkLayer} may)
      if(NOT may)
        message(FATAL_ERROR "${target} (layer ${layer}) links ${link} (layer ${linkLayer})")
      endif()
    endif()
  endforeach()
  foreach(source ${sources})
    file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line ${lines})
      work_included_path("${line}" path)
      if(path STREQUAL "")
        continue()
      endif()
      work_library_of_include("${path}" included)
      if(included STREQUAL "" AND path MATCHES "^tests/" AND NOT layer STREQUAL "test")
        set(included "tests")
        set(includedLayer "test")
      elseif(included STREQUAL "" OR included STREQUAL target)
        continue()
      else()
        work_layer_of(${included} includedLayer includedFolder)
      endif()
      work_may_use(${layer} ${includedLayer} may)
      if(NOT may)
        file(RELATIVE_PATH shown ${PROJECT_SOURCE_DIR} ${source})
        message(FATAL_ERROR "${shown} (${target}, layer ${layer}) includes ${path} "
                            "(${included}, layer ${includedLayer})")
      endif()
    endforeach()
  endforeach()
endfunction()
