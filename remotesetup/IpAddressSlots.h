// The five alarm-server addresses of the System Setup page's IP list, kept
// packed at the top: the list edits them through pointers to the five
// fields of the system part (0 = no address).
#pragma once

#include "platform/WinTypes.h"

#include <array>

using IpAddressFields = std::array<DWORD*, 5>;

// Moves every address up into the empty fields above it, keeping their order.
void PackAddressSlots(const IpAddressFields& fields);

// A committed address for the current row. A non-zero address replaces the
// current row's address, or fills the first empty row when the current row
// is empty; an address already in the list, or a full list, changes nothing.
// 0 removes the current row and moves the later addresses up. Returns the
// first changed row, -1 when nothing changed.
int CommitAddressSlot(const IpAddressFields& fields, int currentRow, DWORD address);
