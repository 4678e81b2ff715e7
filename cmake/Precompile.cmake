# Precompiled headers for clang, unity builds for GCC: each parses the
# headers most files include fewer times.
#
# Most of a clang compile here is parsing the same headers again: the
# standard library, the run-time library's faces, the form framework, the
# grid's own large header and GoogleTest, some 70,000 lines before a file's
# own code (four fifths of the fuzz targets' compile check). Each library
# and program of four files or more includes, before its own code, the faces
# of what it links, parsed once into a precompiled header. Targets of one
# kind (the same faces, test or not, the same definitions of their own)
# share the first one's header, so a build tree holds ten, not one per
# target. With clang, eight grid files compiled side by side took 2.7 s
# with the grid's header precompiled (36 MB), against 5.1 s without.
#
# GCC is left without: its precompiled header is a memory image each
# compile maps and writes to, and eight compiles side by side, each paging
# in its own copy, took longer than parsing the headers: eight grid test
# files, 27.6 s with the grid's header (290 MB) against 16.9 s without, and
# 22.9 s against 18.9 s with only the standard library and GoogleTest.
#
# The compiler cache serves these compiles too (scripts/lib/ccache-env sets
# the sloppiness it needs), so a clone in another folder still hits.
#
# GCC compiles each library and program in batches instead
# (QT_UNITY_BUILD): one compile includes eight of its files one after
# another, so their headers are parsed once. A grid file alone took 7 s of
# processor time, 4.9 of them parsing before any code was made; eight grid
# files took 16.8 s as one batch and 77.2 s one by one. Files of one batch
# share one translation unit, so a helper of a file's own (static or in an
# anonymous namespace) must not take a name another file of its library or
# program uses for its own: name it for what it does there (tests/README.md,
# "Unity batches and the names they share"). The sanitizer build of
# scripts/test asks for both with clang: a batch of eight with the headers
# precompiled still took a quarter less processor time than its files one
# by one.

if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(qt_pch_default ON)
  set(qt_unity_default OFF)
else()
  set(qt_pch_default OFF)
  set(qt_unity_default ON)
