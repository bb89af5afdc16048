# Timing tool of the operation-log search page and its HTML export. Built,
# never run by ctest.
add_executable(kuv_bench_log_search ${CMAKE_CURRENT_LIST_DIR}/LogSearchTool.cpp)
target_link_libraries(kuv_bench_log_search PRIVATE kuv_setup kuv_app kuv_remotesetup)
