// What a DVR's session connects with, as the DVR's row holds it: the
// address text, the MAC digits, the control port and the login ID and
// password. A session whose DVR row holds the same fields after the setup
// dialog stays connected; the other fields of the row (name, group,
// description, properties) change nothing on the wire.
#pragma once

#include "db/DbRecords.h"

#include <QString>

#include <optional>

struct DvrConnectionFields {
    QString address;
    QString mac;
    int port = 0;
    QString loginId;
    QString password;

    bool operator==(const DvrConnectionFields&) const = default;

    // The fields of the DVR's row in the main database or in the setup's
    // work copy; nothing when the row is missing or cannot be read.
    static std::optional<DvrConnectionFields> Read(int dvrIndex, bool workCopy);
    // The fields of a row already read.
    static DvrConnectionFields Of(const DvrRecord& row);
};
