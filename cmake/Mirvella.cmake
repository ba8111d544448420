# Project-wide helpers: warnings as errors on our own code, and libraries that pick up every
# source file of their folder so that adding a file needs no edit here.

function(mirvella_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # GCC 12 reports -Wrestrict inside libstdc++'s string code at -O3 where no overlap can
        # happen; the warning cannot be acted on in our code.
        target_compile_options(${target} PRIVATE -Wno-restrict)
    endif()
endfunction()

# mirvella_library_from(NAME SOURCES [LIBS ...]): the static library of the given sources, or an
# interface target when there are none (a program whose folder holds only its main.cpp).
function(mirvella_library_from name sources)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    if(NOT sources)
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${ARG_LIBS})
        return()
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
    target_compile_definitions(${name} PRIVATE MIRVELLA_VERSION="${PROJECT_VERSION}")
    mirvella_warnings(${name})
endfunction()

# mirvella_folder_library(NAME FOLDERS folder... [EXCLUDE regex] [LIBS ...])
# A static library from every .cpp under the given folders (relative to the source root). A
# listed folder that is missing, or holds no .cpp, is an error: it would build nothing silently.
function(mirvella_folder_library name)
    cmake_parse_arguments(ARG "" "EXCLUDE" "FOLDERS;LIBS" ${ARGN})
    set(sources "")
    foreach(folder IN LISTS ARG_FOLDERS)
        if(NOT IS_DIRECTORY "${PROJECT_SOURCE_DIR}/${folder}")
            message(FATAL_ERROR "${name}: the listed folder ${folder} does not exist")
        endif()
        file(GLOB_RECURSE found CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${folder}/*.cpp")
        if(NOT found)
            message(FATAL_ERROR "${name}: the listed folder ${folder} holds no .cpp file")
        endif()
        list(APPEND sources ${found})
    endforeach()
    if(ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
    endif()
    mirvella_library_from(${name} "${sources}" LIBS ${ARG_LIBS})
endfunction()

# mirvella_file_library(NAME FILES file... [LIBS ...]): a static library of the given files
# (relative to the source root), for a few sources that more than one program shares. A missing
# file is an error.
function(mirvella_file_library name)
    cmake_parse_arguments(ARG "" "" "FILES;LIBS" ${ARGN})
    set(sources "")
    foreach(file IN LISTS ARG_FILES)
        if(NOT EXISTS "${PROJECT_SOURCE_DIR}/${file}")
            message(FATAL_ERROR "${name}: the listed file ${file} does not exist")
        endif()
        list(APPEND sources "${PROJECT_SOURCE_DIR}/${file}")
    endforeach()
    mirvella_library_from(${name} "${sources}" LIBS ${ARG_LIBS})
endfunction()

# mirvella_program(NAME FOLDER [EXCLUDE regex] [LIBS ...]): a program whose main() is
# FOLDER/main.cpp; every other .cpp of the folder (but those EXCLUDE matches) goes into the
# library NAME_lib, so tests can link the program's code. A missing main.cpp is an error.
function(mirvella_program name folder)
    cmake_parse_arguments(ARG "" "EXCLUDE" "LIBS" ${ARGN})
    string(REPLACE "-" "_" libname "${name}_lib")
    set(exclude "/${folder}/main\\.cpp$")
    if(ARG_EXCLUDE)
        set(exclude "${exclude}|${ARG_EXCLUDE}")
    endif()
    mirvella_folder_library(${libname} FOLDERS ${folder} EXCLUDE "${exclude}" LIBS ${ARG_LIBS})
    if(NOT EXISTS "${PROJECT_SOURCE_DIR}/${folder}/main.cpp")
        message(FATAL_ERROR "${name}: ${folder}/main.cpp does not exist")
    endif()
    add_executable(${name} "${PROJECT_SOURCE_DIR}/${folder}/main.cpp")
    target_link_libraries(${name} PRIVATE ${libname})
    target_compile_definitions(${name} PRIVATE MIRVELLA_VERSION="${PROJECT_VERSION}"
        MIRVELLA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    mirvella_warnings(${name})
endfunction()
