# Speed figures of the picture code (Google Benchmark). Built, never run by ctest.
if(NOT TARGET benchmark::benchmark)
  find_package(benchmark QUIET)
endif()
if(TARGET benchmark::benchmark)
  add_executable(kuv_bench_dvrlib ${CMAKE_CURRENT_LIST_DIR}/Yv12ToBgraBench.cpp)
  target_link_libraries(kuv_bench_dvrlib PRIVATE kuv_dvrlib benchmark::benchmark)
endif()
