# quendra_glob_library(<name> [libraries...])
# A static library of every .cpp beside the calling CMakeLists.txt (several
# people add files to these folders at once), with the folder on the include
# path and its tests/ registered. Nothing is made while the folder is empty.
function(quendra_glob_library name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT sources)
    return()
  endif()
  add_library(${name} STATIC ${sources} ${headers})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARGN})
  quendra_add_tests(${name})
endfunction()
