# Speed figures of the picture code (Google Benchmark). Built, never run by ctest.
if(NOT TARGET benchmark::benchmark)
  find_package(benchmark QUIET)
endif()
if(TARGET benchmark::benchmark)
  add_executable(kuv_bench_dvrlib ${CMAKE_CURRENT_LIST_DIR}/Yv12ToBgraBench.cpp)
  target_link_libraries(kuv_bench_dvrlib PRIVATE kuv_dvrlib benchmark::benchmark)
endif()

# The live picture path against FFmpeg's own decode and conversion, and the
# memory of an open channel. ctest only runs it once on a one-second stream,
# to see that it still works; the figures come from a run by hand. It takes
# about ten seconds alone and several times that beside a busy suite.
if(TARGET benchmark::benchmark)
  add_executable(kuv_bench_decoder ${CMAKE_CURRENT_LIST_DIR}/ChannelDecoderBench.cpp)
  target_link_libraries(kuv_bench_decoder PRIVATE kuv_dvrsim kuv_dvrlib benchmark::benchmark)
  add_test(NAME dvrlib_decoder_bench_smoke COMMAND kuv_bench_decoder --benchmark_min_time=0.001 --benchmark_filter=-Memory)
  set_tests_properties(dvrlib_decoder_bench_smoke PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KUV_BENCH_SECONDS=1" TIMEOUT 240)
endif()

# Opening a 4 GB clip file (sparse) and seeking in it: a plain timing tool.
# ctest only runs it once on a small clip, to see that it still works; the
# figures come from a run by hand.
add_executable(kuv_bench_clip ${CMAKE_CURRENT_LIST_DIR}/ClipSeekBench.cpp)
target_link_libraries(kuv_bench_clip PRIVATE kuv_dvrlib)
add_test(NAME dvrlib_clip_bench_smoke COMMAND kuv_bench_clip 32)
set_tests_properties(dvrlib_clip_bench_smoke PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 60)

# The audio decoders and the live retiming, per record. Built, never run by ctest.
if(TARGET benchmark::benchmark)
  add_executable(kuv_bench_audio ${CMAKE_CURRENT_LIST_DIR}/AudioDecodeBench.cpp)
  target_link_libraries(kuv_bench_audio PRIVATE kuv_dvrsim kuv_dvrlib benchmark::benchmark)
endif()
