# The DVR simulator is the peer of the connection tests; zlib's adler32()
# is the reference of the Adler-32 test.
find_package(ZLIB REQUIRED)
target_link_libraries(kuv_test_dvrlib PRIVATE kuv_dvrsim ZLIB::ZLIB)
target_compile_definitions(kuv_test_dvrlib PRIVATE KUV_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                           KUV_DVRSIM_PROGRAM="$<TARGET_FILE:kuv-dvrsim>")
add_dependencies(kuv_test_dvrlib kuv-dvrsim)

# A test program of chosen test files under AddressSanitizer, with the
# library sources named after SOURCES compiled with the sanitizer. Those
# sources are compiled once for all such programs (kuv_dvrlib_asan), each
# program links all of them, and they take the place of the library's own
# copies at link time. The test files are compiled under the sanitizer too,
# so that it also watches the buffers the tests hand to the library.
# The sanitized objects share one precompiled header.
function(kuv_add_dvrlib_asan_test target test)
  cmake_parse_arguments(ASAN "" "" "TESTS;SOURCES" ${ARGN})
  list(TRANSFORM ASAN_TESTS PREPEND ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/)
  list(TRANSFORM ASAN_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/dvrlib/)
  if(NOT TARGET kuv_dvrlib_asan)
    add_library(kuv_dvrlib_asan OBJECT)
    target_compile_options(kuv_dvrlib_asan PRIVATE -fsanitize=address ${KUV_SANITIZER_OPTIONS})
    target_link_libraries(kuv_dvrlib_asan PRIVATE kuv_dvrlib)
    # The library's sources have no Q_OBJECT of their own to add here.
    set_target_properties(kuv_dvrlib_asan PROPERTIES AUTOMOC OFF)
    kuv_sanitizer_pch(kuv_dvrlib_asan)
  endif()
  get_target_property(compiled kuv_dvrlib_asan SOURCES)
  list(REMOVE_ITEM ASAN_SOURCES ${compiled})
  target_sources(kuv_dvrlib_asan PRIVATE ${ASAN_SOURCES})
  add_executable(${target} ${ASAN_TESTS} $<TARGET_OBJECTS:kuv_dvrlib_asan>)
  target_compile_options(${target} PRIVATE -fsanitize=address ${KUV_SANITIZER_OPTIONS})
  target_link_options(${target} PRIVATE -fsanitize=address)
  target_link_libraries(${target} PRIVATE kuv_test_main kuv_dvrsim kuv_dvrlib GTest::gtest)
  kuv_reuse_pch(${target} kuv_dvrlib_asan)
  add_test(NAME ${test} COMMAND ${target})
  set_tests_properties(${test} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=1:abort_on_error=1"
    TIMEOUT 120)
endfunction()

# The fuzz-style receive and reply tests, with the session, the control
# connection and the reply parsers compiled with the sanitizer.
kuv_add_dvrlib_asan_test(kuv_test_dvrlib_asan dvrlib_receive_fuzz_asan
  TESTS ReceiveFuzzTest.cpp ReplyFuzzTest.cpp
  SOURCES CDataBlockQueue.cpp DvrConfigCodec.cpp DvrLogPages.cpp CControlConnection.cpp CDvrSession.cpp
          DvrProtocolKey.cpp DvrUtilities.cpp DvrLog.cpp)

# Live data and pushed events: the short live soak and the event listener
# tests, with the live data connection, its decode thread, the event
# listener and the session compiled with the sanitizer.
kuv_add_dvrlib_asan_test(kuv_test_dvrlib_live_asan dvrlib_live_asan
  TESTS LiveSoakTest.cpp EventListenerTest.cpp
  SOURCES CLiveDataConnection.cpp CLiveDataThread.cpp CEventListener.cpp DvrClock.cpp CDvrSession.cpp)

# The channel decoder tests: records whose length or padding does not fit,
# scaled rows, postprocessing and rendering while the codec is reopened,
# with the decoder, its layouts and overlays, the image processor and the
# session compiled with the sanitizer.
kuv_add_dvrlib_asan_test(kuv_test_dvrlib_decoder_asan dvrlib_decoder_asan
  TESTS ChannelDecoderTest.cpp
  SOURCES CChannelDecoder.cpp ChannelLayout.cpp ChannelOverlay.cpp CFrameImageProcessor.cpp CDvrSession.cpp)

