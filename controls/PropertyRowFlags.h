// The flags a property list row carries as its item data: how its value is
// edited and shown. The high 16 bits hold the length limit of
// kPropertyLengthLimit.
#pragma once

#include "platform/WinTypes.h"

enum PropertyRowFlags : DWORD {
    kPropertyEdit = 0x1,           // typed in an edit box
    kPropertyDropDown = 0x2,       // chosen from a drop-down list the notify window fills
    kPropertyPassword = 0x4,       // shown masked, typed in a password box
    kPropertyLengthLimit = 0x8,    // the high 16 bits hold the maximum length
    kPropertyDigits = 0x10,        // digits only
    kPropertyNameEditable = 0x20,  // the keyboard may open an editor in the name column
    kPropertyBrowse = 0x40,        // a "..." button beside the edit box chooses a program
    kPropertyHeading = 0x80,       // section heading: bold light yellow
    kPropertyMac = 0x100,          // six hex digits shown as a MAC address
    kPropertyBrowseFolder = 0x200, // with kPropertyBrowse: the button chooses a folder
};

constexpr DWORD PropertyLengthOf(DWORD flags) { return flags >> 16; }
constexpr DWORD MakePropertyFlags(DWORD flags, WORD maxLength)
{
    return (flags & 0xFFFF) | kPropertyLengthLimit | (static_cast<DWORD>(maxLength) << 16);
}
