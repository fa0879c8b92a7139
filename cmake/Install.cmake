# The program finds its marker file, log and COMn entries in its own directory, so it lives
# in a directory of its own under /opt with links on the PATH.
set(VORQUELL_INSTALL_DIR opt/vorquell-mastercard/bin)

install(TARGETS Form_Com_Prg vorquell-writer-sim vorquell-decode-frame vorquell-card-number RUNTIME DESTINATION ${VORQUELL_INSTALL_DIR})

file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/links)
foreach(pair "vorquell-mastercard:Form_Com_Prg" "vorquell-writer-sim:vorquell-writer-sim"
        "vorquell-decode-frame:vorquell-decode-frame" "vorquell-card-number:vorquell-card-number")
    string(REPLACE ":" ";" pair ${pair})
    list(GET pair 0 link)
    list(GET pair 1 target)
    file(CREATE_LINK /${VORQUELL_INSTALL_DIR}/${target} ${CMAKE_BINARY_DIR}/links/${link} SYMBOLIC)
    install(FILES ${CMAKE_BINARY_DIR}/links/${link} DESTINATION usr/bin)
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/app/com.vorquell.MasterCardWriter.desktop DESTINATION usr/share/applications)
install(FILES ${PROJECT_SOURCE_DIR}/app/com.vorquell.MasterCardWriter.svg
        DESTINATION usr/share/icons/hicolor/scalable/apps)

# Lets the person at the desk open the common USB-serial bridges and keeps ModemManager off
# them. udev reads packaged rules only from /usr/lib, whatever the prefix.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/60-vorquell-serial.rules DESTINATION usr/lib/udev/rules.d)

set(CPACK_PACKAGE_NAME vorquell-mastercard)
set(CPACK_PACKAGE_VENDOR Vorquell)
set(CPACK_PACKAGE_CONTACT "Vorquell <support@vorquell.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Master-card writer for contactless card readers, with a simulated card writer")
set(CPACK_PACKAGING_INSTALL_PREFIX /)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so no library dependency names them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-wqy-microhei")
include(CPack)
