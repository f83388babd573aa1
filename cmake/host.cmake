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

# The decoder and the host stand-ins for the core (byte source, output flush,
# allocator, recovery) as a pair of static libraries, decoder and core; the
# further arguments are compile definitions of the decoder.
function(sfx_add_host_decoder decoder core)
  add_library(${decoder} STATIC ${SFX_DECODER_SOURCES})
  target_include_directories(${decoder} PUBLIC ${SFX_ROOT})
  target_compile_options(${decoder} PRIVATE ${SFX_HOST_OPT} -fno-exceptions -fno-rtti)
  target_compile_definitions(${decoder} PRIVATE ${ARGN})
  add_library(${core} STATIC ${SFX_ROOT}/tests/support/host_core_stubs.cpp)
  target_include_directories(${core} PUBLIC ${SFX_ROOT})
  target_compile_options(${core} PRIVATE ${SFX_HOST_OPT})
  # Each needs the other; CMake repeats the pair on the link line.
  target_link_libraries(${core} PUBLIC ${decoder})
  target_link_libraries(${decoder} INTERFACE ${core})
endfunction()

# The host's own word for the bit input, and the i686 stub's 32-bit word, so
# that the stub's path runs on any machine.
sfx_add_host_decoder(sfx_decoder_host sfx_host_core)
sfx_add_host_decoder(sfx_decoder_host_word32 sfx_host_core_word32 SFX_WIDE_BITS_32)

find_package(ZLIB REQUIRED)

# ---- unit tests (GoogleTest from source) ----

include(${SFX_ROOT}/cmake/test_programs.cmake)

# The decoder's tests, compiled once and linked with either decoder.
add_library(sfx_decoder_tests OBJECT
  ${SFX_ROOT}/tests/host/decoding_tables_test.cpp
  ${SFX_ROOT}/tests/host/stream_test.cpp
  ${SFX_ROOT}/tests/host/block_test.cpp
  ${SFX_ROOT}/tests/host/encoders_test.cpp)
target_link_libraries(sfx_decoder_tests PUBLIC gtest ZLIB::ZLIB)
target_include_directories(sfx_decoder_tests PRIVATE ${SFX_ROOT})
target_compile_definitions(sfx_decoder_tests PRIVATE
  SFX_FIXTURE_DIR="${SFX_ROOT}/tests/host/fixtures")

add_executable(host_tests
  ${SFX_ROOT}/tests/host/crc32_test.cpp
  ${SFX_ROOT}/tests/host/crypt_test.cpp ${SFX_ROOT}/core/crypt.cpp)
target_link_libraries(host_tests PRIVATE sfx_decoder_tests sfx_decoder_host sfx_host_core gtest_main
                      ZLIB::ZLIB)
target_compile_definitions(host_tests PRIVATE
  SFX_FIXTURE_DIR="${SFX_ROOT}/tests/host/fixtures")
sfx_add_gtest_program(host_tests DISCOVERY DISCOVERY_TIMEOUT 60)

# The same tests on the decoder with a 32-bit word, as the i686 stub runs it.
add_executable(host_tests_word32)
target_link_libraries(host_tests_word32 PRIVATE sfx_decoder_tests sfx_decoder_host_word32
                      sfx_host_core_word32 gtest_main ZLIB::ZLIB)
sfx_add_gtest_program(host_tests_word32 DISCOVERY DISCOVERY_TIMEOUT 60 TEST_PREFIX word32.)

# ---- fuzz target (clang only) ----
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(SFX_FUZZ_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -g -O1)

  # The fuzz target inflate_fuzz<suffix> on the decoder built with the given
  # compile definitions, and a short bounded run of it from the committed
  # seeds, seconds long; new inputs go to fuzz_corpus<suffix> in the build
  # tree, never into the repository.
  function(sfx_add_fuzz_target suffix seconds)
    set(target inflate_fuzz${suffix})
    add_library(${target}_decoder STATIC ${SFX_DECODER_SOURCES}
      ${SFX_ROOT}/tests/support/host_core_stubs.cpp)
    target_include_directories(${target}_decoder PUBLIC ${SFX_ROOT})
    target_compile_options(${target}_decoder PRIVATE ${SFX_FUZZ_FLAGS})
    target_compile_definitions(${target}_decoder PRIVATE ${ARGN})

    add_executable(${target} ${SFX_ROOT}/fuzz/inflate_fuzz.cpp)
    target_compile_options(${target} PRIVATE ${SFX_FUZZ_FLAGS})
    target_link_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${target} PRIVATE ${target}_decoder ZLIB::ZLIB)

    set(corpus ${CMAKE_BINARY_DIR}/fuzz_corpus${suffix})
    add_test(NAME ${target}_smoke
      COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1
              $<TARGET_FILE:${target}> -max_total_time=${seconds} -rss_limit_mb=2048
              -timeout=10 -print_final_stats=1 ${corpus} ${SFX_ROOT}/fuzz/seeds)
    add_test(NAME ${target}_corpus_dir COMMAND ${CMAKE_COMMAND} -E make_directory ${corpus})
    set_tests_properties(${target}_corpus_dir PROPERTIES FIXTURES_SETUP ${target}_corpus)
    set_tests_properties(${target}_smoke PROPERTIES FIXTURES_REQUIRED ${target}_corpus
                         LABELS fuzz)
  endfunction()

  sfx_add_fuzz_target("" 20)
  sfx_add_fuzz_target(_word32 8 SFX_WIDE_BITS_32)
endif()

# ---- benchmark against zlib (not a test) ----
find_package(benchmark QUIET)
if(benchmark_FOUND)
  add_executable(inflate_bench ${SFX_ROOT}/bench/inflate_bench.cpp)
  target_compile_options(inflate_bench PRIVATE ${SFX_HOST_OPT})
  target_link_libraries(inflate_bench PRIVATE sfx_decoder_host sfx_host_core benchmark::benchmark
                        ZLIB::ZLIB)
endif()
