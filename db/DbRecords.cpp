/*
 * Converts between the fixed UTF-16 arrays of the records and QString, and builds once per record
 * type the column layout that ties each column to a type, a width, a byte offset and a byte count
 * in that record. The text helpers bound the text by the array's capacity and never keep half of a
 * surrogate pair. Each Layout() fills a function-local static on its first call through a chained
 * LayoutBuilder and returns that same vector afterwards. Entries are appended in call order, and
 * that order is the column order. Offsets come from probing a value-initialized record, and nested
 * structures and array elements add offsetof or index arithmetic to them.
 */
#include "db/DbRecords.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>

QString LoadFieldText(const char16_t* field, std::size_t capacity, std::size_t maxChars)
{
    // The scan stops at the first zero or at capacity, whichever comes first, so a field without a
    // terminator is still read only inside its array.
    std::size_t len = 0;
    while (len < capacity && field[len] != 0)
        ++len;
    // Capping at maxChars could cut a surrogate pair, so a trailing high surrogate is dropped as
    // well. For example, units a, b, D83D, DE00 with maxChars 3 keep a, b, D83D and then back off
    // to "ab".
    if (len > maxChars) {
        len = maxChars;
        if (len > 0 && QChar::isHighSurrogate(field[len - 1]))
            --len;
    }
    // The length is passed explicitly, so the terminator and anything after it are never read.
    return QString::fromUtf16(field, static_cast<qsizetype>(len));
}

void StoreFieldText(char16_t* field, std::size_t capacity, const QString& text)
{
    // With no room even for the terminator, nothing is written.
    if (capacity == 0)
        return;
    // One unit is kept for the terminator. For example, capacity 7 and a 10-unit text give 6
    // copied units.
    std::size_t len = std::min<std::size_t>(static_cast<std::size_t>(text.size()), capacity - 1);
    // Only a text that was cut short is checked. A text that fits whole is copied as it is.
    if (len > 0 && len < static_cast<std::size_t>(text.size()) && text[static_cast<qsizetype>(len - 1)].isHighSurrogate())
        --len;
    // Zeroing the whole array terminates the text and clears what a longer earlier value left
    // behind.
    std::memset(field, 0, capacity * sizeof(char16_t));
    std::memcpy(field, text.utf16(), len * sizeof(char16_t));
}

namespace {

// Builds a record's layout from its fields: the kind and width of each column
// follow from the field's type, so a column cannot be bound to a field of
// another size.
template <class R>
class LayoutBuilder {
public:
    // Each entry holds the column name, kind, declared width, offset in R and the byte count of
    // the field. The member-pointer type fixes the width, so an int16 field cannot be passed to
    // I4.
    LayoutBuilder& I4(const char* name, std::int32_t R::*field) { return Add(name, DBTYPE_I4, 4, OffsetOf(field), 4); }
    LayoutBuilder& I2(const char* name, std::int16_t R::*field) { return Add(name, DBTYPE_I2, 2, OffsetOf(field), 2); }
    LayoutBuilder& UI1(const char* name, std::uint8_t R::*field) { return Add(name, DBTYPE_UI1, 1, OffsetOf(field), 1); }
    LayoutBuilder& Date(const char* name, COleDateTime R::*field)
    {
        // The declared width is 8, while the byte count is the size of COleDateTime as the record
        // stores it.
        return Add(name, DBTYPE_DATE, 8, OffsetOf(field), sizeof(COleDateTime));
    }
    template <std::size_t N>
    LayoutBuilder& WStr(const char* name, char16_t (R::*field)[N])
    {
        // The width leaves out the terminator. For example, m_DvrName[33] gives width 32 and 66
        // bytes.
        return Add(name, DBTYPE_WSTR, static_cast<int>(N - 1), OffsetOf(field), N * sizeof(char16_t));
    }
    template <class B, std::size_t N>
    LayoutBuilder& Bytes(const char* name, B (R::*field)[N])
    {
        // Only one-byte element types pass this check, so N is also the field's size in bytes.
        // Both char and uint8_t arrays qualify.
        static_assert(sizeof(B) == 1, "binary fields are byte arrays");
        return Add(name, DBTYPE_BYTES, static_cast<int>(N), OffsetOf(field), N);
    }
    // Element i of a 16-bit array field.
    template <std::size_t N>
    LayoutBuilder& I2At(const char* name, std::int16_t (R::*field)[N], std::size_t i)
    {
        // The offset is the array's start plus two bytes per element. For example, element 3 of an
        // array at offset 40 lies at 46.
        return Add(name, DBTYPE_I2, 2, OffsetOf(field) + i * sizeof(std::int16_t), 2);
    }
    // A column at a known offset (fields of nested structures).
    LayoutBuilder& At(const char* name, DBTYPE type, int size, std::size_t offset, std::size_t bytes)
    {
        // No type is deduced here, so the caller must make type, width, offset and bytes agree
        // with the field.
        return Add(name, type, size, offset, bytes);
    }

