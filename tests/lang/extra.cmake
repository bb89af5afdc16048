include(${CMAKE_CURRENT_LIST_DIR}/bench/bench.cmake OPTIONAL)
