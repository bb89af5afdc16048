/*
 * Renders a DVR's configuration block as one HTML page. ReportWriter keeps references to the
 * block's system, camera and status parts and takes channel counts for the model from the model
 * table. Build writes the sections in a fixed order into one byte array; each section after the
 * first closes the previous table, and Build closes the last. Text from the block or the language
 * file goes through Html, which converts it to the current code page and escapes it. The meta tag
 * names that code page through ReportCharsetName, and WriteSetupReport saves the page to a file.
 */
#include "remotesetup/SetupReport.h"

#include "controls/ChannelMaskText.h"
#include "dvrlib/DvrCameraConfig.h"
#include "dvrlib/DvrSystemConfig.h"
#include "dvrlib/PtzControllerNames.h"
#include "platform/CodePage.h"
#include "remotesetup/DiskStatusText.h"
#include "remotesetup/ModelNameTable.h"
#include "remotesetup/SetupFormatters.h"
#include "remotesetup/SetupReportFormatters.h"
#include "remotesetup/WholeFile.h"
#include "services/DvrModelTable.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

constexpr UINT kStrNotAvailable = 20008;
constexpr UINT kStrOk = 20010;
constexpr UINT kStrStaticIp = 20112;
constexpr UINT kStrDhcp = 20113;

// Status flags.
constexpr DWORD kTemperatureSensors = 0x80;
// These and the temperature flag are bits of the 32-bit word at status offset 4, read with
// St32(4).
constexpr DWORD kAudioModule = 0x1000;
constexpr DWORD kScsiModule = 0x2000;
constexpr DWORD kUsbModule = 0x4000;
constexpr DWORD kMirroredDisks = 0x10000;

// The I/O table always has 16 channel columns; model counts are clamped to it.
constexpr int kChannels = 16;
// One bit per hour of the day; user time limits are masked to these 24 bits.
constexpr int kFullDay = 0xFFFFFF;

// s1 marks grey heading cells and s2 borderless layout cells. b1 to b3 draw dashed inner borders
// between split windows, and r1 to r4 draw thick frames that pair mirrored disks.
constexpr const char* kStyle =
    "<style>\n <!--\n"
    " table{border:none;border-collapse:collapse;font-family:Microsoft Sans Serif;font-size:12;text-align:center}\n"
    " tr{align=center}\n"
    " td{border:solid gray 1}\n"
    " .s1{background:#E0E0E0}\n"
    " .s2{border:none}\n"
    " .b1{border-right-style:dashed}\n"
    " .b2{border-bottom-style:dashed}\n"
    " .b3{border-right-style:dashed;border-bottom-style:dashed}\n"
    " .r1{border-top-width:2;border-left-width:2;border-bottom-width:2;border-right-style:dashed;}\n"
    " .r2{border-top-width:2;border-right-width:2;border-bottom-width:2}\n"
    " .r3{border-top-width:2;border-left-width:2;border-right-width:2;border-bottom-style:dashed;}\n"
    " .r4{border-left-width:2;border-right-width:2;border-bottom-width:2}\n"
    " //-->\n</style>\n<body bgcolor=white text=black lang=EN-US>\n";

// Three empty paragraphs of space between two tables.
constexpr const char* kSpacing = "<p></p><p></p><p></p>\n";
// Closes the page after a final rule; Build writes it after the last table is closed.
constexpr const char* kEnd = "<center><hr width=800></center>\n</body>\n</html>";

// Bytes of text made safe for the page: the markup characters become
// references, control characters a question mark.
QByteArray EscapeBytes(const QByteArray& bytes)
{
    QByteArray out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default:
            // The unsigned cast keeps bytes from 0x80 up, the code page's own characters, from
            // counting as control bytes where char is signed.
            out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? '?' : c;
            break;
        }
    }
    return out;
}

QByteArray Html(const QString& text)
{
    // Markup characters are escaped after conversion, on the bytes that go into the page.
    return EscapeBytes(ToCodePage(text));
}

// A fixed-width text field of the DVR; bytes the code page does not define
// become question marks, so the page holds only what its charset names.
QByteArray Field(const char* data, std::size_t width)
{
    return Html(FromCodePage(data, static_cast<int>(width)));
}

bool Bit(DWORD mask, int bit)
{
    // An index outside 0-31 gives false instead of an undefined shift.
    return bit >= 0 && bit < 32 && ((mask >> bit) & 1u) != 0;
}

// Split takes a SplitLayout, which is defined after the class.
struct SplitLayout;

// Writes one page. m_out and m_sections only grow, so each writer builds once. It holds references
// into the block, which must outlive it.
class ReportWriter {
public:
    ReportWriter(const DvrConfigBlock& block, int model, int variant)
        : m_sys(SystemConfig(block)), m_cam(CameraConfig(block)), m_status(block.status),
          m_st(reinterpret_cast<const BYTE*>(&block.status)), m_model(model), m_variant(variant)
    {
        // No model (no information from the DVR) lists no channels.
        const std::int32_t* row = model >= 0 ? DvrModelRow(static_cast<WORD>((model << 8) | (variant ? 1 : 0))) : nullptr;
        // The row key puts the model in the high byte and the variant flag in the low one, so
        // model 5 with variant 2 gives 0x0501. A missing row gives zero counts, so the per-channel
        // sections print no rows.
        const auto count = [&](DvrModelColumn column) { return row ? std::clamp(int{row[column]}, 0, kChannels) : 0; };
        m_cameras = count(MODEL_CAMERAS);
        m_audio = count(MODEL_AUDIO_INPUTS);
        m_sensors = count(MODEL_SENSORS);
        m_outputs = count(MODEL_ALARM_OUTPUTS);
        // Status byte 10 non-zero means NTSC; it picks the full motion cell count and the VGA Mode
        // text.
        m_ntsc = m_st[10] != 0;
    }

    QByteArray Build()
    {
        // The charset in the meta tag must name the code page Html converts to, or the bytes are
        // read under another encoding.
        m_out += "<html>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=";
        m_out += ReportCharsetName(CodePageName());
        m_out += "\">\n";
        m_out += kStyle;
        DvrInformation();
        RecordInformation();
        CameraInformation();
        SensorInformation();
        MotionInformation();
        EtcInformation();
        EmailDialUpInformation();
        DisplayInformation();
        NetworkInformation();
        SystemInformation();
        UserManagement();
        WeekSchedule();
        // Closes the table the last section opened.
        m_out += "</table>\n";
        m_out += kSpacing;
        m_out += kEnd;
        return m_out;
    }

private:
    void Add(const char* text) { m_out += text; }
    void Add(const QByteArray& text) { m_out += text; }

