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

# tavro_add_shared_library(<name>
#     SOURCES <files>...              the library's code
#     PUBLIC_HEADERS <dirs>...        what the library's users include
#     [PRIVATE_HEADERS <dirs>...]     the code's own headers
#     EXPORTS <version script>        the only symbols the library exports
#     [LIBS <libraries>...])          what the code links
# The code is built once as a static PIC core, <name>_core, that tests and
# benchmarks link to reach the internals (both header sets are public there).
# The shared <name> takes the whole core, links with --no-undefined so that
# a missing dependency fails the build instead of the program's start, and
# exports only what the version script lists.
function(tavro_add_shared_library name)
  cmake_parse_arguments(L "" "EXPORTS" "SOURCES;PUBLIC_HEADERS;PRIVATE_HEADERS;LIBS" ${ARGN})
  foreach(_required SOURCES PUBLIC_HEADERS EXPORTS)
    if(NOT L_${_required})
      message(FATAL_ERROR "tavro_add_shared_library(${name}): ${_required} is missing")
    endif()
  endforeach()
  if(L_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tavro_add_shared_library(${name}): unknown arguments ${L_UNPARSED_ARGUMENTS}")
  endif()

  add_library(${name}_core STATIC ${L_SOURCES})
  set_target_properties(${name}_core PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_include_directories(${name}_core PUBLIC ${L_PUBLIC_HEADERS} ${L_PRIVATE_HEADERS})
  target_link_libraries(${name}_core PUBLIC ${L_LIBS})
  tavro_warnings(${name}_core)

  # The shared library has no code of its own; CMake wants one source.
  set(_unit ${CMAKE_CURRENT_BINARY_DIR}/${name}_library.cpp)
  file(CONFIGURE OUTPUT ${_unit} CONTENT "// ${name} is ${name}_core, taken whole.\n")
  add_library(${name} SHARED ${_unit})
  target_include_directories(${name} INTERFACE ${L_PUBLIC_HEADERS})
  target_link_libraries(${name} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}_core>")
  target_link_options(${name} PRIVATE "LINKER:--no-undefined" "LINKER:--version-script=${L_EXPORTS}")
  set_target_properties(${name} PROPERTIES LINK_DEPENDS ${L_EXPORTS})
  tavro_warnings(${name})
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
