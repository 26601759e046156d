# Removes scrambled files of the build's levelsout/ whose source is gone from
# levels/, so the built game plays exactly the levels the sources hold.
# Run as: cmake -DSOURCES=<levels dir> -DSCRAMBLED=<levelsout dir> -P prune_levelsout.cmake
file(GLOB scrambled_files "${SCRAMBLED}/*.b")
foreach(scrambled ${scrambled_files})
  get_filename_component(number ${scrambled} NAME_WE)
  if(NOT EXISTS "${SOURCES}/${number}.json")
    message(STATUS "Removing ${scrambled}: levels/${number}.json is gone")
    file(REMOVE ${scrambled})
  endif()
endforeach()
