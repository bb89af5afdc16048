// The HTML configuration report: a DVR's whole configuration block (status,
// record, camera, sensor, motion, other-event, e-mail and dial-up, display,
// network, system, user and week-schedule settings) as one page of tables
// for printing or filing. 8-bit text in the code page of the DVR's texts,
// which the page declares; lines end in a single line feed. The words are
// the built-in English ones whatever the language file says, except the
// model name. Text that comes from the DVR is HTML-escaped.
#pragma once

#include "dvrlib/DvrRecords.h"

#include <QByteArray>
#include <QString>

// The page of a block of a DVR of the model number and variant (they size
// the per-camera, per-sensor and per-output lists).
QByteArray BuildSetupReport(const DvrConfigBlock& block, int model, int variant);

// The charset name a page declares for text in the code page (an iconv
// name): the name browsers know for it.
QByteArray ReportCharsetName(const QByteArray& codePage);

// Writes the page to path; the file appears whole or not at all. False when
// the name is empty, the file cannot be created or not all of it could be
// written (error: the system's reason, empty for an empty name).
bool WriteSetupReport(const QString& path, const DvrConfigBlock& block, int model, int variant, QString* error = nullptr);
