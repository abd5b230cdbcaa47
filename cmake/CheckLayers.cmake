# Fails when a file under src/ includes from a layer above its own. The layers, lowest first:
#   platform  <  services  <  ui  <  the features (account, map, parking, orders, wallet, personal)  <  app  <  main.cpp
# A feature may open another feature's screens; nothing below the features knows one of them, and nothing
# below app/ knows the app. A new folder under src/ must be given its layer here before it builds.
#
#   cmake -DSOURCE_DIR=<repository> [-DSTAMP=<file written when all is well>] -P cmake/CheckLayers.cmake

set(layer_platform 0)
set(layer_services 1)
set(layer_ui 2)
foreach(feature account map parking orders wallet personal)
    set(layer_${feature} 3)
endforeach()
set(layer_app 4)
set(layer_main 5) # the files at the top of src/

if(NOT SOURCE_DIR)
    message(FATAL_ERROR "CheckLayers: SOURCE_DIR is not set")
endif()

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}/src ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp)
set(faults "")
foreach(file IN LISTS files)
    if(file MATCHES "^([^/]+)/")
        set(folder ${CMAKE_MATCH_1})
    else()
        set(folder main)
    endif()
    if(NOT DEFINED layer_${folder})
        string(APPEND faults "\n  src/${file}: the folder ${folder}/ has no layer in cmake/CheckLayers.cmake")
        continue()
    endif()
    file(STRINGS ${SOURCE_DIR}/src/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
        if(NOT line MATCHES "#[ \t]*include[ \t]*\"(([^/\"]+)/[^\"]*)\"")
            continue() # a file beside it: the same layer
        endif()
        set(included ${CMAKE_MATCH_1})
        set(to ${CMAKE_MATCH_2})
        if(DEFINED layer_${to} AND layer_${to} GREATER layer_${folder})
            string(APPEND faults "\n  src/${file}: includes ${included}, but ${to}/ is above ${folder}/")
        endif()
    endforeach()
endforeach()

if(faults)
    message(FATAL_ERROR "Includes against the layers (platform < services < ui < features < app):${faults}")
endif()
if(STAMP)
    file(TOUCH ${STAMP})
endif()
