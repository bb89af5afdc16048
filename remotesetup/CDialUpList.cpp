/*
 * Builds the dial-number list from the shared slot-text list by passing CSlotTextList one
 * description of its two columns, its entries, its allowed characters and its text accessors.
 */
#include "remotesetup/CDialUpList.h"

#include "remotesetup/EventSlotText.h"

#include "dvrlib/DvrCameraConfig.h"

namespace {

const CSlotTextList::SlotKind kDialSlots = {
    {{4027, "No", 34, 34}, {4029, "Dial Number", 172, 172}},
    DvrCameraConfig::kDialNumbers,
    EventSlotText::kDialChars,
    true,
    5501,
    EventSlotText::DialNumber,
    EventSlotText::StoreDialNumber,
};

}  // namespace

CDialUpList::CDialUpList(QWidget* parent) : CSlotTextList(kDialSlots, parent) {}
