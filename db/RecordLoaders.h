// One value of one row, read by the row's key: names for captions and titles,
// a DVR's MAC text and group, the INDEX of a rotation by its name. Each loader
// opens the table, reads the first matching row and closes again. A missing
// file, table or row gives the "not found" result: an empty text, or -1.
// workCopy reads KUVDVRDBK.MDB (the copy the setup pages edit) instead of
// KUVDVRDB.MDB. Any thread.
#pragma once

#include <QString>

// DVR_TABLE.
QString LoadDvrName(int dvrIndex, bool workCopy = false);
// In upper case.
QString LoadDvrMac(int dvrIndex, bool workCopy = false);
QString LoadDvrGroup(int dvrIndex, bool workCopy = false);
// FAVORITE_TABLE.
QString LoadFavoriteName(int favoriteIndex, bool workCopy = false);
// The camera's name in the DVR's camera table (main file).
QString LoadCameraName(int cameraIndex, int dvrIndex);
// CAMERA_<mac>; a MAC text that is not six hexadecimal digits names no table.
QString LoadCameraNameByMac(int cameraIndex, const QString& macText, bool workCopy = false);
// ROTATION_TABLE: the rotation's name, and the INDEX of the first rotation of
// that name (-1 when none).
QString LoadRotationName(int rotationIndex, bool workCopy = false);
int FindRotationByName(const QString& rotationName, bool workCopy = false);
