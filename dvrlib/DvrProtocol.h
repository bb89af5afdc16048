// Command codes and status values of the DVR control protocol.
#pragma once

#include "platform/WinTypes.h"

enum DvrCommand : WORD {
    CMD_LOGIN = 0x0101,
    CMD_FILE_LIST_PAGE = 0x0102,
    CMD_DVR_TEXT = 0x0103,           // DVR -> client: text message
    CMD_CAMERA_CONTROL = 0x0104,
    CMD_CONFIG_CAMERA_READ = 0x0108,
    CMD_SESSION_ENDED = 0x0200,      // DVR -> client
    CMD_INDEX_BLOCK = 0x0202,
    CMD_TEXT_MESSAGE = 0x0203,
    CMD_PTZ = 0x0204,
    CMD_CONFIG_CAMERA_WRITE = 0x0208,
    CMD_KEEP_ALIVE = 0x0300,
    CMD_PLAYBACK_DATA = 0x0302,
    CMD_STATUS_RECORD = 0x0308,
    CMD_LOGOUT = 0x0400,             // client -> DVR; DVR -> client: session ended
    CMD_CONFIG_SYSTEM_READ = 0x0401,
    CMD_SAVE_DATA = 0x0402,
    CMD_SENSOR_MASK = 0x0408,
    CMD_CONFIG_SYSTEM_WRITE = 0x0501,
    CMD_TRANSFER_READ = 0x0502,
    CMD_ALARM_OUTPUTS = 0x0508,
    CMD_LIVE_STREAM_MASK = 0x0601,
    CMD_FIND_FILE_AT = 0x0602,
    CMD_DVR_INFO = 0x0608,
    CMD_FILE_LIST = 0x0701,
    CMD_SETUP_COMMAND = 0x0708,
    CMD_OPEN_FILE = 0x0801,
    CMD_STOP_PLAYBACK = 0x0901,
    CMD_LOG_PAGE = 0x0A01,
    CMD_LOG_PAGE_EXT = 0x0B01,
    CMD_LIVE_PORT = 0x0C01,
    CMD_TRANSFER_OPEN = 0x0D01,
    CMD_AUDIO_CHANNEL = 0x0F01,
    CMD_CONTROL_RECORD = 0x1104,
    CMD_CONTROL_DATA = 0x1204,
    CMD_REMOTE_KEY = 0x1404,
};

// Reply status values with a meaning of their own (0 = success).
constexpr WORD DVR_STATUS_OK = 0;
constexpr WORD DVR_STATUS_BAD_LOGIN = 257;
constexpr WORD DVR_STATUS_TOO_MANY_USERS = 512;
constexpr WORD DVR_STATUS_ENDED = 768;
constexpr WORD DVR_STATUS_NOT_AUTHORIZED = 1024;

// The longest replies a DVR sends: a file-list page (8 + 1,024 entries of
// 40 bytes) and playback data carrying one frame record behind its 8-byte
// offset and length. A frame record is its 12-byte header, at most 65,535
// data words and a 4-byte checksum. A longer announcement is not trusted.
constexpr DWORD kMaxFrameRecordBytes = 12 + 4 * 0xFFFFu + 4;
constexpr DWORD kMaxReplyPayload = 8 + kMaxFrameRecordBytes;
static_assert(kMaxReplyPayload >= 8 + 1024 * 40);

// A file-list page carries at most this many entries (the count every page
// request asks for).
constexpr DWORD kFileListPageEntries = 1024;
static_assert(kMaxReplyPayload >= 8 + kFileListPageEntries * 40);
// The most recorded files a list may announce (40 MiB of entries); a longer
// list is refused rather than allocated.
constexpr DWORD kMaxRemoteFiles = 0x100000;

// A text message is a 64-byte buffer. A DVR's screen line (704 pixels of a
// 16-pixel font) holds 44 characters: the text is what stands in front of
// byte 43, which the client always sends as zero and the DVR takes as the end.
constexpr int kTextMessageBytes = 64;
constexpr int kTextMessageChars = 43;

// Sub-codes of the UserDefine events the command replies raise, by group.
enum SessionEventSub : int {
    // SEV_SETUP
    SES_CONFIG_WRITE_REFUSED = 22,
    SES_CONFIG_DATA = 23,         // p2 1: the whole DvrConfigBlock at p3; p2 0: a DvrStatusRecord at p3
    SES_LOG_PAGE = 27,            // p1 page number, p2 page count, p3 the DvrLogPaging
    SES_ALARM_OUTPUT_REPLY = 32,  // p1 the DVR's value
    SES_SENSOR_REPLY = 34,        // p1 the DVR's value
    SES_SETUP_COMMAND_REPLY = 35,
    // SEV_LIVE
    SES_LIVE_CHANNELS = 26,       // p1 available, p2 audio mask of the live bank
    // SEV_PLAYBACK
    SES_FILE_LIST_READY = 6,
    SES_INDEX_READY = 8,          // p1 available, p2 audio mask of the playback bank
    SES_PLAYBACK_START_REACHED = 9,
    SES_PLAYBACK_END_REACHED = 10,
    SES_FOUND_FILE = 36,          // p3 the file name text, or 0
    SES_INDEX_BLOCK_LOADED = 12,  // p1 the block's base time, p2 the time of the recording's last frame
    // SEV_FILE_TRANSFER
    SES_TRANSFER_OPENED = 8,      // p3 the DVR's value
    SES_TRANSFER_DATA = 33,       // p3 the TransferReply
    // SEV_CAMERA_CONTROL
    SES_CAMERA_CONTROL_GRANTED = 8,
    // SEV_COMMAND_ACK
    SES_CONTROL_RECORD_ACCEPTED = 8,
    SES_CONTROL_DATA_ACCEPTED = 13,
    SES_REMOTE_KEY_ACCEPTED = 22,
    // SEV_SIGNATURE and SEV_SEGMENT_SAVE
    SES_SAVE_FAILED = 0,          // a write failed; a check failed (p3 SR_SIGNATURE)
    SES_SAVE_STARTED = 9,
    SES_SAVE_FINISHED = 10,
    SES_SAVE_PROGRESS = 12,       // p3 percent
    SES_SAVE_QUESTION = 13,       // p3 the question; UserDefine's return value answers
};
