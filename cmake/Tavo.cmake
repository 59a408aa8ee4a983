# Small helpers shared by the CMake files of the tree.

# Adds a subdirectory when it holds a CMakeLists.txt (layers that later work fills in).
function(tavo_optional_subdirectory dir)
  if(EXISTS ${CMAKE_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endfunction()

# Collects the C++ sources of a folder (not recursive).
function(tavo_sources out dir)
  file(GLOB files CONFIGURE_DEPENDS ${dir}/*.cpp)
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# One GoogleTest executable per test folder: tavo_add_tests(NAME DIR LIBS... [GUI] [NO_UNITY files...])
# GUI tests get a main() that makes the QApplication (offscreen unless another platform is asked
# for; see tests/support/guimain.cpp). NO_UNITY names sources of DIR (file names) that are compiled
# on their own, outside the unity batches (see "Build speed" below).
# TAVO_TEST_DATA (the fixture folder, a string literal) is defined only for the test sources that
# use it: an absolute path on the command line would keep the compiler cache from serving those
# objects to a clone in another folder.
function(tavo_add_tests name dir)
  cmake_parse_arguments(T "GUI" "" "LIBS;NO_UNITY" ${ARGN})
  file(GLOB files CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT files)
    return()
  endif()
  foreach(file ${T_NO_UNITY})
    set_source_files_properties(${dir}/${file} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
  if(T_GUI)
    add_executable(${name} ${files} ${CMAKE_SOURCE_DIR}/tests/support/guimain.cpp)
    # The GUI main installs the program's interface font (platform).
    target_link_libraries(${name} PRIVATE ${T_LIBS} platform Qt6::Widgets GTest::gtest GTest::gmock)
  else()
    add_executable(${name} ${files})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main GTest::gmock)
    set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  # The test code itself is optimised lightly: at -O3 most of its compile time went into optimising
  # the expanded assertions. The libraries under test keep the flags of the build type.
  target_compile_options(${name} PRIVATE $<$<CONFIG:Release,RelWithDebInfo>:-O1>)
  # Sources that use it directly or through a shared test header that does.
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*.h)
  set(pattern "TAVO_TEST_DATA")
  foreach(header ${headers})
    file(STRINGS ${header} uses REGEX "TAVO_TEST_DATA" LIMIT_COUNT 1)
    if(uses)
      get_filename_component(headername ${header} NAME)
      string(REPLACE "." "\\." headername ${headername})
      string(APPEND pattern "|${headername}")
    endif()
  endforeach()
  foreach(file ${files})
    file(STRINGS ${file} uses REGEX "${pattern}" LIMIT_COUNT 1)
    if(uses)
      set_property(SOURCE ${file} APPEND PROPERTY COMPILE_DEFINITIONS TAVO_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data")
    endif()
  endforeach()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST)
endfunction()

# Build speed: unity builds and precompiled headers for every target of the tree.
#
# Unity builds (option TAVO_UNITY_BUILD, on by default) compile the sources of a target in batches
# of CMAKE_UNITY_BUILD_BATCH_SIZE, so the Qt and standard headers are read once per batch. Sources
# of one batch share one translation unit: file-local names (static functions, anonymous
# namespaces, `using namespace`) of two sources may clash there. Keep such a source out of the
# batch rather than renaming its internals. In a library's CMakeLists.txt, before its add_library:
#   set_source_files_properties(file.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# For a test folder, in tests/CMakeLists.txt: tavo_add_tests(... NO_UNITY test_a.cpp test_b.cpp).
# A whole target: set_target_properties(target PROPERTIES UNITY_BUILD OFF).
# Sources with COMPILE_DEFINITIONS or COMPILE_OPTIONS of their own are never batched.
#
# Precompiled headers (option TAVO_PRECOMPILED_HEADERS, on by default): tavo_precompile_headers()
# at the end of the top-level CMakeLists.txt gives every target that compiles enough translation
# units (TAVO_PCH_MIN_UNITS: unity batches and sources kept out of them) a precompiled header of the standard, Qt, GoogleTest and Google Benchmark headers that most of our
# files use, chosen by what the target links (no Qt headers for numlib); the one-source benchmarks
# share one. A source that must not see them:
#   set_source_files_properties(path/to/file.cpp PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
# A whole target: set_target_properties(target PROPERTIES TAVO_NO_PCH ON).
# Both options off give a plain build, e.g. to check that every file includes what it uses.

option(TAVO_UNITY_BUILD "Compile the sources of each target in batches" ON)
option(TAVO_PRECOMPILED_HEADERS "Precompile the common standard, Qt and GoogleTest headers" ON)
set(CMAKE_UNITY_BUILD ${TAVO_UNITY_BUILD})
if(NOT DEFINED CMAKE_UNITY_BUILD_BATCH_SIZE)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
endif()

set(TAVO_PCH_MIN_UNITS 4 CACHE STRING "Translation units from which a target gets a precompiled header")
set(TAVO_PCH_STD <algorithm> <array> <cmath> <cstdint> <functional> <limits> <memory> <string> <utility>
                 <vector>)
set(TAVO_PCH_QTCORE <QByteArray> <QFile> <QObject> <QString> <QStringList>)
set(TAVO_PCH_QTGUI <QColor> <QFont> <QImage> <QPainter>)
set(TAVO_PCH_QTWIDGETS <QApplication> <QCheckBox> <QComboBox> <QHBoxLayout> <QHeaderView> <QLabel> <QPushButton>
                       <QVBoxLayout> <QWidget>)
set(TAVO_PCH_GTEST <gtest/gtest.h>)
set(TAVO_PCH_BENCHMARK <benchmark/benchmark.h>)

# Every library a target links, directly or through the public links of our own libraries.
function(_tavo_link_closure target out)
  set(seen "")
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(imported ${current} IMPORTED)
    if(imported)
      continue()
    endif()
    get_target_property(type ${current} TYPE)
    if(current STREQUAL target AND NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${current} LINK_LIBRARIES)
    else()
      get_target_property(links ${current} INTERFACE_LINK_LIBRARIES)
    endif()
    if(links)
      list(APPEND todo ${links})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# The headers to precompile for a target, from what it links.
function(_tavo_pch_headers target out)
  _tavo_link_closure(${target} links)
  set(headers ${TAVO_PCH_STD})
  if("Qt6::Widgets" IN_LIST links)
    list(APPEND headers ${TAVO_PCH_QTCORE} ${TAVO_PCH_QTGUI} ${TAVO_PCH_QTWIDGETS})
  elseif("Qt6::Gui" IN_LIST links)
    list(APPEND headers ${TAVO_PCH_QTCORE} ${TAVO_PCH_QTGUI})
  elseif("Qt6::Core" IN_LIST links)
    list(APPEND headers ${TAVO_PCH_QTCORE})
  endif()
  if("GTest::gtest" IN_LIST links OR "GTest::gtest_main" IN_LIST links)
    list(APPEND headers ${TAVO_PCH_GTEST})
  endif()
  if("benchmark::benchmark" IN_LIST links)
    list(APPEND headers ${TAVO_PCH_BENCHMARK})
  endif()
  set(${out} ${headers} PARENT_SCOPE)
endfunction()

# How many translation units a target compiles: its unity batches and the sources kept out of them.
function(_tavo_translation_units target out)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  get_target_property(unity ${target} UNITY_BUILD)
  get_target_property(batch ${target} UNITY_BUILD_BATCH_SIZE)
  set(batched 0)
  set(alone 0)
  foreach(source ${sources})
    if(NOT source MATCHES "\\.(cpp|cxx|cc)$")
      continue()
    endif()
    get_filename_component(source ${source} ABSOLUTE BASE_DIR ${dir})
    set(own "")
    foreach(property SKIP_UNITY_BUILD_INCLUSION COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FLAGS)
      get_source_file_property(value ${source} TARGET_DIRECTORY ${target} ${property})
      if(value)
        set(own 1)
      endif()
    endforeach()
    if(unity AND NOT own)
      math(EXPR batched "${batched} + 1")
    else()
      math(EXPR alone "${alone} + 1")
    endif()
  endforeach()
  if(batched GREATER 0 AND batch GREATER 0)
    math(EXPR batched "(${batched} + ${batch} - 1) / ${batch}")
  elseif(batched GREATER 0)
    set(batched 1)
  endif()
  math(EXPR units "${batched} + ${alone}")
  set(${out} ${units} PARENT_SCOPE)
endfunction()

# Gives every target of the tree its precompiled header. Called once, at the end of the top-level
# CMakeLists.txt, when all targets exist. A precompiled header costs about four times what it saves
# in each translation unit, so a target gets its own from TAVO_PCH_MIN_UNITS translation units on;
# one-source targets of one folder that link the same libraries (the benchmarks) share one.
function(tavo_precompile_headers)
  if(NOT TAVO_PRECOMPILED_HEADERS)
    return()
  endif()
  set(dirs ${CMAKE_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    set(groups "")
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      get_target_property(off ${target} TAVO_NO_PCH)
      if(off OR NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
        continue()
      endif()
      _tavo_translation_units(${target} units)
      if(units GREATER_EQUAL TAVO_PCH_MIN_UNITS)
        _tavo_pch_headers(${target} headers)
        target_precompile_headers(${target} PRIVATE ${headers})
        continue()
      elseif(units GREATER 1)
        continue()
      endif()
      get_target_property(links ${target} LINK_LIBRARIES)
      string(MD5 group "${links}")
      if(NOT group IN_LIST groups)
        list(APPEND groups ${group})
      endif()
      list(APPEND members_${group} ${target})
    endforeach()
    foreach(group ${groups})
      list(LENGTH members_${group} count)
      if(count GREATER 1)
        list(POP_FRONT members_${group} owner)
        _tavo_pch_headers(${owner} headers)
        target_precompile_headers(${owner} PRIVATE ${headers})
        foreach(target ${members_${group}})
          target_precompile_headers(${target} REUSE_FROM ${owner})
        endforeach()
      endif()
      unset(members_${group})
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
  endwhile()
endfunction()
