# orvanne_add_test(<name>
#                  [EXECUTABLE <executable>] [SOURCES <files>...] [LIBS <libraries>...]
#                  [RUN <test executable> | COMMAND <command>...]
#                  [ARGS <arguments>...] [ENVIRONMENT <VAR=value>...] [TIMEOUT <seconds>]
#                  [PLATFORM offscreen [SCREENS <file>] | PLATFORM xcb | PLATFORM wayland]
#                  [DESKTOP <layers>...] [NEEDS <tools>...] [AS_ROOT])
#
# One test, in one call:
# - what runs: by default the executable <name> (or EXECUTABLE), built from
#   <name>.cpp (or <EXECUTABLE>.cpp) and SOURCES and linked with LIBS (moc'ed
#   when it links Qt Test); RUN runs a test executable made by an earlier call;
#   COMMAND runs a command (a script);
# - ARGS follow the executable or command; ENVIRONMENT is added to the test's;
# - TIMEOUT is its time limit, 300 s unless given;
# - PLATFORM is Qt's platform (QT_QPA_PLATFORM; on Windows, -platform on the
#   command line, since Wine hides QT_ variables): offscreen on a 1920 x 1080
#   screen, which holds the window at its full minimum size (Qt's offscreen
#   screen is 800 x 800 by default), or on the screens of the SCREENS file;
#   without PLATFORM, Qt picks the platform itself;
# - DESKTOP runs it inside tools/test_desktop.sh, on a desktop of its own made of
#   these layers: x11 or x11=WxH, wm, dbus, atspi, weston, mutter or mutter=WxH.
#   NEEDS names the commands it runs itself (xdotool...), checked beforehand.
#   Such a test is skipped (exit status 77) where a tool is missing, and it finds
#   the program's window by ORVANNE_WINDOW_TITLE, the title of this build's window.
# - AS_ROOT runs it with root's rights through tools/as_root.sh: at once as root,
#   through `sudo -n` otherwise, in a scratch folder of root's. Such a test has
#   the label "root": tools/test.sh, run by another account, runs them last,
#   after asking sudo once (orvanne_root_ctest in tools/setup.sh).
function(orvanne_add_test name)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 arg "AS_ROOT" "EXECUTABLE;RUN;TIMEOUT;PLATFORM;SCREENS"
                        "SOURCES;LIBS;COMMAND;ARGS;ENVIRONMENT;DESKTOP;NEEDS")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "orvanne_add_test(${name}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()

  if(arg_COMMAND)
    set(command ${arg_COMMAND})
  elseif(arg_RUN)
    set(command ${arg_RUN})
  else()
    set(executable ${name})
    if(arg_EXECUTABLE)
      set(executable ${arg_EXECUTABLE})
    endif()
    add_executable(${executable} ${executable}.cpp ${arg_SOURCES})
    target_link_libraries(${executable} PRIVATE orvanne_warnings ${arg_LIBS})
    if(Qt6::Test IN_LIST arg_LIBS)
      set_target_properties(${executable} PROPERTIES AUTOMOC ON)
    endif()
    set(command ${executable})
  endif()

  set(environment ${arg_ENVIRONMENT})
  set(platform "")
  if(arg_PLATFORM STREQUAL "offscreen")
    set(screens "${PROJECT_SOURCE_DIR}/cmake/offscreen-1920x1080.json")
    if(arg_SCREENS)
      set(screens "${arg_SCREENS}")
    endif()
    set(platform "offscreen:configfile=${screens}")
  elseif(arg_PLATFORM MATCHES "^(xcb|wayland)$")
    set(platform "${arg_PLATFORM}")
  elseif(arg_PLATFORM)
    message(FATAL_ERROR "orvanne_add_test(${name}): unknown PLATFORM ${arg_PLATFORM}")
  endif()

  if(arg_AS_ROOT AND (WIN32 OR arg_DESKTOP))
    message(FATAL_ERROR "orvanne_add_test(${name}): AS_ROOT is for Linux tests without DESKTOP")
  endif()
  # add_test turns a target's name into its file only as the first word.
  if(arg_DESKTOP OR arg_AS_ROOT)
    list(POP_FRONT command program)
    if(TARGET ${program})
      set(program "$<TARGET_FILE:${program}>")
    endif()
    list(PREPEND command "${program}")
  endif()

  if(arg_DESKTOP)
    set(launcher bash "${PROJECT_SOURCE_DIR}/tools/test_desktop.sh")
    foreach(layer IN LISTS arg_DESKTOP)
      if(NOT layer MATCHES "^(x11|wm|dbus|atspi|weston|mutter)(=[0-9]+x[0-9]+)?$")
        message(FATAL_ERROR "orvanne_add_test(${name}): unknown DESKTOP layer ${layer}")
      endif()
      list(APPEND launcher "--${layer}")
    endforeach()
    if(platform)
      list(APPEND launcher --platform "${platform}")
    endif()
    if(arg_NEEDS)
      list(JOIN arg_NEEDS "," needs)
      list(APPEND launcher --needs "${needs}")
    endif()
    set(command ${launcher} -- ${command})
    list(APPEND environment "ORVANNE_WINDOW_TITLE=${ORVANNE_WINDOW_TITLE}")
  elseif(WIN32)
    # Wine gives a Windows program none of the QT_ variables of the environment
    # it is started from: Qt's platform goes on its command line instead.
    foreach(variable IN LISTS environment)
      if(variable MATCHES "^QT_QPA_PLATFORM=(.*)$")
        set(platform "${CMAKE_MATCH_1}")
        list(REMOVE_ITEM environment "${variable}")
      endif()
    endforeach()
    if(platform)
      set(arg_ARGS -platform "${platform}" ${arg_ARGS})
    endif()
  elseif(platform)
    list(APPEND environment "QT_QPA_PLATFORM=${platform}")
  endif()
  if(arg_AS_ROOT)
    set(command bash "${PROJECT_SOURCE_DIR}/tools/as_root.sh" -- ${command})
  endif()

  add_test(NAME ${name} COMMAND ${command} ${arg_ARGS})
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${arg_TIMEOUT})
  if(arg_DESKTOP)
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
  endif()
  if(arg_AS_ROOT)
    set_tests_properties(${name} PROPERTIES LABELS root SKIP_RETURN_CODE 77)
  endif()
  if(environment)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}")
  endif()
endfunction()

# orvanne_add_missing_test(<name> <what is missing>)
# Stands for a test that this configuration cannot build: skipped, naming what is
# missing, or failed where every tool should be installed (ORVANNE_REQUIRE_ALL=1).
function(orvanne_add_missing_test name missing)
  # (Lines, not semicolons, which would split the command into a CMake list.)
  orvanne_add_test(${name} COMMAND sh -c
    "echo \"missing at configuration: $1\"
     [ \"\${ORVANNE_REQUIRE_ALL:-0}\" = 1 ] && exit 1
     exit 77"
    missing "${missing}")
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
endfunction()
