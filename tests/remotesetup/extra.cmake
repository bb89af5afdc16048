# The remote-setup grids are driven with QTest's keys and mouse.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(kuv_test_remotesetup PRIVATE Qt6::Test)