    // printf into the page; %s arguments are page text already.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        va_list args;
        va_start(args, format);
        va_list copy;
        va_copy(copy, args);
        // A first pass on a copy measures the text; a va_list already consumed by vsnprintf cannot
        // be read again, hence va_copy. A length of 0 or an error appends nothing.
        const int length = std::vsnprintf(nullptr, 0, format, copy);
        va_end(copy);
        if (length > 0) {
            std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
            std::vsnprintf(buffer.data(), buffer.size(), format, args);
            // append takes the length without the terminator written into the buffer.
            m_out.append(buffer.data(), length);
        }
        va_end(args);
    }

    // Read 16- and 32-bit values at byte offsets of the status record, which the report addresses
    // by offset rather than by field.
    WORD St16(std::size_t offset) const { return GetHost16(m_st, offset); }
    DWORD St32(std::size_t offset) const { return GetHost32(m_st, offset); }

    // The marker, rule and table start of a section; the sections after the
    // first close the table before.
    void BeginSection(int equals, const char* name)
    {
        // Only the first section has no table to close. The marker is "<!", the given number of
        // equals signs, the name and "->".
        if (m_sections++ > 0) {
            Add("</table>\n");
            Add(kSpacing);
        }
        Add("<!");
        Add(QByteArray(equals, '='));
        Add(name);
        Add("->\n<center><hr width=800></center>\n<table align=center>\n");
    }

    void WidthRow(std::initializer_list<int> widths)
    {
        // A zero-height row of empty borderless cells fixes the column widths that the colspans
        // below refer to.
        Add(" <tr height=0>");
        for (const int width : widths)
            Format("<td width=%d class=s2></td>", width);
        Add("</tr>\n");
    }

    void TitleRow(int colspan, const QByteArray& title, bool leadingBlank = true)
    {
        // leadingBlank only indents the row's markup.
        Format("%s<tr><td colspan=%d align=left class=s2>%s</td></tr>\n", leadingBlank ? " " : "", colspan, title.constData());
    }

    struct Heading {
        const char* text;
        int width;
    };
    void HeadingRow(std::initializer_list<Heading> headings, bool leadingBlank = true)
    {
        Add(leadingBlank ? " <tr>" : "<tr>");
        for (const Heading& heading : headings)
            Format("<td width=%d class=s1>%s</td>", heading.width, heading.text);
        Add("</tr>\n");
    }

    // Both return page text ready for a %s, already converted and escaped.
    static QByteArray OnOff(bool on) { return Html(FormatOnOff(on)); }
    static QByteArray Word(UINT id, const char* english) { return Html(ReportWord(id, english)); }

    void DvrInformation();
    void DiskRows();
    void IoRows();
    void RecordInformation();
    void CameraInformation();
    void SensorInformation();
    void MotionInformation();
    void EtcInformation();
    void EmailDialUpInformation();
    void DisplayInformation();
    void Split(const SplitLayout& layout);
    void SplitLayouts();
    void SplitLayoutsModel7();
    void NetworkInformation();
    void SystemInformation();
    void UserManagement();
    void WeekSchedule();

    // Display groups: the camera of window w of record j, and its dwell.
    QByteArray SplitCamera(int record, int window) const
    {
        // record indexes the display groups by layout (see SplitLayouts); window is the place in
        // that record's screen.
        return Html(FormatSplitCamera(m_cam.displayGroups[record].cameras[window]));
    }
    int Dwell(int record) const { return m_cam.displayGroups[record].dwell; }
    void Cells(const char* format, int record, std::initializer_list<int> windows, const char* height = nullptr);

    const DvrSystemConfig& m_sys;
    const DvrCameraConfig& m_cam;
    const DvrStatusRecord& m_status;
    const BYTE* m_st;
    int m_model;
    int m_variant;
    // The rows of the per-channel sections and the filled I/O cells come from these counts, each
    // 0-16.
    int m_cameras = 0;
    int m_audio = 0;
    int m_sensors = 0;
    int m_outputs = 0;
    bool m_ntsc = false;
    int m_sections = 0;
    QByteArray m_out;
};

