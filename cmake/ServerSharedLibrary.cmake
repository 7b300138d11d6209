# A library that the office server links as well as the programs. The server is built without the
# sanitizers (office/server/CMakeLists.txt says why) and cannot link code built with them: while
# they are on, NAME_plain is a second build of the same sources without them; otherwise it is
# NAME itself.
#   tessaly_add_server_shared_library(NAME SOURCES file.cpp... LINK library...)
function(tessaly_add_server_shared_library name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LINK")
    add_library(${name} STATIC ${arg_SOURCES})
    target_link_libraries(${name} PUBLIC ${arg_LINK})
    if(TESSALY_SANITIZE)
        add_library(${name}_plain STATIC ${arg_SOURCES})
        target_link_libraries(${name}_plain PUBLIC ${arg_LINK})
        get_target_property(options ${name}_plain COMPILE_OPTIONS)
        list(FILTER options EXCLUDE REGEX "sanitize|omit-frame-pointer")
        set_target_properties(${name}_plain PROPERTIES COMPILE_OPTIONS "${options}")
    else()
        add_library(${name}_plain ALIAS ${name})
    endif()
endfunction()
