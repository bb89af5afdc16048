# Speed figures of the picture code (Google Benchmark). Built, never run by ctest.
if(NOT TARGET benchmark::benchmark)
  find_package(benchmark QUIET)
endif()
if(TARGET benchmark::benchmark)
  add_executable(kuv_bench_dvrlib ${CMAKE_CURRENT_LIST_DIR}/Yv12ToBgraBench.cpp)
  target_link_libraries(kuv_bench_dvrlib PRIVATE kuv_dvrlib benchmark::benchmark)
endif()

# The live picture path against FFmpeg's own decode and conversion, and the
# memory of an open channel. Built, not run by ctest.
if(TARGET benchmark::benchmark)
  add_executable(kuv_bench_decoder ${CMAKE_CURRENT_LIST_DIR}/ChannelDecoderBench.cpp)
  target_link_libraries(kuv_bench_decoder PRIVATE kuv_dvrsim kuv_dvrlib benchmark::benchmark)
endif()