void ReportWriter::DvrInformation()
{
    BeginSection(61, "DVR Information");
    // Twenty columns: two for labels and eighteen for values, so value rows use six-column thirds
    // or eighteen-column spans.
    WidthRow({98, 118, 28, 28, 28, 28, 28, 8, 18, 28, 28, 28, 28, 18, 8, 28, 28, 28, 28, 29});
    TitleRow(20, "DVR Information");
    const QByteArray notAvailable = Word(kStrNotAvailable, "N/A");
    const QByteArray ok = Word(kStrOk, "OK");
    // The flag word of the status record, holding module presence, temperature sensors and
    // mirrored disks.
    const DWORD flags = St32(4);

    // Status byte 11 holds the version nibbles, byte 115 the build and byte 8 the revision.
    const QString version = FormatModelVersion(WORD(m_model), WORD(m_variant), m_st[11], m_st[115], m_st[8]);
    Format(" <tr><td colspan=2 class=s1>Version</td><td colspan=18>%s</td></tr>\n", Html(version).constData());
    // Each module shows OK when its flag bit is set, else N/A. The label spans the heading row and
    // the value row.
    Format(" <tr><td colspan=2 rowspan=2 class=s1>Module</td><td colspan=6 class=s1>Audio</td><td colspan=6 class=s1>USB</td>"
           "<td colspan=6 class=s1>SCSI</td></tr>\n  <tr align=center><td colspan=6>%s</td><td colspan=6>%s</td>"
           "<td colspan=6>%s</td></tr>\n",
           (flags & kAudioModule ? ok : notAvailable).constData(), (flags & kUsbModule ? ok : notAvailable).constData(),
           (flags & kScsiModule ? ok : notAvailable).constData());
    // Status bytes 0-2 fill the last three address bytes in hex, and byte 102 gives the link
    // speed.
    Format(" <tr><td colspan=2 class=s1>MAC Address</td><td colspan=18>02-7A-C1-%02X-%02X-%02X  (%dMbps)</td></tr>\n", m_st[0],
           m_st[1], m_st[2], m_st[102]);

    Add(" <tr><td colspan=2 class=s1>Temperature</td>");
    if (flags & kTemperatureSensors) {
        // The three readings are signed bytes, so 0xF6 prints -10.
        Format("<td colspan=6>%d</td><td colspan=6>%d</td><td colspan=6>%d</td></tr>\n", std::int8_t(m_st[99]),
               std::int8_t(m_st[100]), std::int8_t(m_st[101]));
    } else {
        Add("<td colspan=18>N/A</td></tr>\n");
    }

    Add(" <tr><td colspan=2 class=s1>Fan Status</td>");
    const BYTE fans = m_st[117];
    if (fans != 0) {
        QByteArray texts[3];
        for (int k = 0; k < 3; ++k) {
            // Two bits per fan, fan k at bits 2k and 2k+1: 3 is OK, 0 N/A, and 1 or 2 Fail. 0x3B
            // reads OK, Fail, OK; a zero byte gives one N/A cell.
            const int state = (fans >> (2 * k)) & 3;
            texts[k] = state == 3 ? ok : state == 0 ? notAvailable : QByteArray("Fail");
        }
        Format("<td colspan=6>%s</td><td colspan=6>%s</td><td colspan=6>%s</td></tr>\n", texts[0].constData(),
               texts[1].constData(), texts[2].constData());
    } else {
        Add("<td colspan=18>N/A</td></tr>\n");
    }

    Format(" <tr><td colspan=2 class=s1>VGA Mode</td><td colspan=18>%s</td></tr>\n", m_ntsc ? "NTSC" : "PAL");

    Add(" <tr><td colspan=2 class=s1>Record File</td>");
    // Byte 113 is the first file's year after 1970, and zero means no file. The first time is
    // built from bytes 113, 111, 109, 107 and 105, the last from 114, 112, 110, 108 and 106.
    if (m_st[113] != 0) {
        Format("<td colspan=18>%04d/%02d/%02d   %02d:%02d  ~  %04d/%02d/%02d   %02d:%02d</td></tr>\n", m_st[113] + 1970,
               m_st[111], m_st[109], m_st[107], m_st[105], m_st[114] + 1970, m_st[112], m_st[110], m_st[108], m_st[106]);
    } else {
        Format("<td colspan=18>%s</td></tr>\n", notAvailable.constData());
    }

    // The disk and I/O rows continue the same table.
    DiskRows();
    IoRows();
}

void ReportWriter::DiskRows()
{
    // With mirrored disks each disk cell uses the mirrored text and the frames of the r classes.
    const bool mirrored = (St32(4) & kMirroredDisks) != 0;
    const auto disk = [&](int d) {
        return Html(mirrored ? FormatMirroredDiskText(d, m_status, false) : FormatDiskText(d, m_status, false));
    };
    // Models 8 and 9 have one HDD row. Other models have a second row for external disks, so the
    // label spans two.
    const bool singleRow = m_model == 8 || m_model == 9;
    Add(singleRow ? " <tr><td class=s1>HDD</td>" : " <tr><td rowspan=2 class=s1>HDD</td>");
    // Model 7 puts internal disk 0 and removable disk 2 on their own rows with the other columns
    // empty. When mirrored, r3 and r4 frame the two cells as one pair. The External row is left
    // out.
    if (m_model == 7) {
        const char* upper = mirrored ? " class=r3" : "";
        const char* lower = mirrored ? " class=r4" : "";
        Format("<td class=s1>Internal</td><td colspan=4%s>%s</td><td colspan=5></td><td colspan=5></td><td colspan=4></td></tr>\n",
               upper, disk(0).constData());
        Format("  <tr><td class=s1>Removable</td><td colspan=4%s>%s</td><td colspan=5></td><td colspan=5></td>"
               "<td colspan=4></td></tr>\n",
               lower, disk(2).constData());
        return;
    }
    if (mirrored) {
        // The mirrored order is 0, 2, 1, 3: r1 and r2 frame disks 0 and 2 as one pair and disks 1
        // and 3 as the other.
        Format("<td class=s1>Internal</td><td colspan=4 class=r1>%s</td><td colspan=5 class=r2>%s</td>"
               "<td colspan=5 class=r1>%s</td><td colspan=4 class=r2>%s</td></tr>\n",
               disk(0).constData(), disk(2).constData(), disk(1).constData(), disk(3).constData());
    } else {
        Format("<td class=s1>Internal</td><td colspan=4>%s</td><td colspan=5>%s</td><td colspan=5>%s</td><td colspan=4>%s</td></tr>\n",
               disk(0).constData(), disk(1).constData(), disk(2).constData(), disk(3).constData());
    }
    if (!singleRow) {
        // External disks 4-7 always use the plain text, mirrored or not.
        const auto external = [&](int d) { return Html(FormatDiskText(d, m_status, false)); };
        Format("  <tr><td class=s1>External</td><td colspan=4>%s</td><td colspan=5>%s</td><td colspan=5>%s</td>"
               "<td colspan=4>%s</td></tr>\n",
               external(4).constData(), external(5).constData(), external(6).constData(), external(7).constData());
    }
}

void ReportWriter::IoRows()
{
    // Channels 6 and 11 stand over two columns each.
    const auto wide = [](int channel) { return channel == 6 || channel == 11; };
    // The label spans the channel row and the six state rows.
    Add(" <tr><td rowspan=7 class=s1>I/O State</td><td class=s1>Channel</td>");
    // With the two wide channels, the sixteen channel cells fill the eighteen value columns of the
    // width row.
    for (int channel = 1; channel <= kChannels; ++channel)
        Format(wide(channel) ? "<td colspan=2 class=s1>%d</td>" : "<td class=s1>%d</td>", channel);
    // Bit n-1 of each mask is channel n. Record Audio reads the single byte at 89; the others read
    // 16-bit words at the offsets shown.
    const struct {
        const char* name;
        DWORD bits;
        int count;
    } rows[] = {
        {"Camera Input", St16(80), m_cameras},    {"Record Video", St16(90), m_cameras}, {"Record Audio", m_st[89], m_audio},
        {"Motion Detection", St16(82), m_cameras}, {"Sensor Input", St16(84), m_sensors}, {"Alarm Output", St16(86), m_outputs},
    };
    for (const auto& row : rows) {
        Format("\n  <tr><td class=s1>%s</td>", row.name);
        for (int channel = 1; channel <= kChannels; ++channel) {
            Add(wide(channel) ? "<td colspan=2>" : "<td>");
            // Channels past the model's count stay empty cells instead of X, keeping every row
            // eighteen columns wide.
            if (channel <= row.count)
                Add(Bit(row.bits, channel - 1) ? "O" : "X");
            Add("</td>");
        }
    }
    Add("\n");
}

