# The program finds its marker file, log and COMn entries in its own folder, so it lives in a
# folder of its own where Debian keeps a package's private programs, with links on the path.
set(VORQUELL_PACKAGE vorquell-mastercard)
set(VORQUELL_INSTALL_DIR usr/lib/${VORQUELL_PACKAGE})

install(TARGETS ${VORQUELL_PROGRAM_TARGETS} RUNTIME DESTINATION ${VORQUELL_INSTALL_DIR})

# vorquell_install_link(NAME TARGET DESTINATION): a relative symbolic link, as Debian wants
# within /usr.
function(vorquell_install_link name target destination)
    set(dir ${CMAKE_BINARY_DIR}/links/${destination})
    file(MAKE_DIRECTORY ${dir})
    file(CREATE_LINK ${target} ${dir}/${name} SYMBOLIC)
    install(FILES ${dir}/${name} DESTINATION ${destination})
endfunction()

foreach(link target IN ZIP_LISTS VORQUELL_COMMANDS VORQUELL_PROGRAM_TARGETS)
    vorquell_install_link(${link} ../lib/${VORQUELL_PACKAGE}/${target} usr/bin)
    if(TARGET manpages)
        install(FILES ${VORQUELL_MAN_DIR}/${link}.1.gz DESTINATION usr/share/man/man1)
    endif()
    # bash-completion loads a command's completion by the command's name.
    if(NOT link STREQUAL "vorquell-mastercard")
        vorquell_install_link(${link} vorquell-mastercard usr/share/bash-completion/completions)
    endif()
endforeach()
install(FILES ${VORQUELL_COMPLETION_FILE} DESTINATION usr/share/bash-completion/completions)

# The desktop entry and the software centre's metadata carry the product's name and version,
# and the metadata every command on the path.
set(VORQUELL_PROVIDED_BINARIES)
foreach(command IN LISTS VORQUELL_COMMANDS)
    string(APPEND VORQUELL_PROVIDED_BINARIES "    <binary>${command}</binary>\n")
endforeach()
set(VORQUELL_DESKTOP_FILE ${CMAKE_BINARY_DIR}/packaging/com.vorquell.MasterCardWriter.desktop)
set(VORQUELL_METAINFO_FILE ${CMAKE_BINARY_DIR}/packaging/com.vorquell.MasterCardWriter.metainfo.xml)
configure_file(${PROJECT_SOURCE_DIR}/app/com.vorquell.MasterCardWriter.desktop.in ${VORQUELL_DESKTOP_FILE} @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/com.vorquell.MasterCardWriter.metainfo.xml.in
               ${VORQUELL_METAINFO_FILE} @ONLY)

install(FILES ${VORQUELL_DESKTOP_FILE} DESTINATION usr/share/applications)
install(FILES ${PROJECT_SOURCE_DIR}/app/com.vorquell.MasterCardWriter.svg
        DESTINATION usr/share/icons/hicolor/scalable/apps)
install(FILES ${VORQUELL_METAINFO_FILE} DESTINATION usr/share/metainfo)

# Lets the person at the desk open the common USB-serial bridges and keeps ModemManager off
# them. udev reads packaged rules only from /usr/lib, whatever the prefix.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/60-vorquell-serial.rules DESTINATION usr/lib/udev/rules.d)

# The package's version is the changelog's newest entry.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^${VORQUELL_PACKAGE} \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog: the newest entry is not version ${PROJECT_VERSION}: ${newest}")
endif()
set(VORQUELL_DOC_DIR usr/share/doc/${VORQUELL_PACKAGE})
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz
    COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/packaging/changelog > ${CMAKE_BINARY_DIR}/changelog.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog)
add_custom_target(changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/changelog.gz ${PROJECT_SOURCE_DIR}/packaging/copyright
        DESTINATION ${VORQUELL_DOC_DIR})

set(CPACK_PACKAGE_NAME ${VORQUELL_PACKAGE})
set(CPACK_PACKAGE_VENDOR Vorquell)
set(CPACK_PACKAGE_CONTACT "Vorquell <support@vorquell.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "master-card writer for contactless card readers")
set(CPACK_PACKAGE_DESCRIPTION
    "Writes master cards: Mifare Classic cards (S50 or S70) that carry the output
configuration of a family of contactless card readers (Wiegand 26/34/42 or an
ABA conversion, serial number or block data, byte order, pulse timing, lock
and password). The configuration goes at 9600 baud over RS-485 to a card
writer, which writes the card.

Besides the window: vorquell-write-card writes batches without it,
vorquell-card-number shows what a configured reader sends for a card,
vorquell-decode-frame reads logged frames back, and vorquell-writer-sim
simulates the card writer on a pseudo-terminal.")
set(CPACK_PACKAGING_INSTALL_PREFIX /)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so no library dependency names them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-wqy-microhei")
# Only to make udev take the rule at once; nothing else is done at install or removal.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/postinst ${PROJECT_SOURCE_DIR}/packaging/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
