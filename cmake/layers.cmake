# The backend's modules as libraries in layers. Each module's headers are
# reachable only through an include folder of its own
# (build/layers/<module>/<module> links to backend/src/<module>), which only
# the libraries that link the module get: an include against the layering
# does not compile. Bottom up; the shell and the tools stand on "startup".
set(VELQUOR_LAYERS
  "util" "platform" "app" "store" "automation" "engine"
  "crypto backup account update" # side by side: none uses another
  "commands" "startup")

# TARGET, and every target that links it, sees the headers of MODULE, and
# only those: through a folder that holds nothing but a link to src/MODULE.
function(velquor_module_headers target module)
  set(root ${CMAKE_BINARY_DIR}/layers/${module})
  if(NOT EXISTS ${root}/${module})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/backend/src/${module} ${root}/${module} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# The library velquor_MODULE from src/MODULE/*.cpp, built on the modules
# named after it (and, through them, on everything below those).
function(velquor_module module)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/backend/src/${module}/*.cpp)
  add_library(velquor_${module} STATIC ${sources})
  velquor_module_headers(velquor_${module} ${module})
  foreach(below IN LISTS ARGN)
    target_link_libraries(velquor_${module} PUBLIC velquor_${below})
  endforeach()
endfunction()
