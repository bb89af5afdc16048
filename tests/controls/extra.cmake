# The control tests drive real widgets with QTest's window-system mouse.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(kuv_test_controls PRIVATE Qt6::Test)
