# orvanne_add_test(<name> [GUI] LIBS <libs...>)
# One executable per test source <name>.cpp in the current folder. GUI tests run
# on Qt's offscreen platform.
function(orvanne_add_test name)
  if(NOT ORVANNE_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(arg "GUI" "" "LIBS;SOURCES" ${ARGN})
  add_executable(${name} ${name}.cpp ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE orvanne_warnings ${arg_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  if(arg_GUI)
    # A 1920 x 1080 screen, which holds the window at its full minimum size
    # (Qt's offscreen screen is 800 x 800 by default).
    set_tests_properties(${name} PROPERTIES ENVIRONMENT
      "QT_QPA_PLATFORM=offscreen:configfile=${PROJECT_SOURCE_DIR}/cmake/offscreen-1920x1080.json")
  endif()
endfunction()
