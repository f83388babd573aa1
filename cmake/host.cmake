# Native (host) build of the Deflate decoder, the CRC-32 and the byte
# routines, with their unit tests, the fuzz target and the benchmark.
# Expects: a declared project, enable_testing(), SFX_ROOT = repository root.

set(SFX_DECODER_SOURCES
  ${SFX_ROOT}/inflate/decoding_tables.cpp
  ${SFX_ROOT}/inflate/stream.cpp
  ${SFX_ROOT}/inflate/symbols.cpp
  ${SFX_ROOT}/inflate/block_headers.cpp
  ${SFX_ROOT}/core/crc32.cpp
  ${SFX_ROOT}/core/byte_routines.cpp)

# The decoder is always optimised: the benchmark measures it and the tests
# run large streams through it.
set(SFX_HOST_OPT -O2)

add_library(sfx_decoder_host STATIC ${SFX_DECODER_SOURCES})
target_include_directories(sfx_decoder_host PUBLIC ${SFX_ROOT})
target_compile_options(sfx_decoder_host PRIVATE ${SFX_HOST_OPT} -fno-exceptions -fno-rtti)

# Host stand-ins for the core: byte source, output flush, allocator, recovery.
add_library(sfx_host_core STATIC ${SFX_ROOT}/tests/support/host_core_stubs.cpp)
target_include_directories(sfx_host_core PUBLIC ${SFX_ROOT})
target_compile_options(sfx_host_core PRIVATE ${SFX_HOST_OPT})
# Each needs the other; CMake repeats the pair on the link line.
target_link_libraries(sfx_host_core PUBLIC sfx_decoder_host)
target_link_libraries(sfx_decoder_host INTERFACE sfx_host_core)

find_package(ZLIB REQUIRED)

# ---- unit tests (GoogleTest from source) ----

add_executable(host_tests
  ${SFX_ROOT}/tests/host/crc32_test.cpp
  ${SFX_ROOT}/tests/host/decoding_tables_test.cpp
  ${SFX_ROOT}/tests/host/stream_test.cpp
  ${SFX_ROOT}/tests/host/block_test.cpp
  ${SFX_ROOT}/tests/host/encoders_test.cpp
  ${SFX_ROOT}/tests/host/crypt_test.cpp ${SFX_ROOT}/core/crypt.cpp)
target_link_libraries(host_tests PRIVATE sfx_decoder_host sfx_host_core gtest_main ZLIB::ZLIB)
target_compile_definitions(host_tests PRIVATE
  SFX_FIXTURE_DIR="${SFX_ROOT}/tests/host/fixtures")
include(${SFX_ROOT}/cmake/test_programs.cmake)
sfx_add_gtest_program(host_tests DISCOVERY DISCOVERY_TIMEOUT 60)

# ---- fuzz target (clang only) ----
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(SFX_FUZZ_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -g -O1)
  add_library(sfx_decoder_fuzz STATIC ${SFX_DECODER_SOURCES}
    ${SFX_ROOT}/tests/support/host_core_stubs.cpp)
  target_include_directories(sfx_decoder_fuzz PUBLIC ${SFX_ROOT})
  target_compile_options(sfx_decoder_fuzz PRIVATE ${SFX_FUZZ_FLAGS})

  add_executable(inflate_fuzz ${SFX_ROOT}/fuzz/inflate_fuzz.cpp)
  target_compile_options(inflate_fuzz PRIVATE ${SFX_FUZZ_FLAGS})
  target_link_options(inflate_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(inflate_fuzz PRIVATE sfx_decoder_fuzz ZLIB::ZLIB)

  # A short bounded run from the committed seeds; new inputs go to the build
  # tree, never into the repository.
  set(SFX_FUZZ_CORPUS ${CMAKE_BINARY_DIR}/fuzz_corpus)
  add_test(NAME inflate_fuzz_smoke
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1
            $<TARGET_FILE:inflate_fuzz> -max_total_time=20 -rss_limit_mb=2048
            -timeout=10 -print_final_stats=1 ${SFX_FUZZ_CORPUS} ${SFX_ROOT}/fuzz/seeds)
  add_test(NAME inflate_fuzz_corpus_dir COMMAND ${CMAKE_COMMAND} -E make_directory ${SFX_FUZZ_CORPUS})
  set_tests_properties(inflate_fuzz_corpus_dir PROPERTIES FIXTURES_SETUP fuzz_corpus)
  set_tests_properties(inflate_fuzz_smoke PROPERTIES FIXTURES_REQUIRED fuzz_corpus LABELS fuzz)
endif()

# ---- benchmark against zlib (not a test) ----
find_package(benchmark QUIET)
if(benchmark_FOUND)
  add_executable(inflate_bench ${SFX_ROOT}/bench/inflate_bench.cpp)
  target_compile_options(inflate_bench PRIVATE ${SFX_HOST_OPT})
  target_link_libraries(inflate_bench PRIVATE sfx_decoder_host sfx_host_core benchmark::benchmark
                        ZLIB::ZLIB)
endif()
