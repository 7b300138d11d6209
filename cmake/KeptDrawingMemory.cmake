# Qt PDF's engine gives the memory of each page back to the kernel in thousands of small pieces
# and takes it again for the next: a third of the drawing threads' processor time. A program
# that draws pages takes madvise() over from the C library (common/KeptDrawingMemory.cpp), so
# the engine's small pieces stay with it, cleared.
function(tessaly_keep_drawing_memory target)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/common/KeptDrawingMemory.cpp)
    # The shared libraries find the program's madvise only if it is in its dynamic symbols.
    target_link_options(${target} PRIVATE -Wl,--export-dynamic-symbol=madvise)
endfunction()
