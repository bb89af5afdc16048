# Precompiled headers: the standard, QtCore and FFmpeg headers that nearly
# every source reads are compiled once, into one precompiled header for the
# libraries and programs (owner kuv_pch) and one that adds GoogleTest for the
# test programs (owner kuv_test_pch). kuv_precompile_headers() runs at the end
# of the top CMakeLists.txt and reaches every target the folders added, so a
# new folder, library or test program needs nothing here.
#
# Why only QtCore: with GCC a precompiled header costs its size on every use
# (it is read whole; ~150-200 MB for Qt with debug information), and QtGui
# and QtWidgets made it bigger without making the sources that use them
# faster (measured in the README's build notes).
#
# GCC takes a precompiled header only where the macros defined when it was
# made are defined alike, and none defined later is one its headers look at
# (-Winvalid-pch warns when it is not taken). So the owners define the fewest
# macros every user has (QT_CORE_LIB, and QT_NO_DEBUG outside Debug builds).
# A target compiled under a sanitizer defines __SANITIZE_*__ and cannot take
# either: kuv_sanitizer_pch() gives such a target one of its own, which other
# targets of the same flags take with REUSE_FROM.
#
# Off by default: on this project's machines (GCC 12, a virtual machine
# whose page faults are dear) reading the ~150 MB precompiled header on every
# source cost as much system time as it saved in parsing (cold build with it:
# 2119 s user + 1546 s system; the build before it, run at the same time:
# 3095 + 573),
# and GCC then let -Warray-bounds warnings of libstdc++ through in two test
# files. Configure with -DKUV_PCH=ON to try it on another machine or compiler.
option(KUV_PCH "Precompile the standard, QtCore and FFmpeg headers" OFF)

set(KUV_PCH_HEADERS
  <algorithm> <array> <atomic> <chrono> <cmath> <condition_variable> <cstddef>
  <cstdint> <cstdio> <cstdlib> <cstring> <deque> <functional> <map> <memory>
  <mutex> <optional> <string> <thread> <utility> <vector>
  <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QElapsedTimer> <QFile>
  <QFileInfo> <QHash> <QList> <QObject> <QSet> <QString> <QStringList>
  <QThread> <QTimer> <QVariant>
  # FFmpeg's headers, in the extern "C" they lack. Named through an include
  # folder, not a full path: a full path in the generated header would make
  # ccache miss for every source of a clone at another path.
  <kuv_pch_ffmpeg.h>)
set(KUV_TEST_PCH_HEADERS ${KUV_PCH_HEADERS} <gtest/gtest.h>)

# Makes <target> take the precompiled header of <owner>.
function(kuv_reuse_pch target owner)
  if(KUV_PCH)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  endif()
endfunction()

# Gives <target> a precompiled header of its own, for a target compiled under
# a sanitizer (other targets of the same flags may take it with
# kuv_reuse_pch()).
function(kuv_sanitizer_pch target)
  if(KUV_PCH)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch)
    target_precompile_headers(${target} PRIVATE ${KUV_PCH_HEADERS})
  endif()
endfunction()

function(kuv_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    kuv_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(kuv_precompile_headers)
  if(NOT KUV_PCH)
    return()
  endif()
  add_library(kuv_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/pch/kuv_pch.cpp)
  target_link_libraries(kuv_pch PRIVATE Qt6::Core)
  target_precompile_headers(kuv_pch PRIVATE ${KUV_PCH_HEADERS})
  add_library(kuv_test_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/pch/kuv_pch.cpp)
  target_link_libraries(kuv_test_pch PRIVATE Qt6::Core GTest::gtest)
  target_precompile_headers(kuv_test_pch PRIVATE ${KUV_TEST_PCH_HEADERS})
  # The test programs' optimisation (tests/CMakeLists.txt).
  target_compile_options(kuv_test_pch PRIVATE ${KUV_TEST_OPTIONS})
  set_target_properties(kuv_pch kuv_test_pch PROPERTIES AUTOMOC OFF)
  target_include_directories(kuv_pch PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch)
  target_include_directories(kuv_test_pch PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch)

  kuv_collect_targets(${PROJECT_SOURCE_DIR} targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    get_target_property(imported ${target} IMPORTED)
    get_target_property(own ${target} PRECOMPILE_HEADERS)
    get_target_property(reuse ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    get_target_property(options ${target} COMPILE_OPTIONS)
    get_target_property(libraries ${target} LINK_LIBRARIES)
    if(imported OR own OR reuse OR target MATCHES "^kuv_(test_)?pch$"
       OR NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$"
       OR "${options}" MATCHES "-fsanitize")
      continue()
    endif()
    if(target STREQUAL "kuv_test_main" OR kuv_test_main IN_LIST libraries)
      kuv_reuse_pch(${target} kuv_test_pch)
    else()
      kuv_reuse_pch(${target} kuv_pch)
    endif()
  endforeach()
endfunction()
