/*
 * Builds the generic slot-text list from a description of the e-mail slots: its two columns, the
 * camera part's e-mail count, and the EventSlotText reader and storer.
 */
#include "remotesetup/CEmailAddressList.h"

#include "remotesetup/EventSlotText.h"

#include "dvrlib/DvrCameraConfig.h"

namespace {

const CSlotTextList::SlotKind kEmailSlots = {
    {{4027, "No", 34, 34}, {4028, "E-Mail Address", 172, 172}},
    DvrCameraConfig::kEmails,
    EventSlotText::kEmailChars,
    false,
    5401,
    EventSlotText::EmailAddress,
    EventSlotText::StoreEmailAddress,
};

}  // namespace

CEmailAddressList::CEmailAddressList(QWidget* parent) : CSlotTextList(kEmailSlots, parent) {}
