# What `cmake --install` puts beside the programs, and the Debian package that cpack builds from it.
#
# The data folder is "share" whatever the prefix: the program finds its help as <bin>/../share/kalvitor.

set(KALVITOR_RESOURCES ${PROJECT_SOURCE_DIR}/resources)

if(KALVITOR_BUILD_APP)
    install(FILES ${KALVITOR_RESOURCES}/help/kalvitor.html DESTINATION share/kalvitor)
    install(FILES ${KALVITOR_RESOURCES}/desktop/kalvitor.desktop DESTINATION share/applications)

    configure_file(${KALVITOR_RESOURCES}/desktop/org.example.kalvitor.metainfo.xml.in
                   ${PROJECT_BINARY_DIR}/org.example.kalvitor.metainfo.xml @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/org.example.kalvitor.metainfo.xml DESTINATION share/metainfo)

    set(KALVITOR_ICON_SVG ${KALVITOR_RESOURCES}/icons/kalvitor.svg)
    install(FILES ${KALVITOR_ICON_SVG} DESTINATION share/icons/hicolor/scalable/apps)

    # Menus and panels that do not scale SVG icons take the nearest bitmap size; they are drawn from the one SVG
    # at build time so they never drift from it.
    find_program(KALVITOR_RSVG_CONVERT rsvg-convert)
    if(KALVITOR_RSVG_CONVERT)
        set(KALVITOR_ICON_PNGS)
        foreach(size 16 22 24 32 48 64 128 256)
            set(folder ${PROJECT_BINARY_DIR}/icons/${size}x${size})
            add_custom_command(OUTPUT ${folder}/kalvitor.png
                               COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
                               COMMAND ${KALVITOR_RSVG_CONVERT} --width=${size} --height=${size}
                                       --output=${folder}/kalvitor.png ${KALVITOR_ICON_SVG}
                               DEPENDS ${KALVITOR_ICON_SVG}
                               COMMENT "Drawing the ${size}x${size} application icon")
            list(APPEND KALVITOR_ICON_PNGS ${folder}/kalvitor.png)
            install(FILES ${folder}/kalvitor.png DESTINATION share/icons/hicolor/${size}x${size}/apps)
        endforeach()
        add_custom_target(kalvitor_icons ALL DEPENDS ${KALVITOR_ICON_PNGS})
    else()
        message(WARNING "rsvg-convert (Debian package librsvg2-bin) not found: only the SVG application icon is "
                        "installed, without the PNG sizes.")
    endif()
endif()

# The licence, the changelog and the manual pages go where Debian expects them, for `cmake --install` as well as the
# package: lintian and `man` find them there. Compressed with gzip -9n, so the same sources give the same bytes.
find_program(KALVITOR_GZIP gzip REQUIRED)
set(KALVITOR_DOCS)

function(kalvitor_gzipped source output)
    add_custom_command(OUTPUT ${output}.gz
                       COMMAND ${CMAKE_COMMAND} -E copy ${source} ${output}
                       COMMAND ${KALVITOR_GZIP} -9nf ${output}
                       DEPENDS ${source}
                       COMMENT "Compressing ${output}.gz")
    set(KALVITOR_DOCS ${KALVITOR_DOCS} ${output}.gz PARENT_SCOPE)
endfunction()

# The package's version comes from its changelog, so the two cannot disagree: "kalvitor (1.1-1) ..." on line one.
file(STRINGS ${KALVITOR_RESOURCES}/debian/changelog KALVITOR_CHANGELOG_HEAD LIMIT_COUNT 1)
if(NOT KALVITOR_CHANGELOG_HEAD MATCHES "^kalvitor \\(([^()-]+)-([^()-]+)\\) ")
    message(FATAL_ERROR "resources/debian/changelog must start with \"kalvitor (VERSION-REVISION) ...\"")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "resources/debian/changelog is at version ${CMAKE_MATCH_1}, the project at ${PROJECT_VERSION}: "
                        "add a changelog entry for ${PROJECT_VERSION}.")
endif()
set(KALVITOR_DEBIAN_REVISION ${CMAKE_MATCH_2})

set(KALVITOR_DOC_BUILD ${PROJECT_BINARY_DIR}/doc)
kalvitor_gzipped(${KALVITOR_RESOURCES}/debian/changelog ${KALVITOR_DOC_BUILD}/changelog.Debian)
install(FILES ${KALVITOR_RESOURCES}/debian/copyright ${KALVITOR_DOC_BUILD}/changelog.Debian.gz
        DESTINATION share/doc/kalvitor)

set(KALVITOR_MANUALS kalvitor-export)
if(KALVITOR_BUILD_APP)
    list(APPEND KALVITOR_MANUALS kalvitor)
endif()
foreach(manual ${KALVITOR_MANUALS})
    # The page names the version it documents.
    configure_file(${KALVITOR_RESOURCES}/man/${manual}.1 ${KALVITOR_DOC_BUILD}/configured/${manual}.1 @ONLY)
    kalvitor_gzipped(${KALVITOR_DOC_BUILD}/configured/${manual}.1 ${KALVITOR_DOC_BUILD}/man/${manual}.1)
    install(FILES ${KALVITOR_DOC_BUILD}/man/${manual}.1.gz DESTINATION share/man/man1)
endforeach()
add_custom_target(kalvitor_docs ALL DEPENDS ${KALVITOR_DOCS})

# The Debian package: `cpack -G DEB` in a build folder gives kalvitor_<version>-<revision>_<arch>.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kalvitor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Kalvitor-team")
set(CPACK_PACKAGE_CONTACT "Kalvitor-team <kalvitor@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "lap chart and results for motocross race officials")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Kalvitor keeps the lap chart of a motocross race, or of any race run in laps.\n"
       "The operator types each start number as the riders cross the line, and every\n"
       "passing goes into the chart at once. Around the chart it offers a\n"
       "chequered-flag line, a race clock with lap times and speeds, results with\n"
       "minimum-lap and must-have-finished rules, race files, copying and multi-page\n"
       "printing. All texts are Dutch.\n"
       "\n"
       "The package also holds kalvitor-export, which builds the chart and the result\n"
       "from race files without a window.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${KALVITOR_DEBIAN_REVISION})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Kalvitor-team <kalvitor@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The Qt libraries come from the linked programs; plugins are loaded at run time, so no library check sees them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's Dutch translation gives Qt's own dialogs and buttons the program's language. A face with the metrics of
# the one the windows were designed in makes them look as designed; without it they grow to fit the face they get.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2")
include(CPack)
