# SPDX-License-Identifier: GPL-3.0-or-later
# Every command the packages put on the path, as COMMAND:TARGET:COMPONENT, in the order they are
# shown. The component is the install component and so the Debian package that carries the
# program: `window` (vorquell-mastercard, with the widgets) or `tools` (vorquell-mastercard-tools,
# Qt Core and Serial Port only). The installed programs and their links, the manual pages, the
# bash completion's names, its test, the software centre's list and the packaging script's checks
# are all made from this list: a new program is added here and nowhere else.
set(VORQUELL_PROGRAMS
    vorquell-mastercard:Form_Com_Prg:window
    vorquell-write-card:vorquell-write-card:tools
    vorquell-card-number:vorquell-card-number:tools
    vorquell-decode-frame:vorquell-decode-frame:tools
    vorquell-writer-sim:vorquell-writer-sim:tools)

set(VORQUELL_COMMANDS)
set(VORQUELL_PROGRAM_TARGETS)
set(VORQUELL_PROGRAM_COMPONENTS)
foreach(program IN LISTS VORQUELL_PROGRAMS)
    string(REPLACE ":" ";" program ${program})
    list(GET program 0 command)
    list(GET program 1 target)
    list(GET program 2 component)
    if(NOT component MATCHES "^(window|tools)$")
        message(FATAL_ERROR "cmake/Programs.cmake: ${command} is in no package (window or tools)")
    endif()
    list(APPEND VORQUELL_COMMANDS ${command})
    list(APPEND VORQUELL_PROGRAM_TARGETS ${target})
    list(APPEND VORQUELL_PROGRAM_COMPONENTS ${component})
endforeach()

# A program built next to the window is one the package must carry: refuse a list that misses one.
foreach(dir app tools)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(output ${target} RUNTIME_OUTPUT_DIRECTORY)
        if(output STREQUAL VORQUELL_BIN_DIR AND NOT target IN_LIST VORQUELL_PROGRAM_TARGETS)
            message(FATAL_ERROR "${target} is built into ${VORQUELL_BIN_DIR} but is not in cmake/Programs.cmake")
        endif()
    endforeach()
endforeach()

# The commands, one a line, for the scripts that check the installed package.
list(JOIN VORQUELL_COMMANDS "\n" commands)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/packaging/commands CONTENT "${commands}\n")

# The output formats' names for --format, read from the one table that defines them, so a new
# row there is completed too.
set(format_table ${PROJECT_SOURCE_DIR}/protocol/outputformat.cpp)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${format_table})
file(STRINGS ${format_table} format_rows REGEX "^ *{Id::[A-Za-z0-9]+, 0x[0-9A-Fa-f]+, \"[^\"]+\"")
set(format_names)
foreach(row IN LISTS format_rows)
    string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" name "${row}")
    list(APPEND format_names ${name})
endforeach()
if(NOT format_names)
    message(FATAL_ERROR "no output format rows found in ${format_table}")
endif()
# Filled into lines of at most 100 columns where the completion script's word list stands: its
# first line starts at column 36, the lines after it at 16.
set(VORQUELL_FORMAT_NAMES)
set(column 36)
foreach(name IN LISTS format_names)
    string(LENGTH "${name}" length)
    math(EXPR end "${column} + 1 + ${length}")
    if(NOT VORQUELL_FORMAT_NAMES)
        set(VORQUELL_FORMAT_NAMES ${name})
        math(EXPR column "${column} + ${length}")
    elseif(end GREATER 100)
        string(APPEND VORQUELL_FORMAT_NAMES "\n                ${name}")
        math(EXPR column "16 + ${length}")
    else()
        string(APPEND VORQUELL_FORMAT_NAMES " ${name}")
        set(column ${end})
    endif()
endforeach()

# bash-completion registers its function for every command by name.
list(JOIN VORQUELL_COMMANDS " " VORQUELL_COMPLETED_COMMANDS)
set(VORQUELL_COMPLETION_FILE ${CMAKE_BINARY_DIR}/packaging/vorquell-mastercard)
configure_file(${PROJECT_SOURCE_DIR}/packaging/completion/vorquell-mastercard.in ${VORQUELL_COMPLETION_FILE} @ONLY)
