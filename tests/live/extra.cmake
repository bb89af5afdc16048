# The view tests drive real widgets with QTest's window-system mouse.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(kuv_test_live PRIVATE Qt6::Test)
# The sessions' tests talk to the DVR simulator on loopback and share the
# DVR library tests' session helpers.
target_link_libraries(kuv_test_live PRIVATE kuv_dvrsim)
target_include_directories(kuv_test_live PRIVATE ${PROJECT_SOURCE_DIR}/tests/dvrlib)
# The road tests of the E-Map screen share the panel tests' map helpers,
# which include this folder's session helpers by name.
target_include_directories(kuv_test_live PRIVATE ${CMAKE_CURRENT_LIST_DIR})
# The configuration report the Load/Save window writes is read back with a
# real HTML parser.
pkg_check_modules(LIBXML2 REQUIRED IMPORTED_TARGET libxml-2.0)
target_link_libraries(kuv_test_live PRIVATE PkgConfig::LIBXML2)

# The pane drawn from 25 threads at once and the repaints of pictures drawn
# faster than the display, with the pane, its repaint scheduler and the
# view's globals compiled under ThreadSanitizer.
kuv_add_tsan_test(kuv_test_live_tsan live_pane_threads_tsan
  ${CMAKE_CURRENT_LIST_DIR}/VideoPaneThreadTest.cpp
  ${PROJECT_SOURCE_DIR}/services/CVideoPane.cpp
  ${PROJECT_SOURCE_DIR}/services/CPaneRepaintScheduler.cpp
  ${PROJECT_SOURCE_DIR}/services/ViewGlobals.cpp)
target_link_libraries(kuv_test_live_tsan PRIVATE kuv_services)

# A DVR deleted while the Camera Setup page, the E-Map preview or a
# rotation screen shows one of its cameras, with the panes, the pages, the
# screens, the view's session list and the session's drawing compiled under
# AddressSanitizer: nothing reads the deleted session.
kuv_add_asan_test(kuv_test_live_asan live_deleted_session_asan
  ${CMAKE_CURRENT_LIST_DIR}/CameraSetupRoadTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EMapRoadTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MonitorWindowTest.cpp
  ${PROJECT_SOURCE_DIR}/live/CMonitorWindow.cpp
  ${PROJECT_SOURCE_DIR}/services/CVideoPane.cpp
  ${PROJECT_SOURCE_DIR}/live/CKUVViewLogin.cpp
  ${PROJECT_SOURCE_DIR}/services/MainViewState.cpp
  ${PROJECT_SOURCE_DIR}/dvrlib/CDvrSession.cpp
  ${PROJECT_SOURCE_DIR}/remotesetup/CCameraSetupPage.cpp
  ${PROJECT_SOURCE_DIR}/panels/CEMapViewPanel.cpp)
target_link_libraries(kuv_test_live_asan PRIVATE kuv_app kuv_dvrsim Qt6::Test)
target_include_directories(kuv_test_live_asan PRIVATE ${PROJECT_SOURCE_DIR}/tests/dvrlib)
set_property(TEST live_deleted_session_asan APPEND PROPERTY ENVIRONMENT "GTEST_FILTER=*Deleted*")

# The OpenGL panes on a real OpenGL stack: the pane tests again on an X
# server of their own (Xvfb, Mesa), where the offscreen run cannot show an
# OpenGL widget.
find_program(KUV_XVFB_RUN xvfb-run REQUIRED)
add_test(NAME live_panes_opengl_xvfb
  COMMAND ${KUV_XVFB_RUN} -a $<TARGET_FILE:kuv_test_live> --gtest_filter=VideoPane*)
set_tests_properties(live_panes_opengl_xvfb PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=xcb;KUV_REQUIRE_OPENGL=1"
  TIMEOUT 120)
# The monitor windows on a desktop of two monitors: an X server of their own
# whose screen is split into two monitors, which the program sees as two
# screens, as on a control-room desk.
find_program(KUV_XRANDR xrandr REQUIRED)
add_test(NAME live_monitor_windows_xvfb
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/two-monitors.sh ${KUV_XVFB_RUN} ${KUV_XRANDR}
    $<TARGET_FILE:kuv_test_live> --gtest_filter=MonitorWindowXvfb*)
set_tests_properties(live_monitor_windows_xvfb PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=xcb;KUV_TWO_MONITORS=1"
  TIMEOUT 120)
# The Multi-Monitor page on such a desktop while a monitor is taken away
# and given back.
add_test(NAME live_multi_monitor_page_xvfb
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/two-monitors.sh ${KUV_XVFB_RUN} ${KUV_XRANDR}
    $<TARGET_FILE:kuv_test_live> --gtest_filter=MultiMonitorPageXvfb*)
set_tests_properties(live_multi_monitor_page_xvfb PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=xcb;KUV_TWO_MONITORS=1;KUV_XRANDR=${KUV_XRANDR}"
  TIMEOUT 120)
# Events and rotations as an operator sees them: the main window on an X
# server of its own with one monitor and no window manager.
add_test(NAME live_alarms_xvfb
  COMMAND ${KUV_XVFB_RUN} -a -s "-screen 0 1280x1024x24 -noreset" $<TARGET_FILE:kuv_test_live> --gtest_filter=AlarmsXvfb*)
set_tests_properties(live_alarms_xvfb PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=xcb;KUV_ONE_MONITOR=1"
  TIMEOUT 180)
include(${CMAKE_CURRENT_LIST_DIR}/bench/bench.cmake OPTIONAL)

# The snapshot JPEGs are checked with a real decoder.
find_package(JPEG REQUIRED)
target_link_libraries(kuv_test_live PRIVATE JPEG::JPEG)

# The self-playing files carry the real clip player.
target_compile_definitions(kuv_test_live PRIVATE KUV_PLAYER_BINARY="$<TARGET_FILE:kuv-player>")
add_dependencies(kuv_test_live kuv-player)

# The real program with an operator's steps played inside it, run by the
# exit road test as a process of its own.
add_executable(kuv_exit_driver ${CMAKE_CURRENT_LIST_DIR}/exitdriver/ExitDriver.cpp)
target_link_libraries(kuv_exit_driver PRIVATE kuv_app Qt6::Test)
target_compile_definitions(kuv_test_live PRIVATE KUV_EXIT_DRIVER="$<TARGET_FILE:kuv_exit_driver>"
  KUV_XVFB_RUN="${KUV_XVFB_RUN}")
add_dependencies(kuv_test_live kuv_exit_driver)

# The real program on an X server of its own, steered by the locked-boxes
# road test through stdin: what the program opens by itself on a locked
# console, judged by the X server's mapped windows (xwininfo).
add_executable(kuv_box_driver ${CMAKE_CURRENT_LIST_DIR}/boxdriver/BoxDriver.cpp)
target_link_libraries(kuv_box_driver PRIVATE kuv_app Qt6::Test)
find_program(KUV_XWININFO xwininfo REQUIRED)
target_compile_definitions(kuv_test_live PRIVATE KUV_BOX_DRIVER="$<TARGET_FILE:kuv_box_driver>" KUV_XWININFO="${KUV_XWININFO}")
add_dependencies(kuv_test_live kuv_box_driver)
add_test(NAME live_locked_boxes_xvfb
  COMMAND ${KUV_XVFB_RUN} -a -s "-screen 0 1280x1024x24 -noreset" $<TARGET_FILE:kuv_test_live> --gtest_filter=*LockedBoxesXvfb*)
set_tests_properties(live_locked_boxes_xvfb PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=xcb;KUV_LOCKED_BOXES_XVFB=1"
  TIMEOUT 900)
