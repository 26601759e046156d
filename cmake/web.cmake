# The browser build (scripts/build-web, with Debian's emscripten): the engine
# core, the game and the web backend. Header-only libraries come from the
# build machine's include folder, reached through links in the build tree
# so that its C library's headers stay out of sight of emcc.
set(FZ_HOST_INCLUDE_DIR /usr/include CACHE PATH "folder holding rapidjson/, rapidxml/ and stb/")
set(FZ_WEB_INCLUDE ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${FZ_WEB_INCLUDE})
foreach(library rapidjson rapidxml stb)
  if(NOT EXISTS ${FZ_HOST_INCLUDE_DIR}/${library})
    message(FATAL_ERROR "${FZ_HOST_INCLUDE_DIR}/${library} is missing (scripts/build-web installs it)")
  endif()
  file(CREATE_LINK ${FZ_HOST_INCLUDE_DIR}/${library} ${FZ_WEB_INCLUDE}/${library} SYMBOLIC)
endforeach()
# As system headers: their own warnings are not ours.
include_directories(SYSTEM ${FZ_WEB_INCLUDE})
set(RAPIDJSON_INCLUDE_DIRS "")
set(RAPIDXML_INCLUDE_DIR "")

# One program, linked statically: position-independent code would only
# cost indirections.
set(CMAKE_POSITION_INDEPENDENT_CODE OFF)

add_subdirectory(engine)
add_subdirectory(game)
add_subdirectory(web)
