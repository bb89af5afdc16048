# Speed of the language texts with a full language file (Google Benchmark).
# Built, never run by ctest.
if(NOT TARGET benchmark::benchmark)
  find_package(benchmark QUIET)
endif()
if(TARGET benchmark::benchmark)
  add_executable(kuv_bench_lang ${CMAKE_CURRENT_LIST_DIR}/LanguageBench.cpp)
  target_link_libraries(kuv_bench_lang PRIVATE kuv_lang benchmark::benchmark)
endif()
