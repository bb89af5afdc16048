/*
 * Turns one channel's MPEG-4 video records into pictures and composes them with on-screen marks
 * and texts into a BGRA buffer. SetPictureFormat reopens the libavcodec decoder whenever the
 * format code changes and feeds it a stream header built for that format. DecodeVideo reverses
 * each record's word bytes and hands them to SendPacket, whose frames StorePicture copies,
 * optionally postprocessed, into the decoder's own YV12 planes under m_pictureLock. Render and
 * RenderOverlay find or create a ChannelLayout kept in the session, scale into a process-wide
 * scratch area, and convert to BGRA. Scratch has no lock of its own and m_pictureLock covers one
 * decoder only, so Render calls on different decoders must not overlap; CompositionLock is the
 * process-wide lock for that.
 */
#include "dvrlib/CChannelDecoder.h"

#include "dvrlib/CDvrSession.h"
#include "dvrlib/ChannelLayout.h"
#include "dvrlib/ChannelOverlay.h"
#include "dvrlib/ColorConversion.h"
#include "dvrlib/DvrLog.h"
#include "dvrlib/FrameHeader.h"
#include "dvrlib/IRecordedIndex.h"
#include "dvrlib/PictureOptions.h"
#include "platform/CodePage.h"

#include <QRect>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// A format code's decoded size and the rows that are shown; for example, code 17 decodes 128 rows
// but shows 120.
struct FormatEntry {
    BYTE code;
    int width;
    int height;      // decoded
    int usedHeight;  // shown
    BYTE header[3];  // bytes 14-16 of the stream header
};

// Codes 10 and 26 share a size and header bytes. FindFormat returns the first entry whose code
// matches.
const FormatEntry kFormats[] = {
    {1, 352, 144, 144, {0x0B, 0x04, 0x12}},  {2, 352, 288, 288, {0x0B, 0x04, 0x24}},
    {3, 704, 288, 288, {0x16, 0x04, 0x24}},  {4, 704, 576, 576, {0x16, 0x04, 0x48}},
    {10, 320, 240, 240, {0x0A, 0x04, 0x1E}}, {26, 320, 240, 240, {0x0A, 0x04, 0x1E}},
    {17, 352, 128, 120, {0x0B, 0x04, 0x10}}, {18, 352, 240, 240, {0x0B, 0x04, 0x1E}},
    {19, 704, 240, 240, {0x16, 0x04, 0x1E}}, {20, 704, 480, 480, {0x16, 0x04, 0x3C}},
};

