# SPDX-License-Identifier: GPL-3.0-or-later
# Every path is relative to the install prefix, so `cmake --install build --prefix /usr` with a
# DESTDIR, as debhelper runs it, lays out the package's tree. The package's own files under
# /usr/share/doc (copyright, changelog) come from debian/.
include(GNUInstallDirs)

# Each file goes to the component of its program (cmake/Programs.cmake), `window` or `tools`,
# which debian/rules installs into the Debian package of that name; a plain install takes both.
# The programs go to VORQUELL_INSTALL_DIR, with links on the path.
foreach(target component IN ZIP_LISTS VORQUELL_PROGRAM_TARGETS VORQUELL_PROGRAM_COMPONENTS)
    install(TARGETS ${target} RUNTIME DESTINATION ${VORQUELL_INSTALL_DIR} COMPONENT ${component})
endforeach()

# vorquell_install_link(NAME TARGET DESTINATION COMPONENT): a relative symbolic link, as Debian
# wants within /usr.
function(vorquell_install_link name target destination component)
    set(dir ${CMAKE_BINARY_DIR}/links/${destination})
    file(MAKE_DIRECTORY ${dir})
    file(CREATE_LINK ${target} ${dir}/${name} SYMBOLIC)
    install(FILES ${dir}/${name} DESTINATION ${destination} COMPONENT ${component})
endfunction()

# One completion script serves every command. It is the tools' (the first tool's name), so the
# tools complete without the window; the window's command is a link to it, as the window's
# package depends on the tools'.
list(FIND VORQUELL_PROGRAM_COMPONENTS tools first_tool)
list(GET VORQUELL_COMMANDS ${first_tool} VORQUELL_COMPLETION_NAME)
set(VORQUELL_COMPLETION_DIR ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${VORQUELL_COMPLETION_FILE} DESTINATION ${VORQUELL_COMPLETION_DIR} RENAME ${VORQUELL_COMPLETION_NAME}
        COMPONENT tools)

file(RELATIVE_PATH programs_from_bin ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${VORQUELL_INSTALL_DIR})
foreach(link target component IN ZIP_LISTS VORQUELL_COMMANDS VORQUELL_PROGRAM_TARGETS VORQUELL_PROGRAM_COMPONENTS)
    vorquell_install_link(${link} ${programs_from_bin}/${target} ${CMAKE_INSTALL_BINDIR} ${component})
    if(TARGET manpages)
        install(FILES ${VORQUELL_MAN_DIR}/${link}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
    endif()
    # bash-completion loads a command's completion by the command's name.
    if(NOT link STREQUAL VORQUELL_COMPLETION_NAME)
        vorquell_install_link(${link} ${VORQUELL_COMPLETION_NAME} ${VORQUELL_COMPLETION_DIR} ${component})
    endif()
endforeach()

# The desktop entry and the software centre's metadata carry the product's name, and the
# metadata the window's commands on the path: the tools' come with their own package.
set(VORQUELL_PROVIDED_BINARIES)
foreach(command component IN ZIP_LISTS VORQUELL_COMMANDS VORQUELL_PROGRAM_COMPONENTS)
    if(component STREQUAL "window")
        string(APPEND VORQUELL_PROVIDED_BINARIES "    <binary>${command}</binary>\n")
    endif()
endforeach()
set(VORQUELL_DESKTOP_FILE ${CMAKE_BINARY_DIR}/packaging/com.vorquell.MasterCardWriter.desktop)
set(VORQUELL_METAINFO_FILE ${CMAKE_BINARY_DIR}/packaging/com.vorquell.MasterCardWriter.metainfo.xml)
configure_file(${PROJECT_SOURCE_DIR}/app/com.vorquell.MasterCardWriter.desktop.in ${VORQUELL_DESKTOP_FILE} @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/com.vorquell.MasterCardWriter.metainfo.xml.in
               ${VORQUELL_METAINFO_FILE} @ONLY)

install(FILES ${VORQUELL_DESKTOP_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT window)
install(FILES ${PROJECT_SOURCE_DIR}/app/com.vorquell.MasterCardWriter.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT window)
install(FILES ${VORQUELL_METAINFO_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT window)

# Lets the person at the desk open the common USB-serial bridges and keeps ModemManager off
# them, for the window and the tools alike, so it goes with the tools. udev reads packaged rules
# only from its own folder, whatever the prefix: an install elsewhere without root names another
# folder here.
set(VORQUELL_UDEV_RULES_DIR /usr/lib/udev/rules.d CACHE PATH "Where udev reads packaged rules")
install(FILES ${PROJECT_SOURCE_DIR}/packaging/60-vorquell-serial.rules DESTINATION ${VORQUELL_UDEV_RULES_DIR}
        COMPONENT tools)

# The programs print the version that the changelog's newest entry packages.
file(STRINGS ${PROJECT_SOURCE_DIR}/debian/changelog newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^${VORQUELL_PACKAGE} \\(${PROJECT_VERSION}-[0-9]+\\) ")
    message(FATAL_ERROR "debian/changelog: the newest entry is not version ${PROJECT_VERSION}: ${newest}")
endif()
