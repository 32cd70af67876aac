# Run by cpack once it has installed the files to pack in its staging folder,
# before it packs them (CPACK_PRE_BUILD_SCRIPTS):
# - for Windows, with a code-signing certificate and key given
#   (tools/release/sign.sh), the program and its libraries are signed with
#   Authenticode, so that the installer and the zip hold signed files;
# - with SOURCE_DATE_EPOCH (a release), every staged file takes that time: the
#   installer and the archives record the files' times, which otherwise tell two
#   builds of the same commit apart.
set(staging "${CPACK_TEMPORARY_DIRECTORY}")
if(CPACK_ORVANNE_SIGN_SCRIPT)
  execute_process(COMMAND bash "${CPACK_ORVANNE_SIGN_SCRIPT}" configured authenticode
                  RESULT_VARIABLE configured)
  if(configured EQUAL 0)
    file(GLOB_RECURSE binaries LIST_DIRECTORIES false "${staging}/*.exe" "${staging}/*.dll")
    list(SORT binaries)
    execute_process(COMMAND bash "${CPACK_ORVANNE_SIGN_SCRIPT}" authenticode ${binaries}
                    COMMAND_ERROR_IS_FATAL ANY)
  elseif(NOT configured EQUAL 1)
    message(FATAL_ERROR "The code-signing settings are incomplete (tools/release/sign.sh)")
  endif()
endif()
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND find "${staging}" -exec touch -h -d "@$ENV{SOURCE_DATE_EPOCH}" {} +
                  COMMAND_ERROR_IS_FATAL ANY)
endif()
