# Checks that each screenshot the metainfo announces is a picture of the project,
# at the size the metainfo gives: software centres lay out the page by that size.
#
#   cmake -DMETAINFO=<configured metainfo> -DSOURCE_DIR=<project> -DGITHUB_URL=<address>
#         -P screenshot_test.cmake

file(READ "${METAINFO}" metainfo)
string(REGEX MATCHALL "<image [^>]*>[^<]*</image>" images "${metainfo}")
if(NOT images)
  message(FATAL_ERROR "${METAINFO} announces no screenshot")
endif()

set(prefix "${GITHUB_URL}/raw/main/")
string(LENGTH "${prefix}" prefix_length)
foreach(image IN LISTS images)
  if(NOT image MATCHES "width=\"([0-9]+)\" height=\"([0-9]+)\">([^<]*)<")
    message(FATAL_ERROR "a screenshot without its width and height: ${image}")
  endif()
  set(announced "${CMAKE_MATCH_1} x ${CMAKE_MATCH_2}")
  set(address "${CMAKE_MATCH_3}")
  string(FIND "${address}" "${prefix}" at)
  if(NOT at EQUAL 0)
    message(FATAL_ERROR "the screenshot ${address} is not under ${prefix}")
  endif()
  string(SUBSTRING "${address}" ${prefix_length} -1 path)
  if(NOT EXISTS "${SOURCE_DIR}/${path}")
    message(FATAL_ERROR "the screenshot ${path} is not in the project")
  endif()
  # A PNG's width and height: two big-endian 32-bit numbers at byte 16, in the
  # IHDR chunk that follows the 8-byte signature.
  file(READ "${SOURCE_DIR}/${path}" header LIMIT 24 HEX)
  if(NOT header MATCHES "^89504e470d0a1a0a0000000d49484452")
    message(FATAL_ERROR "${path} is not a PNG picture")
  endif()
  string(SUBSTRING "${header}" 32 8 width_hex)
  string(SUBSTRING "${header}" 40 8 height_hex)
  math(EXPR width "0x${width_hex}")
  math(EXPR height "0x${height_hex}")
  if(NOT announced STREQUAL "${width} x ${height}")
    message(FATAL_ERROR "the metainfo announces ${path} at ${announced}, the picture is ${width} x ${height}")
  endif()
  message(STATUS "${path}: ${announced}, as announced")
endforeach()
