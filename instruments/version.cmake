# Writes the header with the program's version and the commit it is built
# from; rewritten only when that changes, so an unchanged tree rebuilds
# nothing. Run at every build by the qv_version target.
execute_process(COMMAND git -C "${SOURCE_DIR}" describe --always --dirty --abbrev=7
                OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
if(failed)
  set(commit "")
endif()
set(content "// Written at build time by instruments/version.cmake.\n#pragma once\n\ninline constexpr const char* kProjectVersion = \"${VERSION}\";\ninline constexpr const char* kBuildCommit = \"${commit}\";\n")
set(old "")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL content)
  file(WRITE "${OUT}" "${content}")
endif()
