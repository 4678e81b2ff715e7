# Helpers shared by every folder of the project.

include(GoogleTest)
find_package(GTest REQUIRED)
find_package(PkgConfig REQUIRED)

# qt_add_library(<name> [DEPENDS libs...] [PUBLIC_DEPENDS libs...])
# One static library per folder, made of every .cpp file of the folder.
function(qt_add_library name)
  cmake_parse_arguments(A "" "" "DEPENDS;PUBLIC_DEPENDS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${QT_INCLUDE_ROOT})
  target_link_libraries(${name} PUBLIC ${A_PUBLIC_DEPENDS} ${A_DEPENDS})
endfunction()

# qt_folder_definitions(FILES <files>... DEFINITIONS <NAME="path">...):
# definitions naming this clone's folders (the fixtures, the test home, the
# shipped fonts configuration, the program file), given to those files of
# the current folder alone, each compiled by itself without the precompiled
# header. Given to a whole library or program, they made every file of it
# (its unity batches, its precompiled header and each file using that)
# miss the compiler cache in every other clone.
function(qt_folder_definitions)
  cmake_parse_arguments(A "" "" "FILES;DEFINITIONS" ${ARGN})
  set_source_files_properties(${A_FILES} PROPERTIES COMPILE_DEFINITIONS "${A_DEFINITIONS}"
    SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# The string grid's own libraries: there the public members that take a
# column or row as a plain int, and making an index from a plain int, are
# deprecated (grid/core/store/GridIndex.h), and a deprecation is an error, so
# the grid's code passes typed indexes only.
function(qt_grid_own_code target)
  target_compile_definitions(${target} PRIVATE QT_GRID_OWN_CODE)
  target_compile_options(${target} PRIVATE -Werror=deprecated-declarations)
endfunction()

# qt_link_closure(<out> targets...): the targets and every target they
# link, directly or through another.
function(qt_link_closure out)
  set(queue ${ARGN})
  set(seen)
  while(queue)
    list(POP_FRONT queue t)
    # $<LINK_ONLY:lib>, $<LINK_LIBRARY:FEATURE,lib>: the library named last.
    string(REGEX REPLACE "^\\$<[A-Z_]+:(.*,)?([^,>]+)>$" "\\2" t "${t}")
    if(NOT TARGET ${t} OR t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    # What a library or program links itself; what an imported or interface
    # library hands on.
    get_target_property(deps ${t} LINK_LIBRARIES)
    if(NOT deps)
      get_target_property(deps ${t} INTERFACE_LINK_LIBRARIES)
    endif()
    if(deps)
      list(APPEND queue ${deps})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# qt_links_to(<out> <lib> targets...): whether any of the targets links
# <lib>, directly or through the libraries it links.
function(qt_links_to out lib)
  qt_link_closure(reached ${ARGN})
  if(lib IN_LIST reached)
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# qt_add_tests([DEPENDS libs...] [ENVIRONMENT k=v] [TIMEOUT s])
# Every *_test.cpp of the folder becomes part of one test program per label:
# *_ui_test.cpp are labelled ui, *_e2e_test.cpp e2e, all others unit. A
# program over the form framework fails the test during which the
# application reports an error.
# TIMEOUT bounds each test; without it a unit test has 120 s, and a ui or e2e
# test 600 s, since each of its waits for a display, a browser or a page may
# take up to testsupport::EventLimit (tests/support/Limits.h) on a loaded
# machine before it counts as a hang.
function(qt_add_tests)
  cmake_parse_arguments(A "" "TIMEOUT" "DEPENDS;ENVIRONMENT" ${ARGN})
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" base "${rel}")
  file(GLOB all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  file(GLOB helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_support.cpp)
  foreach(label unit ui e2e)
    set(srcs)
    foreach(f ${all})
      get_filename_component(n ${f} NAME)
      if(n MATCHES "_ui_test\\.cpp$")
        set(l ui)
      elseif(n MATCHES "_e2e_test\\.cpp$")
        set(l e2e)
      else()
        set(l unit)
      endif()
      if(l STREQUAL label)
        list(APPEND srcs ${f})
      endif()
    endforeach()
    if(NOT srcs)
      continue()
    endif()
    set(exe test_${base}_${label})
    add_executable(${exe} ${srcs} ${helpers})
    if(label STREQUAL "unit")
      add_dependencies(unit_tests ${exe})
    endif()
    target_link_libraries(${exe} PRIVATE ${A_DEPENDS} test_support test_support_leakrules GTest::gtest GTest::gmock)
    # Over the form framework an error the application would report fails
    # the running test (tests/support/ApplicationErrors.cpp).
    qt_links_to(forms platform_vcl ${A_DEPENDS})
    if(forms AND TARGET test_support_application)
      target_link_libraries(${exe} PRIVATE test_support_application)
    endif()
    # tests/support/TestMain.cpp sets the folders every test shares; one
    # extra variable can be given here (discovery keeps only one).
    if(A_TIMEOUT)
      set(timeout ${A_TIMEOUT})
    elseif(label STREQUAL "unit")
      set(timeout 120)
    else()
      set(timeout 600)
    endif()
    if(NOT label STREQUAL "e2e" AND QT_TEST_SHARDS GREATER 0)
      qt_add_test_shards(${exe} ${label} ${timeout} "${A_ENVIRONMENT}")
      continue()
    endif()
    set(props LABELS ${label} TIMEOUT ${timeout})
    # An end-to-end test takes half a minute or more: started first, they do
    # not end a clean tree's first run (which has no times to plan by yet)
    # one after another on an otherwise idle machine.
    if(label STREQUAL "e2e")
      list(APPEND props COST 60)
    endif()
    if(A_ENVIRONMENT)
      list(APPEND props ENVIRONMENT "${A_ENVIRONMENT}")
    endif()
    gtest_discover_tests(${exe}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES ${props})
  endforeach()
endfunction()

# qt_add_test_shards(<program> <label> <timeout of one test> <environment>)
# With QT_TEST_SHARDS set to n, a unit or ui test program is registered as n
# tests <program>/1..n, each running every n-th of its tests in one process
# (GoogleTest's sharding), instead of one process per test. Each start of a
# test program loads a hundred shared libraries and relocates them, and under
# the sanitizers maps their shadow memory and ends with a leak check of the
# whole heap: for unit and ui tests, most of them short, that is most of the
# time. End-to-end tests, each of which starts a browser or the program,
# keep a process each. Every test still runs and its failure is reported, in
# the shard's output; scripts/test configures both its builds so.
function(qt_add_test_shards exe label timeout environment)
  math(EXPR last "${QT_TEST_SHARDS} - 1")
  # A shard holds many tests; the slowest took under a minute and a half on
  # a busy machine. Twenty minutes let a slow machine finish one, and a hang
  # still ends well inside a CI run's time.
  set(shard_timeout 1200)
  foreach(i RANGE ${last})
    math(EXPR n "${i} + 1")
    set(env GTEST_TOTAL_SHARDS=${QT_TEST_SHARDS} GTEST_SHARD_INDEX=${i} ${environment})
    add_test(NAME ${exe}/${n} COMMAND ${exe})
    set_tests_properties(${exe}/${n} PROPERTIES LABELS ${label} TIMEOUT ${shard_timeout} COST 30 ENVIRONMENT "${env}")
  endforeach()
endfunction()

# qt_add_bench(<name> sources... [DEPENDS libs...])
function(qt_add_bench name)
  cmake_parse_arguments(A "" "" "DEPENDS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${A_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${A_DEPENDS} benchmark::benchmark)
endfunction()

# qt_add_resources(<target> NAME <name> TYPE <type> FILE <path>)
# Embeds the bytes of a file into <target> as a resource found at run time by
# FindResource/TResourceStream (platform/rtl/Resources.h). TYPE is RCDATA,
# BITMAP, CURSOR, ICON or any other text (TXT, VCLSTYLE, ...); a NAME made of
# digits is a numbered resource. The bytes go in through the assembler's
# .incbin, so the file is not re-encoded; the whole-archive link keeps the
# registration even when <target> is a static library.
function(qt_add_resources target)
  cmake_parse_arguments(A "" "NAME;TYPE;FILE" "" ${ARGN})
  if(NOT A_NAME OR NOT A_TYPE OR NOT A_FILE)
    message(FATAL_ERROR "qt_add_resources(${target}): NAME, TYPE and FILE are required")
  endif()
  get_filename_component(file "${A_FILE}" ABSOLUTE)
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "qt_add_resources(${target}): no file ${file}")
  endif()
  string(MAKE_C_IDENTIFIER "${target}_${A_TYPE}_${A_NAME}" id)
  string(REPLACE "\\" "\\\\" asmpath "${file}")
  string(REPLACE "\"" "\\\"" asmpath "${asmpath}")
  string(REPLACE "\\" "\\\\" cname "${A_NAME}")
  string(REPLACE "\"" "\\\"" cname "${cname}")
  string(REPLACE "\\" "\\\\" ctype "${A_TYPE}")
  string(REPLACE "\"" "\\\"" ctype "${ctype}")
  # The content's hash goes into the generated source, and a changed file
  # re-runs the configure step: a compiler cache that never sees the .incbin
  # file must still miss when its bytes change.
  file(SHA256 "${file}" hash)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
  set(src "${CMAKE_CURRENT_BINARY_DIR}/qt_resources/${id}.cpp")
  file(CONFIGURE OUTPUT "${src}" @ONLY CONTENT
"// Generated by qt_add_resources: embeds @file@ (sha256 @hash@)
#include \"platform/rtl/Resources.h\"

asm(\".pushsection .rodata\\n\"
    \".balign 16\\n\"
    \".globl qt_res_@id@_begin\\n\"
    \".hidden qt_res_@id@_begin\\n\"
    \".globl qt_res_@id@_end\\n\"
    \".hidden qt_res_@id@_end\\n\"
    \"qt_res_@id@_begin:\\n\"
    \".incbin \\\"@asmpath@\\\"\\n\"
    \"qt_res_@id@_end:\\n\"
    \".byte 0\\n\"
    \".popsection\\n\");

extern \"C\" __attribute__((visibility(\"hidden\"))) const unsigned char qt_res_@id@_begin[];
extern \"C\" __attribute__((visibility(\"hidden\"))) const unsigned char qt_res_@id@_end[];

namespace {
struct Registrar {
    Registrar()
    {
        RegisterResource(\"@cname@\", \"@ctype@\", qt_res_@id@_begin,
            std::size_t(reinterpret_cast<std::uintptr_t>(qt_res_@id@_end) -
                        reinterpret_cast<std::uintptr_t>(qt_res_@id@_begin)));
    }
} registrar;
}
")
  set_source_files_properties("${src}" PROPERTIES OBJECT_DEPENDS "${file}")
  set(lib "${id}_res")
  add_library(${lib} STATIC "${src}")
  target_link_libraries(${lib} PRIVATE platform_rtl)
  target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
endfunction()
