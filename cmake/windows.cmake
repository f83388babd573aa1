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

file(GLOB SFX_CORE_SOURCES CONFIGURE_DEPENDS
  ${SFX_ROOT}/inflate/*.cpp ${SFX_ROOT}/core/*.cpp ${SFX_ROOT}/ui/*.cpp)
if(NOT EXISTS ${SFX_ROOT}/resources/pack_resources.py)
  set(SFX_PACKED_RESOURCES "")
endif()
add_library(sfxcore STATIC ${SFX_CORE_SOURCES} ${SFX_PACKED_RESOURCES})
target_compile_options(sfxcore PRIVATE ${SFX_PRODUCT_FLAGS})

# ---- Windows-side tests, run under Wine through CMAKE_CROSSCOMPILING_EMULATOR ----

# Test archives made by independent tools (zip, python's zipfile).
set(SFX_FIXTURES ${CMAKE_BINARY_DIR}/fixtures)
add_custom_target(win_fixtures ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SFX_FIXTURES}
  COMMAND Python3::Interpreter ${SFX_ROOT}/tests/fixtures/make_archives.py ${SFX_FIXTURES}
  COMMENT "Making test archives")
string(REPLACE "/" "\\\\" SFX_FIXTURES_WINDOWS "Z:${SFX_FIXTURES}")

file(GLOB SFX_WIN_TEST_SOURCES CONFIGURE_DEPENDS
  ${SFX_ROOT}/tests/win/*.cpp ${SFX_ROOT}/tests/support/win_*.cpp)
add_executable(win_tests ${SFX_WIN_TEST_SOURCES})
# The main routine is tests/support/win_test_main.cpp: GoogleTest with the
# listener that resets the engine's state around every test.
target_link_libraries(win_tests PRIVATE sfxcore gtest gdi32 user32)
target_link_options(win_tests PRIVATE ${SFX_STATIC_LINK})
target_compile_definitions(win_tests PRIVATE SFX_FIXTURE_DIR="${SFX_FIXTURES_WINDOWS}")
add_dependencies(win_tests win_fixtures)

# Every Windows-side test program runs in a time zone far from UTC without
# daylight saving (UTC+5:30, written the POSIX way so that no zone database
# is needed), so that a missing or doubled local-to-UTC conversion of file
# times shows; a test checks that the zone is in force.
set(SFX_WIN_TEST_ENVIRONMENT "TZ=IST-5:30")

include(${SFX_ROOT}/cmake/test_programs.cmake)
sfx_add_gtest_program(win_tests ENVIRONMENT "${SFX_WIN_TEST_ENVIRONMENT}"
  DISCOVERY DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120)

# The stub's own code and data hold the configuration marker once and no ZIP
# signature. The library's members are what the program is linked from.
add_test(NAME stub_image_scan
  COMMAND ${Python3_EXECUTABLE} ${SFX_ROOT}/tests/scan_image.py $<TARGET_FILE:sfxcore>)
