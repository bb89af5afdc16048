// One row for the operation log, as a writer fills it before WriteClientLog
// adds the date, time, tick count and the user.
#pragma once

#include <QString>

#include <cstdint>

struct ClientLogEntry {
    QString m_Type;         // LOG_TYPE: the nine letters of MakeClientLogType
    QString m_DvrName;      // LOG_DVR
    QString m_Address;      // LOG_IP: the DVR's IP address or host name
    QString m_Mac;          // LOG_MAC: the DVR's MAC text
    QString m_Description;  // LOG_DESC
    QString m_Remark;       // LOG_REMARK
    std::int32_t m_ChangeTime = 0;  // not written: when the setup dialog made a change
    std::int32_t m_Spare = 0;       // not written

    // Empties the six texts and the spare value; the change time stays.
    void Clear()
    {
        m_Type.clear();
        m_DvrName.clear();
        m_Address.clear();
        m_Mac.clear();
        m_Description.clear();
        m_Remark.clear();
        m_Spare = 0;
    }
};
