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

# Compile settings of test code, for test programs made by hand too: the test code itself is not
# optimised, as most of its compile time went into optimising the expanded assertions (a batch of
# test_app: 29 s of CPU at -O1, 20 s at -O0). The libraries under test keep the flags of the build
# type.
function(tavo_test_code name)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-O0>)
endfunction()

# One GoogleTest executable per test folder: tavo_add_tests(NAME DIR LIBS... [GUI] [NO_UNITY files...])
# GUI tests get a main() that makes the QApplication (offscreen unless another platform is asked
# for; see tests/support/guimain.cpp). NO_UNITY names sources of DIR (file names) that are compiled
# on their own, outside the unity batches (see "Build speed" below).
# Every test program links testdata (tests/support/testdata.h): the fixture folder is an absolute
# path, compiled into that one small source only, so the compiler cache serves every other test
# source to a clone in another folder.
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
  target_link_libraries(${name} PRIVATE testdata)
  tavo_test_code(${name})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES LABELS each)
  _tavo_add_test_shards(${name} "${files}")
endfunction()

# Each test of a program is a CTest test of its own, labelled "each" (`ctest -R` finds it by name).
# The same tests also run in shards, labelled "shards": CTest tests that each run a program once
# for about TAVO_TESTS_PER_SHARD of its tests, through GoogleTest's sharding. scripts/test runs the
# shards: starting a test program and its QApplication takes about 60 ms, more than half the time
# of a typical test, and the shards start 70 programs instead of 1800. `ctest -L each` and
# `ctest -L shards` each run the whole suite; a plain `ctest` runs it twice.
set(TAVO_TESTS_PER_SHARD 25 CACHE STRING "Tests of one program run together in one shard (ctest -L shards)")
function(_tavo_add_test_shards name files)
  set(count 0)
  foreach(file ${files})
    file(STRINGS ${file} tests REGEX "^(TEST|TEST_F|TEST_P)\\(")
    list(LENGTH tests n)
    math(EXPR count "${count} + ${n}")
  endforeach()
  math(EXPR shards "(${count} + ${TAVO_TESTS_PER_SHARD} - 1) / ${TAVO_TESTS_PER_SHARD}")
  if(shards LESS 1)
    set(shards 1)
  endif()
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    math(EXPR number "${index} + 1")
    set(test ${name}.shard-${number}-of-${shards})
    add_test(NAME ${test} COMMAND ${name})
    # Larger shards first (CTest starts tests in decreasing cost when it has no timings yet).
    math(EXPR cost "${count} / ${shards}")
    set_tests_properties(${test} PROPERTIES ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}"
                                            LABELS shards COST ${cost})
  endforeach()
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
# at the end of the top-level CMakeLists.txt gives every target a precompiled header of the standard,
# Qt, GoogleTest and Google Benchmark headers that most of our files use, chosen by what the target
# links (no Qt headers for numlib). Targets that get the same headers and compile options share one
# header, built once by a small target of its own (tavo_pch_<n>) that starts before our libraries.
# A source that must not see them:
#   set_source_files_properties(path/to/file.cpp PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
# A whole target: set_target_properties(target PROPERTIES TAVO_NO_PCH ON).
#
# Automoc: a target none of whose sources (or the headers beside them) declares a Q_OBJECT, Q_GADGET
# or Q_NAMESPACE gets AUTOMOC off at the same place, which saves a moc scan and an empty compile
# per benchmark and test program.
# Both options off give a plain build, e.g. to check that every file includes what it uses.

# Linker: GNU ld took 1.6-1.9 s of CPU for each of the ~80 programs (benchmarks and tests link all
# our static libraries); lld and gold take 0.3-0.4 s. TAVO_LINKER picks one (lld, gold, mold, or
# "default" for the compiler's own); when it is empty, the first of lld and gold the compiler takes.
include(CheckLinkerFlag)
set(TAVO_LINKER "" CACHE STRING "Linker for -fuse-ld= (empty: lld or gold when available; default: the compiler's)")
set(tavo_linker ${TAVO_LINKER})
if(NOT tavo_linker)
  foreach(candidate lld gold)
    check_linker_flag(CXX -fuse-ld=${candidate} TAVO_HAS_LD_${candidate})
    if(TAVO_HAS_LD_${candidate})
      set(tavo_linker ${candidate})
      break()
    endif()
  endforeach()
endif()
if(tavo_linker AND NOT tavo_linker STREQUAL "default")
  add_link_options(-fuse-ld=${tavo_linker})
endif()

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
set(TAVO_PCH_QTWIDGETS <QApplication> <QCheckBox> <QComboBox> <QDoubleSpinBox> <QGridLayout> <QGroupBox> <QHBoxLayout>
                       <QHeaderView> <QLabel> <QLineEdit> <QProgressBar> <QPushButton> <QRadioButton> <QSpinBox>
                       <QTabWidget> <QVBoxLayout> <QWidget>)
set(TAVO_PCH_GTEST <gtest/gtest.h>)
set(TAVO_PCH_BENCHMARK <benchmark/benchmark.h>)

# Every library a target links, directly or through the public links of our own libraries.
function(_tavo_link_closure target out)
  set(seen "")
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo current)
    if(current IN_LIST seen)
      continue()
    endif()
    # Imported targets found in another folder (GoogleTest in tests/, Google Benchmark in bench/)
    # are not visible here as targets, but their names count.
    list(APPEND seen ${current})
    if(NOT TARGET ${current})
      continue()
    endif()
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

