# A quoted include is looked up beside the including file first, so one that
# climbs out of its folder ("../engine/…") would pass the layering's include
# folders by. Fails when any source of the backend does that.
# Run: cmake -DSOURCES=<backend folder> -P check-includes.cmake
file(GLOB_RECURSE files ${SOURCES}/src/*.h ${SOURCES}/src/*.cpp ${SOURCES}/src/*.inc
                        ${SOURCES}/tools/*.h ${SOURCES}/tools/*.cpp)
set(found "")
foreach(file IN LISTS files)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*\\.\\.")
  foreach(line IN LISTS lines)
    list(APPEND found "${file}: ${line}")
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n" found)
  message(FATAL_ERROR "includes that climb out of their folder:\n${found}")
endif()
list(LENGTH files count)
message(STATUS "${count} sources, no include climbs out of its folder")
