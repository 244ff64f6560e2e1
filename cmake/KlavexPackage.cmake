# The Debian package (scripts/package.sh): what the install rules put under /usr, as
# klavex_<version>_<architecture>.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME klavex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Orvanta")
set(CPACK_PACKAGE_CONTACT "Orvanta <klavex@orvanta.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "physical-modelling electric clavinet (LV2, VST3, standalone)")
set(CPACK_PACKAGE_DESCRIPTION
    "Klavex models the strings, hammers and pickups of an electric clavinet and plays them through\n"
    "a wah pedal, phaser, amplifier, delay and reverb. It comes as LV2 and VST3 instrument plug-ins,\n"
    "a standalone program for JACK or ALSA, and klavex-render, which renders MIDI files offline.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${KLAVEX_LV2_URI}")
# The libraries the programs link are found by dpkg-shlibdeps; those the framework opens while it
# runs (the X11 ones for windows, JACK for the standalone's audio) are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6, libxrandr2, libxinerama1, libxcursor1")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libjack-jackd2-0 | libjack0")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "jackd2")
# The build keeps its debugging information; the package does not.
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/package)
include(CPack)
