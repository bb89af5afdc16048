/*
 * Holds the capability table, with two variant rows per model, and turns a DVR's model word into a
 * pointer to its row. A model number beyond the table gets a row of zeros and a logged warning
 * instead of a null pointer.
 */
#include "services/DvrModelTable.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcModel, "kuv.setup.model")
constexpr std::int32_t kNoModel[kDvrModelColumns] = {};
}  // namespace

// cameras, audio inputs, sensors, alarm outputs, camera mask, sensor mask, alarm mask
const std::int32_t DvrModelTable[kDvrModelRows][kDvrModelColumns] = {
    {16, 8, 16, 8, 0xFFFF, 0xFFFF, 0xFF},  // 0
    {16, 8, 16, 8, 0xFFFF, 0xFFFF, 0xFF},
    {0, 0, 0, 0, 0, 0, 0},                 // 1
    {0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0},                 // 2
    {0, 0, 0, 0, 0, 0, 0},
    {16, 4, 16, 8, 0xFFFF, 0xFFFF, 0xFF},  // 3
    {8, 8, 16, 8, 0xFF, 0xFFFF, 0xFF},
    {16, 4, 16, 8, 0xFFFF, 0xFFFF, 0xFF},  // 4
    {8, 8, 16, 8, 0xFF, 0xFFFF, 0xFF},
    {16, 4, 16, 8, 0xFFFF, 0xFFFF, 0xFF},  // 5
    {8, 8, 16, 8, 0xFF, 0xFFFF, 0xFF},
    {16, 4, 16, 8, 0xFFFF, 0xFFFF, 0xFF},  // 6
    {8, 8, 16, 8, 0xFF, 0xFFFF, 0xFF},
    {4, 2, 4, 2, 0xF, 0xF, 0x3},           // 7
    {4, 2, 4, 2, 0xF, 0xF, 0x3},
    {16, 8, 4, 2, 0xFFFF, 0xF, 0x3},       // 8
    {8, 8, 4, 2, 0xFF, 0xF, 0x3},
    {16, 4, 16, 8, 0xFFFF, 0xFFFF, 0xFF},  // 9
    {8, 8, 16, 8, 0xFF, 0xFFFF, 0xFF},
};

int DvrModelRowIndex(WORD modelWord)
{
    const int model = modelWord >> 8;
    // The model number is the high byte of an unsigned word, so it is never negative and only the
    // upper bound needs checking.
    if (model >= kDvrModels)
        return -1;
    // Model word 0x0301 (model 3, low nibble 1) gives row 7; 0x0300 gives row 6. Bits 4-7 do not
    // affect the choice.
    return model * 2 + ((modelWord & 0x0F) != 0 ? 1 : 0);
}

const std::int32_t* DvrModelRow(WORD modelWord)
{
    const int row = DvrModelRowIndex(modelWord);
    if (row < 0) {
        qCWarning(lcModel, "unknown DVR model %d (model word 0x%04X): no cameras, sensors or outputs", modelWord >> 8,
                  unsigned(modelWord));
        // Callers always get kDvrModelColumns readable values, so a column can be read without a
        // null check.
        return kNoModel;
    }
    return DvrModelTable[row];
}