    // The vector is moved out, which leaves the builder empty, so Done is the last call.
    DbLayout Done() { return std::move(m_layout); }

    template <class F>
    static std::size_t OffsetOf(F R::*field)
    {
        // One value-initialized probe exists per instantiation, so R must be
        // default-constructible. The member's address minus the probe's address is the offset.
        static const R probe{};
        return static_cast<std::size_t>(reinterpret_cast<const char*>(&(probe.*field)) - reinterpret_cast<const char*>(&probe));
    }

private:
    LayoutBuilder& Add(const char* name, DBTYPE type, int size, std::size_t offset, std::size_t bytes)
    {
        // The position in the vector is the column ordinal that binding uses.
        m_layout.push_back({name, type, size, offset, bytes});
        return *this;
    }
    DbLayout m_layout;
};

}  // namespace

// The order of calls is the column order, so inserting a call shifts the ordinal of every later
// column.
const DbLayout& DvrRecord::Layout()
{
    using R = DvrRecord;
    static const DbLayout layout = LayoutBuilder<R>()
                                       .I4("INDEX", &R::m_Index)
                                       .WStr("DVR_NAME", &R::m_DvrName)
                                       .WStr("DVR_ADDR", &R::m_DvrAddr)
                                       .WStr("DVR_MAC", &R::m_DvrMac)
                                       .WStr("LOGIN_ID", &R::m_LoginId)
                                       .WStr("LOGIN_PWD", &R::m_LoginPwd)
                                       .I4("DVR_PORT", &R::m_DvrPort)
                                       .I4("DVR_CONFIG", &R::m_DvrConfig)
                                       .WStr("DVR_DESC", &R::m_DvrDesc)
                                       .WStr("DVR_GROUP", &R::m_DvrGroup)
                                       .I2("SENSOR", &R::m_Sensor)
                                       .Done();
    return layout;
}

const DbLayout& DvrEventRecord::Layout()
{
    using R = DvrEventRecord;
    // A lambda is needed because the loop over the four actions cannot be written as one chained
    // expression.
    static const DbLayout layout = [] {
        // Row k names the five columns of m_Action[k]. The rows follow S, M, C, W, matching
        // DvrEventKind values 0 to 3.
        static const char* const names[4][5] = {
            {"S_VIEW", "S_DURATION", "S_BEEP", "S_EXE", "S_PARAM"},
            {"M_VIEW", "M_DURATION", "M_BEEP", "M_EXE", "M_PARAM"},
            {"C_VIEW", "C_DURATION", "C_BEEP", "C_EXE", "C_PARAM"},
            {"W_VIEW", "W_DURATION", "W_BEEP", "W_EXE", "W_PARAM"},
        };
        // offsetof is defined only for standard-layout types, and the loop below relies on it for
        // DvrEventAction's members.
        static_assert(std::is_standard_layout_v<DvrEventAction>);
        LayoutBuilder<R> b;
        b.WStr("DVR_MAC", &R::m_DvrMac);
        // This is the offset of m_Action[0]. Each later action follows at a multiple of
        // sizeof(DvrEventAction).
        const std::size_t actions = LayoutBuilder<R>::OffsetOf(&R::m_Action);
        for (std::size_t k = 0; k < 4; ++k) {
            // For example, the video-loss action (k = 2) starts two action sizes past m_Action[0].
            const std::size_t base = actions + k * sizeof(DvrEventAction);
            // m_Exe holds 512 bytes, which is 256 units, and leaving out the terminator gives
            // width 255. m_Param has the same size, so it shares this width.
            constexpr int textWidth = static_cast<int>(sizeof(DvrEventAction::m_Exe) / sizeof(char16_t)) - 1;
            // Each action adds five columns, so the table has 21 columns: DVR_MAC plus 4 × 5.
            b.At(names[k][0], DBTYPE_UI1, 1, base + offsetof(DvrEventAction, m_View), 1)
                .At(names[k][1], DBTYPE_I4, 4, base + offsetof(DvrEventAction, m_Duration), 4)
                .At(names[k][2], DBTYPE_UI1, 1, base + offsetof(DvrEventAction, m_Beep), 1)
                .At(names[k][3], DBTYPE_WSTR, textWidth, base + offsetof(DvrEventAction, m_Exe), sizeof(DvrEventAction::m_Exe))
                .At(names[k][4], DBTYPE_WSTR, textWidth, base + offsetof(DvrEventAction, m_Param), sizeof(DvrEventAction::m_Param));
        }
        return b.Done();
    }();
    return layout;
}

