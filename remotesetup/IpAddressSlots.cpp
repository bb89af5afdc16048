/*
 * Edits a list of address fields in which 0 marks an empty slot, keeping the used slots packed at
 * the front.
 */
#include "remotesetup/IpAddressSlots.h"

void PackAddressSlots(const IpAddressFields& fields)
{
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Each empty slot pulls up the next used one: {0, A, 0, B} becomes {A, B, 0, 0}.
        if (*fields[i] != 0)
            continue;
        for (std::size_t j = i + 1; j < fields.size(); ++j) {
            if (*fields[j] != 0) {
                *fields[i] = *fields[j];
                *fields[j] = 0;
                break;
            }
        }
    }
}

int CommitAddressSlot(const IpAddressFields& fields, int currentRow, DWORD address)
{
    const int count = int(fields.size());
    if (currentRow < 0 || currentRow >= count)
        return -1;
    if (address != 0) {
        // A duplicate is refused even at the current row, so re-entering a row's own address
        // returns -1.
        for (DWORD* field : fields)
            if (*field == address)
                return -1;
        if (*fields[std::size_t(currentRow)] != 0) {
            *fields[std::size_t(currentRow)] = address;
            return currentRow;
        }
        // An empty current row takes the first empty slot instead, which keeps the list packed.
        for (int row = 0; row < count; ++row) {
            if (*fields[std::size_t(row)] == 0) {
                *fields[std::size_t(row)] = address;
                return row;
            }
        }
        return -1;
    }
    if (*fields[std::size_t(currentRow)] == 0)
        return -1;
    int row = currentRow;
    // A zero address deletes: {A, B, C, 0} at row 0 becomes {B, C, 0, 0}.
    while (row + 1 < count && *fields[std::size_t(row + 1)] != 0) {
        *fields[std::size_t(row)] = *fields[std::size_t(row + 1)];
        ++row;
    }
    *fields[std::size_t(row)] = 0;
    return currentRow;
}
