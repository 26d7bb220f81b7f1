# Writes the manual page from the built program's own --help and the first
# line of its --version (the lines after it name the pack of this machine),
# with the sections --help lacks from packaging/quorvel.h2m. Dated by the
# last commit, so the same tree writes the same page.
execute_process(COMMAND "${PROGRAM}" --version OUTPUT_VARIABLE version RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${PROGRAM} --version failed: ${failed}")
endif()
string(REGEX MATCH "^[^\n]*" version_line "${version}")
execute_process(COMMAND git -C "${SOURCE_DIR}" log -1 --format=%ct
                OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE no_git)
if(NOT no_git AND epoch)
  set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endif()
execute_process(COMMAND "${HELP2MAN}" --no-info --section=6 --manual=Games "--version-string=${version_line}"
                        "--include=${INCLUDE}" "--output=${OUT}" "${PROGRAM}"
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "help2man failed on ${PROGRAM}")
endif()