// This is the table named by a DVR's MAC text. Its columns are bound in the order listed here.
const DbLayout& CameraRecord::Layout()
{
    using R = CameraRecord;
    static const DbLayout layout = LayoutBuilder<R>()
                                       .I4("INDEX", &R::m_Index)
                                       .WStr("DVR_MAC", &R::m_DvrMac)
                                       .WStr("CAMERA_NAME", &R::m_CameraName)
                                       .WStr("CAMERA_DESC", &R::m_CameraDesc)
                                       .Done();
    return layout;
}

const DbLayout& FavoriteRecord::Layout()
{
    using R = FavoriteRecord;
    // FAV_IMG and FAV_DESC use the full 255-unit width of their 256-unit arrays.
    static const DbLayout layout = LayoutBuilder<R>()
                                       .I4("INDEX", &R::m_Index)
                                       .WStr("FAV_NAME", &R::m_FavName)
                                       .WStr("FAV_IMG", &R::m_FavImg)
                                       .WStr("FAV_DESC", &R::m_FavDesc)
                                       .Done();
    return layout;
}

const DbLayout& FavCameraRecord::Layout()
{
    using R = FavCameraRecord;
    // These columns serve the indexed FAV_<n> tables. DVR_MAC lies between two int32 fields, so
    // its offset comes from the probe and is not counted by hand.
    static const DbLayout layout = LayoutBuilder<R>()
                                       .I4("INDEX", &R::m_Index)
                                       .I4("DVR_INDEX", &R::m_DvrIndex)
                                       .WStr("DVR_MAC", &R::m_DvrMac)
                                       .I4("CAM_ID", &R::m_CamId)
                                       .I4("POS_X", &R::m_PosX)
                                       .I4("POS_Y", &R::m_PosY)
                                       .I4("CAM_TYPE", &R::m_CamType)
                                       .I4("CAM_IMG", &R::m_CamImg)
                                       .WStr("CAM_NAME", &R::m_CamName)
                                       .Done();
    return layout;
}

const DbLayout& UserRecord::Layout()
{
    using R = UserRecord;
    // USER_PWD gets width 128 from its 129-unit array.
    static const DbLayout layout = LayoutBuilder<R>()
                                       .I4("INDEX", &R::m_Index)
                                       .WStr("USER_NAME", &R::m_UserName)
                                       .WStr("USER_ID", &R::m_UserId)
                                       .WStr("USER_PWD", &R::m_UserPwd)
                                       .I4("USER_LEVEL", &R::m_UserLevel)
                                       .WStr("USER_DESC", &R::m_UserDesc)
                                       .I4("MAIN", &R::m_Main)
                                       .I4("EVENT", &R::m_Event)
                                       .I4("EXT1", &R::m_Ext1)
                                       .I4("EXT2", &R::m_Ext2)
                                       .I4("ROT0", &R::m_Rot0)
                                       .I4("ROT1", &R::m_Rot1)
                                       .I4("ROT2", &R::m_Rot2)
                                       .Done();
    return layout;
}

const DbLayout& UserDvrRecord::Layout()
{
    using R = UserDvrRecord;
    static const DbLayout layout = LayoutBuilder<R>()
                                       .I4("DVR_INDEX", &R::m_DvrIndex)
                                       .WStr("DVR_MAC", &R::m_DvrMac)
                                       .I4("DVR_ORDER", &R::m_DvrOrder)
                                       .Done();
    return layout;
}

