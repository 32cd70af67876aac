# What the Windows build adds to the project (cross-built with MinGW-w64 through
# cmake/mingw-w64-x86_64.cmake, its tests run under Wine).

# Without a Qt for Windows, only the Qt-free libraries (loan/, formats/) and
# their tests are built (ORVANNE_LIBS_ONLY).
if(NOT ORVANNE_WINDOWS_QT)
  set(ORVANNE_LIBS_ONLY_DEFAULT ON)
endif()

# The program ships Qt's windows platform plugin, whose target Qt's Gui package
# defines only when it includes its plugins' packages: Debian's Qt 6.8 source
# turns that off by default (Qt 6.4's includes them).
set(QT_SKIP_AUTO_PLUGIN_INCLUSION OFF)

# Debian ships GoogleTest for Linux only: it is built here from Debian's source,
# with the cross compiler.
if(BUILD_TESTING)
  set(ORVANNE_GOOGLETEST_SOURCE "/usr/src/googletest/googletest" CACHE PATH
      "GoogleTest's source (Debian package googletest)")
  if(NOT EXISTS "${ORVANNE_GOOGLETEST_SOURCE}/CMakeLists.txt")
    message(FATAL_ERROR "GoogleTest's source is missing: ${ORVANNE_GOOGLETEST_SOURCE} "
                        "(Debian package googletest)")
  endif()
  set(CMAKE_POLICY_DEFAULT_CMP0077 NEW)
  set(INSTALL_GTEST OFF)
  add_subdirectory("${ORVANNE_GOOGLETEST_SOURCE}" "${CMAKE_BINARY_DIR}/googletest"
                   EXCLUDE_FROM_ALL SYSTEM)  # names its targets GTest::gtest, GTest::gtest_main
endif()

# A Windows executable or library carries its link time in its header unless
# told not to: without it, the same sources link to the same bytes.
add_link_options(-Wl,--no-insert-timestamp)
