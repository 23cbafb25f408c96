# Formats the project's C++ files with .clang-format (MODE=fix) or fails listing those that
# differ from it (MODE=check). Run as
#   cmake -DCLANG_FORMAT=<clang-format> -DSOURCE_DIR=<source> -DMODE=fix|check -P cmake/ClangFormat.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT CLANG_FORMAT)
    message(FATAL_ERROR "clang-format was not found: scripts/install-deps.sh installs it")
endif()
set(files)
foreach(folder app host tests bench)
    file(GLOB_RECURSE found ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
    list(APPEND files ${found})
endforeach()
list(SORT files)

if(MODE STREQUAL "fix")
    execute_process(COMMAND ${CLANG_FORMAT} -i --style=file ${files}
        WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "clang-format failed")
    endif()
    return()
endif()

# One run over every file: clang-format names each file that differs in its warnings.
execute_process(COMMAND ${CLANG_FORMAT} --style=file --dry-run --Werror ${files}
    WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE messages)
if(NOT result EQUAL 0)
    string(REGEX MATCHALL "[^\n]+: (error|warning): code should be clang-formatted" lines "${messages}")
    set(differing)
    foreach(line IN LISTS lines)
        string(REGEX REPLACE ":[0-9]+:[0-9]+: (error|warning): code should be clang-formatted$" "" file "${line}")
        file(RELATIVE_PATH relative ${SOURCE_DIR} ${file})
        list(APPEND differing ${relative})
    endforeach()
    list(REMOVE_DUPLICATES differing)
    list(LENGTH differing count)
    list(JOIN differing "\n  " listed)
    message(FATAL_ERROR "${count} file(s) differ from .clang-format (build the target `format`):\n  ${listed}")
endif()
