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

# mirvella_folder_library(NAME FOLDER... [EXCLUDE regex] [LIBS ...])
# A static library from every .cpp under the given folders (relative to the source root).
function(mirvella_folder_library name)
    cmake_parse_arguments(ARG "" "EXCLUDE" "FOLDERS;LIBS" ${ARGN})
    set(sources "")
    foreach(folder IN LISTS ARG_FOLDERS)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${folder}/*.cpp")
        list(APPEND sources ${found})
    endforeach()
    if(ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
    endif()
    if(NOT sources)
        # A folder whose code has not been written yet still gives a target to link against.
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

# mirvella_program(NAME FOLDER [LIBS ...]): a program whose main() is FOLDER/main.cpp; every other
# .cpp of the folder goes into the library NAME_lib, so tests can link the program's code.
function(mirvella_program name folder)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    string(REPLACE "-" "_" libname "${name}_lib")
    mirvella_folder_library(${libname} FOLDERS ${folder} EXCLUDE "/${folder}/main\\.cpp$"
        LIBS ${ARG_LIBS})
    if(NOT EXISTS "${PROJECT_SOURCE_DIR}/${folder}/main.cpp")
        return()
    endif()
    add_executable(${name} "${PROJECT_SOURCE_DIR}/${folder}/main.cpp")
    target_link_libraries(${name} PRIVATE ${libname})
    target_compile_definitions(${name} PRIVATE MIRVELLA_VERSION="${PROJECT_VERSION}"
        MIRVELLA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    mirvella_warnings(${name})
endfunction()
