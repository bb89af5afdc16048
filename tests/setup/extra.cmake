# The setup tests drive real widgets with QTest's keys and mouse.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(kuv_test_setup PRIVATE Qt6::Test)
# The DVR page's connection test talks to the DVR simulator on loopback.
target_link_libraries(kuv_test_setup PRIVATE kuv_dvrsim)
target_include_directories(kuv_test_setup PRIVATE ${PROJECT_SOURCE_DIR}/tests/dvrlib)
# The HTML the pages export is read back with a real HTML parser.
pkg_check_modules(LIBXML2 REQUIRED IMPORTED_TARGET libxml-2.0)
target_link_libraries(kuv_test_setup PRIVATE PkgConfig::LIBXML2)
include(${CMAKE_CURRENT_LIST_DIR}/bench/bench.cmake OPTIONAL)
