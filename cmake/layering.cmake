# Keeps the layers apart: the engine layer includes no game folder, the 3D world no widgets or
# desktop code either, the rules include nothing but the seeded random source, the servers include
# neither widgets, world nor game code other than the rules, and the servers, the headless runner
# and the world link no SDL, GL or desktop code.

set(WW_GAME_FOLDERS text local_game table roster online accounts front_end content_server scenes app)

# ww_forbid_includes(FOLDER PREFIX... [ALLOW HEADER...]): an ALLOW header may still be included.
function(ww_forbid_includes folder)
  cmake_parse_arguments(ARG "" "" "ALLOW" ${ARGN})
  list(JOIN ARG_UNPARSED_ARGUMENTS "|" alternatives)
  file(GLOB_RECURSE files ${PROJECT_SOURCE_DIR}/${folder}/*.h ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
  foreach(file IN LISTS files)
    file(STRINGS ${file} hits REGEX "#include \"(${alternatives})/")
    foreach(allowed IN LISTS ARG_ALLOW)
      string(REPLACE "." "\\." allowed "${allowed}")
      list(FILTER hits EXCLUDE REGEX "^#include \"${allowed}\"")
    endforeach()
    if(hits)
      file(RELATIVE_PATH shown ${PROJECT_SOURCE_DIR} ${file})
      message(FATAL_ERROR "layering: ${shown} includes what its layer must not: ${hits}")
    endif()
  endforeach()
endfunction()

function(ww_collect_links target out)
  set(seen ${${out}})
  get_target_property(links ${target} LINK_LIBRARIES)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(links "")
  endif()
  get_target_property(interface_links ${target} INTERFACE_LINK_LIBRARIES)
  foreach(link IN LISTS links interface_links)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
    if(link AND NOT link MATCHES "NOTFOUND$" AND NOT link IN_LIST seen)
      list(APPEND seen ${link})
      if(TARGET ${link})
        ww_collect_links(${link} seen)
      endif()
    endif()
  endforeach()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(ww_forbid_links target)
  if(NOT TARGET ${target})
    return()
  endif()
  set(links "")
  ww_collect_links(${target} links)
  foreach(link IN LISTS links)
    if(link MATCHES "^(SDL2::|OpenGL::|ww_platform_desktop$)|SDL2|libGL")
      message(FATAL_ERROR "layering: ${target} links ${link}; it must run without a window")
    endif()
  endforeach()
endfunction()

# The include rules alone; also run in script mode by the test that proves the check bites.
function(ww_check_includes)
  ww_forbid_includes(src/platform rules ${WW_GAME_FOLDERS})
  # The world runs headless under the scenario runner and is drawn by whichever front end there is.
  ww_forbid_includes(src/platform/world rules ${WW_GAME_FOLDERS} platform/ui platform/desktop)
  # The rules run on the realtime service and in bots: no widget, file, service or game screen.
  ww_forbid_includes(src/rules platform ${WW_GAME_FOLDERS} ALLOW platform/core/random.h)
  # The servers share the dictionary table with the game, and nothing else of the game folders.
  ww_forbid_includes(servers ${WW_GAME_FOLDERS} platform/ui platform/world ALLOW text/dictionary/dictionary_table.h)
endfunction()

function(ww_check_layering)
  ww_check_includes()
  foreach(target wordward-script wordward-content-server wordward-realtime ww_platform_world)
    ww_forbid_links(${target})
  endforeach()
endfunction()
