# Timing tool of the live road: CPU share and pictures shown per pane with 16
# cameras of a simulator running as its own process. Built, never run by ctest.
add_executable(kuv_live_cpu ${CMAKE_CURRENT_LIST_DIR}/LiveCpuTool.cpp)
target_include_directories(kuv_live_cpu PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(kuv_live_cpu PRIVATE kuv_live kuv_app)

# Timing tool of the event receiver: simulated DVRs pushing events at a
# chosen rate, and the rows stored. Built, never run by ctest.
add_executable(kuv_event_push_bench ${CMAKE_CURRENT_LIST_DIR}/EventPushTool.cpp)
target_include_directories(kuv_event_push_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(kuv_event_push_bench PRIVATE kuv_live kuv_app kuv_dvrsim)

# Speed of the snapshot JPEG writer next to libjpeg-turbo (Google
# Benchmark). Built, never run by ctest.
if(NOT TARGET benchmark::benchmark)
  find_package(benchmark QUIET)
endif()
if(TARGET benchmark::benchmark)
  add_executable(kuv_bench_jpeg_writer ${CMAKE_CURRENT_LIST_DIR}/JpegWriterBench.cpp)
  target_link_libraries(kuv_bench_jpeg_writer PRIVATE kuv_live kuv_app benchmark::benchmark JPEG::JPEG)
endif()

# Timing tool of the Event Information page over a large event list.
# Built, never run by ctest.
add_executable(kuv_event_list_bench ${CMAKE_CURRENT_LIST_DIR}/EventListTool.cpp)
target_link_libraries(kuv_event_list_bench PRIVATE kuv_live kuv_panels kuv_app)
