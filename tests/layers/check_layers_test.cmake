# Runs the layer check on a small tree made here: once with one fault of every kind, which it
# must report with file and line, and once with a tree that keeps the layers, which must pass.
# CHECK is cmake/check_layers.cmake, WORK_DIR an empty folder of the build.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK_DIR}")
set(src "${WORK_DIR}/src")
file(WRITE "${src}/low/low_base.h" "#pragma once\n")
file(WRITE "${src}/low/low_user.cpp" "#include \"low/low_base.h\"\n// a comment\n#include \"high/high_api.h\"\n#include <vector>\n")
file(WRITE "${src}/mid/mid.h" "#pragma once\n#include \"low/low_base.h\"\n")
file(WRITE "${src}/mid/stray.h" "#pragma once\n")
file(WRITE "${src}/high/high_api.h" "#pragma once\n#include \"low/low_base.h\"\n")
file(WRITE "${src}/high/high_user.cpp" "#include \"high/high_api.h\"\n#include \"mid/mid.h\"\n  #  include \"mid/stray.h\"\n#include \"gtest/gtest.h\"\n")
file(WRITE "${src}/side/side.h" "#pragma once\n")

function(write_listing name body)
  file(WRITE "${WORK_DIR}/${name}" "src ${src}\nlayers low,mid,high\n${body}")
endfunction()
function(run_check name out_result out_output)
  execute_process(COMMAND ${CMAKE_COMMAND} -DLISTING=${WORK_DIR}/${name} -P ${CHECK}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${out_result} ${result} PARENT_SCOPE)
  set(${out_output} "${output}" PARENT_SCOPE)
endfunction()

write_listing(faulty.txt "library low
deps high
closure high
source ${src}/low/low_base.h
source ${src}/low/low_user.cpp
library mid
deps low
closure low
source ${src}/mid/mid.h
library high
deps low
closure low
source ${src}/high/high_api.h
source ${src}/high/high_user.cpp
library side
deps
closure
source ${src}/side/side.h
")
run_check(faulty.txt result faulty_output)
set(expected
  "side is not in KORVA_LAYERS"
  "low links high, which is not below it"
  "src/low/low_user.cpp:3: low includes high/high_api.h of high, which is not below low"
  "src/high/high_user.cpp:2: high includes mid/mid.h of mid, which high does not link"
  "src/high/high_user.cpp:3: high includes mid/stray.h which belongs to no library"
  "Faults against the layers of KORVA_LAYERS: 5 ")
set(failures "")
if(result EQUAL 0)
  string(APPEND failures "the check passed a tree with faults\n")
endif()
foreach(line IN LISTS expected)
  string(FIND "${faulty_output}" "${line}" at)
  if(at LESS 0)
    string(APPEND failures "missing: ${line}\n")
  endif()
endforeach()

write_listing(clean.txt "library low
deps
closure
source ${src}/low/low_base.h
library mid
deps low
closure low
source ${src}/mid/mid.h
source ${src}/mid/stray.h
library high
deps mid
closure mid,low
source ${src}/high/high_api.h
source ${src}/high/high_user.cpp
")
run_check(clean.txt result output)
if(NOT result EQUAL 0)
  string(APPEND failures "the check refused a tree that keeps the layers:\n${output}\n")
elseif(NOT output MATCHES "3 libraries in layer order: 5 files, 5 includes of library headers checked")
  string(APPEND failures "unexpected count: ${output}\n")
endif()

if(failures)
  message(FATAL_ERROR "${failures}\nOutput of the check on the faulty tree:\n${faulty_output}")
endif()
message(STATUS "the layer check reports every kind of fault and passes a sound tree")
