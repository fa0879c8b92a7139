# SPDX-License-Identifier: GPL-3.0-or-later
# One set of warnings for every target of the project, chosen per compiler. -Werror only
# where the test scripts build, so a user's newer compiler still builds the program.
add_library(vorquell_warnings INTERFACE)
if(MSVC)
    target_compile_options(vorquell_warnings INTERFACE /W4 $<$<BOOL:${VORQUELL_WERROR}>:/WX>)
else()
    target_compile_options(vorquell_warnings INTERFACE -Wall -Wextra $<$<BOOL:${VORQUELL_WERROR}>:-Werror>)
endif()
# A unity build includes the .cpp files into one, where gcc takes a class of one file that holds
# a type of its anonymous namespace for a header's; the file-by-file build keeps the warning.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_UNITY_BUILD)
    target_compile_options(vorquell_warnings INTERFACE -Wno-subobject-linkage)
endif()

# Links the warnings into every library and program defined under DIR, so a new target
# cannot be left without them.
function(vorquell_apply_warnings dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "EXECUTABLE")
            target_link_libraries(${target} PRIVATE vorquell_warnings)
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir IN LISTS subdirs)
        vorquell_apply_warnings(${subdir})
    endforeach()
endfunction()
