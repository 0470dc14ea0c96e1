# kv_library(name DEPS ...): a static library from every .cpp/.h below the
# current folder (not recursing into folders that are libraries of their own).
function(kv_library name)
  cmake_parse_arguments(KV "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT srcs)
    set(srcs ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${KV_DEPS})
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${name} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  endif()
endfunction()

# kv_test(name DEPS ...): one GoogleTest program from every .cpp in the
# current folder; each test runs offscreen with a private config folder.
function(kv_test name)
  cmake_parse_arguments(KV "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${KV_DEPS} kv_testsupport GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE KV_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data"
                                              KV_BINARY_DIR="${CMAKE_BINARY_DIR}")
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KV_TEST_ISOLATE=1" TIMEOUT 300)
endfunction()

# Adds every test folder below tests/ that has its own CMakeLists.txt.
macro(kv_add_test_dirs)
  file(GLOB_RECURSE kv_test_lists CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*/CMakeLists.txt)
  foreach(l ${kv_test_lists})
    get_filename_component(d ${l} DIRECTORY)
    if(NOT d STREQUAL "${CMAKE_SOURCE_DIR}/tests/support")
      add_subdirectory(${d})
    endif()
  endforeach()
endmacro()