void ReportWriter::RecordInformation()
{
    BeginSection(58, "Record Information");
    TitleRow(11, "Record Information", false);
    HeadingRow({{"CH", 47}, {"Mode", 62}, {"Event", 62}, {"Res.", 62}, {"Comp.", 62}, {"FPS", 62}, {"Audio", 62},
                {"Network", 62}, {"M.Lev.", 62}, {"M.Reg.", 62}, {"Pre.", 62}},
               false);
    // Modes 0-2 and events 0-2 have short names; other values print as numbers.
    static const char* const kModes[] = {"Off", "Man.", "Sch."};
    static const char* const kEvents[] = {"Off", "MD", "Sens."};
    // An area counts as Part only when detection is on and its stored set-cell count differs from
    // the standard's full count. With detection off it reads Full.
    const int full = FullMotionCellCount(m_ntsc);
    for (int n = 0; n < m_cameras; ++n) {
        const CameraRecordSettings& record = m_cam.record[n];
        const MotionAreaRecord& motion = m_cam.motion[n];
        const BYTE mode = m_cam.recordMode[n];
        const BYTE event = m_cam.eventRecording[n];
        const QByteArray modeText = mode < 3 ? QByteArray(kModes[mode]) : QByteArray::number(mode);
        const QByteArray eventText = event < 3 ? QByteArray(kEvents[event]) : QByteArray::number(event);
        // Only the low nibble is the resolution code. Below, the audio input is cast to a signed
        // byte so a stored 255 reads Off, while a pre-record 255 reads Buf.
        const int code = record.resolution & 0x0F;
        // Codes 1, 2, 3 and 10 are named; every other code, 4 included, reads D1.
        const char* resolution = code == 1 ? "QCIF" : code == 2 ? "CIF" : code == 3 ? "Half D1" : code == 10 ? "QVGA" : "D1";
        const bool partial = record.motionDetection != 0 && motion.setCells != full;
        // The levels read as on the Record Setup page: 1 to 9.
        Format(" <tr><td class=s1>%d</td><td>%s</td><td>%s</td><td>%s</td><td>%s</td><td>%s</td><td>%s</td><td>%s</td>"
               "<td>%s</td><td>%s</td><td>%s</td></tr>\n",
               n + 1, modeText.constData(), eventText.constData(), resolution, Html(FormatQualityLevel(record.quality, false)).constData(),
               Html(FormatRecordSpeed(record.recordSpeed, false)).constData(),
               Html(FormatInputNumber(static_cast<std::int8_t>(record.audioInput), false)).constData(),
               OnOff(Bit(m_cam.networkTransfer, n)).constData(), Html(FormatSensitivity(motion.sensitivity, false)).constData(),
               partial ? "Part" : "Full",
               Html(FormatRecordRate(m_cam.preRecordRate[n], false)).constData());
    }
}

void ReportWriter::CameraInformation()
{
    BeginSection(58, "Camera Information");
    TitleRow(9, "Camera Information");
    HeadingRow({{"CH", 47}, {"Bright", 62}, {"Contr.", 62}, {"Satur.", 62}, {"AGC", 62}, {"Controller", 157}, {"Port", 47},
                {"ID", 47}, {"Label", 127}});
    // A stored value past the last of the eleven steps shows the last one.
    const auto percent = [](int step) { return QByteArray::number(std::min(step, 10) * 10) + '%'; };
    // Brightness is stored in steps of 25, contrast and saturation in steps of 12. Brightness 200
    // reads 80%; contrast 150 gives step 12 and reads 100%.
    for (int n = 0; n < m_cameras; ++n) {
        const CameraImageSettings& image = m_cam.image[n];
        const BYTE controller = m_cam.ptzController[n];
        const BYTE port = m_cam.ptzPort[n];
        // Model 7 numbers the ports 0 (external) and 1 (internal), the others 1 and 2.
        const int portIndex = port - (m_model == 7 ? 0 : 1);
        // Any other port value reads "?"; a controller past the name table also reads "?".
        const char* portText = portIndex == 0 ? "Ext." : portIndex == 1 ? "Int." : "?";
        Format(" <tr><td class=s1>%d</td><td>%s</td><td>%s</td><td>%s</td><td>%s</td><td>%s</td><td>%s</td><td>%d</td><td>%s</td></tr>\n",
               n + 1, percent(image.brightness / 25).constData(), percent(image.contrast / 12).constData(),
               percent(image.saturation / 12).constData(), OnOff(image.agc != 0).constData(),
               controller < kPtzControllerCount ? PtzControllerNames[controller] : "?", portText, m_cam.ptzId[n],
               Field(m_cam.label[n], DvrCameraConfig::kLabelChars).constData());
    }
}

void ReportWriter::SensorInformation()
{
    BeginSection(58, "Sensor Information");
    TitleRow(11, "Sensor Information");
    HeadingRow({{"CH", 47}, {"Type", 62}, {"Rec.", 62}, {"Dur.", 62}, {"Disp.", 62}, {"Spot", 62}, {"Pre", 62}, {"Alarm", 62},
                {"Beep", 62}, {"E-Mail", 62}, {"Dial-Up", 62}});
    for (int s = 0; s < m_sensors; ++s) {
        // Durations are in units of five seconds, with 255 for endless: 12 reads "1m" and 0 reads
        // "1s". Display and spot cameras are read as signed bytes, so 255 reads Off.
        const BYTE duration = m_cam.sensorDuration[s];
        Format(" <tr><td class=s1>%d</td><td>%s</td><td>%s</td><td>%s</td><td>%s</td><td>%s</td><td>%s</td><td>%s</td><td>%s</td>"
               "<td>%s</td><td>%s</td></tr>\n",
               s + 1, Bit(m_cam.sensorContactType, s) ? "N.C." : "N.O.",
               Html(FormatHexOrOff(m_cam.sensorRecordCameras[s], 4)).constData(),
               Html(FormatDuration(duration == 255 ? -1 : duration * 5, false)).constData(),
               Html(FormatChannelChoice(static_cast<std::int8_t>(m_cam.sensorDisplayCamera[s]), false)).constData(),
               Html(FormatChannelChoice(static_cast<std::int8_t>(m_cam.sensorSpotCamera[s]), false)).constData(),
               Html(FormatPresetText(BYTE(m_cam.sensorPresetCamera[s]), m_cam.sensorPresetA[s], m_cam.sensorPresetB[s])).constData(),
               Html(FormatHexOrOff(m_cam.sensorAlarmOutputs[s], 2)).constData(), OnOff(Bit(m_cam.sensorBeep, s)).constData(),
               OnOff(Bit(m_cam.sensorEmail, s)).constData(), OnOff(Bit(m_cam.sensorDialUp, s)).constData());
    }
}

