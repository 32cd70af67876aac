# Read by cpack before it packs (CPACK_PROJECT_CONFIG_FILE). With a code-signing
# certificate and key given (tools/release/sign.sh), makensis signs the
# uninstaller that it writes into the installer, through its !uninstfinalize
# command, and stops if signing fails; without them the installer says so in a
# comment.
set(CPACK_ORVANNE_UNINSTALLER_SIGNING "; The uninstaller is not signed: no code-signing key was given.")
if(CPACK_GENERATOR STREQUAL "NSIS")
  execute_process(COMMAND bash "${CPACK_ORVANNE_SIGN_SCRIPT}" configured authenticode
                  RESULT_VARIABLE configured)
  if(configured EQUAL 0)
    set(CPACK_ORVANNE_UNINSTALLER_SIGNING
        "; The uninstaller, signed as makensis writes it.\n!uninstfinalize 'bash \"${CPACK_ORVANNE_SIGN_SCRIPT}\" authenticode \"%1\"' = 0")
  elseif(NOT configured EQUAL 1)
    message(FATAL_ERROR "The code-signing settings are incomplete (tools/release/sign.sh)")
  endif()
endif()
