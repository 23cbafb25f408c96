# Included before project(). CMake appends its own "-O2 -g -DNDEBUG" to a given
# CMAKE_CXX_FLAGS_RELWITHDEBINFO_INIT, and the later -g wins, so the flags are set as the cache
# entry itself. A build folder that was configured with the appended form is mended; flags a
# developer chose otherwise are kept.
set(brevano_relwithdebinfo_flags "-O2 -g1 -DNDEBUG")
if(NOT DEFINED CACHE{CMAKE_CXX_FLAGS_RELWITHDEBINFO}
   OR "$CACHE{CMAKE_CXX_FLAGS_RELWITHDEBINFO}" STREQUAL "${brevano_relwithdebinfo_flags} -O2 -g -DNDEBUG")
    set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "${brevano_relwithdebinfo_flags}"
        CACHE STRING "Flags used by the CXX compiler during RELWITHDEBINFO builds." FORCE)
endif()