void ReportWriter::MotionInformation()
{
    BeginSection(58, "Motion Information");
    TitleRow(8, "Motion Information");
    HeadingRow({{"CH", 47}, {"Dur.", 89}, {"Disp.", 90}, {"Spot", 90}, {"Alarm", 90}, {"Beep", 90}, {"E-Mail", 90}, {"Dial-Up", 90}});
    for (int n = 0; n < m_cameras; ++n) {
        // Same five-second units and endless 255 as the sensor durations; the flags are bit n of
        // each per-camera mask.
        const BYTE duration = m_cam.motionDuration[n];
        Format(" <tr><td class=s1>%d</td><td>%s</td><td>%s</td><td>%s</td><td>%s</td><td>%s</td><td>%s</td><td>%s</td></tr>\n", n + 1,
               Html(FormatDuration(duration == 255 ? -1 : duration * 5, false)).constData(),
               OnOff(Bit(m_cam.motionDisplay, n)).constData(), OnOff(Bit(m_cam.motionSpot, n)).constData(),
               Html(FormatHexOrOff(m_cam.motionAlarmOutputs[n], 2)).constData(), OnOff(Bit(m_cam.motionBeep, n)).constData(),
               OnOff(Bit(m_cam.motionEmail, n)).constData(), OnOff(Bit(m_cam.motionDialUp, n)).constData());
    }
}

void ReportWriter::EtcInformation()
{
    BeginSection(61, "ETC Information");
    TitleRow(6, "ETC Information");
    HeadingRow({{"Type", 155}, {"Dur.", 105}, {"Alarm", 105}, {"Beep", 105}, {"E-Mail", 106}, {"Dial-Up", 106}});
    // Row names by event index; the settings use the same five-second duration units.
    static const char* const kNames[] = {"Hard Disk", "Video Loss", "Password"};
    for (int k = 0; k < DvrCameraConfig::kOtherEvents; ++k) {
        const BYTE duration = m_cam.otherDuration[k];
        Format(" <tr><td class=s1>%s</td><td>%s</td><td>%s</td><td>%s</td><td>%s</td><td>%s</td></tr>\n", kNames[k],
               Html(FormatDuration(duration == 255 ? -1 : duration * 5, false)).constData(),
               Html(FormatHexOrOff(m_cam.otherAlarmOutputs[k], 2)).constData(), OnOff(Bit(m_cam.otherBeep, k)).constData(),
               OnOff(Bit(m_cam.otherEmail, k)).constData(), OnOff(Bit(m_cam.otherDialUp, k)).constData());
    }
}

void ReportWriter::EmailDialUpInformation()
{
    // The name is written into the page unconverted, so the ampersand is escaped here.
    BeginSection(48, "E-Mail &amp; Dial-Up Information");
    TitleRow(3, "E-Mail &amp; Dial-Up Information");
    for (int m = 0; m < DvrCameraConfig::kEmails; ++m) {
        // The whole fixed-width field is read, its size taken from the array.
        const QByteArray address = Field(m_cam.emailAddress[m], sizeof(m_cam.emailAddress[m]));
        if (m == 0) {
            // The first row opens the label cell spanning the address rows; later rows add only
            // the number and the address.
            Format(" <tr><td rowspan=5 width=105 class=s1>E-Mail Address</td><td width=47 class=s1>1</td><td width=539>%s</td></tr>\n",
                   address.constData());
        } else {
            Format("  <tr><td class=s1>%d</td><td>%s</td></tr>\n", m + 1, address.constData());
        }
    }
    for (int d = 0; d < DvrCameraConfig::kDialNumbers; ++d) {
        const QByteArray number = Field(m_cam.dialNumber[d], sizeof(m_cam.dialNumber[d]));
        if (d == 0)
            Format(" <tr><td rowspan=3 class=s1>Dial Number</td><td class=s1>1</td><td>%s</td></tr>\n", number.constData());
        else
            Format("  <tr><td class=s1>%d</td><td>%s</td></tr>\n", d + 1, number.constData());
    }
}

void ReportWriter::DisplayInformation()
{
    BeginSection(57, "Display Information");
    // Two label columns and twenty-four value columns, in four groups of six, one group per record
    // of a split row.
    WidthRow({98, 118, 28, 8, 18, 18, 8, 28, 28, 8, 18, 18, 8, 28, 28, 8, 18, 18, 8, 28, 28, 8, 18, 18, 8, 29});
    TitleRow(26, "Display Information");
    Format(" <tr><td colspan=2 class=s1>TV Flicker Free</td><td colspan=24>%s</td></tr>\n", OnOff(m_cam.tvFlickerFree != 0).constData());
    Format(" <tr><td colspan=2 class=s1>Video Loss Skip</td><td colspan=24>%s</td></tr>\n", OnOff(m_cam.videoLossSkip != 0).constData());
    // Only an NTSC DVR chooses its video output; a PAL one has CRT and TV.
    const bool lcd = m_ntsc && m_sys.videoOutput != 0;
    Format(" <tr><td colspan=2 class=s1>CRT/TV/LCD</td><td colspan=24>%s</td></tr>\n", lcd ? "CRT/LCD" : "CRT+TV");
    // The spot dwell is in plain seconds, unlike the five-second event durations.
    Format(" <tr><td colspan=2 class=s1>Spot Rotation</td><td colspan=24>%s</td></tr>\n",
           Html(FormatDuration(m_cam.spotDwell, false)).constData());
    // Model 7 has its own, shorter set of split layouts.
    if (m_model == 7)
        SplitLayoutsModel7();
    else
        SplitLayouts();
}

// One group of window cells of a record: format holds a %s per window, and
// first a %s for the height when height is given.
void ReportWriter::Cells(const char* format, int record, std::initializer_list<int> windows, const char* height)
{
    // Texts are gathered first and kept until Format returns, because args holds pointers into
    // them.
    std::vector<QByteArray> texts;
    for (const int window : windows)
        texts.push_back(SplitCamera(record, window));
    std::vector<const char*> args;
    if (height)
        args.push_back(height);
    for (const QByteArray& text : texts)
        args.push_back(text.constData());
    // Five slots cover a height and four windows. Unused slots get empty strings, which printf
    // ignores when the format has fewer conversions.
    while (args.size() < 5)
        args.push_back("");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // The format comes from a layout table, hence the silenced warning.
    Format(format, args[0], args[1], args[2], args[3], args[4]);
#pragma GCC diagnostic pop
}

