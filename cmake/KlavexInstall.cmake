# Where each piece goes on a musician's machine, relative to the install prefix: the plug-ins
# where hosts look for them, the programs, the desktop entry and icons so that the standalone
# appears in the desktop's menu, the renderer's manual page and the licence.
# `cmake --install BUILD --prefix DIR` installs it all; scripts/install.sh and scripts/package.sh
# use these rules.
include(GNUInstallDirs)
set(KLAVEX_ARTEFACTS_DIR ${CMAKE_BINARY_DIR}/Klavex_artefacts/${CMAKE_BUILD_TYPE})

# LV2 and VST3 hosts search lib/lv2 and lib/vst3 of /usr and /usr/local, whatever the
# distribution's library folder is called.
install(DIRECTORY ${KLAVEX_ARTEFACTS_DIR}/LV2/Klavex.lv2 DESTINATION lib/lv2
    USE_SOURCE_PERMISSIONS COMPONENT plugins)
install(DIRECTORY ${KLAVEX_ARTEFACTS_DIR}/VST3/Klavex.vst3 DESTINATION lib/vst3
    USE_SOURCE_PERMISSIONS COMPONENT plugins)

# The standalone is called by the product's name in lower case, as commands are.
install(PROGRAMS $<TARGET_FILE:Klavex_Standalone> DESTINATION ${CMAKE_INSTALL_BINDIR}
    RENAME klavex COMPONENT programs)
install(TARGETS klavex-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)

install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/klavex.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT programs)
file(GLOB KLAVEX_APP_ICONS ${CMAKE_SOURCE_DIR}/resources/icons/klavex_*.png)
foreach(icon IN LISTS KLAVEX_APP_ICONS)
    string(REGEX REPLACE "^.*klavex_([0-9]+)\\.png$" "\\1" size "${icon}")
    install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
        RENAME klavex.png COMPONENT programs)
endforeach()

# The renderer's manual page is made from its --help text (help2man), compressed as Debian keeps
# manual pages.
find_program(KLAVEX_HELP2MAN help2man)
find_program(KLAVEX_GZIP gzip)
if(KLAVEX_HELP2MAN AND KLAVEX_GZIP)
    set(KLAVEX_RENDER_MAN ${CMAKE_BINARY_DIR}/man/klavex-render.1.gz)
    add_custom_command(OUTPUT ${KLAVEX_RENDER_MAN}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
        COMMAND ${KLAVEX_HELP2MAN} --no-info --no-discard-stderr
                --name "render MIDI files through the Klavex electric clavinet"
                --version-string ${PROJECT_VERSION} --section 1
                --output ${CMAKE_BINARY_DIR}/man/klavex-render.1 $<TARGET_FILE:klavex-render>
        COMMAND ${KLAVEX_GZIP} -9 -n -f ${CMAKE_BINARY_DIR}/man/klavex-render.1
        DEPENDS klavex-render
        COMMENT "Manual page of klavex-render")
    add_custom_target(klavex_manual_page ALL DEPENDS ${KLAVEX_RENDER_MAN})
    install(FILES ${KLAVEX_RENDER_MAN} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT programs)
else()
    message(STATUS "help2man or gzip not found: no manual page for klavex-render")
endif()

install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/klavex
    RENAME copyright COMPONENT programs)
