// The alarm-server list's five addresses: packing, replacing, adding,
// refusing duplicates and removing.
#include "remotesetup/IpAddressSlots.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// Holds the five addresses in a local array; Fields hands out a pointer to each element, so the
// functions under test write straight into values.
struct Slots {
    std::array<DWORD, 5> values{};
    IpAddressFields Fields() { return {&values[0], &values[1], &values[2], &values[3], &values[4]}; }
};

TEST(IpAddressSlots, PackAndCommit)
{
    constexpr DWORD A = 0x0A000001, B = 0x0A000002, C = 0x0A000003, D = 0x0A000004, E = 0x0A000005,
                    F = 0xC0A80001;
    // In the cases, changed is the row that ends up holding the result, or -1 when nothing moves:
    // a duplicate, the same address, clearing an empty row, or row 5. For example, F committed to
    // empty row 4 lands in row 2, the first empty one.
    struct Case {
        const char* what;
        std::array<DWORD, 5> before;
        int row;
        DWORD address;
        std::array<DWORD, 5> after;
        int changed;
    } cases[] = {
        {"replace", {A, B, C, 0, 0}, 1, F, {A, F, C, 0, 0}, 1},
        {"duplicate of another row", {A, B, C, 0, 0}, 1, C, {A, B, C, 0, 0}, -1},
        {"same address again", {A, B, C, 0, 0}, 1, B, {A, B, C, 0, 0}, -1},
        {"empty row fills the first empty", {A, B, 0, 0, 0}, 4, F, {A, B, F, 0, 0}, 2},
        {"full list: the last row replaced", {A, B, C, D, E}, 4, F, {A, B, C, D, F}, 4},
        {"duplicate into an empty row", {A, B, 0, 0, 0}, 3, A, {A, B, 0, 0, 0}, -1},
        {"clear row 2 of four", {A, B, C, D, 0}, 1, 0, {A, C, D, 0, 0}, 1},
        {"clear the last", {A, B, C, D, 0}, 3, 0, {A, B, C, 0, 0}, 3},
        {"clear an empty row", {A, 0, 0, 0, 0}, 2, 0, {A, 0, 0, 0, 0}, -1},
        {"row out of range", {A, 0, 0, 0, 0}, 5, F, {A, 0, 0, 0, 0}, -1},
    };
    for (const Case& c : cases) {
        // A fresh Slots for each case, so no case sees another's writes.
        Slots s;
        s.values = c.before;
        EXPECT_EQ(CommitAddressSlot(s.Fields(), c.row, c.address), c.changed) << c.what;
        EXPECT_EQ(s.values, c.after) << c.what;
    }

    // Servers only in rows 3 and 5 move to rows 1 and 2.
    Slots s;
    s.values = {0, 0, C, 0, E};
    // Packing moves the nonzero addresses to the front in their old order and zeroes the rest.
    PackAddressSlots(s.Fields());
    EXPECT_EQ(s.values, (std::array<DWORD, 5>{C, E, 0, 0, 0}));
}

}  // namespace
