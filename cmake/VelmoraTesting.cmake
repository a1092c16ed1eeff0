# GoogleTest for both targets: the system package natively, and the same
# sources (Debian ships them in /usr/src/googletest) compiled for Windows.
if(NOT VELMORA_BUILD_TESTS)
  return()
endif()
if(CMAKE_CROSSCOMPILING)
  set(VELMORA_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${VELMORA_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # GoogleTest's own build defines the GTest:: names from 1.11 on.
  foreach(lib gtest gtest_main gmock gmock_main)
    if(NOT TARGET GTest::${lib})
      add_library(GTest::${lib} ALIAS ${lib})
    endif()
  endforeach()
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# Wine runs each Windows test with a prefix of its own (made once, a few
# seconds) and quiet debug output.
set(VELMORA_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)

# velmora_add_gtest(name SOURCES ... LIBS ... [WORKDIR dir])
# One GoogleTest program, registered as one CTest test per program so that
# the Wine start-up is paid once per program, not once per case.
function(velmora_add_gtest name)
  cmake_parse_arguments(ARG "" "WORKDIR" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main GTest::gtest)
  if(NOT ARG_WORKDIR)
    set(ARG_WORKDIR ${CMAKE_BINARY_DIR}/bin)
  endif()
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${ARG_WORKDIR})
  if(CMAKE_CROSSCOMPILING)
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "WINEPREFIX=${VELMORA_WINEPREFIX};WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml=")
  endif()
endfunction()
