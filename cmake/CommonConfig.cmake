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

# The Qt and standard headers most files include, precompiled: parsing them
# was about two thirds of a file's compile time. One set for each Qt module
# a target reaches.
set(QUIRLANE_PRECOMPILED_core <QByteArray> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QObject>
  <QString> <QStringList> <algorithm> <functional> <memory> <optional> <vector>)
set(QUIRLANE_PRECOMPILED_gui ${QUIRLANE_PRECOMPILED_core} <QColor> <QFont> <QImage> <QPainter>)
set(QUIRLANE_PRECOMPILED_widgets ${QUIRLANE_PRECOMPILED_gui} <QAction> <QApplication> <QCheckBox>
  <QComboBox> <QDialog> <QLabel> <QLineEdit> <QPushButton> <QTimer> <QWidget>)

# quirlane_add_precompiled(name QT core|gui|widgets LINKS ...): an object
# library that only compiles the set of headers QT names, for targets built
# with the same flags to reuse (REUSE_FROM), so that each set is compiled
# once a build.
function(quirlane_add_precompiled name)
  cmake_parse_arguments(ARG "" "QT" "LINKS" ${ARGN})
  set(source ${PROJECT_BINARY_DIR}/precompiled/${name}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// The precompiled headers alone.\n")
  add_library(${name} OBJECT ${source})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  target_link_libraries(${name} PRIVATE ${ARG_LINKS})
  target_precompile_headers(${name} PRIVATE ${QUIRLANE_PRECOMPILED_${ARG_QT}})
endfunction()

quirlane_add_precompiled(quirlane_precompiled_core QT core LINKS quirlane_options Qt6::Core)
quirlane_add_precompiled(quirlane_precompiled_gui QT gui LINKS quirlane_options Qt6::Gui)
quirlane_add_precompiled(quirlane_precompiled_widgets QT widgets LINKS quirlane_options Qt6::Widgets)

# quirlane_add_library(name [QT core|gui|widgets] SOURCES ... LINKS ...):
# QT names the highest Qt module the library reaches (default core).
function(quirlane_add_library name)
  cmake_parse_arguments(ARG "" "QT" "SOURCES;LINKS" ${ARGN})
  if(NOT ARG_QT)
    set(ARG_QT core)
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC quirlane_options ${ARG_LINKS})
  target_precompile_headers(${name} REUSE_FROM quirlane_precompiled_${ARG_QT})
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
