# Whether the part (a folder name: engine, ui, ...) is built: TESSALY_ONLY names it or is empty,
# and it is not a part of the window while TESSALY_WINDOW is off.
function(tessaly_part_wanted_into part result)
    if((TESSALY_ONLY AND NOT part IN_LIST TESSALY_ONLY)
       OR (NOT TESSALY_WINDOW AND part IN_LIST TESSALY_WINDOW_PARTS))
        set(${result} FALSE PARENT_SCOPE)
    else()
        set(${result} TRUE PARENT_SCOPE)
    endif()
endfunction()

# Adds every folder below the calling folder that has a CMakeLists.txt, leaving out the parts
# not built (tessaly_part_wanted_into).
function(tessaly_add_part_folders)
    file(GLOB folders LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
    foreach(folder ${folders})
        get_filename_component(part ${folder} NAME)
        tessaly_part_wanted_into(${part} wanted)
        if(IS_DIRECTORY ${folder} AND EXISTS ${folder}/CMakeLists.txt AND wanted)
            add_subdirectory(${folder})
        endif()
    endforeach()
endfunction()