// A visual object start, a simple-profile video object layer (time
// increment resolution 30, rectangular, progressive) whose size bytes are
// 14-16, and the start of a picture header.
const BYTE kStreamHeader[CChannelDecoder::kStreamHeaderSize] = {
    0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x21, 0x00, 0xC4, 0x8D, 0x88, 0x00, 0xF5, 0x00, 0x00,
    0x00, 0x14, 0x63, 0x00, 0x00, 0x01, 0xB6, 0x10, 0x61, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

// A linear search returning null for an unknown code, which every caller treats as "no such
// format".
const FormatEntry* FindFormat(BYTE code)
{
    for (const FormatEntry& entry : kFormats) {
        if (entry.code == code)
            return &entry;
    }
    return nullptr;
}

// The planes a decoder starts with: room for a 704 x 576 picture at the
// widest line stride libavcodec gives it; grown when a stride is wider.
constexpr int kInitialPlaneStride = 768;
constexpr int kInitialPlaneRows = 576;
// Larger than any picture format; a stride or height beyond it is refused.
constexpr int kMaxPlaneStride = 4096;
constexpr int kMaxPlaneRows = 2048;
// The first colours of the planes: a dark blue-grey near the default
// background.
constexpr BYTE kBlankY = 0x49;
constexpr BYTE kBlankU = 0x94;
constexpr BYTE kBlankV = 0x73;

// Layouts a session keeps at most; the oldest goes first.
constexpr std::size_t kMaxLayouts = 64;

// Opacities of the on-screen texts: date, time, title and name (slots 0-3)
// and text records (slot 15).
constexpr int kOsdSlotDate = 0;
constexpr int kOsdSlotTime = 1;
constexpr int kOsdSlotTitle = 2;
constexpr int kOsdSlotName = 3;
constexpr int kOsdSlotTextRecord = 15;

// Keeps the low 24 colour bits and puts OsdOpacity(base) in the top byte.
DWORD WithOpacity(DWORD rgb, int base)
{
    return (static_cast<DWORD>(OsdOpacity(base)) << 24) | (rgb & 0x00FFFFFF);
}

// The Y plane is stride * rows and each chroma plane is (stride/2) * (rows/2). Example: 768 x 576
// gives 442,368 + 2 * 110,592 = 663,552 bytes.
std::size_t PlaneBytes(int stride, int rows)
{
    return static_cast<std::size_t>(stride) * rows + 2 * static_cast<std::size_t>(stride / 2) * (rows / 2);
}

// aligned_alloc needs a size that is a multiple of the alignment, so bytes + 64 is rounded up to
// 64. For example, 663,552 becomes 663,616. The result is null on failure and must be released
// with std::free.
BYTE* AllocatePlanes(std::size_t bytes)
{
    // 64 bytes of slack: vector code may read a block past a row's end.
    const std::size_t size = (bytes + 64 + 63) & ~static_cast<std::size_t>(63);
    return static_cast<BYTE*>(std::aligned_alloc(64, size));
}

// The scaled planes: one scratch area of the process (CompositionLock).
struct ScratchPlanes {
    BYTE* bits = nullptr;
    std::size_t bytes = 0;

    // Grows only and does not keep earlier contents. A failed allocation returns null and resets
    // bytes to 0, so the next call tries again.
    BYTE* Get(std::size_t wanted)
    {
        if (wanted > bytes) {
            std::free(bits);
            bits = AllocatePlanes(wanted);
            bytes = bits ? wanted : 0;
        }
        return bits;
    }
};

ScratchPlanes& Scratch()
{
    static ScratchPlanes scratch;
    return scratch;
}

// Formats a picture time with a format of "%y %m %d %H %M %S" fields.
QString FormatPictureTime(const char* format, const PictureTime& t)
{
    // Each % field becomes two digits clamped to 0-99, with the year taken modulo 100 and any
    // other letter read as seconds; other characters and a trailing % are copied as they are.
    // Output stops once 12 characters exist, and since a field adds at most two, 16 bytes suffice.
    // Example: "%H:%M:%S" at 13:05:09 gives "13:05:09".
    char text[16];
    int n = 0;
    for (const char* p = format; *p && n < 12; ++p) {
        if (*p != '%' || !p[1]) {
            text[n++] = *p;
            continue;
        }
        int value;
        switch (*++p) {
        case 'y': value = t.year % 100; break;
        case 'm': value = t.month; break;
        case 'd': value = t.day; break;
        case 'H': value = t.hour; break;
        case 'M': value = t.minute; break;
        default: value = t.second; break;
        }
        value = std::clamp(value, 0, 99);
        text[n++] = static_cast<char>('0' + value / 10);
        text[n++] = static_cast<char>('0' + value % 10);
    }
    return QString::fromLatin1(text, n);
}

// Six bytes in the order year since 1970, month, day, hour, minute, second; for example, a first
// byte of 50 gives 2020.
PictureTime TimeOfRecord(const BYTE* fields)
{
    PictureTime t;
    t.year = 1970 + fields[0];
    t.month = fields[1];
    t.day = fields[2];
    t.hour = fields[3];
    t.minute = fields[4];
    t.second = fields[5];
    return t;
}

}  // namespace

// Pairs with AllocatePlanes' aligned_alloc.
void CChannelDecoder::AlignedFree::operator()(BYTE* p) const
{
    std::free(p);
}

// Null out-pointers are skipped, and an unknown format leaves every output untouched.
bool CChannelDecoder::FormatSize(BYTE format, int* width, int* height, int* usedHeight)
{
    const FormatEntry* entry = FindFormat(format);
    if (!entry)
        return false;
    if (width)
        *width = entry->width;
    if (height)
        *height = entry->height;
    if (usedHeight)
        *usedHeight = entry->usedHeight;
    return true;
}

// header must hold kStreamHeaderSize bytes; the format's three bytes overwrite positions 14-16 of
// the shared template.
bool CChannelDecoder::StreamHeader(BYTE format, BYTE* header)
{
    const FormatEntry* entry = FindFormat(format);
    if (!entry)
        return false;
    std::memcpy(header, kStreamHeader, kStreamHeaderSize);
    std::memcpy(header + 14, entry->header, 3);
    return true;
}

