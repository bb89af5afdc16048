// The state of one of a DVR's disks in words, from its status record: size,
// free space, SMART alert, error, and in RAID-1 mode its mirror.
#pragma once

#include "dvrlib/DvrRecords.h"

#include <QString>

// Disk d (0-3 internal, 4-7 external): "N/A" when absent, else
// "<size>GB (Error)", "<size>GB (SMART Alert)" or "<size>GB (<free>GB free)".
// translated: the words of the language file, else the built-in English ones.
QString FormatDiskText(int disk, const DvrStatusRecord& status, bool translated);
// Disk d (0-3) of disks mirrored in pairs (d and d + 2), presence from the
// mirror byte: a pair shows the size and free space of its first disk, a
// healthy second disk "(RAID-1)".
QString FormatMirroredDiskText(int disk, const DvrStatusRecord& status, bool translated);
