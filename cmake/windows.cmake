# Windows build (cross-compiled with mingw-w64): the stub's code as a static
# library, and the Windows-side GoogleTest programs that run under Wine.

add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX)
set(SFX_PRODUCT_FLAGS -O2 -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables)
set(SFX_STATIC_LINK -static -static-libgcc -static-libstdc++)

# Message texts and dialog templates, packed into raw Deflate at build time.
set(SFX_GENERATED ${CMAKE_BINARY_DIR}/generated)
set(SFX_PACKED_RESOURCES ${SFX_GENERATED}/packed_resources.cpp)
file(GLOB SFX_RESOURCE_INPUTS CONFIGURE_DEPENDS ${SFX_ROOT}/resources/*)
add_custom_command(
  OUTPUT ${SFX_PACKED_RESOURCES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SFX_GENERATED}
  COMMAND Python3::Interpreter ${SFX_ROOT}/resources/pack_resources.py ${SFX_PACKED_RESOURCES}
  DEPENDS ${SFX_RESOURCE_INPUTS}
  COMMENT "Packing message table and dialog templates")
# One target drives the packing; the two libraries that compile its output
# wait for it, so a parallel build never runs the command twice at once.
add_custom_target(sfx_packed_resources DEPENDS ${SFX_PACKED_RESOURCES})

# Everything but the process entry and main routine, which only the stub has.
set(SFX_ENTRY_SOURCE ${SFX_ROOT}/ui/sfx_main.cpp)
file(GLOB SFX_CORE_SOURCES CONFIGURE_DEPENDS
  ${SFX_ROOT}/inflate/*.cpp ${SFX_ROOT}/core/*.cpp ${SFX_ROOT}/ui/*.cpp)
list(REMOVE_ITEM SFX_CORE_SOURCES ${SFX_ENTRY_SOURCE})
add_library(sfxcore STATIC ${SFX_CORE_SOURCES} ${SFX_PACKED_RESOURCES})
target_compile_options(sfxcore PRIVATE ${SFX_PRODUCT_FLAGS})
add_dependencies(sfxcore sfx_packed_resources)

# ---- the stub as shipped: built for size, without the C runtime's start-up ----
# It imports only libraries that the system always takes from its own folder;
# the shell is loaded at run time by its full path.
# Code generation: no frame pointer (about 1 KB less code), and on 32-bit
# Windows only the 4-byte stack alignment that the system promises a callee.
set(SFX_STUB_CODEGEN -Os -fomit-frame-pointer)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  list(APPEND SFX_STUB_CODEGEN -mpreferred-stack-boundary=2)
endif()
set(SFX_STUB_FLAGS ${SFX_STUB_CODEGEN} -fno-exceptions -fno-rtti
  -fno-asynchronous-unwind-tables -ffunction-sections -fno-ident)
# The stub is optimised as one unit at link time, which saves about 2 KB more.
add_library(sfxstub_objects OBJECT ${SFX_CORE_SOURCES} ${SFX_ENTRY_SOURCE} ${SFX_PACKED_RESOURCES})
target_compile_options(sfxstub_objects PRIVATE ${SFX_STUB_FLAGS} -flto)
add_dependencies(sfxstub_objects sfx_packed_resources)
add_executable(sfx_stub WIN32 $<TARGET_OBJECTS:sfxstub_objects>)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(SFX_ENTRY_SYMBOL _program_entry)
else()
  set(SFX_ENTRY_SYMBOL program_entry)
endif()
target_link_options(sfx_stub PRIVATE ${SFX_STUB_CODEGEN} -flto -nostartfiles -nodefaultlibs -s
  -Wl,--gc-sections -Wl,-e,${SFX_ENTRY_SYMBOL} -Wl,--enable-stdcall-fixup)
target_link_libraries(sfx_stub PRIVATE kernel32 user32 gdi32 advapi32 ole32 msvcrt gcc)

# ---- Windows-side tests, run under Wine through CMAKE_CROSSCOMPILING_EMULATOR ----

# Test archives made by independent tools (zip, python's zipfile).
set(SFX_FIXTURES ${CMAKE_BINARY_DIR}/fixtures)
add_custom_target(win_fixtures ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SFX_FIXTURES}
  COMMAND Python3::Interpreter ${SFX_ROOT}/tests/fixtures/make_archives.py ${SFX_FIXTURES}
  COMMENT "Making test archives")
string(REPLACE "/" "\\\\" SFX_FIXTURES_WINDOWS "Z:${SFX_FIXTURES}")

file(GLOB SFX_WIN_SUPPORT_SOURCES CONFIGURE_DEPENDS ${SFX_ROOT}/tests/support/win_*.cpp)
file(GLOB SFX_WIN_TEST_SOURCES CONFIGURE_DEPENDS ${SFX_ROOT}/tests/win/*.cpp)
file(GLOB SFX_DRIVE_TEST_SOURCES CONFIGURE_DEPENDS ${SFX_ROOT}/tests/drives/*.cpp)
# win_tests, and drive_tests: the tests that redefine the prefix's drive
# letters, which every Wine process shares, so they run alone.
foreach(program win_tests drive_tests)
  if(program STREQUAL "win_tests")
    add_executable(${program} ${SFX_WIN_TEST_SOURCES} ${SFX_WIN_SUPPORT_SOURCES})
  else()
    add_executable(${program} ${SFX_DRIVE_TEST_SOURCES} ${SFX_WIN_SUPPORT_SOURCES})
  endif()
  # The main routine is tests/support/win_test_main.cpp: GoogleTest with the
  # listener that resets the engine's state around every test.
  target_link_libraries(${program} PRIVATE sfxcore gtest gdi32 user32)
  target_link_options(${program} PRIVATE ${SFX_STATIC_LINK})
  target_compile_definitions(${program} PRIVATE SFX_FIXTURE_DIR="${SFX_FIXTURES_WINDOWS}")
  add_dependencies(${program} win_fixtures)
endforeach()

# A DLL beside win_tests that the DLL search test loads by its name, or not.
add_library(planted_dll SHARED ${SFX_ROOT}/tests/e2e/plant_dll.cpp)
set_target_properties(planted_dll PROPERTIES PREFIX "")
target_link_options(planted_dll PRIVATE ${SFX_STATIC_LINK})
add_dependencies(win_tests planted_dll)

# A stand-in for an outside program the stub starts; it records how it was
# started.
add_executable(record_command_line WIN32 ${SFX_ROOT}/tests/standin/record_command_line.cpp)
set_target_properties(record_command_line PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_link_options(record_command_line PRIVATE ${SFX_STATIC_LINK})
string(REPLACE "/" "\\\\" SFX_STANDIN_WINDOWS "Z:${CMAKE_BINARY_DIR}/record_command_line.exe")
target_compile_definitions(win_tests PRIVATE SFX_STANDIN_EXE="${SFX_STANDIN_WINDOWS}")
add_dependencies(win_tests record_command_line)

# Every Windows-side test program runs in a time zone far from UTC without
# daylight saving (UTC+5:30, written the POSIX way so that no zone database
# is needed), so that a missing or doubled local-to-UTC conversion of file
# times shows; a test checks that the zone is in force.
set(SFX_WIN_TEST_ENVIRONMENT "TZ=IST-5:30")

include(${SFX_ROOT}/cmake/test_programs.cmake)
sfx_add_gtest_program(win_tests ENVIRONMENT "${SFX_WIN_TEST_ENVIRONMENT}"
  DISCOVERY DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120)
sfx_add_gtest_program(drive_tests SERIAL ENVIRONMENT "${SFX_WIN_TEST_ENVIRONMENT}"
  DISCOVERY DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120)
# Folder-name checks under a double-byte code page (Wine takes it from the locale variables).
add_test(NAME DefaultFolder.DoubleByteCharactersHoldingASeparatorAreRefused_cp932
  COMMAND win_tests --gtest_filter=DefaultFolder.DoubleByteCharactersHoldingASeparatorAreRefused)
set_tests_properties(DefaultFolder.DoubleByteCharactersHoldingASeparatorAreRefused_cp932
  PROPERTIES ENVIRONMENT "LANG=ja_JP.UTF-8;LC_ALL=ja_JP.UTF-8;${SFX_WIN_TEST_ENVIRONMENT}"
  PASS_REGULAR_EXPRESSION "${SFX_GTEST_PASS_PATTERN}"
  FAIL_REGULAR_EXPRESSION "SKIPPED;${SFX_GTEST_FAIL_PATTERN}"
  TIMEOUT 120)

# The stub as shipped holds the configuration marker once and no ZIP signature.
add_test(NAME stub_image_scan
  COMMAND ${Python3_EXECUTABLE} ${SFX_ROOT}/tests/scan_image.py $<TARGET_FILE:sfx_stub>)

# ---- benchmark against zlib for the same target (not a test) ----
# The decoder and the CRC-32 compiled as in the shipped stub, with the host
# stand-ins for the rest of the core; zlib from libz-mingw-w64-dev.
find_library(SFX_MINGW_ZLIB NAMES libz.a)
if(SFX_MINGW_ZLIB)
  add_library(win_bench_decoder OBJECT EXCLUDE_FROM_ALL
    ${SFX_ROOT}/inflate/decoding_tables.cpp ${SFX_ROOT}/inflate/stream.cpp
    ${SFX_ROOT}/inflate/symbols.cpp ${SFX_ROOT}/inflate/block_headers.cpp
    ${SFX_ROOT}/core/crc32.cpp)
  target_compile_options(win_bench_decoder PRIVATE ${SFX_STUB_FLAGS})
  add_executable(win_inflate_bench ${SFX_ROOT}/bench/win_inflate_bench.cpp
    ${SFX_ROOT}/core/byte_routines.cpp ${SFX_ROOT}/tests/support/host_core_stubs.cpp
    $<TARGET_OBJECTS:win_bench_decoder>)
  target_compile_options(win_inflate_bench PRIVATE -O2)
  target_link_libraries(win_inflate_bench PRIVATE ${SFX_MINGW_ZLIB})
  target_link_options(win_inflate_bench PRIVATE ${SFX_STATIC_LINK})
  set_target_properties(win_inflate_bench PROPERTIES EXCLUDE_FROM_ALL TRUE)
endif()
