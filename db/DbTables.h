// The table classes, one per table; each differs from the others only in its
// record (db/DbRecords.h).
#pragma once

#include "db/CDbTable.h"

using CDvrTable = CDbTable<DvrRecord>;
using CDvrEventTable = CDbTable<DvrEventRecord>;
using CCameraTable = CDbTable<CameraRecord>;
using CFavoriteTable = CDbTable<FavoriteRecord>;
using CFavCameraTable = CDbTable<FavCameraRecord>;
using CUserTable = CDbTable<UserRecord>;
using CUserDvrTable = CDbTable<UserDvrRecord>;
using CUserFavTable = CDbTable<UserFavRecord>;
using CUserRotTable = CDbTable<UserRotRecord>;
using CRotationTable = CDbTable<RotationRecord>;
using CRotationPointTable = CDbTable<RotationPointRecord>;
using COptionTable = CDbTable<OptionRecord>;
using CUserModeTable = CDbTable<UserModeRecord>;
using CEventListTable = CDbTable<EventListRecord>;
using CDvrLogTable = CDbTable<DvrLogRecord>;
using CClientLogTable = CDbTable<ClientLogRecord>;