const DbLayout& UserFavRecord::Layout()
{
    using R = UserFavRecord;
    static const DbLayout layout = LayoutBuilder<R>()
                                       .I4("FAV_INDEX", &R::m_FavIndex)
                                       .WStr("FAV_NAME", &R::m_FavName)
                                       .WStr("FAV_IMG", &R::m_FavImg)
                                       .I4("FAV_ORDER", &R::m_FavOrder)
                                       .Done();
    return layout;
}

const DbLayout& UserRotRecord::Layout()
{
    using R = UserRotRecord;
    // This layout has only two columns, an index and a 32-unit name.
    static const DbLayout layout = LayoutBuilder<R>().I4("ROT_INDEX", &R::m_RotIndex).WStr("ROT_NAME", &R::m_RotName).Done();
    return layout;
}

const DbLayout& RotationRecord::Layout()
{
    using R = RotationRecord;
    static const DbLayout layout = LayoutBuilder<R>().I4("INDEX", &R::m_Index).WStr("POINT_NAME", &R::m_PointName).Done();
    return layout;
}

const DbLayout& RotationPointRecord::Layout()
{
    using R = RotationPointRecord;
    static const DbLayout layout = LayoutBuilder<R>()
                                       .I4("INDEX", &R::m_Index)
                                       .I4("DVRFAV", &R::m_DvrFav)
                                       .I4("CAM_ID", &R::m_CamId)
                                       .I4("TYPE", &R::m_Type)
                                       .I4("TIME", &R::m_Time)
                                       .Done();
    return layout;
}

const DbLayout& OptionRecord::Layout()
{
    using R = OptionRecord;
    // LANGUAGE, IMAGE and CAPTURE_DIR are bound as raw bytes, so their widths equal the array
    // sizes: 256, 16 and 256.
    static const DbLayout layout = LayoutBuilder<R>()
                                       .Bytes("LANGUAGE", &R::m_Language)
                                       .UI1("AUTOLOGON", &R::m_AutoLogon)
                                       .Bytes("IMAGE", &R::m_Image)
                                       .UI1("DATE_FMT", &R::m_DateFmt)
                                       .UI1("TIME_FMT", &R::m_TimeFmt)
                                       .UI1("CAPTURE", &R::m_Capture)
                                       .Bytes("CAPTURE_DIR", &R::m_CaptureDir)
                                       .UI1("DIRECTX9", &R::m_DirectX9)
                                       .UI1("LIVEUPDATE", &R::m_LiveUpdate)
                                       .UI1("SAVE_AAC", &R::m_SaveAac)
                                       .Done();
    return layout;
}

const DbLayout& UserModeRecord::Layout()
{
    using R = UserModeRecord;
    // The six int32 columns come before the four one-byte columns, as in the record.
    static const DbLayout layout = LayoutBuilder<R>()
                                       .I4("USER_IDX", &R::m_UserIdx)
                                       .I4("FUNC_MODE", &R::m_FuncMode)
                                       .I4("SPLIT_MODE", &R::m_SplitMode)
                                       .I4("DVRFAV_IDX", &R::m_DvrFavIdx)
                                       .I4("SELECT_SCREEN", &R::m_SelectScreen)
                                       .I4("SPLIT_SCREEN", &R::m_SplitScreen)
                                       .UI1("DVRFAV_TYPE", &R::m_DvrFavType)
                                       .UI1("ROT_0", &R::m_Rot0)
                                       .UI1("ROT_1", &R::m_Rot1)
                                       .UI1("ROT_2", &R::m_Rot2)
                                       .Done();
    return layout;
}