# Turns AUTOMOC off for a target when none of its sources, nor the headers beside them, holds
# anything for moc; otherwise lets automoc run moc through the wrapper (_tavo_moc_wrapper), which
# hides the include folders outside the tree from moc.
function(_tavo_automoc_if_needed target wrapper)
  get_target_property(automoc ${target} AUTOMOC)
  if(NOT automoc)
    return()
  endif()
  if(wrapper)
    set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${wrapper})
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  foreach(source ${sources})
    get_filename_component(source ${source} ABSOLUTE BASE_DIR ${dir})
    get_filename_component(stem ${source} NAME_WLE)
    get_filename_component(folder ${source} DIRECTORY)
    foreach(file ${source} ${folder}/${stem}.h ${folder}/${stem}.hpp)
      if(EXISTS ${file})
        file(STRINGS ${file} uses REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|#include [\"<](moc_[^\">]*|[^\">]*\\.moc)[\">]"
             LIMIT_COUNT 1)
        if(uses)
          return()
        endif()
      endif()
    endforeach()
  endforeach()
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
endfunction()

# Gives every target of the tree its precompiled header and turns off automoc where it has nothing
# to do. Called once, at the end of the top-level CMakeLists.txt, when all targets exist. Targets
# with the same headers and compile options form a group; a group that compiles at least
# TAVO_PCH_MIN_UNITS translation units (unity batches and sources kept out of them) shares one
# precompiled header, built by a target of its own: a precompiled header costs a few times what it
# saves in each translation unit, and the owner depends on none of our libraries, so the header is
# ready when the first of them compiles.
# Writes the moc wrapper of cmake/moc.sh.in into the build folder; out is its path, or empty when
# Qt's moc is not known here (automoc then runs moc itself).
function(_tavo_moc_wrapper out)
  set(${out} "" PARENT_SCOPE)
  if(NOT TARGET Qt6::moc)
    return()
  endif()
  get_target_property(tavo_moc Qt6::moc IMPORTED_LOCATION)
  if(NOT tavo_moc)
    return()
  endif()
  # Single-quoted in the script: a quote in a folder name is written '\''.
  string(REPLACE "'" "'\\''" tavo_moc_src "${CMAKE_SOURCE_DIR}")
  string(REPLACE "'" "'\\''" tavo_moc_bin "${CMAKE_BINARY_DIR}")
  string(REPLACE "'" "'\\''" tavo_moc_exe "${tavo_moc}")
  configure_file(${CMAKE_SOURCE_DIR}/cmake/moc.sh.in ${CMAKE_BINARY_DIR}/tavo-moc @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                                  WORLD_EXECUTE)
  set(${out} ${CMAKE_BINARY_DIR}/tavo-moc PARENT_SCOPE)
endfunction()

function(tavo_precompile_headers)
  _tavo_moc_wrapper(moc_wrapper)
  # The owners of the shared headers link the imported libraries behind them here.
  if(TAVO_TESTS)
    find_package(GTest REQUIRED)
  endif()
  if(TAVO_BENCH)
    find_package(benchmark REQUIRED)
  endif()
  set(groups "")
  set(dirs ${CMAKE_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$")
        continue()
      endif()
      _tavo_automoc_if_needed(${target} "${moc_wrapper}")
      get_target_property(off ${target} TAVO_NO_PCH)
      if(off OR NOT TAVO_PRECOMPILED_HEADERS)
        continue()
      endif()
      _tavo_translation_units(${target} units)
      if(units EQUAL 0)
        continue()
      endif()
      _tavo_pch_headers(${target} headers)
      get_target_property(options ${target} COMPILE_OPTIONS)
      get_target_property(pic ${target} POSITION_INDEPENDENT_CODE)
      string(MD5 group "${headers}|${options}|${pic}")
      if(NOT group IN_LIST groups)
        list(APPEND groups ${group})
        set(headers_${group} ${headers})
        set(options_${group} ${options})
        set(units_${group} 0)
      endif()
      list(APPEND members_${group} ${target})
      math(EXPR units_${group} "${units_${group}} + ${units}")
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
  endwhile()

  set(index 0)
  foreach(group ${groups})
    if(units_${group} LESS TAVO_PCH_MIN_UNITS)
      continue()
    endif()
    set(owner tavo_pch_${index})
    math(EXPR index "${index} + 1")
    set(source ${CMAKE_BINARY_DIR}/${owner}.cpp)
    if(NOT EXISTS ${source})
      file(WRITE ${source} "// Builds a precompiled header shared by other targets (cmake/Tavo.cmake).\n")
    endif()
    add_library(${owner} OBJECT ${source})
    set_target_properties(${owner} PROPERTIES UNITY_BUILD OFF AUTOMOC OFF EXCLUDE_FROM_ALL OFF)
    # The flags of the members: their own options and the definitions of the libraries behind the
    # headers. Nothing more: GCC refuses a precompiled header made with a macro the including
    # source lacks (a member's other libraries define QT_<module>_LIB and the like).
    list(GET members_${group} 0 first)
    _tavo_link_closure(${first} links)
    foreach(lib Qt6::Core Qt6::Gui Qt6::Widgets GTest::gtest benchmark::benchmark)
      if(lib IN_LIST links OR (lib STREQUAL "GTest::gtest" AND "GTest::gtest_main" IN_LIST links))
        target_link_libraries(${owner} PRIVATE ${lib})
      endif()
    endforeach()
    if(options_${group})
      set_property(TARGET ${owner} PROPERTY COMPILE_OPTIONS ${options_${group}})
    endif()
    get_target_property(pic ${first} POSITION_INDEPENDENT_CODE)
    if(pic)
      set_target_properties(${owner} PROPERTIES POSITION_INDEPENDENT_CODE ${pic})
    endif()
    target_precompile_headers(${owner} PRIVATE ${headers_${group}})
    foreach(target ${members_${group}})
      target_precompile_headers(${target} REUSE_FROM ${owner})
    endforeach()
  endforeach()
endfunction()
