# The Debian package, built by "cpack -G DEB" in the build directory after a
# build: the four programs, their manual pages, the bash completion, the
# systemd units and the documentation files, under /usr. Its dependencies are
# read from the shared libraries the programs link (dpkg-shlibdeps).
set(CPACK_PACKAGE_NAME quennet)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quennet developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "text-mode CD-ROM cataloguer with xBase tables")
set(CPACK_PACKAGE_DESCRIPTION
    "Quennet keeps one catalogue table for every CD-ROM the machine has seen, with
the name, directory, size and date of each file, and finds files across them.
All tables are in the FoxPro 2 formats (DBF, FPT, CDX), so other xBase programs
read them. An unattended check visits every drive and changer slot; a
full-screen editor sets up the drives and changers; a systemd timer runs the
check daily.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Only what "cmake --install" puts in place; no archive of the source tree.
set(CPACK_SOURCE_GENERATOR "")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Quennet developers <quennet@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# And the libraries loaded when first needed rather than linked (libarchive:
# src/platform/CMakeLists.txt), which dpkg-shlibdeps cannot see.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${QUENNET_LOADED_LIBRARY_PACKAGES}")
# The scheduled check logs through the journal; the completion needs bash-completion.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion, systemd")
# Directories and files with the modes Debian expects (0755 and 0644), not the
# build umask's.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
