# Warnings for our own code, sanitizer and fuzz flags, and helpers for tests,
# benchmarks and fuzz targets.

set(TAVRO_WARNINGS -Wall -Wextra)

if(TAVRO_SANITIZER STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(TAVRO_SANITIZER STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  # GCC 12 warns at every atomic_thread_fence that Boost.Asio's headers use.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-tsan)
  endif()
elseif(NOT TAVRO_SANITIZER STREQUAL "")
  message(FATAL_ERROR "TAVRO_SANITIZER must be empty, 'address' or 'thread'")
endif()

# GCC's flow analysis reports false "may be used uninitialized" warnings in
# instrumented builds (inside libstdc++'s <regex>, for one); the ordinary
# build keeps the warning.
if(NOT TAVRO_SANITIZER STREQUAL "" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND TAVRO_WARNINGS -Wno-maybe-uninitialized)
endif()

if(TAVRO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TAVRO_FUZZ needs clang (configure with CC=clang-14 CXX=clang++-14)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# tavro_warnings(<target>): our own code builds clean with -Wall -Wextra.
function(tavro_warnings target)
  target_compile_options(${target} PRIVATE ${TAVRO_WARNINGS})
endfunction()

# tavro_add_gtest(<name> SOURCES ... LIBS ... [LABELS ...] [TIMEOUT s])
# One GoogleTest executable; each test case becomes one CTest test.
function(tavro_add_gtest name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_SOURCES})
  tavro_warnings(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  include(GoogleTest)
  set(_props TIMEOUT ${T_TIMEOUT}
      ENVIRONMENT QT_QPA_PLATFORM=offscreen)
  if(T_LABELS)
    list(APPEND _props LABELS "${T_LABELS}")
  endif()
  # Listing the cases of a sanitizer build on a busy machine can take a while.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${_props})
endfunction()

# tavro_add_benchmark(<name> SOURCES ... LIBS ...): Google Benchmark program,
# never part of the test run (scripts/bench runs them).
function(tavro_add_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  tavro_warnings(${name})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# tavro_add_fuzzer(<name> SOURCE <file> CORPUS <dir> LIBS ...)
# With TAVRO_FUZZ: a libFuzzer binary. Otherwise: the same entry point linked
# with a replay driver and registered as a test that runs over the seed corpus.
# The target tavro_fuzzers builds every fuzz target and what it links, and
# nothing else (scripts/fuzz builds only that).
add_custom_target(tavro_fuzzers)
function(tavro_add_fuzzer name)
  cmake_parse_arguments(F "" "SOURCE;CORPUS" "LIBS" ${ARGN})
  if(TAVRO_FUZZ)
    add_executable(${name} ${F_SOURCE})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(${name} ${F_SOURCE} ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
    if(TAVRO_BUILD_TESTS)
      add_test(NAME fuzz_corpus.${name} COMMAND ${name} ${F_CORPUS})
      set_tests_properties(fuzz_corpus.${name} PROPERTIES TIMEOUT 300 LABELS fuzz)
    endif()
  endif()
  tavro_warnings(${name})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  add_dependencies(tavro_fuzzers ${name})
endfunction()
