// FFmpeg's C headers for the precompiled headers (cmake/KuvPch.cmake): they
// have no extern "C" of their own.
#pragma once
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}
