# Checks that README.md agrees with the project it describes:
# - its clone command names the default of the GITHUB_URL build setting;
# - its Quick start holds exactly the two commands, and .ci/run runs the second,
#   on this machine and in a fresh Debian 13 root;
# - every file it links or shows exists, and its pictures stay under 200 KB.
#
#   cmake -DSOURCE_DIR=<project> -DGITHUB_URL_DEFAULT=<address> -P readme_test.cmake

set(failures "")
macro(fail text)
  string(APPEND failures "  ${text}\n")
endmacro()

file(READ "${SOURCE_DIR}/README.md" readme)

# The clone command.
string(REGEX MATCHALL "git clone [^ \n]+" clones "${readme}")
list(LENGTH clones clone_count)
if(NOT clone_count EQUAL 1)
  fail("expected one clone command, found ${clone_count}: ${clones}")
else()
  string(REPLACE "git clone " "" address "${clones}")
  if(NOT address STREQUAL GITHUB_URL_DEFAULT)
    fail("the clone command names ${address}, GITHUB_URL defaults to ${GITHUB_URL_DEFAULT}")
  endif()
endif()

# The Quick start: its first code block, commands without their comments.
string(FIND "${readme}" "\n## Quick start\n" start)
if(start EQUAL -1)
  fail("no Quick start section")
else()
  string(SUBSTRING "${readme}" ${start} -1 quick)
  string(REGEX MATCH "```sh\n([^`]*)```" block "${quick}")
  string(REGEX REPLACE "[ ]*#[^\n]*" "" commands "${CMAKE_MATCH_1}")
  string(STRIP "${commands}" commands)
  if(NOT commands STREQUAL "bash tools/run.sh\nbash tools/test.sh")
    fail("the Quick start commands are not run.sh then test.sh: [${commands}]")
  endif()
endif()
file(STRINGS "${SOURCE_DIR}/.ci/run" ci_test REGEX "^bash tools/test.sh$")
if(NOT ci_test)
  fail(".ci/run does not run the README's test command")
endif()
file(STRINGS "${SOURCE_DIR}/.ci/run" ci_trixie
     REGEX "^bash tools/test_on_debian.sh trixie bash tools/test.sh$")
if(NOT ci_trixie)
  fail(".ci/run does not run the README's test command in a Debian 13 root")
endif()

# Links and pictures inside the project. Brackets and semicolons would split
# CMake lists in odd places: each "](" becomes "<(" and they go.
string(REPLACE "](" "<(" text "${readme}")
string(REGEX REPLACE "[][;]" "" text "${text}")
string(REGEX MATCHALL "<\\([^)]+\\)" links "${text}")
set(picture_count 0)
foreach(link IN LISTS links)
  string(REGEX REPLACE "^<\\(([^)]+)\\)$" "\\1" target "${link}")
  if(target MATCHES "^[a-z]+:" OR target MATCHES "^#")
    continue()
  endif()
  if(NOT EXISTS "${SOURCE_DIR}/${target}")
    fail("README names ${target}, which does not exist")
  elseif(target MATCHES "\\.png$")
    math(EXPR picture_count "${picture_count} + 1")
    file(SIZE "${SOURCE_DIR}/${target}" bytes)
    if(bytes GREATER_EQUAL 204800)
      fail("${target} weighs ${bytes} bytes, 200 KB or more")
    endif()
  endif()
endforeach()
if(picture_count EQUAL 0)
  fail("README shows no picture of the program")
endif()

if(failures)
  message(FATAL_ERROR "README.md:\n${failures}")
endif()