CLock& CChannelDecoder::CompositionLock()
{
    static CLock lock;
    return lock;
}

// The planes are allocated under m_pictureLock with the initial stride before any picture exists.
// In playback, bank 1 takes its start time from the recorded index header; otherwise it uses local
// time now. m_position counts seconds within the hour. The picture fields copy the initial
// format's size so layouts can be built before the first decoded picture.
CChannelDecoder::CChannelDecoder(CDvrSession* session, int channel, int bank)
    : m_session(session), m_channel(channel), m_bank(bank)
{
    Yv12ToBgraInit();
    m_packet = av_packet_alloc();
    {
        std::lock_guard<std::mutex> lock(m_pictureLock);
        EnsurePlanes(kInitialPlaneStride, kInitialPlaneRows);
        m_stride = kInitialPlaneStride;
    }
    // The picture time starts at the recording's start in playback, else now.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    m_time = PictureTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
    m_second = local.tm_sec;
    if (session) {
        if (bank == 1 && session->m_recordedIndex && session->m_recordedIndex->Header())
            m_time = TimeOfRecord(session->m_recordedIndex->Header() + 376);
        m_audioFlag = ((session->m_audioMask[bank] >> channel) & 1) != 0;
    }
    m_position = m_time.minute * 60 + m_time.second;
    SetPictureFormat(kInitialFormat);
    m_pictureFormat = m_format;
    m_pictureWidth = m_width;
    m_pictureHeight = m_usedHeight;
    m_waitForKey = true;
}

CChannelDecoder::~CChannelDecoder()
{
    FreeCodec();
    av_packet_free(&m_packet);
}

// Both libavcodec calls take the pointer's address and leave null behind, so FreeCodec can run
// again on already freed state.
void CChannelDecoder::FreeCodec()
{
    avcodec_free_context(&m_context);
    av_frame_free(&m_frame);
}

// m_width and m_usedHeight change even when opening fails. A failed open leaves m_context null, so
// DecodeVideo drops records until a later format change opens a decoder.
bool CChannelDecoder::ReopenCodec(int width, int height)
{
    FreeCodec();
    m_width = width;
    m_usedHeight = height;
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MPEG4);
    if (!codec) {
        qCWarning(lcDvrLib) << "no MPEG-4 decoder in libavcodec";
        return false;
    }
    m_context = avcodec_alloc_context3(codec);
    m_frame = av_frame_alloc();
    if (!m_context || !m_frame) {
        FreeCodec();
        return false;
    }
    m_context->width = width;
    m_context->height = height;
    m_context->workaround_bugs = FF_BUG_AUTODETECT;
    m_context->err_recognition = 0;
    m_context->idct_algo = FF_IDCT_AUTO;
    m_context->error_concealment = 0;
    // With a single thread there is no frame-threading delay, so the picture of a packet can be
    // received right after sending it, which SendPacket's drain loop expects.
    m_context->thread_count = 1;
    if (avcodec_open2(m_context, codec, nullptr) < 0) {
        qCWarning(lcDvrLib) << "MPEG-4 decoder not opened for" << width << "x" << height;
        FreeCodec();
        return false;
    }
    return true;
}

