# SPDX-License-Identifier: GPL-3.0-or-later
# Manual pages made from each program's --help, with the sections --help does not hold
# (FILES, SEE ALSO, more examples) from docs/man/PAGE.h2m, so a page cannot drift from its
# program. Without help2man the build goes on without them.
find_program(HELP2MAN help2man)
find_program(PERL perl)
find_program(GZIP gzip)
if(NOT HELP2MAN OR NOT PERL OR NOT GZIP)
    message(STATUS "help2man, perl or gzip not found: no manual pages")
    return()
endif()

set(VORQUELL_MAN_DIR ${CMAKE_BINARY_DIR}/man)
set(VORQUELL_MAN_PAGES)
file(MAKE_DIRECTORY ${VORQUELL_MAN_DIR})
foreach(page target IN ZIP_LISTS VORQUELL_COMMANDS VORQUELL_PROGRAM_TARGETS)
    set(source ${PROJECT_SOURCE_DIR}/docs/man)
    set(out ${VORQUELL_MAN_DIR}/${page})
    # Run by the page's name, as a user would, so the usage line and --version name the command.
    add_custom_command(OUTPUT ${out}.1 ${out}.1.gz
        COMMAND ${CMAKE_COMMAND} -E create_symlink $<TARGET_FILE:${target}> ${out}
        # help2man runs the program in its locale, C unless told, and writes '?' for what C
        # cannot show: the help has Chinese.
        COMMAND ${CMAKE_COMMAND} -E env PATH=${VORQUELL_MAN_DIR}:$ENV{PATH}
                ${HELP2MAN} --locale=C.UTF-8 --no-info --section=1 --include=${source}/${page}.h2m
                --output=${out}.help2man ${page}
        COMMAND ${PERL} ${source}/tidy.pl ${out}.help2man ${out}.1
        COMMAND ${GZIP} -9nkf ${out}.1
        DEPENDS ${target} ${source}/${page}.h2m ${source}/tidy.pl
        COMMENT "Manual page ${page}(1)"
        VERBATIM)
    list(APPEND VORQUELL_MAN_PAGES ${page})
endforeach()
list(TRANSFORM VORQUELL_MAN_PAGES PREPEND ${VORQUELL_MAN_DIR}/ OUTPUT_VARIABLE outputs)
list(TRANSFORM outputs APPEND .1.gz)
add_custom_target(manpages ALL DEPENDS ${outputs})