// The screens of one split layout whose records stand side by side: rows of
// window cells, one group of cells per record, then a row of their dwell
// times (none for a layout without a dwell form).
struct SplitRow {
    const char* format;  // a %s per window; first a %s for the height when height is set
    std::initializer_list<int> windows;
    const char* height = nullptr;  // in the first group of the row
};
// start ends in the label cell, whose rowspan must equal the number of rows plus one when dwell is
// set; the 8-split has four rows and a dwell row, so rowspan 5. The groups use records firstRecord
// to firstRecord + records - 1.
struct SplitLayout {
    const char* start;
    int firstRecord;
    int records;
    std::initializer_list<SplitRow> rows;
    const char* dwell;
};

constexpr const char* kNextRow = "</tr>\n  <tr>";
// Given only to the first group of a row, which sets the row's height.
constexpr const char* kTall = "height=38 ";
// The forms that several splits share.
constexpr const char* kFourSplitFirst = "<td %scolspan=3 class=b3>%s</td><td colspan=3 class=b2>%s</td>";
constexpr const char* kEightSplitLast =
    "<td class=b1>%s</td><td colspan=2 class=b1>%s</td><td colspan=2 class=b1>%s</td><td>%s</td>";
constexpr const char* kTenSplitMiddle =
    "<td class=b3>%s</td><td colspan=2 class=b3>%s</td><td colspan=2 class=b3>%s</td><td class=b2>%s</td>";
constexpr const char* kNineSplitUpper =
    "<td %scolspan=2 class=b3>%s</td><td colspan=2 class=b3>%s</td><td colspan=2 class=b2>%s</td>";
// A dwell cell spanning one record's six columns.
constexpr const char* kSixWide = "<td colspan=6>%d</td>";

void ReportWriter::Split(const SplitLayout& layout)
{
    Add(layout.start);
    bool firstRow = true;
    for (const SplitRow& row : layout.rows) {
        if (!firstRow)
            Add(kNextRow);
        firstRow = false;
        // Groups after the first get an empty height so the format's extra %s is still filled; a
        // row without height passes none.
        for (int g = 0; g < layout.records; ++g)
            Cells(row.format, layout.firstRecord + g, row.windows, row.height ? (g == 0 ? row.height : "") : nullptr);
    }
    // Without a dwell form the last window row is left open; the next layout's start or the caller
    // closes it with </tr>.
    if (!layout.dwell)
        return;
    Add(kNextRow);
    for (int g = 0; g < layout.records; ++g)
        Format(layout.dwell, Dwell(layout.firstRecord + g));
}

void ReportWriter::SplitLayouts()
{
    // Records are numbered by layout: 1-split 0-15, 2H 16-23, 2V 24-31, 4-split 32-35, 7-split
    // 36-39, 8-split 40-43, 9-split 44-47, 10-split 48-51, 13-split 52-55, 16-split 56. Rowspan 36
    // is the sum of the layouts' rows, 2V's three included.
    Add("<!=1-Split->\n <tr><td rowspan=36 class=s1>Split</td><td rowspan=2 class=s1>1</td>");
    for (int g = 0; g < 4; ++g) {
        // Four groups of four single-window records, their cells 1, 2, 2 and 1 columns wide.
        Format("<td>%s</td><td colspan=2>%s</td><td colspan=2>%s</td><td>%s</td>", SplitCamera(4 * g, 0).constData(),
               SplitCamera(4 * g + 1, 0).constData(), SplitCamera(4 * g + 2, 0).constData(), SplitCamera(4 * g + 3, 0).constData());
    }
    Add(kNextRow);
    for (int g = 0; g < 4; ++g) {
        Format("<td>%d</td><td colspan=2>%d</td><td colspan=2>%d</td><td>%d</td>", Dwell(4 * g), Dwell(4 * g + 1), Dwell(4 * g + 2),
               Dwell(4 * g + 3));
    }
    // Two records of the 2H split to a group.
    Add("</tr>\n<!=2H-Split->\n <tr><td rowspan=2 class=s1>2H</td>");
    for (int g = 0; g < 4; ++g) {
        // Each group holds two 2H records of two windows each; the row height goes in the first
        // group only.
        Format("<td %sclass=b1>%s</td><td colspan=2>%s</td><td colspan=2 class=b1>%s</td><td>%s</td>", g == 0 ? kTall : "",
               SplitCamera(16 + 2 * g, 0).constData(), SplitCamera(16 + 2 * g, 1).constData(), SplitCamera(17 + 2 * g, 0).constData(),
               SplitCamera(17 + 2 * g, 1).constData());
    }
    Add(kNextRow);
    // Each of the eight 2H records gets a three-column dwell cell.
    for (int record = 16; record < 24; ++record)
        Format("<td colspan=3>%d</td>", Dwell(record));

    // Models 8 and 9 get no 2V rows.
    if (m_model != 8 && m_model != 9) {
        Split({"</tr>\n<!=2V-Split->\n <tr><td rowspan=3 class=s1>2V</td>", 24, 8,
               {{"<td colspan=3 class=b2>%s</td>", {0}}, {"<td colspan=3>%s</td>", {1}}}, "<td colspan=3>%d</td>"});
    }
    Split({"</tr>\n<!=4-Split->\n <tr><td rowspan=3 class=s1>4</td>", 32, 4,
           {{kFourSplitFirst, {0, 1}, kTall}, {"<td %scolspan=3 class=b1>%s</td><td colspan=3>%s</td>", {2, 3}, kTall}}, kSixWide});
    Split({"</tr>\n<!=7-Split->\n <tr><td rowspan=4 class=s1>7</td>", 36, 4,
           {{kFourSplitFirst, {0, 1}, kTall},
            {"<td rowspan=2 colspan=3 class=b1>%s</td><td colspan=2 class=b3>%s</td><td class=b2>%s</td>", {2, 3, 4}},
            {"<td colspan=2 class=b1>%s</td><td>%s</td>", {5, 6}}},
           kSixWide});
    Split({"</tr>\n<!=8-Split->\n <tr><td rowspan=5 class=s1>8</td>", 40, 4,
           {{"<td rowspan=3 colspan=5 class=b3>%s</td><td class=b2>%s</td>", {0, 1}},
            {"<td class=b2>%s</td>", {2}},
            {"<td class=b2>%s</td>", {3}},
            {kEightSplitLast, {4, 5, 6, 7}}},
           kSixWide});
    constexpr const char* kLow = "height=25 ";
    Split({"</tr>\n<!=9-Split->\n <tr><td rowspan=4 class=s1>9</td>", 44, 4,
           {{kNineSplitUpper, {0, 1, 2}, kLow},
            {kNineSplitUpper, {3, 4, 5}, kLow},
            {"<td %scolspan=2 class=b1>%s</td><td colspan=2 class=b1>%s</td><td colspan=2>%s</td>", {6, 7, 8}, kLow}},
           kSixWide});
    Split({"</tr>\n<!=10-Split->\n <tr><td rowspan=4 class=s1>10</td>", 48, 4,
           {{kFourSplitFirst, {0, 1}, kTall}, {kTenSplitMiddle, {2, 3, 4, 5}}, {kEightSplitLast, {6, 7, 8, 9}}}, kSixWide});
    Split({"</tr>\n<!=13-Split->\n <tr><td rowspan=5 class=s1>13</td>", 52, 4,
           {{"<td rowspan=2 colspan=3 class=b3>%s</td><td colspan=2 class=b3>%s</td><td colspan=1 class=b2>%s</td>", {0, 1, 2}},
            {"<td colspan=2 class=b3>%s</td><td colspan=1 class=b2>%s</td>", {3, 4}},
            {kTenSplitMiddle, {5, 6, 7, 8}},
            {kEightSplitLast, {9, 10, 11, 12}}},
           kSixWide});
    constexpr const char* kSixteenUpper =
        "<td colspan=6 class=b3>%s</td><td colspan=6 class=b3>%s</td><td colspan=6 class=b3>%s</td><td colspan=6 class=b2>%s</td>";
    // One record over all twenty-four columns, with no dwell row.
    Split({"</tr>\n<!=16-Split->\n <tr><td rowspan=4 class=s1>16</td>", 56, 1,
           {{kSixteenUpper, {0, 1, 2, 3}},
            {kSixteenUpper, {4, 5, 6, 7}},
            {kSixteenUpper, {8, 9, 10, 11}},
            {"<td colspan=6 class=b1>%s</td><td colspan=6 class=b1>%s</td><td colspan=6 class=b1>%s</td><td colspan=6>%s</td>",
             {12, 13, 14, 15}}},
           nullptr});
    // Closes the 16-split's last row, which has no dwell.
    Add("</tr>\n");
}

