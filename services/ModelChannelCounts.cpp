/*
 * Converts the DVR model table's raw rows into per-model counts and masks once, on the first call,
 * and answers a model word with the row that DvrModelRowIndex gives.
 */
#include "services/ModelChannelCounts.h"

#include "services/DvrModelTable.h"

#include <array>

namespace {

// The DVR model table's rows in the form the session reads them.
std::array<ModelCounts, kDvrModelRows> MakeModels()
{
    std::array<ModelCounts, kDvrModelRows> models{};
    for (int row = 0; row < kDvrModelRows; ++row) {
        const std::int32_t* values = DvrModelTable[row];
        // Columns are cast to DWORD in the field order of ModelCounts.
        models[row] = ModelCounts{DWORD(values[MODEL_CAMERAS]),     DWORD(values[MODEL_AUDIO_INPUTS]),
                                  DWORD(values[MODEL_SENSORS]),     DWORD(values[MODEL_ALARM_OUTPUTS]),
                                  DWORD(values[MODEL_CAMERA_MASK]), DWORD(values[MODEL_SENSOR_MASK]),
                                  DWORD(values[MODEL_ALARM_MASK])};
    }
    return models;
}

constexpr ModelCounts kNone{};

}  // namespace

const ModelCounts& ModelChannelCounts(WORD modelWord)
{
    static const std::array<ModelCounts, kDvrModelRows> models = MakeModels();
    const int row = DvrModelRowIndex(modelWord);
    // A negative row returns one shared all-zero entry, so the returned reference stays valid.
    return row < 0 ? kNone : models[std::size_t(row)];
}
