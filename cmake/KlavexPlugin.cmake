# The instrument: shared code plus the Standalone, VST3 and LV2 wrappers.

set(KLAVEX_LV2_URI "https://orvanta.com/plugins/klavex")

juce_add_plugin(Klavex
    COMPANY_NAME "Orvanta"
    # Hosts show these as the maker's homepage and e-mail (the LV2 metadata's foaf:homepage and
    # foaf:mbox, which must be URIs); left empty they point at the bundle's own folder.
    COMPANY_WEBSITE "${KLAVEX_LV2_URI}"
    COMPANY_EMAIL "mailto:klavex@orvanta.com"
    PRODUCT_NAME "Klavex"
    DESCRIPTION "Physical-modelling electric clavinet with guitar effects"
    VERSION ${PROJECT_VERSION}
    IS_SYNTH TRUE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    COPY_PLUGIN_AFTER_BUILD FALSE
    PLUGIN_MANUFACTURER_CODE Orvt
    PLUGIN_CODE Klvx
    LV2URI "${KLAVEX_LV2_URI}"
    VST3_CATEGORIES Instrument Synth
    FORMATS Standalone VST3 LV2)

file(GLOB KLAVEX_CORE_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/core/*.cpp
    ${CMAKE_SOURCE_DIR}/programs/*.cpp)
target_sources(Klavex PRIVATE ${KLAVEX_CORE_SOURCES})
klavex_use_framework_headers(Klavex)
target_include_directories(Klavex PUBLIC ${CMAKE_SOURCE_DIR})

# The editor (editor/) is part of the shared code: the processor creates it.
file(GLOB KLAVEX_EDITOR_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/editor/*.cpp)
if(KLAVEX_EDITOR_SOURCES)
    target_sources(Klavex PRIVATE ${KLAVEX_EDITOR_SOURCES})
endif()

# Embedded resources, found by name ("QKVX_FactoryBank.xml" -> QKVX_FactoryBank_xml).
file(GLOB KLAVEX_RESOURCE_FILES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/resources/*.xml
    ${CMAKE_SOURCE_DIR}/resources/*.htm
    ${CMAKE_SOURCE_DIR}/resources/images/*.png
    ${CMAKE_SOURCE_DIR}/resources/images/*.jpg)
if(KLAVEX_RESOURCE_FILES)
    juce_add_binary_data(KlavexBinaryData NAMESPACE BinaryData SOURCES ${KLAVEX_RESOURCE_FILES})
    set(KLAVEX_BINARY_DATA KlavexBinaryData)
endif()

target_compile_definitions(Klavex
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_USE_OGGVORBIS=0
        JUCE_USE_FLAC=0
        JUCE_JACK=1
        JUCE_ALSA=1
        # Lets tests pump the message queue (runDispatchLoopUntil) to receive editor messages.
        JUCE_MODAL_LOOPS_PERMITTED=1
        # Debian's JUCE falls back to the bare product name (not a valid URI) unless this is set.
        "JucePlugin_LV2URI=\"${KLAVEX_LV2_URI}\"")

target_link_libraries(Klavex
    PRIVATE
        ${KLAVEX_BINARY_DATA}
        klavex_dsp
        juce::juce_audio_utils
        juce::juce_audio_processors
        juce::juce_audio_devices
        juce::juce_gui_extra
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_lto_flags
        juce::juce_recommended_warning_flags)

# A library of the program's own that uses JUCE: compiled with the plug-in's JUCE settings, its
# JUCE code coming from the shared code it is linked with, so JUCE is compiled once.
function(klavex_juce_library name)
    add_library(${name} STATIC ${ARGN})
    target_include_directories(${name}
        PUBLIC ${CMAKE_SOURCE_DIR}
        PRIVATE $<TARGET_PROPERTY:Klavex,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${name} PRIVATE $<TARGET_PROPERTY:Klavex,COMPILE_DEFINITIONS>)
    target_compile_options(${name} PRIVATE $<TARGET_PROPERTY:Klavex,COMPILE_OPTIONS>)
    klavex_use_framework_headers(${name})
endfunction()

# The interface framework (ui/) is a library of its own: JUCE components, nothing of the
# processor. It is compiled with the plug-in's JUCE settings and takes the JUCE code itself from
# the shared code it is linked into, so JUCE is compiled once.
file(GLOB KLAVEX_UI_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/ui/*.cpp)
if(KLAVEX_UI_SOURCES)
    klavex_juce_library(klavex_ui ${KLAVEX_UI_SOURCES})
    # The program's pictures and fonts, served to the layout by name.
    target_link_libraries(klavex_ui PRIVATE ${KLAVEX_BINARY_DATA})
    # Its JUCE code is in the shared code: list that again after the library when linking.
    target_link_libraries(klavex_ui INTERFACE Klavex)
    target_link_libraries(Klavex PRIVATE klavex_ui)
endif()

# The standalone program's own application (standalone/): a library linked only into the
# Standalone target (and its tests), which then uses our application instead of the stock one.
file(GLOB KLAVEX_STANDALONE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/standalone/*.cpp)
if(KLAVEX_STANDALONE_SOURCES AND TARGET Klavex_Standalone)
    # It asks for the framework's X11 declarations before including the framework.
    set_source_files_properties(${CMAKE_SOURCE_DIR}/standalone/RepaintPacing.cpp
        PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    klavex_juce_library(klavex_standalone ${KLAVEX_STANDALONE_SOURCES})
    target_link_libraries(klavex_standalone PUBLIC Klavex ${KLAVEX_BINARY_DATA})
    target_link_libraries(Klavex_Standalone PRIVATE klavex_standalone)
    target_compile_definitions(Klavex_Standalone PRIVATE JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1)
endif()

# Executables that host the processor outside a plug-in wrapper (tests, benchmarks, the renderer)
# link the shared code and compile with the same JUCE settings.
function(klavex_link_shared_code target)
    target_link_libraries(${target} PRIVATE Klavex klavex_dsp ${KLAVEX_BINARY_DATA})
    if(TARGET klavex_ui)
        target_link_libraries(${target} PRIVATE klavex_ui)
    endif()
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:Klavex,COMPILE_DEFINITIONS>)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:Klavex,INCLUDE_DIRECTORIES>)
    klavex_use_framework_headers(${target})
endfunction()

# The owner of the programs' precompiled framework header.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/framework_headers_program.cpp CONTENT "int main() { return 0; }\n")
add_executable(${KLAVEX_FRAMEWORK_HEADERS_PROGRAM} EXCLUDE_FROM_ALL ${CMAKE_BINARY_DIR}/framework_headers_program.cpp)
klavex_link_shared_code(${KLAVEX_FRAMEWORK_HEADERS_PROGRAM})

file(GLOB KLAVEX_CORE_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/core/*.cpp)
klavex_filter_test_sources(KLAVEX_CORE_TEST_SOURCES "${KLAVEX_TEST_FILTER}")
# The standalone's settings file code is compiled in too: the damaged-files tests feed it, and
# run in the sanitizer builds, which do not build the standalone program.
add_executable(klavex_tests ${KLAVEX_CORE_TEST_SOURCES} ${CMAKE_SOURCE_DIR}/standalone/SettingsFile.cpp)
klavex_link_shared_code(klavex_tests)
target_link_libraries(klavex_tests PRIVATE GTest::gtest)
# Tuning tables measured once per build of a test program, shared by its test processes (the
# processor tests and the editor tests that build processors).
set(KLAVEX_TEST_TUNING_CACHE ${CMAKE_BINARY_DIR}/test-tuning-cache)
klavex_build_paths(klavex_tests TestTuningCache ${KLAVEX_TEST_TUNING_CACHE})
gtest_discover_tests(klavex_tests
    TEST_PREFIX "core."
    PROPERTIES ENVIRONMENT "HOME=${CMAKE_BINARY_DIR}/test-home"
    DISCOVERY_TIMEOUT 120)

if(benchmark_FOUND)
    file(GLOB KLAVEX_BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/processor_*.cpp)
    if(KLAVEX_BENCH_SOURCES)
        add_executable(klavex_bench ${KLAVEX_BENCH_SOURCES})
        klavex_link_shared_code(klavex_bench)
        target_link_libraries(klavex_bench PRIVATE benchmark::benchmark)
    endif()
    # The interface builder (bench/ui_*.cpp), with the same entry point (JUCE's GUI initialised).
    file(GLOB KLAVEX_UI_BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/ui_*.cpp)
    if(KLAVEX_UI_BENCH_SOURCES AND TARGET klavex_ui)
        add_executable(klavex_ui_bench ${KLAVEX_UI_BENCH_SOURCES} ${CMAKE_SOURCE_DIR}/bench/processor_main.cpp)
        klavex_link_shared_code(klavex_ui_bench)
        target_link_libraries(klavex_ui_bench PRIVATE benchmark::benchmark)
    endif()
endif()

if(EXISTS ${CMAKE_SOURCE_DIR}/tools/CMakeLists.txt)
    add_subdirectory(tools)
endif()
if(EXISTS ${CMAKE_SOURCE_DIR}/tests/CMakeLists.txt)
    add_subdirectory(tests)
endif()

# Installing on a musician's machine, and the Debian package.
include(cmake/KlavexInstall.cmake)
include(cmake/KlavexPackage.cmake)
