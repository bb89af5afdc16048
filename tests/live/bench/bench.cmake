# Timing tool of the live road: CPU share and pictures shown per pane with 16
# cameras of a simulator running as its own process. Built, never run by ctest.
add_executable(kuv_live_cpu ${CMAKE_CURRENT_LIST_DIR}/LiveCpuTool.cpp)
target_include_directories(kuv_live_cpu PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(kuv_live_cpu PRIVATE kuv_live kuv_app)