void ReportWriter::SplitLayoutsModel7()
{
    // Four cameras: the 1-split and a single 4-split screen.
    Split({"<!=1-Split->\n <tr><td rowspan=4 class=s1>Split</td><td rowspan=2 class=s1>1</td>", 0, 4,
           {{"<td colspan=6>%s</td>", {0}}}, kSixWide});
    // The 4-split is record 32, as in the full list, with two windows per row over twelve columns
    // each. The Split label's rowspan 4 covers two rows of each layout.
    Split({"</tr>\n<!=4-Split->\n <tr><td rowspan=2 class=s1>4</td>", 32, 1,
           {{"<td colspan=12 class=b3>%s</td><td colspan=12 class=b2>%s</td>", {0, 1}},
            {"<td colspan=12 class=b1>%s</td><td colspan=12>%s</td>", {2, 3}}},
           nullptr});
    Add("</tr>\n");
}

void ReportWriter::NetworkInformation()
{
    BeginSection(57, "Network Information");
    TitleRow(2, "Network Information");
    // A non-zero boot protocol means DHCP.
    const QByteArray boot = m_sys.bootProtocol ? Word(kStrDhcp, "Dynamic IP (DHCP)") : Word(kStrStaticIp, "Static IP");
    Format(" <tr><td width=347 class=s1>Boot Protocol</td><td width=347>%s</td></tr>\n", boot.constData());
    // Addresses are stored with the first dotted number in the high byte.
    const auto address = [&](const char* name, DWORD ip) {
        Format(" <tr><td class=s1>%s</td><td>%u.%u.%u.%u</td></tr>\n", name, ip >> 24, (ip >> 16) & 0xFF, (ip >> 8) & 0xFF, ip & 0xFF);
    };
    address("IP Address", m_sys.ipAddress);
    address("Gateway Address", m_sys.gateway);
    address("Subnet Mask", m_sys.subnetMask);
    address("Remote Mask", m_sys.remoteMask);
    address("NTP Server", m_sys.ntpServer);
    address("SMTP Server", m_sys.smtpServer);
    Format(" <tr><td class=s1>E-Mail Address</td><td>%s</td></tr>\n", Field(m_sys.email, DvrSystemConfig::kEmailChars).constData());
    // Alarm server 1 is a field of its own, listed with the others under one label.
    const DWORD first = m_sys.alarmServer1;
    Format(" <tr><td rowspan=5 class=s1>Alarm Server</td><td>%u.%u.%u.%u</td></tr>\n", first >> 24, (first >> 16) & 0xFF,
           (first >> 8) & 0xFF, first & 0xFF);
    for (const DWORD ip : m_sys.alarmServers)
        Format(" <tr><td>%u.%u.%u.%u</td></tr>\n", ip >> 24, (ip >> 16) & 0xFF, (ip >> 8) & 0xFF, ip & 0xFF);
    Format(" <tr><td class=s1>Broadcast</td><td>%s</td></tr>\n", Html(FormatBroadcastText(m_sys.broadcastBandwidth)).constData());
    // A stored port 0 shows as 2710; the number in parentheses is always the port plus one.
    if (m_sys.networkPort == 0)
        Add(" <tr><td class=s1>Port</td><td>2710(2711)</td></tr>\n");
    else
        Format(" <tr><td class=s1>Port</td><td>%d(%d)</td></tr>\n", m_sys.networkPort, m_sys.networkPort + 1);
}

