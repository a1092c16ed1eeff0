# The kit's version. project(VERSION) in the top CMakeLists.txt is the one
# place it is written; from it come
#   velmora_version.h   VELMORA_VERSION for every program's --version
#                       (target velmora_version)
#   VERSIONINFO         a version resource in every Windows DLL and EXE
#   SONAME              libX.so.MAJOR -> libX.so.MAJOR.MINOR.PATCH on Linux
# velmora_product_version() gives a deliverable all that applies to it.
set(VELMORA_PRODUCT_NAME "Velmora kit for the MRK-4400")
set(VELMORA_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/templates/velmora_version.h.in
  ${VELMORA_GENERATED_DIR}/velmora_version.h @ONLY)
add_library(velmora_version INTERFACE)
target_include_directories(velmora_version INTERFACE $<BUILD_INTERFACE:${VELMORA_GENERATED_DIR}>)

# velmora_product_version(target DESCRIPTION text)
function(velmora_product_version target)
  cmake_parse_arguments(ARG "" "DESCRIPTION" "" ${ARGN})
  if(NOT TARGET ${target})
    return()
  endif()
  get_target_property(type ${target} TYPE)
  target_link_libraries(${target} PRIVATE velmora_version)
  if(WIN32)
    get_target_property(output_name ${target} OUTPUT_NAME)
    if(NOT output_name)
      set(output_name ${target})
    endif()
    if(type STREQUAL "SHARED_LIBRARY")
      set(VELMORA_RC_FILE_TYPE VFT_DLL)
      set(VELMORA_RC_FILE_NAME ${output_name}.dll)
    else()
      set(VELMORA_RC_FILE_TYPE VFT_APP)
      set(VELMORA_RC_FILE_NAME ${output_name}.exe)
    endif()
    set(VELMORA_RC_INTERNAL_NAME ${output_name})
    set(VELMORA_RC_DESCRIPTION "${ARG_DESCRIPTION}")
    set(rc ${VELMORA_GENERATED_DIR}/version/${target}.rc)
    configure_file(${VELMORA_SOURCE_CMAKE_DIR}/templates/VelmoraVersion.rc.in ${rc} @ONLY)
    target_sources(${target} PRIVATE ${rc})
  elseif(type STREQUAL "SHARED_LIBRARY")
    set_target_properties(${target} PROPERTIES
      VERSION ${PROJECT_VERSION}
      SOVERSION ${PROJECT_VERSION_MAJOR})
  endif()
endfunction()
set(VELMORA_SOURCE_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})
