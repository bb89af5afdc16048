# The dialog tests drive real widgets with QTest's keys and mouse.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(kuv_test_playback PRIVATE Qt6::Test)
