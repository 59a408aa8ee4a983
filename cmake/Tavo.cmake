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

# One GoogleTest executable per test folder: tavo_add_tests(NAME DIR LIBS... [GUI])
# GUI tests get a main() that makes the QApplication (offscreen unless another platform is asked
# for; see tests/support/guimain.cpp).
function(tavo_add_tests name dir)
  cmake_parse_arguments(T "GUI" "" "LIBS" ${ARGN})
  file(GLOB files CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT files)
    return()
  endif()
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
  target_compile_definitions(${name} PRIVATE TAVO_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST)
endfunction()
