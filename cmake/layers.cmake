# The layers, bottom up: a library links, and its files include, only
# libraries of lower layers (and its own files). A library of the same layer
# is a neighbour, not a dependency: the window layer and the report engine
# know nothing of each other. Checked when the build is configured.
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
  work_test_support  6  tests/support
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

# Fails the configuration when `target` links or includes anything of its
# own layer or above.
function(work_check_layers target sources links)
  work_layer_of(${target} layer folder)
  foreach(link ${links})
    if(link MATCHES "^work_")
      work_layer_of(${link} linkLayer linkFolder)
      if(NOT linkLayer LESS layer)
        message(FATAL_ERROR "${target} (layer ${layer}) links ${link} (layer ${linkLayer})")
      endif()
    endif()
  endforeach()
  foreach(source ${sources})
    file(STRINGS ${source} includes REGEX "^#include \"")
    foreach(line ${includes})
      string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" path "${line}")
      work_library_of_include("${path}" included)
      if(included STREQUAL "" OR included STREQUAL target)
        continue()
      endif()
      work_layer_of(${included} includedLayer includedFolder)
      if(NOT includedLayer LESS layer)
        file(RELATIVE_PATH shown ${PROJECT_SOURCE_DIR} ${source})
        message(FATAL_ERROR "${shown} (${target}, layer ${layer}) includes ${path} "
                            "(${included}, layer ${includedLayer})")
      endif()
    endforeach()
  endforeach()
endfunction()
