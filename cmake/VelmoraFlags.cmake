# Floating point rounds to double at every step on both targets: SSE2 on
# i686 (no x87 extended precision) and no contraction into fused
# multiply-add, so both builds compute the same pictures.
add_compile_options(-ffp-contract=off -fno-fast-math -Wall -Wextra)
# CI builds every configuration with warnings as errors (scripts/test.sh
# sets it); a user's build with another compiler only warns.
option(VELMORA_WERROR "Treat compiler warnings as errors" OFF)
if(VELMORA_WERROR)
  add_compile_options(-Werror)
endif()
if(CMAKE_SYSTEM_PROCESSOR MATCHES "i[3-6]86")
  add_compile_options(-msse2 -mfpmath=sse)
endif()
# On x86 the rotate-and-crop methods have fast forms (SSE2, and AVX2 with
# the bilinear ones for AVX-512 too), the library choosing per machine.
# VELMORA_SIMD=OFF builds the plain form alone, as every other processor
# runs it; VELMORA_AVX2_VARIANT=OFF builds the SSE2 forms without the AVX2
# ones: a way to measure those forms on a machine with AVX2.
option(VELMORA_SIMD "Build the rotate-and-crop methods' fast forms (x86)" ON)
option(VELMORA_AVX2_VARIANT "Compile the rotate-and-crop methods for AVX2 (and the bilinear ones for AVX-512) too (x86)" ON)
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()

if(WIN32)
  # The Windows deliverables need only KERNEL32, USER32 and msvcrt: a user
  # copies the DLLs and the EXE and nothing else.
  add_link_options(-static-libgcc -static-libstdc++ -static)
  add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
  # Debug information for the SDK's separate debug files; the shipped
  # binaries are stripped (cmake/VelmoraSdk.cmake). It changes no code.
  add_compile_options(-g)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/VelmoraDefExports.cmake)

# velmora_export_library(target DEF_FILE file OUTPUT_NAME name)
# A shared library whose exports are plain C functions: on Windows the
# .def file exports the __stdcall functions under their undecorated names
# (Name = Name@N); elsewhere a version script made from the same list
# keeps every other symbol local (also the C++ library's templates and the
# loader's entries for functions compiled in several variants, which
# hidden visibility alone leaves exported).
function(velmora_export_library target)
  cmake_parse_arguments(ARG "" "DEF_FILE;OUTPUT_NAME" "" ${ARGN})
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${ARG_OUTPUT_NAME}
    VELMORA_DEF_FILE ${ARG_DEF_FILE}
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  if(WIN32)
    set_target_properties(${target} PROPERTIES PREFIX "")
    target_sources(${target} PRIVATE ${ARG_DEF_FILE})
  else()
    velmora_def_exports(${ARG_DEF_FILE} exports)
    set(names "")
    foreach(name IN LISTS exports)
      string(APPEND names "    ${name};\n")
    endforeach()
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.exports.map)
    file(WRITE ${script} "{\n  global:\n${names}  local: *;\n};\n")
    target_link_options(${target} PRIVATE "LINKER:--version-script=${script}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ARG_DEF_FILE})
  endif()
endfunction()

# Sanitizer builds (native only): -DVELMORA_SANITIZE=address,undefined or
# -DVELMORA_SANITIZE=thread. Any report ends the program with an error.
set(VELMORA_SANITIZE "" CACHE STRING "Sanitizers to build with (native only)")
if(VELMORA_SANITIZE AND NOT WIN32)
  add_compile_options(-fsanitize=${VELMORA_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all -g)
  add_link_options(-fsanitize=${VELMORA_SANITIZE})
endif()
