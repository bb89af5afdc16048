# The DVR log download tests log in to the DVR simulator on loopback through
# the application session and share the session tests' helpers.
target_link_libraries(kuv_test_remotesetup PRIVATE kuv_dvrsim kuv_live)
target_include_directories(kuv_test_remotesetup PRIVATE ${PROJECT_SOURCE_DIR}/tests/live ${PROJECT_SOURCE_DIR}/tests/dvrlib)

# Speed of the DVR log import: 100,000 entries into a DVR's log database.
# Built, never run by ctest.
add_executable(kuv_dvrlog_import_bench ${CMAKE_CURRENT_LIST_DIR}/bench/DvrLogImportBench.cpp)
target_link_libraries(kuv_dvrlog_import_bench PRIVATE kuv_remotesetup kuv_app)
