# The remote-setup tests drive real widgets with QTest's keys and mouse.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(kuv_test_remotesetup PRIVATE Qt6::Test)
# The configuration report is read back with a real HTML parser, and one is
# written from the configuration the DVR simulator sends over loopback.
pkg_check_modules(LIBXML2 REQUIRED IMPORTED_TARGET libxml-2.0)
target_link_libraries(kuv_test_remotesetup PRIVATE PkgConfig::LIBXML2 kuv_dvrsim)
target_include_directories(kuv_test_remotesetup PRIVATE ${PROJECT_SOURCE_DIR}/tests/dvrlib)

# The motion-area editor drawn from a decoding thread while it is dragged,
# with the editor, the pane and the view's globals compiled under
# ThreadSanitizer.
kuv_add_tsan_test(kuv_test_remotesetup_tsan remotesetup_motion_area_threads_tsan
  ${CMAKE_CURRENT_LIST_DIR}/MotionAreaEditorThreadTest.cpp
  ${PROJECT_SOURCE_DIR}/remotesetup/CMotionAreaEditor.cpp
  ${PROJECT_SOURCE_DIR}/remotesetup/MotionArea.cpp
  ${PROJECT_SOURCE_DIR}/services/CVideoPane.cpp
  ${PROJECT_SOURCE_DIR}/services/CPaneRepaintScheduler.cpp
  ${PROJECT_SOURCE_DIR}/services/ViewGlobals.cpp)
target_link_libraries(kuv_test_remotesetup_tsan PRIVATE kuv_remotesetup Qt6::Test)
target_include_directories(kuv_test_remotesetup_tsan PRIVATE ${CMAKE_CURRENT_LIST_DIR})

# The DVR log download tests log in to the DVR simulator on loopback through
# the application session and share the session tests' helpers.
target_link_libraries(kuv_test_remotesetup PRIVATE kuv_dvrsim kuv_live)
target_include_directories(kuv_test_remotesetup PRIVATE ${PROJECT_SOURCE_DIR}/tests/live ${PROJECT_SOURCE_DIR}/tests/dvrlib)

# Speed of the DVR log import: 100,000 entries into a DVR's log database.
# Built, never run by ctest.
add_executable(kuv_dvrlog_import_bench ${CMAKE_CURRENT_LIST_DIR}/bench/DvrLogImportBench.cpp)
target_link_libraries(kuv_dvrlog_import_bench PRIVATE kuv_remotesetup kuv_app)