// m_format takes the new code even when it is unknown or the reopen fails, so repeating that code
// returns early without retrying; only a different code tries again. The usedHeight that
// ReopenCodec set to the decoded height is corrected here once the open succeeds.
void CChannelDecoder::SetPictureFormat(BYTE code)
{
    if (m_formatSet && code == m_format)
        return;
    m_formatSet = true;
    m_format = code;
    const FormatEntry* entry = FindFormat(code);
    if (!entry)
        return;  // an unknown code keeps the decoder as it is
    if (!ReopenCodec(entry->width, entry->height))
        return;
    m_usedHeight = entry->usedHeight;
    // The stream header goes in once; what comes out of it is not a picture.
    m_packetBytes.assign(kStreamHeaderSize + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    StreamHeader(code, m_packetBytes.data());
    SendPacket(m_packetBytes.data(), kStreamHeaderSize, nullptr);
}

// Records that are not key pictures are dropped while waiting for a key. The caller's header is
// changed: its word count loses the padding words. A padding count larger than the record drops
// the record, and only the first such record is logged. A stored picture sends SEV_FRAME with 32
// for bank 0 and 33 otherwise.
void CChannelDecoder::DecodeVideo(FrameHeader* header, BYTE* payload, int position)
{
    if (!header || !payload)
        return;
    if (m_waitForKey && !(header->type & FRAME_TYPE_KEY))
        return;
    SetPictureFormat(header->format);
    const DWORD words = header->WireWords();
    const DWORD padding = header->extra;
    if (padding > words) {
        if (!m_badRecordLogged) {
            qCWarning(lcDvrLib) << "channel" << m_channel << ": video record with" << padding << "padding words in"
                                << words << "words dropped";
            m_badRecordLogged = true;
        }
        return;
    }
    const DWORD count = words - padding;
    header->SetWireWords(static_cast<WORD>(count));
    if (count == 0 || !m_context)
        return;
    // The stream with the byte order of each word turned back, copied so
    // that the decoder's read-ahead finds zeros and never the caller's
    // memory past the record.
    const std::size_t bytes = 4 * static_cast<std::size_t>(count);
    m_packetBytes.resize(bytes + AV_INPUT_BUFFER_PADDING_SIZE);
    BYTE* out = m_packetBytes.data();
    for (std::size_t n = 0; n < bytes; n += 4) {
        out[n] = payload[n + 3];
        out[n + 1] = payload[n + 2];
        out[n + 2] = payload[n + 1];
        out[n + 3] = payload[n];
    }
    std::memset(out + bytes, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    // A failed send, or a packet that yields no stored picture, keeps the wait for a key and sends
    // no event.
    if (!SendPacket(out, static_cast<int>(bytes), header))
        return;
    // Only a key picture that gave a picture ends the wait.
    m_waitForKey = false;
    if (m_session)
        m_session->UserDefine(m_session->GetId(), SEV_FRAME, m_bank == 0 ? 32 : 33, m_channel, position, 0);
}

// The packet points at the caller's buffer only during the send and is cleared afterwards. Every
// frame ready is drained and released. The result is true only when the send succeeded and at
// least one frame was stored.
bool CChannelDecoder::SendPacket(BYTE* data, int size, const FrameHeader* storeHeader)
{
    if (!m_context || !m_frame || !m_packet)
        return false;
    m_packet->data = data;
    m_packet->size = size;
    const int sent = avcodec_send_packet(m_context, m_packet);
    m_packet->data = nullptr;
    m_packet->size = 0;
    bool stored = false;
    while (avcodec_receive_frame(m_context, m_frame) == 0) {
        if (storeHeader && StorePicture(m_frame, *storeHeader))
            stored = true;
        av_frame_unref(m_frame);
    }
    return sent >= 0 && stored;
}

// The caller holds m_pictureLock. Capacity never shrinks in either dimension: the stride is
// rounded up to 64 and the rows up to an even number. For example, a stride of 800 against a
// capacity of 768 x 576 gives 832 x 576. New planes start in the blank colours.
bool CChannelDecoder::EnsurePlanes(int stride, int rows)
{
    if (m_planes && stride <= m_planeCapacityStride && rows <= m_planeCapacityRows)
        return true;
    if (stride <= 0 || rows <= 0 || stride > kMaxPlaneStride || rows > kMaxPlaneRows)
        return false;
    const int capacityStride = (std::max(stride, m_planeCapacityStride) + 63) & ~63;
    const int capacityRows = (std::max(rows, m_planeCapacityRows) + 1) & ~1;
    const std::size_t bytes = PlaneBytes(capacityStride, capacityRows);
    PlaneBuffer planes(AllocatePlanes(bytes));
    if (!planes)
        return false;
    BYTE* y = planes.get();
    BYTE* u = y + static_cast<std::size_t>(capacityStride) * capacityRows;
    BYTE* v = u + static_cast<std::size_t>(capacityStride / 2) * (capacityRows / 2);
    const std::size_t chroma = static_cast<std::size_t>(capacityStride / 2) * (capacityRows / 2);
    std::memset(y, kBlankY, static_cast<std::size_t>(capacityStride) * capacityRows);
    std::memset(u, kBlankU, chroma);
    std::memset(v, kBlankV, chroma);
    // Pointers handed out earlier stay readable: the old planes are kept.
    if (m_planes)
        m_retiredPlanes.push_back(std::move(m_planes));
    m_planes = std::move(planes);
    m_planeBytes = bytes;
    m_planeCapacityStride = capacityStride;
    m_planeCapacityRows = capacityRows;
    m_y = y;
    m_u = u;
    m_v = v;
    return true;
}

// Only planar 4:2:0 frames of exactly the format's width and at least its shown height are taken;
// extra decoded rows, such as 128 decoded against 120 shown, are ignored. The planes use the
// frame's luma stride with half of it for chroma. Example: width 352 and stride 384 give chroma
// width 176 and chroma stride 192. The postprocess level is read atomically before the lock is
// taken.
bool CChannelDecoder::StorePicture(const AVFrame* frame, const FrameHeader& header)
{
    if (frame->format != AV_PIX_FMT_YUV420P && frame->format != AV_PIX_FMT_YUVJ420P)
        return false;
    const int width = m_width;
    const int height = m_usedHeight;
    // A picture of another size than the format's (a stream that carries
    // its own size) does not fit the planes' layout.
    if (frame->width != width || frame->height < height || width < 2 || height < 2)
        return false;
    const int stride = frame->linesize[0];
    const int chromaWidth = (width + 1) / 2;
    const int chromaRows = (height + 1) / 2;
    if (stride < width || frame->linesize[1] < chromaWidth || frame->linesize[2] < chromaWidth)
        return false;
    const int level = m_session ? std::atomic_ref<BYTE>(m_session->m_pictureOptions.postprocessLevel).load(std::memory_order_relaxed) : 0;

    std::lock_guard<std::mutex> lock(m_pictureLock);
    if (!EnsurePlanes(stride, height))
        return false;
    const int chromaStride = stride / 2;
    bool done = false;
    if (level > 0) {
        const BYTE* y = frame->data[0];
        const BYTE* u = frame->data[1];
        const BYTE* v = frame->data[2];
        if (frame->linesize[1] != chromaStride || frame->linesize[2] != chromaStride) {
            // Postprocessing takes one stride for all three planes.
            m_staging.resize(PlaneBytes(stride, height + 1));
            BYTE* sy = m_staging.data();
            BYTE* su = sy + static_cast<std::size_t>(stride) * (height + 1);
            BYTE* sv = su + static_cast<std::size_t>(chromaStride) * ((height + 1) / 2);
            for (int row = 0; row < height; ++row)
                std::memcpy(sy + static_cast<std::size_t>(row) * stride, y + static_cast<std::ptrdiff_t>(row) * stride, static_cast<std::size_t>(width));
            for (int row = 0; row < chromaRows; ++row) {
                std::memcpy(su + static_cast<std::size_t>(row) * chromaStride, u + static_cast<std::ptrdiff_t>(row) * frame->linesize[1], static_cast<std::size_t>(chromaWidth));
                std::memcpy(sv + static_cast<std::size_t>(row) * chromaStride, v + static_cast<std::ptrdiff_t>(row) * frame->linesize[2], static_cast<std::size_t>(chromaWidth));
            }
            y = sy;
            u = su;
            v = sv;
        }
        m_processor.SetSourcePlanes(y, u, v, stride, height);
        done = m_processor.Postprocess(0, 0, width, height, 0, level, m_y, m_u, m_v);
    }
    // Covers both a zero level and a postprocess that reports failure, so a picture is always
    // copied.
    if (!done) {
        for (int row = 0; row < height; ++row)
            std::memcpy(m_y + static_cast<std::size_t>(row) * stride, frame->data[0] + static_cast<std::ptrdiff_t>(row) * stride, static_cast<std::size_t>(width));
        for (int row = 0; row < chromaRows; ++row) {
            std::memcpy(m_u + static_cast<std::size_t>(row) * chromaStride, frame->data[1] + static_cast<std::ptrdiff_t>(row) * frame->linesize[1], static_cast<std::size_t>(chromaWidth));
            std::memcpy(m_v + static_cast<std::size_t>(row) * chromaStride, frame->data[2] + static_cast<std::ptrdiff_t>(row) * frame->linesize[2], static_cast<std::size_t>(chromaWidth));
        }
    }
    // The first row of these pictures is not clean: it repeats the second.
    std::memcpy(m_y, m_y + stride, static_cast<std::size_t>(width));

    m_stride = stride;
    m_pictureWidth = width;
    m_pictureHeight = height;
    m_pictureFormat = m_format;
    // The six time fields are read in a row starting at header.year.
    m_time = TimeOfRecord(&header.year);
    m_second = header.second;
    m_position = header.minute * 60 + header.second;
    m_type = header.type;
    ++m_pictures;
    return true;
}

// Both times are seconds within the hour. Example: minute 10, second 5 and extra 2 give a start of
// 605 and an end of 635. The display position jumps to the start, so the text shows at once.
int CChannelDecoder::SetTextRecord(FrameHeader* header, const BYTE* text)
{
    if (!header || !text)
        return 0;
    std::lock_guard<std::mutex> lock(m_pictureLock);
    m_textStart = header->minute * 60 + header->second;
    m_textEnd = m_textStart + 15 * header->extra;
    m_position = m_textStart;
    // The length field holds the text's byte count (host order) here.
    return CutTextRecord(text, header->length, m_text);
}

// Returns a copy, so the text stays intact after the lock is released.
std::string CChannelDecoder::PendingText()
{
    std::lock_guard<std::mutex> lock(m_pictureLock);
    return m_text;
}

// The returned pointers address the current planes and stay readable after growth. Their contents
// change with the next StorePicture, which does not wait for the caller. The return value is the
// last picture's second.
int CChannelDecoder::GetFrameInfo(int* stride, int* width, int* height, const BYTE** y, const BYTE** u, const BYTE** v)
{
    std::lock_guard<std::mutex> lock(m_pictureLock);
    if (stride)
        *stride = m_stride;
    if (width)
        *width = m_pictureWidth;
    if (height)
        *height = m_pictureHeight;
    if (y)
        *y = m_y;
    if (u)
        *u = m_u;
    if (v)
        *v = m_v;
    return m_second;
}

// ------------------------------------------------------------ composition

const QString& CChannelDecoder::ConvertedText(DrawnText& cache, const char* bytes, int maxLength)
{
    // The cache is keyed on the bytes up to maxLength or the first NUL, plus the code page.
    // Conversion happens only when either changes, and the returned reference stays valid until
    // then.
    const std::size_t length = strnlen(bytes, static_cast<std::size_t>(maxLength));
    const QByteArray codePage = CodePageName();
    if (cache.bytes.size() != length || cache.bytes.compare(0, length, bytes, length) != 0 || cache.codePage != codePage) {
        cache.bytes.assign(bytes, length);
        cache.codePage = codePage;
        cache.text = FromCodePage(bytes, maxLength);
    }
    return cache.text;
}

// Returns null for any index outside the session's list. Evicting the oldest layout shifts every
// later index down by one.
ChannelLayout* CChannelDecoder::LayoutAt(int index)
{
    if (!m_session || index < 0 || index >= static_cast<int>(m_session->m_osdMeasures.size()))
        return nullptr;
    return m_session->m_osdMeasures[static_cast<std::size_t>(index)].get();
}

// The hint is tried first, then every layout in order, and a new layout is created only when none
// matches. A hint made stale by eviction just fails Matches and falls through to the scan.
int CChannelDecoder::FindLayout(int hint, int width, int height, BYTE layoutByte)
{
    if (!m_session)
        return -1;
    const auto matches = [&](const ChannelLayout* layout) {
        return layout && layout->Matches(m_bank, m_pictureFormat, layoutByte, m_pictureWidth, m_pictureHeight, width, height);
    };
    if (matches(LayoutAt(hint)))
        return hint;
    const auto& layouts = m_session->m_osdMeasures;
    for (std::size_t n = 0; n < layouts.size(); ++n) {
        if (matches(layouts[n].get()))
            return static_cast<int>(n);
    }
    return CreateLayout(width, height, layoutByte);
}

// A scaler is set up only for layouts with a picture. Texts are measured from the bank's titles.
// At 64 layouts the oldest is erased, so the new layout is always the last index.
int CChannelDecoder::CreateLayout(int width, int height, BYTE layoutByte)
{
    if (!m_session || width <= 0 || height <= 0)
        return -1;
    auto layout = std::make_unique<ChannelLayout>();
    layout->bank = m_bank;
    layout->format = m_pictureFormat;
    SetChannelLayoutGeometry(*layout, m_pictureWidth, m_pictureHeight, width, height, layoutByte);
    if (layout->HasPicture())
        layout->scaler.SetFormat(m_pictureWidth, m_pictureHeight, FOURCC_YV12, layout->scalerWidth, layout->scaledHeight, FOURCC_YV12);
    MeasureChannelLayoutTexts(*layout, m_session->m_titles[m_bank]);
    auto& layouts = m_session->m_osdMeasures;
    if (layouts.size() >= kMaxLayouts)
        layouts.erase(layouts.begin());
    layouts.push_back(std::move(layout));
    return static_cast<int>(layouts.size()) - 1;
}

// Returns the layout index for use as the next hint, or -1. A failed scratch allocation or scale
// skips the picture, but the overlay is still drawn.
int CChannelDecoder::Render(int width, int height, BYTE* buffer, int layoutHint, const PictureOptions& options)
{
    if (!buffer || width <= 0 || height <= 0)
        return -1;
    std::lock_guard<std::mutex> lock(m_pictureLock);
    const int index = FindLayout(layoutHint, width, height, options.layout);
    ChannelLayout* layout = LayoutAt(index);
    if (!layout)
        return -1;
    if (layout->HasPicture() && layout->scaler.IsReady()) {
        const int sw = layout->scaledWidth;
        const int sh = layout->scaledHeight;
        const BYTE* y = m_y;
        const BYTE* u = m_u;
        const BYTE* v = m_v;
        int stride = m_stride;
        // A picture shown at its own size needs no scaling (the scaler would
        // copy it unchanged).
        if (layout->scalerWidth != m_pictureWidth || sh != m_pictureHeight) {
            stride = layout->scaledStride;
            BYTE* scaled = Scratch().Get(PlaneBytes(stride, sh));
            y = u = v = nullptr;
            if (scaled) {
                BYTE* scaledU = scaled + static_cast<std::size_t>(stride) * sh;
                BYTE* scaledV = scaledU + static_cast<std::size_t>(stride / 2) * (sh / 2);
                if (layout->scaler.Scale(m_y, m_u, m_v, m_stride, m_pictureHeight, scaled, scaledU, scaledV, stride)) {
                    y = scaled;
                    u = scaledU;
                    v = scaledV;
                }
            }
        }
        if (y) {
            // From the last rows upwards: the converter fills bottom-up, so
            // the picture lands top-down in the buffer.
            const int chromaStride = stride / 2;
            // Negative strides starting at the last row turn the converter's bottom-up fill into a
            // top-down picture, written at pictureOffset with width * 4 bytes per row.
            Yv12ToBgra(y + static_cast<std::size_t>(sh - 1) * stride, u + static_cast<std::size_t>(sh / 2 - 1) * chromaStride,
                       v + static_cast<std::size_t>(sh / 2 - 1) * chromaStride, sw, sh, -stride, -chromaStride,
                       buffer + layout->pictureOffset, width * 4);
        }
    }
    RenderOverlayLocked(*layout, buffer, options);
    return index;
}

// With place set, the whole buffer is filled opaque black and the picture's rectangle is reported
// so the caller can draw the picture itself. Without place, the overlay is drawn over what the
// buffer already holds.
int CChannelDecoder::RenderOverlay(int width, int height, BYTE* buffer, int layoutHint, const PictureOptions& options, QRect* place)
{
    if (!buffer || width <= 0 || height <= 0)
        return -1;
    std::lock_guard<std::mutex> lock(m_pictureLock);
    const int index = FindLayout(layoutHint, width, height, options.layout);
    ChannelLayout* layout = LayoutAt(index);
    if (!layout)
        return -1;
    if (place) {
        *place = QRect(layout->x, layout->y, layout->scaledWidth, layout->scaledHeight);
        std::fill_n(reinterpret_cast<DWORD*>(buffer), static_cast<std::size_t>(width) * height, 0xFF000000u);
    }
    RenderOverlayLocked(*layout, buffer, options);
    return index;
}

// Runs under m_pictureLock. Borders are filled only when the picture is offset. Motion takes
// precedence over sensor because both use the same mark place.
void CChannelDecoder::RenderOverlayLocked(const ChannelLayout& layout, BYTE* buffer, const PictureOptions& options)
{
    const int width = layout.width;
    const int height = layout.height;
    if (layout.x || layout.y)
        FillPictureBorders(buffer, width, height, options.background, layout.x, layout.y, layout.scaledWidth, layout.scaledHeight);
    const int s = layout.markSize;
    if (m_type & FRAME_TYPE_MOTION)
        DrawOsdMark(buffer, width, height, layout.markPlaces[0].x(), layout.markPlaces[0].y(), OsdMark::Motion, s);
    else if (m_type & FRAME_TYPE_SENSOR)
        DrawOsdMark(buffer, width, height, layout.markPlaces[0].x(), layout.markPlaces[0].y(), OsdMark::Sensor, s);
    if (m_audioFlag)
        DrawOsdMark(buffer, width, height, layout.markPlaces[1].x(), layout.markPlaces[1].y(), OsdMark::Speaker, s);
    DrawOsdTexts(layout, buffer, options);
    DrawTextRecord(layout, buffer, options);
}

// A place of 0 hides a text. The bottom bit puts it at height - f - margin; otherwise it sits at
// margin. A non-zero alignment divides the spare width: for a 352-wide pane with 100-wide text and
// margin 4, 1 gives x = 248 and 2 gives 124. The name is the title entry at index kChannels.
void CChannelDecoder::DrawOsdTexts(const ChannelLayout& layout, BYTE* buffer, const PictureOptions& options)
{
    const int f = layout.fontHeight;
    const int margin = layout.margin;
    const QString face = QString::fromLatin1(kOsdFace);
    const DWORD body = WithOpacity(0xFFFFFF, 0);
    const DWORD outline = WithOpacity(0x000000, 64);
    const auto draw = [&](BYTE place, const QString& text, int textWidth, int slot) {
        if (!place)
            return;
        const int y = (place & OSD_PLACE_BOTTOM) ? layout.height - f - margin : margin;
        const int align = place & OSD_PLACE_ALIGN_MASK;
        const int x = align ? (layout.width - textWidth - margin) / align : margin;
        m_processor.DrawTextBgra(buffer, layout.width, layout.height, x, y, text, face, f, body, outline, slot);
    };
    if (options.datePlace)
        draw(options.datePlace, FormatPictureTime(PictureDateFormat(options.dateFormat), m_time), layout.dateWidth, kOsdSlotDate);
    if (options.timePlace)
        draw(options.timePlace, FormatPictureTime("%H:%M:%S", m_time), layout.timeWidth, kOsdSlotTime);
    if (m_session && options.titlePlace)
        draw(options.titlePlace, ConvertedText(m_drawnTitle, m_session->m_titles[m_bank][m_channel], CDvrSession::kTitleChars),
             layout.titleWidths[m_channel], kOsdSlotTitle);
    if (m_session && options.namePlace)
        draw(options.namePlace, ConvertedText(m_drawnName, m_session->m_titles[m_bank][CDvrSession::kChannels], CDvrSession::kTitleChars),
             layout.titleWidths[CDvrSession::kChannels], kOsdSlotName);
}

// Once the position leaves the text's time window the text is cleared and stays hidden until the
// next SetTextRecord. A pane no wider than kTextRecordMinWidth, or a display option turned off,
// shows the mark instead.
void CChannelDecoder::DrawTextRecord(const ChannelLayout& layout, BYTE* buffer, const PictureOptions& options)
{
    if (!m_text[0])
        return;
    if (!TextRecordShows(m_textStart, m_textEnd, m_position)) {
        m_text[0] = 0;
        return;
    }
    // Panes of 176 pixels or less (the 16- and 25-pane splits) have no room
    // for the text: they show the mark.
    if (options.textRecordDisplay && layout.width > kTextRecordMinWidth) {
        m_processor.DrawTextBgra(buffer, layout.width, layout.height, layout.textPosition.x(), layout.textPosition.y(),
                                 ConvertedText(m_drawnRecord, m_text, kTextRecordMaxBytes), QString::fromLatin1(kOsdFace),
                                 layout.fontHeight - 2, WithOpacity(0xFFFFFF, 80), WithOpacity(0x000000, 100),
                                 kOsdSlotTextRecord);
    } else {
        DrawOsdMark(buffer, layout.width, layout.height, layout.markPlaces[2].x(), layout.markPlaces[2].y(), OsdMark::Text,
                    layout.markSize);
    }
}
