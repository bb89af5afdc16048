# Timing tools of a large installation (tools/sitegen): the time from exec
# to the window's first answer, and how long the daily work holds the UI
# thread. Built, never run by ctest.
add_executable(kuv_start_bench ${CMAKE_CURRENT_LIST_DIR}/StartTool.cpp)
target_link_libraries(kuv_start_bench PRIVATE kuv_sitegen)
target_compile_definitions(kuv_start_bench PRIVATE KUV_BINARY="$<TARGET_FILE:kuv>")
add_dependencies(kuv_start_bench kuv)

add_executable(kuv_midnight_bench ${CMAKE_CURRENT_LIST_DIR}/MidnightTool.cpp)
target_link_libraries(kuv_midnight_bench PRIVATE kuv_sitegen)
