// The records of every table: one row each, fields in the table's column
// order, with the layout that binds each column (by ordinal) to its field and
// with which the table is created. Texts are zero-terminated UTF-16 arrays of
// the column's width + 1; use FieldText / SetFieldText to read and fill them.
#pragma once

#include "db/DbDefs.h"
#include "platform/COleDateTime.h"

#include <QString>
#include <cstdint>
#include <cstddef>

// Database files (in the data folder).
inline constexpr char MAIN_DB_FILE[] = "KUVDVRDB.MDB";
inline constexpr char WORK_DB_FILE[] = "KUVDVRDBK.MDB";
inline constexpr char EVENT_DB_FILE[] = "KUVEVENT.MDB";
inline constexpr char LOG_DB_FILE[] = "KUVLOG.MDB";

// Fixed table names.
inline constexpr char DVR_TABLE[] = "DVR_TABLE";
inline constexpr char DVREVENT_TABLE[] = "DVREVENT_TABLE";
inline constexpr char USER_TABLE[] = "USER_TABLE";
inline constexpr char FAVORITE_TABLE[] = "FAVORITE_TABLE";
inline constexpr char ROTATION_TABLE[] = "ROTATION_TABLE";
inline constexpr char OPTION_TABLE[] = "OPTION_TABLE";
inline constexpr char USER_MODE_TABLE[] = "USER_MODE_TABLE";
inline constexpr char EVENT_LIST_TABLE[] = "EVENT_LIST_TABLE";
inline constexpr char KUV_LOG_TABLE[] = "KUV_LOG_TABLE";
inline constexpr char SYSTEM_LOG[] = "SYSTEM_LOG";
inline constexpr char EVENT_LOG[] = "EVENT_LOG";

// How a table class finds its file and table (see CDbTable).
enum class DbOpenKind {
    Main,         // a fixed table of the main file or its work copy
    MainIndexed,  // a table of the main file or work copy named by an INDEX
    MainMac,      // a table of the main file or work copy named by a MAC text
    OwnFile,      // a fixed table of a file of its own
    AnyFile,      // a table of a file its user names (per-DVR log databases)
};

// Text of a zero-terminated UTF-16 field of `capacity` units, at most
// maxChars of them (never ending inside a surrogate pair).
QString LoadFieldText(const char16_t* field, std::size_t capacity, std::size_t maxChars = SIZE_MAX);
// Fills a UTF-16 field of `capacity` units with at most capacity - 1 units of
// text (never splitting a surrogate pair) and zeroes the rest.
void StoreFieldText(char16_t* field, std::size_t capacity, const QString& text);

template <std::size_t N>
QString FieldText(const char16_t (&field)[N])
{
    return LoadFieldText(field, N);
}

template <std::size_t N>
void SetFieldText(char16_t (&field)[N], const QString& text)
{
    StoreFieldText(field, N, text);
}

struct DvrRecord {
    std::int32_t m_Index;
    char16_t m_DvrName[33];
    char16_t m_DvrAddr[33];
    char16_t m_DvrMac[7];
    char16_t m_LoginId[9];
    char16_t m_LoginPwd[9];
    std::int32_t m_DvrPort;
    std::int32_t m_DvrConfig;
    char16_t m_DvrDesc[256];
    char16_t m_DvrGroup[256];
    std::int16_t m_Sensor;

    static const DbLayout& Layout();
    static constexpr DbOpenKind kOpenKind = DbOpenKind::Main;
    static constexpr const char* kTable = DVR_TABLE;
    static constexpr const char* kDefaultStatement = "SELECT * FROM %s ORDER BY INDEX ASC";
};

// The local actions of one event kind of a DVR.
struct DvrEventAction {
    std::uint8_t m_View;       // show the camera on the event screen
    std::int32_t m_Duration;   // seconds of that view
    std::uint8_t m_Beep;       // sound a beep
    char16_t m_Exe[256];       // program to start
    char16_t m_Param[256];     // its parameters
};

// Event kinds of DvrEventRecord::m_Action, in column order (S_, M_, C_, W_).
enum DvrEventKind { DVR_EVENT_SENSOR = 0, DVR_EVENT_MOTION = 1, DVR_EVENT_VIDEO_LOSS = 2, DVR_EVENT_WARNING = 3 };

struct DvrEventRecord {
    char16_t m_DvrMac[7];
    DvrEventAction m_Action[4];

    static const DbLayout& Layout();
    static constexpr DbOpenKind kOpenKind = DbOpenKind::Main;
    static constexpr const char* kTable = DVREVENT_TABLE;
    static constexpr const char* kDefaultStatement = "SELECT * FROM %s";
};

struct CameraRecord {
    std::int32_t m_Index;
    char16_t m_DvrMac[7];
    char16_t m_CameraName[33];
    char16_t m_CameraDesc[256];

