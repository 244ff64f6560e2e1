# klavex_build_paths(target NAME value [NAME value ...]) gives `target` a generated source that
# defines BuildPaths::NAME() (tests/BuildPaths.h) as returning `value`; generator expressions are
# allowed. Paths into the build or source folder are kept out of compile definitions: a definition
# holding one would make every file of the target compile differently in each clone of the project,
# and a clone in another folder would miss the compiler cache for all of them.
function(klavex_build_paths target)
    set(content "// Written by the build: the paths ${target} uses.\n#include \"tests/BuildPaths.h\"\n")
    set(pairs ${ARGN})
    list(LENGTH pairs remaining)
    while(remaining GREATER 1)
        list(POP_FRONT pairs name value)
        string(APPEND content "const char* BuildPaths::${name}() { return \"${value}\"; }\n")
        list(LENGTH pairs remaining)
    endwhile()
    if(remaining GREATER 0)
        message(FATAL_ERROR "klavex_build_paths(${target}): a name without a value")
    endif()
    set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}_build_paths.cpp)
    file(GENERATE OUTPUT ${source} CONTENT "${content}")
    # One line of code: the framework's precompiled header would only slow it down.
    set_source_files_properties(${source} PROPERTIES GENERATED TRUE SKIP_PRECOMPILE_HEADERS ON)
    target_sources(${target} PRIVATE ${source})
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
endfunction()
