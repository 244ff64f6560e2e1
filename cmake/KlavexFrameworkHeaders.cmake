# The framework's headers, some 150,000 lines, are parsed once per configuration into a
# precompiled header instead of again for every file that includes them: parsing them was two
# thirds of the cost of compiling one of the program's files.
#
# GCC refuses a precompiled header made for position-independent code in a position-independent
# executable and the other way round, and one made with a macro defined that its user does not
# define, so there are two: the shared code's, used by the libraries, and that of an empty program
# with the shared code's settings and nothing of its own, used by the programs (which may add
# macros of their own). -Winvalid-pch, which CMake adds, says so if one is ever refused.
set(KLAVEX_FRAMEWORK_HEADERS <juce_audio_utils/juce_audio_utils.h> <juce_gui_extra/juce_gui_extra.h>)
set(KLAVEX_FRAMEWORK_HEADERS_LIBRARY Klavex)
set(KLAVEX_FRAMEWORK_HEADERS_PROGRAM klavex_framework_headers_program)

# The framework's own module files set options of their own before its headers: never with the
# precompiled header.
file(GLOB KLAVEX_JUCE_MODULE_SOURCES ${KLAVEX_JUCE_MODULES_DIR}/*/*.cpp ${KLAVEX_JUCE_MODULES_DIR}/*/*.c)
set_source_files_properties(${KLAVEX_JUCE_MODULE_SOURCES} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)

function(klavex_use_framework_headers target)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
        set(owner ${KLAVEX_FRAMEWORK_HEADERS_PROGRAM})
    else()
        set(owner ${KLAVEX_FRAMEWORK_HEADERS_LIBRARY})
    endif()
    if(target STREQUAL owner)
        target_precompile_headers(${target} PRIVATE ${KLAVEX_FRAMEWORK_HEADERS})
    else()
        target_precompile_headers(${target} REUSE_FROM ${owner})
        # The header holds the framework's classes with the owner's symbol visibility: a user
        # compiled with another would see its own classes as more visible than their bases.
        foreach(property CXX_VISIBILITY_PRESET VISIBILITY_INLINES_HIDDEN)
            get_target_property(value ${owner} ${property})
            if(value)
                set_target_properties(${target} PROPERTIES ${property} ${value})
            endif()
        endforeach()
    endif()
endfunction()
