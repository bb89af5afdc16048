# The start-up tests run the real program.
target_compile_definitions(kuv_test_app PRIVATE KUV_BINARY="$<TARGET_FILE:kuv>")
add_dependencies(kuv_test_app kuv)
include(${CMAKE_CURRENT_LIST_DIR}/bench/bench.cmake OPTIONAL)
