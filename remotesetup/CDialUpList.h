// The Dial-Up Information list of the Event Setup page: the three numbers
// the DVR dials, each at most 23 digits and commas; other characters are
// removed as they are typed.
#pragma once

#include "remotesetup/CSlotTextList.h"

class CDialUpList : public CSlotTextList {
public:
    explicit CDialUpList(QWidget* parent = nullptr);
};
