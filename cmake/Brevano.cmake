include(${CMAKE_CURRENT_LIST_DIR}/Precompiled.cmake)

# lld links the application library and each test program in about a third of the CPU time of
# the default linker; a machine without it links with the default.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld BREVANO_HAVE_LLD)
if(BREVANO_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
endif()

# A clean build compiles the sources in batches of eight, so the headers every file includes
# (Qt, the coroutine library, GoogleTest) are parsed and instantiated once per batch rather than
# once per file; scripts/build.sh turns it on for a fresh build folder. An incremental build is
# quicker without it, which is why it is off by default. A name kept local to one file (an
# anonymous namespace) must then be unique within its folder's batch.
option(BREVANO_UNITY_BUILD "Compile sources in batches: quicker clean builds" OFF)
if(BREVANO_UNITY_BUILD)
    set(CMAKE_UNITY_BUILD ON)
    set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
endif()

# Warnings for our own targets.
function(brevano_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wpedantic)
    if(BREVANO_UNITY_BUILD)
        # A class defined in one file of a batch may hold a type local to another file of it.
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
    if(BREVANO_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    if(BREVANO_ASAN)
        target_compile_options(${target} PRIVATE -fsanitize=address -fno-omit-frame-pointer)
        target_link_options(${target} PRIVATE -fsanitize=address)
    endif()
endfunction()

# The tests' own code is optimised for compile time: -Og generates code about twice as fast as
# -O2 and keeps the flow analysis that the warnings need. The application code the tests link is
# built as it ships, so the suite exercises the optimised program.
function(brevano_test_code target)
    target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-Og>)
endfunction()

# A static library made of every .cpp below `folder`, leaving out the subfolders in EXCLUDE
# (a feature's `ui/` widgets are their own target on top of its logic). Headers are included
# from app/ as "subsystem/Header.h". A folder without sources yet gives an interface target.
# PCH names the precompiled headers' kind (Precompiled.cmake): CORE unless given.
function(brevano_library target folder)
    cmake_parse_arguments(ARG "" "PCH" "EXCLUDE;DEPENDS" ${ARGN})
    if(NOT ARG_PCH)
        set(ARG_PCH CORE)
    endif()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.h)
    foreach(sub IN LISTS ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "^${folder}/${sub}/")
    endforeach()
    set(cpp ${sources})
    list(FILTER cpp INCLUDE REGEX "\\.cpp$")
    if(cpp)
        add_library(${target} STATIC ${sources})
        target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/app)
        target_link_libraries(${target} PUBLIC ${ARG_DEPENDS})
        brevano_warnings(${target})
        brevano_precompile(${target} ${ARG_PCH})
    else()
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/app)
        target_link_libraries(${target} INTERFACE ${ARG_DEPENDS})
    endif()
endfunction()

# One test executable per folder of tests/: every *Test.cpp below it. TEST_FILTER (a gtest
# filter) keeps cases out of the listing that a test of their own runs in a prepared
# environment, so they are neither listed as skipped nor run where they can't work.
function(brevano_test_suite name)
    cmake_parse_arguments(ARG "" "TEST_FILTER" "DEPENDS" ${ARGN})
    if(NOT ARG_TEST_FILTER)
        set(ARG_TEST_FILTER "*")
    endif()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
    if(NOT sources)
        return()
    endif()
    add_executable(${name}_tests ${sources})
    target_link_libraries(${name}_tests PRIVATE brevano_test_support ${ARG_DEPENDS})
    brevano_warnings(${name}_tests)
    brevano_test_code(${name}_tests)
    brevano_precompile(${name}_tests TESTS)
    # One variable only: the discovered tests' properties cannot carry a list. A suite that
    # needs more sets them itself.
    gtest_discover_tests(${name}_tests
        DISCOVERY_MODE PRE_TEST
        TEST_FILTER "${ARG_TEST_FILTER}"
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen TIMEOUT 300)
endfunction()
