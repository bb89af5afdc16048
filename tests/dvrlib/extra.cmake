# The DVR simulator is the peer of the connection tests; zlib's adler32()
# is the reference of the Adler-32 test.
find_package(ZLIB REQUIRED)
target_link_libraries(kuv_test_dvrlib PRIVATE kuv_dvrsim ZLIB::ZLIB)
target_compile_definitions(kuv_test_dvrlib PRIVATE KUV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

# The fuzz-style receive and reply tests under AddressSanitizer, with the
# session, the control connection and the reply parsers compiled with the
# sanitizer. Objects compiled here take the place of the library's own copies
# at link time.
add_executable(kuv_test_dvrlib_asan
  ${CMAKE_CURRENT_LIST_DIR}/ReceiveFuzzTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReplyFuzzTest.cpp
  ${PROJECT_SOURCE_DIR}/dvrlib/CDataBlockQueue.cpp
  ${PROJECT_SOURCE_DIR}/dvrlib/DvrConfigCodec.cpp
  ${PROJECT_SOURCE_DIR}/dvrlib/DvrLogPages.cpp
  ${PROJECT_SOURCE_DIR}/dvrlib/CControlConnection.cpp
  ${PROJECT_SOURCE_DIR}/dvrlib/CDvrSession.cpp
  ${PROJECT_SOURCE_DIR}/dvrlib/DvrProtocolKey.cpp
  ${PROJECT_SOURCE_DIR}/dvrlib/DvrUtilities.cpp
  ${PROJECT_SOURCE_DIR}/dvrlib/DvrLog.cpp)
target_compile_options(kuv_test_dvrlib_asan PRIVATE -fsanitize=address -fno-omit-frame-pointer)
target_link_options(kuv_test_dvrlib_asan PRIVATE -fsanitize=address)
target_link_libraries(kuv_test_dvrlib_asan PRIVATE kuv_test_main kuv_dvrsim kuv_dvrlib GTest::gtest)
add_test(NAME dvrlib_receive_fuzz_asan COMMAND kuv_test_dvrlib_asan)
set_tests_properties(dvrlib_receive_fuzz_asan PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=1:abort_on_error=1"
  TIMEOUT 120)

# Live data and pushed events under AddressSanitizer: the short live soak
# and the event listener tests, with the live data connection, its decode
# thread, the event listener and the session compiled with the sanitizer.
add_executable(kuv_test_dvrlib_live_asan
  ${CMAKE_CURRENT_LIST_DIR}/LiveSoakTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EventListenerTest.cpp
  ${PROJECT_SOURCE_DIR}/dvrlib/CLiveDataConnection.cpp
  ${PROJECT_SOURCE_DIR}/dvrlib/CLiveDataThread.cpp
  ${PROJECT_SOURCE_DIR}/dvrlib/CEventListener.cpp
  ${PROJECT_SOURCE_DIR}/dvrlib/DvrClock.cpp
  ${PROJECT_SOURCE_DIR}/dvrlib/CDvrSession.cpp)
target_compile_options(kuv_test_dvrlib_live_asan PRIVATE -fsanitize=address -fno-omit-frame-pointer)
target_link_options(kuv_test_dvrlib_live_asan PRIVATE -fsanitize=address)
target_link_libraries(kuv_test_dvrlib_live_asan PRIVATE kuv_test_main kuv_dvrsim kuv_dvrlib GTest::gtest)
add_test(NAME dvrlib_live_asan COMMAND kuv_test_dvrlib_live_asan)
set_tests_properties(dvrlib_live_asan PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=1:abort_on_error=1"
  TIMEOUT 120)
include(${CMAKE_CURRENT_LIST_DIR}/bench/bench.cmake OPTIONAL)
