// The E-Mail Information list of the Event Setup page: the five addresses
// the DVR sends its notifications to, each at most 39 characters (counted
// in encoded bytes).
#pragma once

#include "remotesetup/CSlotTextList.h"

class CEmailAddressList : public CSlotTextList {
public:
    explicit CEmailAddressList(QWidget* parent = nullptr);
};
