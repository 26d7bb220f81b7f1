# Installing Quorvel as a program (cmake --install; scripts/package.sh makes
# the Debian package from it):
#   bin/quorvel
#   share/quorvel/            Quorvel.yip, Quorvel.mp3 and validation/, the
#                             reference pictures of --validate; the program
#                             finds them as ../share/quorvel from its own
#                             directory, so the layout is fixed
#   share/man/man6/quorvel.6  written from the program's --help at build time
#   share/applications/quorvel.desktop, share/icons/hicolor/*/apps/quorvel.png
#   share/doc/quorvel/        the README and the documents it names, with
#                             the pictures they show, in the same places
#                             beside it as in the source tree
# The scene bench and the pack generator stay in the build directory.

# The manual page: --help and --version of the built program through
# help2man, with packaging/quorvel.h2m for the files, exit statuses and
# environment, so the page and --help cannot drift apart.
find_program(QV_HELP2MAN help2man)
set(QV_MAN_PAGE ${CMAKE_BINARY_DIR}/quorvel.6)
if(QV_HELP2MAN)
  add_custom_command(
    OUTPUT ${QV_MAN_PAGE}
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:quorvel> -DHELP2MAN=${QV_HELP2MAN}
            -DINCLUDE=${CMAKE_SOURCE_DIR}/packaging/quorvel.h2m -DOUT=${QV_MAN_PAGE}
            -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -P ${CMAKE_SOURCE_DIR}/cmake/man_page.cmake
    DEPENDS quorvel ${CMAKE_SOURCE_DIR}/packaging/quorvel.h2m ${CMAKE_SOURCE_DIR}/cmake/man_page.cmake
    COMMENT "Writing the manual page from quorvel --help"
    VERBATIM)
  add_custom_target(man_page ALL DEPENDS ${QV_MAN_PAGE})
else()
  message(WARNING "help2man not found (scripts/setup.sh installs it): no manual page is written or installed")
endif()

install(TARGETS quorvel RUNTIME DESTINATION bin)
install(FILES ${CMAKE_BINARY_DIR}/Quorvel.yip ${CMAKE_BINARY_DIR}/Quorvel.mp3 DESTINATION share/quorvel)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/bench/validation/ DESTINATION share/quorvel/validation
        FILES_MATCHING PATTERN "*.png" PATTERN "references.txt")
if(QV_HELP2MAN)
  install(FILES ${QV_MAN_PAGE} DESTINATION share/man/man6)
endif()
install(FILES ${CMAKE_SOURCE_DIR}/packaging/quorvel.desktop DESTINATION share/applications)
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/ DESTINATION share/icons/hicolor)
# The repository has no licence file yet. The README's links lead to the
# same names beside it (docs/benchmarking.md, docs/contact-sheet.png, ...).
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/CONTRIBUTING.md DESTINATION share/doc/quorvel)
install(FILES ${CMAKE_SOURCE_DIR}/docs/benchmarking.md ${CMAKE_SOURCE_DIR}/docs/windows.md ${CMAKE_SOURCE_DIR}/docs/history.md
              ${CMAKE_SOURCE_DIR}/docs/asset-pack.md ${CMAKE_SOURCE_DIR}/docs/asset-pack.png
              ${CMAKE_SOURCE_DIR}/docs/contact-sheet.png ${CMAKE_SOURCE_DIR}/docs/frame-times.png
              ${CMAKE_SOURCE_DIR}/docs/video-frame.png
        DESTINATION share/doc/quorvel/docs)