void ReportWriter::SystemInformation()
{
    BeginSection(58, "System Information");
    TitleRow(2, "System Information");
    Format(" <tr><td width=347 class=s1>Time Zone</td><td width=347>%s</td></tr>\n", Html(FormatTimeZoneText(m_sys.timeZone)).constData());
    Format(" <tr><td class=s1>DST Zone</td><td>%s</td></tr>\n", Html(FormatDstZoneText(m_sys.dstZone)).constData());
    // Each value goes through its formatter and Html; the system name is a fixed-width field.
    Format(" <tr><td class=s1>System Name</td><td>%s</td></tr>\n", Field(m_sys.systemName, DvrSystemConfig::kNameChars).constData());
    Format(" <tr><td class=s1>System ID</td><td>%d</td></tr>\n", m_sys.systemId);
    Format(" <tr><td class=s1>HDD SMART</td><td>%s</td></tr>\n", OnOff(m_sys.hddSmart != 0).constData());
    Format(" <tr><td class=s1>HDD Failure</td><td>%s</td></tr>\n", OnOff(m_sys.hddFailureStop != 0).constData());
    Format(" <tr><td class=s1>File Delete</td><td>%s</td></tr>\n", Html(FormatFileDeleteText(m_sys.fileDelete)).constData());
    Format(" <tr><td class=s1>Auto Keylock</td><td>%s</td></tr>\n", Html(FormatKeylockText(m_sys.autoKeylock)).constData());
    Format(" <tr><td class=s1>Serial Communication</td><td>%s</td></tr>\n", Html(FormatSerialDeviceText(m_sys.serialDevice)).constData());
    Format(" <tr><td class=s1>Sensor Port</td><td>%s</td></tr>\n", Html(FormatSensorPortText(m_sys.sensorPort)).constData());
}

void ReportWriter::UserManagement()
{
    BeginSection(61, "User Management");
    WidthRow({40, 100, 100, 100, 100, 200, 47});
    TitleRow(7, "User Management");
    Add(" <tr class=s1><td>ID</td><td>Name</td><td>Password</td><td>Local Access</td><td>Network Access</td>"
        "<td colspan=2>Time &amp; Channel</td></tr>\n");
    // A free slot prints an empty row under its ID, numbered from 00.
    for (int n = 0; n < DvrSystemConfig::kUsers; ++n) {
        const DvrUserRecord& user = m_sys.users[n];
        if (user.IsFree()) {
            Format(" <tr><td class=s1>%02d</td><td></td><td></td><td></td><td></td><td colspan=2></td></tr>\n", n);
            continue;
        }
        // The time column shows only when right bit 7 is set and the masked hour bits are not all
        // clear; otherwise it shows "-".
        const DWORD limit = m_sys.timeLimits[n] & kFullDay;
        const QByteArray time = Bit(user.rights, 7) && limit != 0 ? Html(MaskToRangeText(0, kFullDay, limit)) : QByteArray("-");
        // Search cameras need right bit 1 and view cameras bit 21; a clear bit or an empty mask
        // gives "-".
        const auto cameras = [&](int right, WORD mask) {
            return Bit(user.rights, right) && mask != 0 ? Html(MaskToRangeText(1, 0xFFFF, mask)) : QByteArray("-");
        };
        // The password itself never leaves the DVR's block.
        Format(" <tr><td rowspan=3 class=s1>%02d</td><td rowspan=3>%s</td><td rowspan=3>********</td><td rowspan=3>%s</td>"
               "<td rowspan=3>%s</td><td>%s</td><td class=s1>Time</td></tr>\n  <tr><td>%s</td><td class=s1>Search</td></tr>\n"
               "  <tr><td>%s</td><td class=s1>View</td></tr>\n",
               n, Field(user.name, DvrUserRecord::kNameChars).constData(), Html(FormatLocalRights(user.rights)).constData(),
               Html(FormatNetworkRights(user.rights)).constData(), time.constData(), cameras(1, user.searchCameras).constData(),
               cameras(21, user.viewCameras).constData());
    }
    Add(" <tr><td colspan=7 align=left class=s2>* S:Setup, F:Search, R:Record, L:Log View, P:PTZ Control, D:Display, B:Backup, "
        "T:Time Limit, V:View, I:Information, C:Control</td></tr>\n");
}

void ReportWriter::WeekSchedule()
{
    BeginSection(63, "Week Schedule");
    TitleRow(8, "Week Schedule : " + OnOff(m_sys.weekScheduleOn != 0));
    HeadingRow({{"", 47}, {"SUN", 90}, {"MON", 90}, {"TUE", 90}, {"WED", 90}, {"THU", 90}, {"FRI", 90}, {"SAT", 89}});
    // One row per hour and one column per day from Sunday, each cell the stored value for that day
    // and hour.
    for (int hour = 0; hour < DvrSystemConfig::kHours; ++hour) {
        Format(" <tr><td class=s1>%d</td>", hour);
        for (int day = 0; day < DvrSystemConfig::kDays; ++day)
            Format("<td>%s</td>", Html(FormatScheduleValue(m_sys.weekSchedule[day][hour])).constData());
        Add("</tr>\n");
    }
}

}  // namespace

// A temporary writer builds the page from the block.
QByteArray BuildSetupReport(const DvrConfigBlock& block, int model, int variant)
{
    return ReportWriter(block, model, variant).Build();
}

QByteArray ReportCharsetName(const QByteArray& codePage)
{
    // Matching is case-insensitive on a "CP" prefix: "cp1252" gives "windows-1252" and "CP932"
    // gives "shift_jis". Any other name, or an unlisted number such as CP437, comes back as given.
    const QByteArray name = codePage.toUpper();
    if (!name.startsWith("CP"))
        return codePage;
    // The Windows code pages by the names the web's encoding list gives them.
    const QByteArray number = name.mid(2);
    static const struct {
        const char* number;
        const char* charset;
    } kNames[] = {{"874", "windows-874"},   {"932", "shift_jis"},     {"936", "gbk"},           {"949", "euc-kr"},
                  {"950", "big5"},          {"1250", "windows-1250"}, {"1251", "windows-1251"}, {"1252", "windows-1252"},
                  {"1253", "windows-1253"}, {"1254", "windows-1254"}, {"1255", "windows-1255"}, {"1256", "windows-1256"},
                  {"1257", "windows-1257"}, {"1258", "windows-1258"}};
    for (const auto& entry : kNames) {
        if (number == entry.number)
            return entry.charset;
    }
    return codePage;
}

bool WriteSetupReport(const QString& path, const DvrConfigBlock& block, int model, int variant, QString* error)
{
    // The error text is cleared first, so an empty path returns false with no message.
    if (error)
        error->clear();
    if (path.isEmpty())
        return false;
    return SaveWholeFile(path, BuildSetupReport(block, model, variant), error);
}