    static const DbLayout& Layout();
    static constexpr DbOpenKind kOpenKind = DbOpenKind::MainMac;
    static constexpr const char* kTable = nullptr;  // CAMERA_<mac>
    static constexpr const char* kDefaultStatement = "SELECT * FROM %s ORDER BY INDEX ASC";
};

struct FavoriteRecord {
    std::int32_t m_Index;
    char16_t m_FavName[33];
    char16_t m_FavImg[256];
    char16_t m_FavDesc[256];

    static const DbLayout& Layout();
    static constexpr DbOpenKind kOpenKind = DbOpenKind::Main;
    static constexpr const char* kTable = FAVORITE_TABLE;
    static constexpr const char* kDefaultStatement = "SELECT * FROM %s ORDER BY INDEX ASC";
};

struct FavCameraRecord {
    std::int32_t m_Index;
    std::int32_t m_DvrIndex;
    char16_t m_DvrMac[7];
    std::int32_t m_CamId;
    std::int32_t m_PosX;
    std::int32_t m_PosY;
    std::int32_t m_CamType;
    std::int32_t m_CamImg;
    char16_t m_CamName[33];

    static const DbLayout& Layout();
    static constexpr DbOpenKind kOpenKind = DbOpenKind::MainIndexed;
    static constexpr const char* kTable = nullptr;  // FAV_<n>
    static constexpr const char* kDefaultStatement = "SELECT * FROM FAV_%d ORDER BY INDEX ASC";
};

struct UserRecord {
    std::int32_t m_Index;
    char16_t m_UserName[33];
    char16_t m_UserId[33];
    char16_t m_UserPwd[129];  // a salted password hash (setup/UserPassword.h)
    std::int32_t m_UserLevel;
    char16_t m_UserDesc[256];
    std::int32_t m_Main;
    std::int32_t m_Event;
    std::int32_t m_Ext1;
    std::int32_t m_Ext2;
    std::int32_t m_Rot0;
    std::int32_t m_Rot1;
    std::int32_t m_Rot2;

    static const DbLayout& Layout();
    static constexpr DbOpenKind kOpenKind = DbOpenKind::Main;
    static constexpr const char* kTable = USER_TABLE;
    static constexpr const char* kDefaultStatement = "SELECT * FROM %s ORDER BY INDEX ASC";
};

struct UserDvrRecord {
    std::int32_t m_DvrIndex;
    char16_t m_DvrMac[7];
    std::int32_t m_DvrOrder;

    static const DbLayout& Layout();
    static constexpr DbOpenKind kOpenKind = DbOpenKind::MainIndexed;
    static constexpr const char* kTable = nullptr;  // USERDVR_<n>
    static constexpr const char* kDefaultStatement = "SELECT * FROM USERDVR_%d ORDER BY DVR_INDEX ASC";
};

struct UserFavRecord {
    std::int32_t m_FavIndex;
    char16_t m_FavName[33];
    char16_t m_FavImg[256];
    std::int32_t m_FavOrder;

    static const DbLayout& Layout();
    static constexpr DbOpenKind kOpenKind = DbOpenKind::MainIndexed;
    static constexpr const char* kTable = nullptr;  // USERFAV_<n>
    static constexpr const char* kDefaultStatement = "SELECT * FROM USERFAV_%d ORDER BY FAV_INDEX ASC";
};

struct UserRotRecord {
    std::int32_t m_RotIndex;
    char16_t m_RotName[33];

    static const DbLayout& Layout();
    static constexpr DbOpenKind kOpenKind = DbOpenKind::MainIndexed;
    static constexpr const char* kTable = nullptr;  // USERROT_<n>
    static constexpr const char* kDefaultStatement = "SELECT * FROM USERROT_%d ORDER BY ROT_INDEX ASC";
};

struct RotationRecord {
    std::int32_t m_Index;
    char16_t m_PointName[33];  // the rotation's name

    static const DbLayout& Layout();
    static constexpr DbOpenKind kOpenKind = DbOpenKind::Main;
    static constexpr const char* kTable = ROTATION_TABLE;
    static constexpr const char* kDefaultStatement = "SELECT * FROM %s ORDER BY INDEX ASC";
};

struct RotationPointRecord {
    std::int32_t m_Index;
    std::int32_t m_DvrFav;
    std::int32_t m_CamId;
    std::int32_t m_Type;
    std::int32_t m_Time;

    static const DbLayout& Layout();
    static constexpr DbOpenKind kOpenKind = DbOpenKind::MainIndexed;
    static constexpr const char* kTable = nullptr;  // POINT_<n>
    static constexpr const char* kDefaultStatement = "SELECT * FROM POINT_%d ORDER BY INDEX ASC";
};

