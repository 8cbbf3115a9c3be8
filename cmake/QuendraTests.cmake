# quendra_add_tests(<library> [extra libraries...])
# Every tests/*_test.cpp beside the calling CMakeLists.txt becomes one
# GoogleTest program named <library>_<stem>, linked with the library, the
# extra libraries and the shared test main (temporary QUENDRA_HOME, offscreen
# Qt, scripted prompter).
function(quendra_add_tests lib)
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
  foreach(src ${test_sources})
    get_filename_component(stem ${src} NAME_WE)
    set(exe ${lib}_${stem})
    string(REPLACE "/" "_" exe ${exe})
    add_executable(${exe} ${src})
    target_include_directories(${exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    # Fixture files are found by this absolute folder, not by __FILE__, which a
    # compiler cache may have made relative.
    target_compile_definitions(${exe} PRIVATE QUENDRA_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests")
    target_link_libraries(${exe} PRIVATE ${lib} ${ARGN} quendra_testmain GTest::gmock GTest::gtest)
    gtest_discover_tests(${exe}
      DISCOVERY_MODE PRE_TEST
      TEST_PREFIX "${exe}."
      DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
  endforeach()
endfunction()
