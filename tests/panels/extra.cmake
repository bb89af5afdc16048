# The tree tests drive real sessions against the DVR simulator on loopback
# and share the live tests' view and session helpers.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(kuv_test_panels PRIVATE Qt6::Test kuv_dvrsim)
target_include_directories(kuv_test_panels PRIVATE ${PROJECT_SOURCE_DIR}/tests/dvrlib ${PROJECT_SOURCE_DIR}/tests/live)