# Damaged clip files opened, searched, stepped and read, with the clip
# reader, the recorded-data index and the session compiled with the
# sanitizer.
kuv_add_dvrlib_asan_test(kuv_test_dvrlib_clip_asan dvrlib_clip_fuzz_asan
  TESTS ClipFuzzTest.cpp ClipBuilder.cpp
  SOURCES CPlaybackIndex.cpp CClipReader.cpp CDvrSession.cpp)

# Segment saves and the clip check: damaged and changed clips checked,
# partial, whole, stopped and resumed saves written, with the signature,
# the saver, the clip reader, the index and the session compiled with the
# sanitizer.
kuv_add_dvrlib_asan_test(kuv_test_dvrlib_saver_asan dvrlib_saver_asan
  TESTS ClipSignatureTest.cpp SegmentSaverTest.cpp ClipBuilder.cpp
  SOURCES CClipSignature.cpp CSegmentSaver.cpp CPlaybackIndex.cpp CClipReader.cpp CDvrSession.cpp)

# The audio path: records at and past the size the decode buffer holds,
# retimed sound, and live sound from the simulator, with the player, its
# decoders and the retiming compiled with the sanitizer.
kuv_add_dvrlib_asan_test(kuv_test_dvrlib_audio_asan dvrlib_audio_asan
  TESTS AudioPlayerTest.cpp AudioLoopbackTest.cpp
  SOURCES CAudioPlayer.cpp OkiAdpcm.cpp ImaAdpcm.cpp AdpcmCodes.cpp SampleRateConverter.cpp CDvrSession.cpp)

include(${CMAKE_CURRENT_LIST_DIR}/bench/bench.cmake OPTIONAL)

# The live data path under ThreadSanitizer: the live decode thread reads the
# socket and hands records on while the session's thread connects, restarts
# and ends the connection. The live data tests, the short soak and live
# sound into the audio player, with the live data connection, its thread,
# the audio player and the session compiled with the sanitizer.
kuv_add_tsan_test(kuv_test_dvrlib_live_tsan dvrlib_live_tsan
  ${CMAKE_CURRENT_LIST_DIR}/LiveDataTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LiveSoakTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AudioLoopbackTest.cpp
  ${PROJECT_SOURCE_DIR}/dvrlib/CAudioPlayer.cpp
  ${PROJECT_SOURCE_DIR}/dvrlib/CLiveDataConnection.cpp
  ${PROJECT_SOURCE_DIR}/dvrlib/CLiveDataThread.cpp
  ${PROJECT_SOURCE_DIR}/dvrlib/CDvrSession.cpp)
target_link_libraries(kuv_test_dvrlib_live_tsan PRIVATE kuv_dvrsim kuv_dvrlib ZLIB::ZLIB)

# The playback path under ThreadSanitizer: the frame thread decodes, steps
# and paces while the session's thread sends its requests, seeks, changes
# the speed, the channels and the sound, and stops it.
kuv_add_tsan_test(kuv_test_dvrlib_playback_tsan dvrlib_playback_tsan
  ${CMAKE_CURRENT_LIST_DIR}/FrameThreadTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlaybackSessionTest.cpp
  ${PROJECT_SOURCE_DIR}/dvrlib/CFrameThread.cpp
  ${PROJECT_SOURCE_DIR}/dvrlib/CPlaybackEngine.cpp
  ${PROJECT_SOURCE_DIR}/dvrlib/CPlaybackIndex.cpp
  ${PROJECT_SOURCE_DIR}/dvrlib/CDvrSession.cpp)
target_link_libraries(kuv_test_dvrlib_playback_tsan PRIVATE kuv_dvrsim kuv_dvrlib ZLIB::ZLIB)

# The event listener under ThreadSanitizer: its accepting thread hands
# connections over while the session's thread reads pushes, starts again
# and ends the listener.
kuv_add_tsan_test(kuv_test_dvrlib_listener_tsan dvrlib_listener_tsan
  ${CMAKE_CURRENT_LIST_DIR}/EventListenerTest.cpp
  ${PROJECT_SOURCE_DIR}/dvrlib/CEventListener.cpp)
target_link_libraries(kuv_test_dvrlib_listener_tsan PRIVATE kuv_dvrsim kuv_dvrlib)
