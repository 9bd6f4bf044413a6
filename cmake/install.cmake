# Installation: the program, its two opening books and its manual page, and
# a Debian package of the three (cpack -G DEB, or scripts/package-deb.sh).
#
#   PREFIX/bin/pellik                 the program (CMAKE_INSTALL_BINDIR)
#   PREFIX/share/pellik/book.bin      the large book, from the ECO collection
#                                     of pgn-extract (PELLIK_INSTALL_DATADIR)
#   PREFIX/share/pellik/books.bin     the small hand-made book, books/books.txt
#   PREFIX/share/man/man6/pellik.6    the manual page
#
# The books are built with the program itself as part of the build (a
# fraction of a second), into BUILD/books.  Without pgn-extract only the
# small book is built and installed.
#
# The program finds its books from where it lies (the path from its folder
# to the data folder is fixed when the build is set up), so "cmake --install
# --prefix DIR" may put it anywhere.  A layout of Debian's games, say, is
# -DCMAKE_INSTALL_BINDIR=games -DPELLIK_INSTALL_DATADIR=share/games/pellik.

# Step 1: the books.
find_file(PELLIK_ECO_PGN eco.pgn PATHS /usr/share/pgn-extract NO_DEFAULT_PATH
          DOC "The ECO collection of pgn-extract, from which book.bin is built")
set(PELLIK_BOOK_DIR ${CMAKE_BINARY_DIR}/books)
set(PELLIK_BOOKS ${PELLIK_BOOK_DIR}/books.bin)
set(PELLIK_BOOK_SOURCES ${CMAKE_SOURCE_DIR}/books/books.txt)
if(PELLIK_ECO_PGN)
  list(APPEND PELLIK_BOOKS ${PELLIK_BOOK_DIR}/book.bin)
  list(APPEND PELLIK_BOOK_SOURCES ${PELLIK_ECO_PGN})
else()
  message(STATUS "eco.pgn not found (apt-get install pgn-extract): only books.bin is built and installed")
  set(PELLIK_ECO_PGN "")
endif()
# The builder's report goes to BUILD/books/build-books.log; its faults to the
# build's output.
add_custom_command(
  OUTPUT ${PELLIK_BOOKS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PELLIK_BOOK_DIR}
  COMMAND sh -c "\"$0\" \"$1\" \"$2\" $3 >\"$2/build-books.log\"" ${CMAKE_SOURCE_DIR}/books/build-books.sh
          $<TARGET_FILE:pellik> ${PELLIK_BOOK_DIR} ${PELLIK_ECO_PGN}
  DEPENDS pellik ${CMAKE_SOURCE_DIR}/books/build-books.sh ${PELLIK_BOOK_SOURCES}
  COMMENT "Building the opening books"
  VERBATIM)
add_custom_target(books ALL DEPENDS ${PELLIK_BOOKS})

# Step 2: the manual page, compressed as Debian keeps manual pages when gzip
# is at hand.
set(PELLIK_MANUAL ${CMAKE_SOURCE_DIR}/docs/pellik.6)
find_program(PELLIK_GZIP gzip)
if(PELLIK_GZIP)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/pellik.6.gz
    COMMAND ${PELLIK_GZIP} -9 -n -c ${PELLIK_MANUAL} > ${CMAKE_BINARY_DIR}/pellik.6.gz
    DEPENDS ${PELLIK_MANUAL}
    COMMENT "Compressing the manual page")
  add_custom_target(manual ALL DEPENDS ${CMAKE_BINARY_DIR}/pellik.6.gz)
  set(PELLIK_MANUAL ${CMAKE_BINARY_DIR}/pellik.6.gz)
endif()

# Step 3: what goes where.
install(TARGETS pellik RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PELLIK_BOOKS} DESTINATION ${PELLIK_INSTALL_DATADIR})
install(FILES ${PELLIK_MANUAL} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# Step 4: the Debian package.  Its dependencies are found from the program's
# libraries (dpkg-shlibdeps, of dpkg-dev).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pellik)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Pellik developers <pellik@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "chess program for the text console, xboard and UCI")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "chess program for the text console, xboard and UCI\n\
Pellik plays chess against people and other programs under a time control,\n\
thinking on the opponent's time.  It analyses and annotates games, plays its\n\
openings from two books (both installed), builds books from game text, runs\n\
suites of test positions and carries its own toolkit for EPD files.  It\n\
speaks to graphical front ends through the xboard and UCI protocols.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
