# Shared build settings and the helpers every subsystem's CMakeLists.txt uses.

# Compile options for all of the project's own code (not for third-party code).
add_library(ostrel_options INTERFACE)
target_compile_options(ostrel_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
  -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough
  $<$<BOOL:${OSTREL_WERROR}>:-Werror>)
target_include_directories(ostrel_options INTERFACE "${PROJECT_SOURCE_DIR}/src")
target_link_libraries(ostrel_options INTERFACE Threads::Threads)

if(OSTREL_SANITIZE)
  target_compile_options(ostrel_options INTERFACE -fsanitize=${OSTREL_SANITIZE} -fno-omit-frame-pointer
    -fno-sanitize-recover=all)
  target_link_options(ostrel_options INTERFACE -fsanitize=${OSTREL_SANITIZE})
endif()

# ostrel_library(<name> [SOURCES ...] [DEPS ...] [PRIVATE_DEPS ...])
# A static library of one subsystem. Without SOURCES, every .cpp of the calling folder is taken.
function(ostrel_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC ostrel_options ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# The font sets the tests run under. Each is a private fontconfig configuration that names the
# folders of its fonts (tests/support/fonts/fonts.conf.in), so that what a test measures does not
# depend on which other fonts the machine happens to have:
# - suite: the fonts scripts/packages.txt installs for the tests; every test runs under it;
# - noto-cjk: those and the CJK fonts Debian's and Ubuntu's desktops install (fonts-noto-cjk),
#   whose Chinese, Japanese and Korean glyphs stand taller; the fit tests run under it as well.
set(OSTREL_FONT_SETS_DIR "${PROJECT_BINARY_DIR}/tests/fonts")
set(OSTREL_SUITE_FONT_DIRS /usr/share/fonts/truetype/dejavu /usr/share/fonts/truetype/noto
    /usr/share/fonts/truetype/wqy)
set(OSTREL_CJK_FONT "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc")

# ostrel_font_set(<name> DIRS ... [RULES ...]): the configuration of one font set, with the
# machine's rules (/etc/fonts/conf.d) and the given rule files of the set's packages.
function(ostrel_font_set name)
  cmake_parse_arguments(ARG "" "" "DIRS;RULES" ${ARGN})
  set(FONT_SET_ENTRIES "")
  foreach(dir IN LISTS ARG_DIRS)
    string(APPEND FONT_SET_ENTRIES "  <dir>${dir}</dir>\n")
  endforeach()
  foreach(rule IN LISTS ARG_RULES)
    string(APPEND FONT_SET_ENTRIES "  <include ignore_missing=\"yes\">${rule}</include>\n")
  endforeach()
  set(FONT_SET "${name}")
  set(FONT_SET_CACHE "${OSTREL_FONT_SETS_DIR}/cache")
  configure_file("${PROJECT_SOURCE_DIR}/tests/support/fonts/fonts.conf.in" "${OSTREL_FONT_SETS_DIR}/${name}.conf"
                 @ONLY)
endfunction()

# ostrel_test(<name> LABEL <unit|integration|e2e> [SOURCES ...] [DEPS ...] [XVFB [XVFB_ARGS ...]]
#             [TIMEOUT s] [FIT_TESTS filter])
# One GoogleTest executable; its tests are listed when ctest runs, one CTest test per case, under
# the suite's font set (tests/support/with-font-set.sh). XVFB runs each case under a private Xvfb
# server (tests/support/with-xvfb.sh, which takes the XVFB_ARGS: --screen WxHxD, --dpi N).
# FIT_TESTS (a --gtest_filter) names the cases that measure texts against their room: they run
# once more under the noto-cjk font set, as <name>.noto-cjk.<case>, skipped where its fonts are
# not installed.
function(ostrel_test name)
  cmake_parse_arguments(ARG "XVFB;SERIAL" "LABEL;TIMEOUT;FIT_TESTS" "SOURCES;DEPS;XVFB_ARGS" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp")
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  # Test helpers shared between subsystems live in tests/support.
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  target_link_libraries(${name} PRIVATE ostrel_options ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  # GoogleTest's discovery runs the executable through the target's emulator, both to list the
  # cases and to run each one: the font set first, then the X server.
  set(display "")
  if(ARG_XVFB)
    set(display "${PROJECT_SOURCE_DIR}/tests/support/with-xvfb.sh" ${ARG_XVFB_ARGS})
  endif()
  set(with_font_set "${PROJECT_SOURCE_DIR}/tests/support/with-font-set.sh")
  # Fontconfig keeps caches it never frees, and the text libraries guard their set-up (partly on
  # a thread of pango's own) with atomics the thread sanitizer cannot see; neither is ours.
  if(OSTREL_SANITIZE MATCHES "thread")
    set(environment "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/tsan.supp")
  else()
    set(environment "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan.supp")
  endif()
  # SERIAL: the test measures something machine-wide (the kernel's memory, say) that another
  # test running beside it would add to.
  set(serial FALSE)
  if(ARG_SERIAL)
    set(serial TRUE)
  endif()
  # The emulator is read when the tests are declared, so each font set declares its own.
  set(emulator "${with_font_set}" "${OSTREL_FONT_SETS_DIR}/suite.conf" - ${display})
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${emulator}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    TEST_PREFIX "${name}."
    PROPERTIES LABELS "${ARG_LABEL}" TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "${environment}" RUN_SERIAL ${serial})
  if(ARG_FIT_TESTS)
    set(emulator "${with_font_set}" "${OSTREL_FONT_SETS_DIR}/noto-cjk.conf" "${OSTREL_CJK_FONT}" ${display})
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${emulator}")
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      TEST_PREFIX "${name}.noto-cjk."
      TEST_FILTER "${ARG_FIT_TESTS}"
      PROPERTIES LABELS "${ARG_LABEL}" TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "${environment}" RUN_SERIAL ${serial}
                 SKIP_RETURN_CODE 77)
  endif()
endfunction()

# Every direct subfolder of the calling folder that has a CMakeLists.txt.
function(ostrel_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true "${CMAKE_CURRENT_SOURCE_DIR}/*")
  foreach(child IN LISTS children)
    if(IS_DIRECTORY "${child}" AND EXISTS "${child}/CMakeLists.txt")
      add_subdirectory("${child}")
    endif()
  endforeach()
endfunction()
