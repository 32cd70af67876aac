# Cross-building the program for 64-bit Windows with MinGW-w64 (posix threads),
# the same project as on Linux: cmake -DCMAKE_TOOLCHAIN_FILE=<this file>.
#
# ORVANNE_WINDOWS_QT names the Qt for Windows that tools/windows/build_qt.sh
# builds; without it only the Qt-free libraries and their tests are built.
# The Windows programs of the build (the tests under CTest) run under Wine,
# through tools/windows/wine_run.sh.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(ORVANNE_WINDOWS_QT "${ORVANNE_WINDOWS_QT}" CACHE PATH
    "Qt for Windows (printed by tools/windows/build_qt.sh); empty: the Qt-free libraries only")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ORVANNE_WINDOWS_QT)

# Libraries and headers from the MinGW-w64 root and the Qt for Windows only,
# never the host's; programs (Qt's host tools, moc and the rest) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${ORVANNE_WINDOWS_QT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
if(ORVANNE_WINDOWS_QT)
  # The Windows Qt's CMake packages use the host's tools of the same version.
  set(QT_HOST_PATH /usr)
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
endif()

set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../tools/windows/wine_run.sh")
if(ORVANNE_WINDOWS_QT)
  list(APPEND CMAKE_CROSSCOMPILING_EMULATOR --dll-dir "${ORVANNE_WINDOWS_QT}/bin")
endif()
