# korva_library(NAME [QT] [SOURCES file...] [DEPS lib...])
# One static library per subsystem directory, built from every source file in it, so that
# adding a module needs no edit here. QT marks a library that holds windows (AUTOMOC on); a
# library without it is plain C++ and is checked to stay so (see korva_check_plain_targets).
function(korva_library name)
  cmake_parse_arguments(ARG "QT" "" "DEPS;SOURCES" ${ARGN})
  if(ARG_SOURCES)
    set(sources ${ARG_SOURCES})
  else()
    file(GLOB sources CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  endif()
  if(NOT sources)
    return()
  endif()
  add_library(${name} STATIC ${sources})
  set_property(GLOBAL APPEND PROPERTY KORVA_LIBRARIES ${name})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  if(ARG_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  else()
    set_property(GLOBAL APPEND PROPERTY KORVA_PLAIN_TARGETS ${name})
  endif()
endfunction()

# korva_split_sources(CORE_VAR QT_VAR)
# The sources of the current directory in two lists: the windows (files named qt_*) and the
# plain rest.
function(korva_split_sources core_var qt_var)
  file(GLOB all_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(core ${all_sources})
  list(FILTER core EXCLUDE REGEX "/qt_[^/]*$")
  set(qt ${all_sources})
  list(FILTER qt INCLUDE REGEX "/qt_[^/]*$")
  set(${core_var} ${core} PARENT_SCOPE)
  set(${qt_var} ${qt} PARENT_SCOPE)
endfunction()

# The schools work in the German zone while test machines usually run on UTC: every test runs
# in the schools' zone, and the tests about dates once more in a zone west of UTC
# (korva_date_tests), so that a date slipping through a time of day fails here first. The zone
# is a property of its own: ENVIRONMENT of discovered tests holds one value only.
# KORVA_TEST_TZ chooses another zone for a whole run of the suite.
set(KORVA_TEST_TZ "Europe/Berlin" CACHE STRING "The time zone every test runs in")
set(KORVA_TEST_ZONE "TZ=set:${KORVA_TEST_TZ}")
set(KORVA_TEST_ZONE_WEST "TZ=set:America/New_York")

# korva_tests(NAME [QT] [SOURCES file...] DEPS lib...)
# One test executable per subsystem test directory; every .cpp in it is a test file unless
# SOURCES names them. Tests without QT link no Qt and are checked like the plain libraries.
function(korva_tests name)
  cmake_parse_arguments(ARG "QT" "" "DEPS;SOURCES" ${ARGN})
  if(ARG_SOURCES)
    set(sources ${ARG_SOURCES})
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  endif()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  if(ARG_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PRIVATE testsupport_qt)
  else()
    target_link_libraries(${name} PRIVATE testsupport)
    set_property(GLOBAL APPEND PROPERTY KORVA_PLAIN_TARGETS ${name})
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  # Named after their program as well, so that `ctest -R` can choose a program's tests.
  gtest_discover_tests(${name}
    TEST_PREFIX "${name}."
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ENVIRONMENT_MODIFICATION "${KORVA_TEST_ZONE}"
      TIMEOUT 300)
endfunction()

# korva_date_tests(NAME FILTER)
# The tests of the test program NAME that FILTER (a gtest filter) chooses, registered a second
# time in the zone west of UTC, named with the suffix ".NewYork".
function(korva_date_tests name filter)
  if(NOT TARGET ${name})
    return()
  endif()
  gtest_discover_tests(${name}
    TEST_PREFIX "${name}."
    TEST_SUFFIX ".NewYork"
    TEST_FILTER "${filter}"
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ENVIRONMENT_MODIFICATION "${KORVA_TEST_ZONE_WEST}"
      TIMEOUT 300)
endfunction()

# The libraries a target links, directly or through other targets of the build.
function(korva_link_closure target out_var)
  set(seen)
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo current)
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    if(NOT TARGET ${current})
      continue()
    endif()
    get_target_property(type ${current} TYPE)
    set(links)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND links ${interface})
    endif()
    foreach(link IN LISTS links)
      # Generator expressions such as $<LINK_ONLY:x> name a target inside.
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(NOT link MATCHES "^\\$<")
        list(APPEND todo ${link})
      endif()
    endforeach()
  endwhile()
  list(REMOVE_ITEM seen ${target})
  set(${out_var} ${seen} PARENT_SCOPE)
endfunction()

# korva_list_sources(target listing_var)
# Appends a line "source <absolute path>" for every source of the target to the listing.
function(korva_list_sources target listing_var)
  set(listing "${${listing_var}}")
  get_target_property(dir ${target} SOURCE_DIR)
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    if(NOT IS_ABSOLUTE "${source}")
      set(source "${dir}/${source}")
    endif()
    string(APPEND listing "source ${source}\n")
  endforeach()
  set(${listing_var} "${listing}" PARENT_SCOPE)
endfunction()

# korva_check_plain_targets()
# Writes what every plain library and plain test links and compiles into one list and adds the
# test that reads it: a plain target must not link Qt, nor include a Qt header or a window
# header (qt_*.h).
function(korva_check_plain_targets)
  get_property(targets GLOBAL PROPERTY KORVA_PLAIN_TARGETS)
  set(listing "")
  foreach(target IN LISTS targets)
    korva_link_closure(${target} links)
    string(REPLACE ";" "," links "${links}")
    string(APPEND listing "target ${target}\nlinks ${links}\n")
    korva_list_sources(${target} listing)
  endforeach()
  file(WRITE ${PROJECT_BINARY_DIR}/plain_targets.txt "${listing}")
  add_test(NAME PlainTargets.NoQt
    COMMAND ${CMAKE_COMMAND} -DLISTING=${PROJECT_BINARY_DIR}/plain_targets.txt
      -P ${PROJECT_SOURCE_DIR}/cmake/check_plain_targets.cmake)
endfunction()

# korva_check_layers()
# Writes the layers and, for every library, what it links and its sources into one list and adds
# the test that reads it: a library includes and links only itself and libraries below it in
# KORVA_LAYERS, and only libraries it links.
function(korva_check_layers)
  get_property(libraries GLOBAL PROPERTY KORVA_LIBRARIES)
  string(REPLACE ";" "," layers "${KORVA_LAYERS}")
  set(listing "src ${PROJECT_SOURCE_DIR}/src\nlayers ${layers}\n")
  foreach(library IN LISTS libraries)
    get_target_property(direct ${library} LINK_LIBRARIES)
    set(deps)
    foreach(link IN LISTS direct)
      if(link IN_LIST libraries)
        list(APPEND deps ${link})
      endif()
    endforeach()
    korva_link_closure(${library} links)
    set(closure)
    foreach(link IN LISTS links)
      if(link IN_LIST libraries)
        list(APPEND closure ${link})
      endif()
    endforeach()
    string(REPLACE ";" "," deps "${deps}")
    string(REPLACE ";" "," closure "${closure}")
    string(APPEND listing "library ${library}\ndeps ${deps}\nclosure ${closure}\n")
    korva_list_sources(${library} listing)
  endforeach()
  file(WRITE ${PROJECT_BINARY_DIR}/layers.txt "${listing}")
  add_test(NAME Layers.IncludeOrder
    COMMAND ${CMAKE_COMMAND} -DLISTING=${PROJECT_BINARY_DIR}/layers.txt
      -P ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake)
endfunction()
