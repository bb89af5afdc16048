// One operation-log row that the setup dialog keeps until OK: the six texts
// of the page's ClientLogEntry, when the change was made (whole seconds of
// calendar time) and the millisecond tick count the page took then.
#pragma once

#include <QString>

#include <cstdint>

struct ChangeEntry {
    QString type;
    QString dvrName;
    QString address;
    QString mac;
    QString description;
    QString remark;
    std::int64_t time = 0;   // seconds since 1970-01-01 UTC
    std::int32_t tick = 0;   // the millisecond tick count of the change
};
