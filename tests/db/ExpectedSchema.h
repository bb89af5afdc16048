// The tables as the program must create them, written out column by column
// (kind: I4, I2, UI1, DATE, W<n> text of n characters, B<n> binary of n bytes).
#pragma once

#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// Gives the column list each table must have, in ordinal order, for tests that read files straight
// through SQLite. ExpectedColumns looks a table name up in a fixed map. It first maps per-entity
// names such as CAMERA_00A1B2 or POINT_4 to their shared prefix entry, then splits the entry's
// text into ExpectedColumn values of name, kind and width. A test pairs position k in the list
// with the value it put into the k-th field.
struct ExpectedColumn {
    QString name;
    QString kind;  // "I4", "I2", "UI1", "DATE", "W", "B"
    int size;      // width of W and B columns
};

// Returns an empty list for a table the map does not hold: value() gives an empty string, and
// SkipEmptyParts leaves nothing to split.
inline QList<ExpectedColumn> ExpectedColumns(const QString& table)
{
    // Within each entry the column order is the ordinal order in the file; the round-trip test
    // compares by position, so reordering an entry breaks it.
    static const QMap<QString, QString> schema = {
        {"DVR_TABLE", "INDEX I4, DVR_NAME W32, DVR_ADDR W32, DVR_MAC W6, LOGIN_ID W8, LOGIN_PWD W8, DVR_PORT I4, DVR_CONFIG I4, "
                      "DVR_DESC W255, DVR_GROUP W255, SENSOR I2"},
        {"DVREVENT_TABLE", "DVR_MAC W6, S_VIEW UI1, S_DURATION I4, S_BEEP UI1, S_EXE W255, S_PARAM W255, "
                           "M_VIEW UI1, M_DURATION I4, M_BEEP UI1, M_EXE W255, M_PARAM W255, "
                           "C_VIEW UI1, C_DURATION I4, C_BEEP UI1, C_EXE W255, C_PARAM W255, "
                           "W_VIEW UI1, W_DURATION I4, W_BEEP UI1, W_EXE W255, W_PARAM W255"},
        {"USER_TABLE", "INDEX I4, USER_NAME W32, USER_ID W32, USER_PWD W128, USER_LEVEL I4, USER_DESC W255, MAIN I4, EVENT I4, "
                       "EXT1 I4, EXT2 I4, ROT0 I4, ROT1 I4, ROT2 I4"},
        {"FAVORITE_TABLE", "INDEX I4, FAV_NAME W32, FAV_IMG W255, FAV_DESC W255"},
        {"ROTATION_TABLE", "INDEX I4, POINT_NAME W32"},
        {"OPTION_TABLE", "LANGUAGE B256, AUTOLOGON UI1, IMAGE B16, DATE_FMT UI1, TIME_FMT UI1, CAPTURE UI1, CAPTURE_DIR B256, "
                         "DIRECTX9 UI1, LIVEUPDATE UI1, SAVE_AAC UI1"},
        {"USER_MODE_TABLE", "USER_IDX I4, FUNC_MODE I4, SPLIT_MODE I4, DVRFAV_IDX I4, SELECT_SCREEN I4, SPLIT_SCREEN I4, "
                            "DVRFAV_TYPE UI1, ROT_0 UI1, ROT_1 UI1, ROT_2 UI1"},
        {"CAMERA_", "INDEX I4, DVR_MAC W6, CAMERA_NAME W32, CAMERA_DESC W255"},
        {"FAV_", "INDEX I4, DVR_INDEX I4, DVR_MAC W6, CAM_ID I4, POS_X I4, POS_Y I4, CAM_TYPE I4, CAM_IMG I4, CAM_NAME W32"},
        {"USERDVR_", "DVR_INDEX I4, DVR_MAC W6, DVR_ORDER I4"},
        {"USERFAV_", "FAV_INDEX I4, FAV_NAME W32, FAV_IMG W255, FAV_ORDER I4"},
        {"USERROT_", "ROT_INDEX I4, ROT_NAME W32"},
        {"POINT_", "INDEX I4, DVRFAV I4, CAM_ID I4, TYPE I4, TIME I4"},
        {"EVENT_LIST_TABLE", "INDEX I4, LOCAL_DATE DATE, LOCAL_TIME DATE, REMOTE_DATE DATE, REMOTE_TIME DATE, EVENT_TYPE I2, "
                             "HW_MODEL I2, SW_VERSION UI1, SW_VERPATCH UI1, SYSTEM_REV UI1, DVR_MAC B3, TEMPERATURE B3, "
                             "FAN_STATUS UI1, DEVICE_STATUS I4, CAMERA_STATUS I2, MOTION_CHANNEL I2, SENSOR_CHANNEL I2, "
                             "RECORD_VIDEO I2, RECORD_AUDIO I2, HDD_STATUS UI1, HDD_STATUS_ALT UI1, HDD_SMART UI1, HDD_ERROR UI1, "
                             "INT_HDD1_SIZE I2, INT_HDD2_SIZE I2, INT_HDD3_SIZE I2, INT_HDD4_SIZE I2, "
                             "EXT_HDD1_SIZE I2, EXT_HDD2_SIZE I2, EXT_HDD3_SIZE I2, EXT_HDD4_SIZE I2, "
                             "INT_HDD1_FREE I2, INT_HDD2_FREE I2, INT_HDD3_FREE I2, INT_HDD4_FREE I2, "
                             "EXT_HDD1_FREE I2, EXT_HDD2_FREE I2, EXT_HDD3_FREE I2, EXT_HDD4_FREE I2, EVENT_DESC W255, SENSOR_PORT UI1"},
        {"KUV_LOG_TABLE", "LOG_DATE DATE, LOG_TIME DATE, LOG_MSEC I4, LOG_TYPE W16, LOG_ID W32, LOG_NAME W32, LOG_DVR W32, "
                          "LOG_IP W32, LOG_MAC W6, LOG_DESC W255, LOG_REMARK W255"},
        {"SYSTEM_LOG", "LEVEL I4, TYPE I4, VALUE I2, LOG_DATE DATE, LOG_TIME DATE, MSEC I2, DATA W46"},
        {"EVENT_LOG", "LEVEL I4, TYPE I4, VALUE I2, LOG_DATE DATE, LOG_TIME DATE, MSEC I2, DATA W46"},
    };
    QString key = table;
    // Per-entity tables share one entry keyed by prefix. Each prefix needs its underscore:
    // FAVORITE_TABLE starts with FAV but not FAV_, and USER_TABLE or USER_MODE_TABLE match none of
    // them, so they keep their own entries.
    static const QRegularExpression entity(QStringLiteral("^(CAMERA_|FAV_|USERDVR_|USERFAV_|USERROT_|POINT_)"));
    const QRegularExpressionMatch m = entity.match(table);
    if (m.hasMatch())
        key = m.captured(1);
    QList<ExpectedColumn> columns;
    // Every part must be "NAME KIND" with one space, as every entry is written, because nk[1] is
    // read without a check.
    for (const QString& part : schema.value(key).split(QStringLiteral(", "), Qt::SkipEmptyParts)) {
        const QStringList nk = part.split(QLatin1Char(' '));
        const QString kind = nk[1];
        // W and B carry their width after the letter: "DVR_NAME W32" becomes {DVR_NAME, W, 32} and
        // "LANGUAGE B256" becomes {LANGUAGE, B, 256}. Other kinds keep their whole text with width
        // 0, and DATE, starting with D, is not taken for a width kind.
        if (kind.startsWith(QLatin1Char('W')) || kind.startsWith(QLatin1Char('B')))
            columns.append({nk[0], kind.left(1), kind.mid(1).toInt()});
        else
            columns.append({nk[0], kind, 0});
    }
    return columns;
}
