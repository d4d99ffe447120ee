# heist_library(NAME SOURCES ... DEPS ...): one static library per module.
# Every library made this way is linked into the game executable.
function(heist_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  if(HEIST_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

function(heist_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  heist_warnings(${name})
  set_property(GLOBAL APPEND PROPERTY HEIST_ALL_LIBS ${name})
endfunction()

# heist_test(NAME SOURCES ... DEPS ... LABEL unit|e2e|visual)
function(heist_test name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} heist_testkit GTest::gtest GTest::gmock GTest::gtest_main)
  heist_warnings(${name})
  include(GoogleTest)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    PROPERTIES LABELS ${ARG_LABEL}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60)
endfunction()

# heist_bench(NAME SOURCES ... DEPS ...)
function(heist_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  heist_warnings(${name})
endfunction()

# Adds every sub-folder of the current folder that has a CMakeLists.txt,
# so a new module needs no edit of a shared list.
macro(heist_add_subfolders)
  file(GLOB _heist_children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _heist_children)
  foreach(_child IN LISTS _heist_children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_child}/CMakeLists.txt)
      add_subdirectory(${_child})
    endif()
  endforeach()
endmacro()
