# Cross-compiling for 64-bit Windows with Debian's mingw-w64 tool chain, the
# posix-threads flavour (std::thread and the C++ runtime's locks need it).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER   ${mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triplet}-g++-posix)
set(CMAKE_RC_COMPILER  ${mingw_triplet}-windres)
set(CMAKE_AR           ${mingw_triplet}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB       ${mingw_triplet}-gcc-ranlib-posix CACHE FILEPATH "")
set(CMAKE_STRIP        ${mingw_triplet}-strip CACHE FILEPATH "")

# Libraries and headers for Windows come from the mingw root and from the
# prefixes given in CMAKE_PREFIX_PATH (the cross-built Qt and giflib); the
# programs run during the build (moc, rcc, uic) from this machine.
set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The prefix of the cross-built libraries lies outside the mingw root; search
# it as a root of its own as well.
if(TOLLENDAR_WINDOWS_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH "${TOLLENDAR_WINDOWS_PREFIX}")
endif()
