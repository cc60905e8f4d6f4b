# SPDX-License-Identifier: GPL-3.0-or-later
# One interface target carries the language standard, warnings and Qt strictness.
add_library(quirlane_options INTERFACE)
target_compile_features(quirlane_options INTERFACE cxx_std_20)
target_compile_options(quirlane_options INTERFACE
  -Wall -Wextra -Wpedantic -Wold-style-cast -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
  -Wcast-qual
  $<$<BOOL:${QUIRLANE_WERROR}>:-Werror>)
target_compile_definitions(quirlane_options INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII
  QT_NO_CAST_FROM_BYTEARRAY
  QT_STRICT_ITERATORS
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_NO_CONTEXTLESS_CONNECT
  QT_NO_KEYWORDS
  QT_DISABLE_DEPRECATED_UP_TO=0x060400)

if(QUIRLANE_ASAN)
  target_compile_options(quirlane_options INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(quirlane_options INTERFACE -fsanitize=address,undefined)
endif()

if(QUIRLANE_TSAN)
  target_compile_options(quirlane_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(quirlane_options INTERFACE -fsanitize=thread)
endif()

if(QUIRLANE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QUIRLANE_FUZZ needs clang (configure preset \"fuzz\")")
  endif()
  target_compile_options(quirlane_options INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  target_link_options(quirlane_options INTERFACE -fsanitize=address,undefined)
endif()

# quirlane_add_library(name SOURCES ... LINKS ...)
function(quirlane_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC quirlane_options ${ARG_LINKS})
endfunction()

# `cmake --build <dir> --target format` runs clang-format over the sources.
find_program(CLANG_FORMAT clang-format)
if(CLANG_FORMAT)
  file(GLOB_RECURSE quirlane_format_sources CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/src/*.cpp ${PROJECT_SOURCE_DIR}/src/*.h
    ${PROJECT_SOURCE_DIR}/tests/*.cpp ${PROJECT_SOURCE_DIR}/bench/*.cpp)
  add_custom_target(format COMMAND ${CLANG_FORMAT} -i ${quirlane_format_sources}
    COMMENT "Formatting sources")
endif()
