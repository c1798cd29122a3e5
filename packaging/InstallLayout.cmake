# Where an installation puts things, needed before the sources are configured: the program learns the
# program files folder (the folder that holds program folders) from it.
#
# The program expects a self-contained program folder (AppPath): the program, its shipped files and the
# uninstallers side by side. By default that is /opt/quandrivol; the link in /usr/bin and the desktop's menu
# entry and icons go below /usr/share. All of them are relative to the install prefix, "/" by default, so
# that DESTDIR and CPack stage the whole tree.
# A build folder configured before this layout existed holds CMake's old default, /usr/local: it moves too.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT
   OR (NOT DEFINED QZ_INSTALL_PROGRAM_DIR AND CMAKE_INSTALL_PREFIX STREQUAL "/usr/local"))
    set(CMAKE_INSTALL_PREFIX / CACHE PATH "Root of the installed tree" FORCE)
endif()
set(QZ_INSTALL_PROGRAM_DIR opt/quandrivol CACHE STRING "The program folder, relative to the install prefix")
set(QZ_INSTALL_BIN_DIR usr/bin CACHE STRING "The folder of the program's link, relative to the install prefix")
set(QZ_INSTALL_SHARE_DIR usr/share CACHE STRING
    "The folder of the menu entry and the icons, relative to the install prefix")

cmake_path(APPEND CMAKE_INSTALL_PREFIX ${QZ_INSTALL_PROGRAM_DIR} OUTPUT_VARIABLE QZ_INSTALLED_PROGRAM_DIR)
cmake_path(NORMAL_PATH QZ_INSTALLED_PROGRAM_DIR)
cmake_path(REMOVE_FILENAME QZ_INSTALLED_PROGRAM_DIR OUTPUT_VARIABLE _qz_trimmed)
if(_qz_trimmed STREQUAL QZ_INSTALLED_PROGRAM_DIR) # it ended with a separator
    cmake_path(GET QZ_INSTALLED_PROGRAM_DIR PARENT_PATH QZ_INSTALLED_PROGRAM_DIR)
endif()
# Like Program Files on Windows: the folder that holds the installed program folder.
cmake_path(GET QZ_INSTALLED_PROGRAM_DIR PARENT_PATH QZ_PROGRAM_FILES_DIR)
# The program takes every path below the program files folder for an old program's own: "/" would be all.
if(QZ_PROGRAM_FILES_DIR STREQUAL "/")
    message(FATAL_ERROR "QZ_INSTALL_PROGRAM_DIR: the program folder needs a folder of its own below the "
                        "root (like opt/quandrivol), not ${QZ_INSTALLED_PROGRAM_DIR}")
endif()
# Installing (and so cpack) takes the build as it is instead of checking every target first, which takes
# longer than the packaging itself: build before installing.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
