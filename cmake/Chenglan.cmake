# A library made of every source under the given folders but those after EXCLUDE (paths from the top);
# new files are picked up on the next build.
function(chenglan_library name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "EXCLUDE")
    set(sources)
    foreach(dir IN LISTS arg_UNPARSED_ARGUMENTS)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS
             ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h)
        list(APPEND sources ${found})
    endforeach()
    foreach(file IN LISTS arg_EXCLUDE)
        list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/${file})
    endforeach()
    if(NOT sources)
        # An empty folder still gives a target, so that dependants link the same way throughout.
        set(sources ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    chenglan_moc_follows_sources(${name} "${sources}")
endfunction()

# When the glob finds a new file in an existing build, moc must run again for the target, but AUTOMOC's
# step only follows the files it has already seen. Removing its stamp when the file list changes makes
# Ninja run it again.
function(chenglan_moc_follows_sources target sources)
    set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
    set(previous "")
    if(EXISTS ${list_file})
        file(READ ${list_file} previous)
    endif()
    if(NOT previous STREQUAL "${sources}")
        file(WRITE ${list_file} "${sources}")
        file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
    endif()
endfunction()
