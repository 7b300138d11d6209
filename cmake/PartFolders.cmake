# Adds every folder below the calling folder that has a CMakeLists.txt, leaving out the parts
# that TESSALY_ONLY does not name.
function(tessaly_add_part_folders)
    file(GLOB folders LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
    foreach(folder ${folders})
        get_filename_component(part ${folder} NAME)
        if(IS_DIRECTORY ${folder} AND EXISTS ${folder}/CMakeLists.txt
           AND (NOT TESSALY_ONLY OR part IN_LIST TESSALY_ONLY))
            add_subdirectory(${folder})
        endif()
    endforeach()
endfunction()
