// One open camera channel of a session and bank (0 live, 1 playback): turns
// the channel's MPEG-4 video records into the current picture, keeps the
// channel's on-screen text state and composes 32-bit pictures of any size
// with letterbox bars, on-screen texts and marks.
//
// Decoding runs on the thread that delivers the records (live decode
// thread, frame thread) with the session's decoder lock held. Composition
// runs on whatever thread draws, under CompositionLock(), which every render
// call of every session takes: the scaled planes are one scratch area of
// the process. Decoded pictures are copied (or postprocessed) into planes
// the decoder owns; a picture lock keeps composition from reading them while
// a new picture is stored, and the planes are never freed while the decoder
// lives, so plane pointers handed out stay readable.
#pragma once

#include "dvrlib/CFrameImageProcessor.h"
#include "dvrlib/IChannelDecoder.h"
#include "platform/CLock.h"
#include "platform/WinTypes.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
class CDvrSession;
struct ChannelLayout;
struct FrameHeader;
struct PictureOptions;
class QRect;

// The date and time of a picture, as the frame header carries it.
struct PictureTime {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

class CChannelDecoder : public IChannelDecoder {
public:
    // The picture format a decoder starts with (352 x 240).
    static constexpr BYTE kInitialFormat = 18;
    static constexpr int kStreamHeaderSize = 32;

    // The decoder size of a picture format code: width, decoded height and
    // used height. False for a code without a size.
    static bool FormatSize(BYTE format, int* width, int* height, int* usedHeight);
    // The 32-byte stream header fed to the decoder when the format changes.
    // False for a code without one.
    static bool StreamHeader(BYTE format, BYTE* header);

    // Serialises every composition call of the process and guards the
    // session's layouts and decoder slots against deletion while one runs.
    static CLock& CompositionLock();

    CChannelDecoder(CDvrSession* session, int channel, int bank);
    ~CChannelDecoder() override;
    CChannelDecoder(const CChannelDecoder&) = delete;
    CChannelDecoder& operator=(const CChannelDecoder&) = delete;

    // IChannelDecoder
    void DecodeVideo(FrameHeader* header, BYTE* payload, int position) override;
    int SetTextRecord(FrameHeader* header, const BYTE* text) override;
    void SetAudioFlag(bool hasAudio) override { m_audioFlag = hasAudio; }

    // Reopens the codec for a format of the table (nothing for the current
    // code or a code without a size; the code is remembered either way).
    void SetPictureFormat(BYTE code);
    // A new codec context of this size; false when libavcodec refuses.
    bool ReopenCodec(int width, int height);

    // Composition (callers hold CompositionLock()). Both return the layout
    // index for the next call's hint, -1 for a target that cannot be drawn.
    // Render: the picture scaled into the target, then the overlay.
    int Render(int width, int height, BYTE* buffer, int layoutHint, const PictureOptions& options);
    // Bars, texts and marks only. With a place the whole target is first
    // cleared to 0xFF000000 and place receives the picture's rectangle.
    int RenderOverlay(int width, int height, BYTE* buffer, int layoutHint, const PictureOptions& options, QRect* place);
    // The layout of the current picture in a target: the hint when it still
    // matches, else the first matching entry, else a new one.
    int FindLayout(int hint, int width, int height, BYTE layoutByte);
    int CreateLayout(int width, int height, BYTE layoutByte);

    // The current planes (chroma stride = stride / 2) and the second of the
    // picture. The planes stay allocated while the decoder lives.
    int GetFrameInfo(int* stride, int* width, int* height, const BYTE** y, const BYTE** u, const BYTE** v);

    int Channel() const { return m_channel; }
    int Bank() const { return m_bank; }
    BYTE PictureFormat() const { return m_format; }
    int DecoderWidth() const { return m_width; }
    int UsedHeight() const { return m_usedHeight; }
    bool WaitingForKey() const { return m_waitForKey; }
    bool HasAudioFlag() const { return m_audioFlag; }
    // Pictures stored since creation.
    int PicturesDecoded() const { return m_pictures.load(); }
    // The pending text record, empty when none.
    std::string PendingText();

private:
    struct AlignedFree {
        void operator()(BYTE* p) const;
    };
    using PlaneBuffer = std::unique_ptr<BYTE, AlignedFree>;

    void FreeCodec();
    // Sends bytes (with AV_INPUT_BUFFER_PADDING_SIZE zero bytes behind them
    // in the buffer) and takes every picture that comes out. storeHeader
    // null: the pictures are thrown away (the stream header).
    bool SendPacket(BYTE* data, int size, const FrameHeader* storeHeader);
    // A received picture into the own planes; false when it does not fit.
    bool StorePicture(const AVFrame* frame, const FrameHeader& header);
    // Planes of at least this stride (chroma: stride / 2) for height rows;
    // old planes are kept, not freed.
    bool EnsurePlanes(int stride, int height);
    // A text of the DVR's code page as drawn: converted again only when its
    // bytes or the code page change.
    struct DrawnText {
        std::string bytes;
        QByteArray codePage;
        QString text;
    };
    static const QString& ConvertedText(DrawnText& cache, const char* bytes, int maxLength);

    ChannelLayout* LayoutAt(int index);
    void RenderOverlayLocked(const ChannelLayout& layout, BYTE* buffer, const PictureOptions& options);
    void DrawOsdTexts(const ChannelLayout& layout, BYTE* buffer, const PictureOptions& options);
    void DrawTextRecord(const ChannelLayout& layout, BYTE* buffer, const PictureOptions& options);

    CDvrSession* m_session;
    int m_channel;
    int m_bank;

    AVCodecContext* m_context = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    std::vector<BYTE> m_packetBytes;
    CFrameImageProcessor m_processor;

    BYTE m_format = 0;
    bool m_formatSet = false;
    int m_width = 0;       // decoder width
    int m_usedHeight = 0;  // rows shown of the decoded height
    bool m_waitForKey = true;
    bool m_badRecordLogged = false;
    std::atomic<bool> m_audioFlag{false};
    std::atomic<int> m_pictures{0};

    // Guards everything below: the current picture and the text state.
    std::mutex m_pictureLock;
    PlaneBuffer m_planes;  // Y, then U, then V
    std::size_t m_planeBytes = 0;
    std::vector<PlaneBuffer> m_retiredPlanes;
    std::vector<BYTE> m_staging;  // a decoded picture whose chroma strides postprocessing cannot take
    BYTE* m_y = nullptr;
    BYTE* m_u = nullptr;
    BYTE* m_v = nullptr;
    int m_stride = 0;        // luma stride of the current planes
    int m_planeCapacityStride = 0;
    int m_planeCapacityRows = 0;
    int m_pictureWidth = 0;   // size of the current picture
    int m_pictureHeight = 0;
    BYTE m_pictureFormat = 0; // format code the current picture came with
    PictureTime m_time;
    int m_second = 0;        // second of the picture (0-59)
    int m_position = 0;      // minute x 60 + second of the picture, for text records
    BYTE m_type = 0;         // type byte of the last picture (marks)
    // Text record: display window and text (empty = none pending).
    int m_textStart = 0;
    int m_textEnd = 0;
    char m_text[512] = {};
    // The camera title, DVR name and text record as last drawn.
    DrawnText m_drawnTitle;
    DrawnText m_drawnName;
    DrawnText m_drawnRecord;
};
