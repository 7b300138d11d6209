# Every page is drawn into a fresh picture of 25 or 100 MB. glibc hands blocks that big straight
# to the kernel and takes them back when freed, so each page pays for the kernel to clear the
# memory again: a third of the run's time at the large size. tcmalloc keeps such blocks for the
# next page, and takes them from the kernel in huge pages where it gives them on request.
# The programs' speed depends on it, so a build without it is refused rather than quietly slower
# (scripts/setup.sh installs libgoogle-perftools-dev). Sanitizer builds keep their own allocator.
find_package(PkgConfig REQUIRED)
if(NOT TESSALY_SANITIZE)
    pkg_check_modules(TCMALLOC_MINIMAL REQUIRED IMPORTED_TARGET libtcmalloc_minimal)
endif()

function(tessaly_use_fast_allocator target)
    if(NOT TESSALY_SANITIZE)
        target_link_libraries(${target} PRIVATE PkgConfig::TCMALLOC_MINIMAL)
        target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/common/HugePageHeap.cpp
                                         ${PROJECT_SOURCE_DIR}/common/FreedMemoryToSystem.cpp)
    endif()
endfunction()