// Also the program-wide options (LANGUAGE and CAPTURE_DIR hold
// zero-terminated text in the system code page).
struct OptionRecord {
    char m_Language[256];
    std::uint8_t m_AutoLogon;
    std::uint8_t m_Image[16];
    std::uint8_t m_DateFmt;
    std::uint8_t m_TimeFmt;
    std::uint8_t m_Capture;
    char m_CaptureDir[256];
    std::uint8_t m_DirectX9;
    std::uint8_t m_LiveUpdate;
    std::uint8_t m_SaveAac;

    static const DbLayout& Layout();
    static constexpr DbOpenKind kOpenKind = DbOpenKind::Main;
    static constexpr const char* kTable = OPTION_TABLE;
    static constexpr const char* kDefaultStatement = "SELECT * FROM %s";
};

struct UserModeRecord {
    std::int32_t m_UserIdx;
    std::int32_t m_FuncMode;
    std::int32_t m_SplitMode;
    std::int32_t m_DvrFavIdx;
    std::int32_t m_SelectScreen;
    std::int32_t m_SplitScreen;
    std::uint8_t m_DvrFavType;
    std::uint8_t m_Rot0;
    std::uint8_t m_Rot1;
    std::uint8_t m_Rot2;

    static const DbLayout& Layout();
    static constexpr DbOpenKind kOpenKind = DbOpenKind::MainIndexed;
    static constexpr const char* kTable = USER_MODE_TABLE;  // opened for one user INDEX
    static constexpr const char* kDefaultStatement = "SELECT * FROM %s WHERE USER_IDX = %d";
};

struct EventListRecord {
    std::int32_t m_Index;
    COleDateTime m_LocalDate;
    COleDateTime m_LocalTime;
    COleDateTime m_RemoteDate;
    COleDateTime m_RemoteTime;
    std::int16_t m_EventType;
    std::int16_t m_HwModel;
    std::uint8_t m_SwVersion;
    std::uint8_t m_SwVerPatch;
    std::uint8_t m_SystemRev;
    std::uint8_t m_DvrMac[3];       // last three MAC octets
    std::uint8_t m_Temperature[3];
    std::uint8_t m_FanStatus;
    std::int32_t m_DeviceStatus;
    std::int16_t m_CameraStatus;
    std::int16_t m_MotionChannel;
    std::int16_t m_SensorChannel;
    std::int16_t m_RecordVideo;
    std::int16_t m_RecordAudio;
    std::uint8_t m_HddStatus;
    std::uint8_t m_HddStatusAlt;
    std::uint8_t m_HddSmart;
    std::uint8_t m_HddError;
    std::int16_t m_IntHddSize[4];   // INT_HDD1_SIZE .. INT_HDD4_SIZE
    std::int16_t m_ExtHddSize[4];
    std::int16_t m_IntHddFree[4];
    std::int16_t m_ExtHddFree[4];
    char16_t m_EventDesc[256];
    std::uint8_t m_SensorPort;

    static const DbLayout& Layout();
    static constexpr DbOpenKind kOpenKind = DbOpenKind::OwnFile;
    static constexpr const char* kFile = EVENT_DB_FILE;
    static constexpr const char* kTable = EVENT_LIST_TABLE;
    static constexpr const char* kDefaultStatement = "SELECT * FROM %s ORDER BY LOCAL_DATE ASC, LOCAL_TIME ASC, INDEX ASC";
};

struct DvrLogRecord {
    std::int32_t m_Level;
    std::int32_t m_Type;
    std::int16_t m_Value;
    COleDateTime m_LogDate;
    COleDateTime m_LogTime;
    std::int16_t m_Msec;
    char16_t m_Data[47];

    static const DbLayout& Layout();
    static constexpr DbOpenKind kOpenKind = DbOpenKind::AnyFile;
    static constexpr const char* kTable = nullptr;  // SYSTEM_LOG or EVENT_LOG
    static constexpr const char* kDefaultStatement = "SELECT * FROM %s ORDER BY LOG_DATE ASC, LOG_TIME ASC, MSEC ASC";
};

struct ClientLogRecord {
    COleDateTime m_LogDate;
    COleDateTime m_LogTime;
    std::int32_t m_LogMsec;
    char16_t m_LogType[17];
    char16_t m_LogId[33];
    char16_t m_LogName[33];
    char16_t m_LogDvr[33];
    char16_t m_LogIp[33];
    char16_t m_LogMac[7];
    char16_t m_LogDesc[256];
    char16_t m_LogRemark[256];

    static const DbLayout& Layout();
    static constexpr DbOpenKind kOpenKind = DbOpenKind::OwnFile;
    static constexpr const char* kFile = LOG_DB_FILE;
    static constexpr const char* kTable = KUV_LOG_TABLE;
    static constexpr const char* kDefaultStatement = "SELECT * FROM %s ORDER BY LOG_DATE ASC, LOG_TIME ASC, LOG_MSEC ASC";
};
