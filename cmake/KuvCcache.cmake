# Compiles through ccache when it is installed. Included before project().
#
# ccache is told, through the launcher's environment, to take this clone's top
# folder as its base folder and not to hash the build folder's path, so a
# second clone of the project at another path (a CI run, a fresh checkout)
# gets cache hits for what the first one compiled. The sloppiness lets ccache
# cache the compiles that use the precompiled headers (cmake/KuvPch.cmake).
# These variables take precedence over any ccache.conf; the cache folder and
# its size stay whatever ccache.conf or CCACHE_DIR say.
option(KUV_CCACHE "Compile through ccache when it is installed" ON)
if(NOT KUV_CCACHE OR DEFINED CMAKE_CXX_COMPILER_LAUNCHER)
  return()
endif()
find_program(CCACHE_PROGRAM ccache)
find_program(KUV_ENV_PROGRAM env)
if(NOT CCACHE_PROGRAM OR NOT KUV_ENV_PROGRAM)
  return()
endif()
set(KUV_CCACHE_LAUNCHER
  ${KUV_ENV_PROGRAM}
  CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
  CCACHE_NOHASHDIR=1
  CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
  ${CCACHE_PROGRAM})
set(CMAKE_CXX_COMPILER_LAUNCHER ${KUV_CCACHE_LAUNCHER})
set(CMAKE_C_COMPILER_LAUNCHER ${KUV_CCACHE_LAUNCHER})
