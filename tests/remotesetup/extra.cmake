# The remote-setup tests drive real widgets with QTest's keys and mouse.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(kuv_test_remotesetup PRIVATE Qt6::Test)
# The configuration report is read back with a real HTML parser, and one is
# written from the configuration the DVR simulator sends over loopback.
pkg_check_modules(LIBXML2 REQUIRED IMPORTED_TARGET libxml-2.0)
target_link_libraries(kuv_test_remotesetup PRIVATE PkgConfig::LIBXML2 kuv_dvrsim)
target_include_directories(kuv_test_remotesetup PRIVATE ${PROJECT_SOURCE_DIR}/tests/dvrlib)
