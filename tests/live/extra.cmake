# The view tests drive real widgets with QTest's window-system mouse.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(kuv_test_live PRIVATE Qt6::Test)
# The sessions' tests talk to the DVR simulator on loopback and share the
# DVR library tests' session helpers.
target_link_libraries(kuv_test_live PRIVATE kuv_dvrsim)
target_include_directories(kuv_test_live PRIVATE ${PROJECT_SOURCE_DIR}/tests/dvrlib)

# The pane drawn from 25 threads at once, with the pane and the view's
# globals compiled under ThreadSanitizer (these objects take the place of the
# library's own copies at link time).
add_executable(kuv_test_live_tsan
  ${CMAKE_CURRENT_LIST_DIR}/VideoPaneThreadTest.cpp
  ${PROJECT_SOURCE_DIR}/live/CVideoPane.cpp
  ${PROJECT_SOURCE_DIR}/live/ViewGlobals.cpp)
target_compile_options(kuv_test_live_tsan PRIVATE -fsanitize=thread -fno-omit-frame-pointer ${KUV_TEST_DEBUG_OPTIONS})
target_link_options(kuv_test_live_tsan PRIVATE -fsanitize=thread)
target_link_libraries(kuv_test_live_tsan PRIVATE kuv_test_main kuv_live GTest::gtest)
add_test(NAME live_pane_threads_tsan COMMAND kuv_test_live_tsan)
set_tests_properties(live_pane_threads_tsan PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=${CMAKE_CURRENT_LIST_DIR}/tsan.supp"
  TIMEOUT 120)
include(${CMAKE_CURRENT_LIST_DIR}/bench/bench.cmake OPTIONAL)