const DbLayout& EventListRecord::Layout()
{
    using R = EventListRecord;
    // A lambda is used again so the loop over the disk arrays can run between the chained calls.
    static const DbLayout layout = [] {
        LayoutBuilder<R> b;
        b.I4("INDEX", &R::m_Index)
            .Date("LOCAL_DATE", &R::m_LocalDate)
            .Date("LOCAL_TIME", &R::m_LocalTime)
            .Date("REMOTE_DATE", &R::m_RemoteDate)
            .Date("REMOTE_TIME", &R::m_RemoteTime)
            .I2("EVENT_TYPE", &R::m_EventType)
            .I2("HW_MODEL", &R::m_HwModel)
            .UI1("SW_VERSION", &R::m_SwVersion)
            .UI1("SW_VERPATCH", &R::m_SwVerPatch)
            .UI1("SYSTEM_REV", &R::m_SystemRev)
            .Bytes("DVR_MAC", &R::m_DvrMac)
            .Bytes("TEMPERATURE", &R::m_Temperature)
            .UI1("FAN_STATUS", &R::m_FanStatus)
            .I4("DEVICE_STATUS", &R::m_DeviceStatus)
            .I2("CAMERA_STATUS", &R::m_CameraStatus)
            .I2("MOTION_CHANNEL", &R::m_MotionChannel)
            .I2("SENSOR_CHANNEL", &R::m_SensorChannel)
            .I2("RECORD_VIDEO", &R::m_RecordVideo)
            .I2("RECORD_AUDIO", &R::m_RecordAudio)
            .UI1("HDD_STATUS", &R::m_HddStatus)
            .UI1("HDD_STATUS_ALT", &R::m_HddStatusAlt)
            .UI1("HDD_SMART", &R::m_HddSmart)
            .UI1("HDD_ERROR", &R::m_HddError);
        // disks[a][i] names element i of arrays[a], so the rows must stay in the same order as the
        // array list below.
        static const char* const disks[4][4] = {
            {"INT_HDD1_SIZE", "INT_HDD2_SIZE", "INT_HDD3_SIZE", "INT_HDD4_SIZE"},
            {"EXT_HDD1_SIZE", "EXT_HDD2_SIZE", "EXT_HDD3_SIZE", "EXT_HDD4_SIZE"},
            {"INT_HDD1_FREE", "INT_HDD2_FREE", "INT_HDD3_FREE", "INT_HDD4_FREE"},
            {"EXT_HDD1_FREE", "EXT_HDD2_FREE", "EXT_HDD3_FREE", "EXT_HDD4_FREE"},
        };
        // These are pointers to the four 4-element int16 members, in the order of the rows of
        // disks.
        std::int16_t(R::*const arrays[4])[4] = {&R::m_IntHddSize, &R::m_ExtHddSize, &R::m_IntHddFree, &R::m_ExtHddFree};
        // This adds 16 columns, one whole array before the next: INT_HDD1_SIZE to INT_HDD4_SIZE,
        // then EXT_HDD1_SIZE and so on.
        for (std::size_t a = 0; a < 4; ++a) {
            for (std::size_t i = 0; i < 4; ++i)
                b.I2At(disks[a][i], arrays[a], i);
        }
        // The last two columns follow the disk columns, because ordinals are given by the order in
        // which they are added.
        b.WStr("EVENT_DESC", &R::m_EventDesc).UI1("SENSOR_PORT", &R::m_SensorPort);
        return b.Done();
    }();
    return layout;
}

const DbLayout& DvrLogRecord::Layout()
{
    using R = DvrLogRecord;
    // LOG_DATE and LOG_TIME are separate date columns, and MSEC is an int16 beside them.
    static const DbLayout layout = LayoutBuilder<R>()
                                       .I4("LEVEL", &R::m_Level)
                                       .I4("TYPE", &R::m_Type)
                                       .I2("VALUE", &R::m_Value)
                                       .Date("LOG_DATE", &R::m_LogDate)
                                       .Date("LOG_TIME", &R::m_LogTime)
                                       .I2("MSEC", &R::m_Msec)
                                       .WStr("DATA", &R::m_Data)
                                       .Done();
    return layout;
}

const DbLayout& ClientLogRecord::Layout()
{
    using R = ClientLogRecord;
    // In this record LOG_MSEC is an int32, unlike DvrLogRecord's int16 MSEC, and LOG_MAC has width
    // 6.
    static const DbLayout layout = LayoutBuilder<R>()
                                       .Date("LOG_DATE", &R::m_LogDate)
                                       .Date("LOG_TIME", &R::m_LogTime)
                                       .I4("LOG_MSEC", &R::m_LogMsec)
                                       .WStr("LOG_TYPE", &R::m_LogType)
                                       .WStr("LOG_ID", &R::m_LogId)
                                       .WStr("LOG_NAME", &R::m_LogName)
                                       .WStr("LOG_DVR", &R::m_LogDvr)
                                       .WStr("LOG_IP", &R::m_LogIp)
                                       .WStr("LOG_MAC", &R::m_LogMac)
                                       .WStr("LOG_DESC", &R::m_LogDesc)
                                       .WStr("LOG_REMARK", &R::m_LogRemark)
                                       .Done();
    return layout;
}
