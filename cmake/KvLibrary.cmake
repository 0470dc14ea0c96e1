include(GoogleTest)

# kv_library(name DEPS ...): a static library from every .cpp/.h below the
# current folder, subfolders included, except subfolders that hold a
# CMakeLists.txt of their own (they are libraries or test programs of their
# own). Every folder with a header is on the include path, so a header is
# included by its bare name: header names are unique across the project.
function(kv_collect_sources dir out_srcs out_dirs)
  file(GLOB here CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  set(srcs ${here})
  set(dirs "")
  file(GLOB headers ${dir}/*.h)
  if(headers)
    list(APPEND dirs ${dir})
  endif()
  file(GLOB children CONFIGURE_DEPENDS LIST_DIRECTORIES true ${dir}/*)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND NOT EXISTS ${child}/CMakeLists.txt)
      kv_collect_sources(${child} child_srcs child_dirs)
      list(APPEND srcs ${child_srcs})
      list(APPEND dirs ${child_dirs})
    endif()
  endforeach()
  set(${out_srcs} ${srcs} PARENT_SCOPE)
  set(${out_dirs} ${dirs} PARENT_SCOPE)
endfunction()

function(kv_library name)
  cmake_parse_arguments(KV "" "" "DEPS" ${ARGN})
  kv_collect_sources(${CMAKE_CURRENT_SOURCE_DIR} srcs dirs)
  if(NOT srcs)
    set(srcs ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${dirs})
  target_link_libraries(${name} PUBLIC ${KV_DEPS})
  kv_use_precompiled_headers(${name} kv_pch_lib)
endfunction()

# kv_precompiled_headers(name header LIBS...): with KV_PCH, a target that only
# precompiles `header` with the flags the libraries `LIBS` give, for other
# targets of the same flags to reuse (kv_use_precompiled_headers). Parsing
# Qt's and GoogleTest's headers took about a third of each combined unit.
function(kv_precompiled_headers name header)
  if(NOT KV_PCH)
    return()
  endif()
  add_library(${name} OBJECT ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  target_link_libraries(${name} PRIVATE ${ARGN})
  target_precompile_headers(${name} PRIVATE ${header})
endfunction()

function(kv_use_precompiled_headers target pch)
  if(KV_PCH AND TARGET ${pch})
    target_precompile_headers(${target} REUSE_FROM ${pch})
  endif()
endfunction()

# kv_test(name DEPS ...): one GoogleTest program from every .cpp in the
# current folder; each test runs offscreen with a private config folder.
function(kv_test name)
  cmake_parse_arguments(KV "" "" "DEPS" ${ARGN})
  kv_test_program(${name} kv_testmain ${KV_DEPS})
  if(TARGET ${name})
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
  endif()
endfunction()

# kv_xtest(name DEPS ...): as kv_test, but each test runs under a private X
# server with a window manager (tests/support/XSession.h); its tests carry the
# label "xstage", which the X stage of the test command runs and the other
# stages leave out.
function(kv_xtest name)
  cmake_parse_arguments(KV "" "" "DEPS" ${ARGN})
  kv_test_program(${name} kv_xtestmain ${KV_DEPS})
  if(TARGET ${name})
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tools/xstage/lsan.supp"
                 LABELS xstage TIMEOUT 300)
  endif()
endfunction()

function(kv_test_program name main)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  # A test program starts once for every test. Linked position-dependent,
  # it leaves the loader no relocations to apply, which under the
  # sanitizers took a third of every start.
  target_link_options(${name} PRIVATE -no-pie)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARGN} ${main} kv_testsupport GTest::gtest GTest::gmock)
  kv_test_definitions(${name})
  kv_use_precompiled_headers(${name} kv_pch_test)
endfunction()

# What every test program's own sources get (and the precompiled header they
# share): the test data folder, the build folder and KV_TEST_CXX_FLAGS.
function(kv_test_definitions name)
  target_compile_definitions(${name} PRIVATE KV_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data"
                                              KV_BINARY_DIR="${CMAKE_BINARY_DIR}")
  if(KV_TEST_CXX_FLAGS)
    separate_arguments(flags UNIX_COMMAND "${KV_TEST_CXX_FLAGS}")
    target_compile_options(${name} PRIVATE ${flags})
  endif()
endfunction()

# kv_check_only(target): the target's sources are only checked by the
# compiler (warnings and errors), not compiled into objects; for the targets
# that a build compiles to check, never to run.
function(kv_check_only name)
  target_compile_options(${name} PRIVATE -fno-sanitize=all -fsyntax-only)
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
