# The setup tests drive real widgets with QTest's keys and mouse.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(kuv_test_setup PRIVATE Qt6::Test)
# The DVR page's connection test talks to the DVR simulator on loopback.
target_link_libraries(kuv_test_setup PRIVATE kuv_dvrsim)
target_include_directories(kuv_test_setup PRIVATE ${PROJECT_SOURCE_DIR}/tests/dvrlib)
