// The names of snapshot files, built from the snapshot options.
#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>

// Bits of the snapshot options (the CAPTURE byte of the options).
enum SnapshotOption : uint8_t {
    kSnapshotJpeg = 0x01,
    kSnapshotNameTime = 0x02,
    kSnapshotNameDate = 0x04,
    kSnapshotNameMac = 0x08,
    kSnapshotNameDvr = 0x10,
    kSnapshotExistsMask = 0x60,  // Ask 0x00, Overwrite 0x20, Cancel 0x40, Indexing 0x60
    kSnapshotAutoSave = 0x80,
};

// A name part from a DVR: path separators become "_" and ".." is cut to
// ".", so the part cannot leave the snapshot folder.
QString CleanSnapshotNamePart(const QString& part);

// The full path of a snapshot: folder, then the DVR name, the MAC text, the
// date and the time as the options choose, joined with hyphens ("Untitled"
// when none), then ".JPG" or ".BMP". Empty name parts are left out.
QString ComposeSnapshotName(uint8_t options, const QString& folder, const QString& dvrName,
                            const QString& macText, const QDateTime& now);

// The first of path's base name with "(1)", "(2)", ... before the
// extension that names no existing file.
QString NextFreeSnapshotName(const QString& path);

// The save dialog's name following the chosen file type: the four
// characters from the type text's first dot (".jpg" of "JPEG Files(.jpg)")
// replace everything from the typed name's first dot on (or are appended).
// A type text without a dot leaves the name as it is.
QString SnapshotTypeHook(const QString& typedName, const QString& typeText);