endif()
option(QT_PRECOMPILE_HEADERS "Precompile the headers most files of a library or program include" ${qt_pch_default})
option(QT_UNITY_BUILD "Compile each library and program in batches of eight files" ${qt_unity_default})
if(QT_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
  # GCC warns of a class with a base in an anonymous namespace (every
  # TEST_F of a fixture there) in any file but the one compiled, for the
  # sake of headers; in a batch every file is one included.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-subobject-linkage)
  endif()
endif()

# The folder the project's headers are included from (#include <grid/...>).
# clang writes the paths of the headers it precompiles into the header, and
# the compiler cache hands that header to a clone in another folder: a file
# compiled anew there then included the same headers a second time, from
# its own folder ("redefinition of 'S_OK'"), since #pragma once took them
# for other files. Reached through /proc/self/cwd (the folder every compile
# runs in, the build folder) and a link there to the root, the paths name
# no folder, and in every clone they lead to that clone's own headers. The
# precompiled header's own source, in the build folder, is named the same
# way (-working-directory), so nothing in it names a folder.
set(QT_INCLUDE_ROOT ${PROJECT_SOURCE_DIR})
if(QT_PRECOMPILE_HEADERS AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  file(CREATE_LINK ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR}/qt-root SYMBOLIC)
  set(QT_INCLUDE_ROOT /proc/self/cwd/qt-root)
  add_compile_options(-fdebug-prefix-map=${QT_INCLUDE_ROOT}=. -fmacro-prefix-map=${QT_INCLUDE_ROOT}/=)
endif()

# What every target precompiles, then the face of each library (and of
# GoogleTest) for the targets that link it.
set(qt_pch_std <algorithm> <cmath> <cstdint> <cstring> <functional> <map> <memory> <optional> <string> <vector>)
set(qt_pch_faces platform_rtl platform_vcl grid_core GTest::gtest)
set(qt_pch_platform_rtl <platform/rtl/SysUtils.h> <platform/rtl/Classes.h>)
set(qt_pch_platform_vcl <platform/vcl/Forms.h>)
set(qt_pch_grid_core <grid/core/DedOzovedUrad.h>)
set(qt_pch_GTest::gtest <gtest/gtest.h> <gmock/gmock.h>)

# qt_with_x11_headers(files...): files of the current folder that include
# the X11 headers, whose global Time the run-time library's headers also
# declare and whose macros (None, Status, Bool) would rename what the files
# after them in a batch declare. Each is compiled alone, parsing its headers
# itself.
function(qt_with_x11_headers)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# Every target defined under <dir>, its sub-folders included.
function(qt_targets_under out dir)
  get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    qt_targets_under(more ${sub})
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(qt_precompile_headers)
  if(NOT QT_PRECOMPILE_HEADERS)
    return()
  endif()
  qt_targets_under(targets ${PROJECT_SOURCE_DIR})
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(srcs ${t} SOURCES)
    list(FILTER srcs INCLUDE REGEX "\\.cpp$")
    list(LENGTH srcs n)
    if(n LESS 4)
      continue()
    endif()
    qt_link_closure(reached ${t})
    set(headers ${qt_pch_std})
    set(kind std)
    foreach(lib ${qt_pch_faces})
      if(lib IN_LIST reached)
        list(APPEND headers ${qt_pch_${lib}})
        string(APPEND kind "_${lib}")
      endif()
    endforeach()
    # A precompiled header serves only files compiled with its macros.
    get_target_property(defs ${t} COMPILE_DEFINITIONS)
    if(defs)
      string(APPEND kind "_${defs}")
    endif()
    string(MAKE_C_IDENTIFIER "${kind}" kind)
    if(DEFINED donor_${kind})
      target_precompile_headers(${t} REUSE_FROM ${donor_${kind}})
    else()
      target_precompile_headers(${t} PRIVATE ${headers})
      set(donor_${kind} ${t})
    endif()
  endforeach()
endfunction()

# The system's thread-aware libraries hand -D_REENTRANT and -pthread to the
# files that use them, and a precompiled header made without them serves no
# such file (nor the other way round: clang refuses a header made without
# thread support, as a test program sharing a library's header met). With
# glibc they change nothing a C++ compile sees, so every file has them and
# one header serves both.
if(QT_PRECOMPILE_HEADERS)
  add_compile_definitions(_REENTRANT)
  add_compile_options(-pthread)
endif()

# clang writes the headers' times into a precompiled header and refuses it
# when a header's time differs; in another clone every header does. Without
# the times the cache may hand a clone the header another folder compiled.
if(QT_PRECOMPILE_HEADERS AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
  # CMake names the header and the precompiled file to clang through
  # -Xclang, whose arguments the compiler cache does not take for paths:
  # absolute, they differ in every clone, and a clone in another folder hit
  # none of these compiles. The driver's own options name the same files,
  # and the cache makes those relative.
  set(CMAKE_CXX_COMPILE_OPTIONS_CREATE_PCH -working-directory /proc/self/cwd -include <PCH_HEADER> -x c++-header)
  set(CMAKE_CXX_COMPILE_OPTIONS_USE_PCH -include-pch <PCH_FILE>)
  # The driver takes a file <header>.pch beside a header named by -include
  # as that header already precompiled. Under that name, a header or flags
  # changed in a build tree made the new precompiled header on top of the
  # stale one, and every file using it failed ("module file out of date")
  # until the file was deleted by hand. Named otherwise, the driver does not
  # look at it; the files a tree kept under the old name go once.
  set(CMAKE_PCH_EXTENSION .clangpch)
  file(GLOB_RECURSE stale_pch "${CMAKE_BINARY_DIR}/*/cmake_pch.hxx.pch")
  if(stale_pch)
    file(REMOVE ${stale_pch})
  endif()
endif()
