#include "services/ViewGlobals.h"

#include "dvrlib/PictureOptions.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

MainViewState* GlobalViewState = nullptr;

alignas(4) BYTE ImageOptions[16] = {};

namespace {

// Every block ever put in force; a drawing thread may still hold an old one,
// so none is freed before the process ends (one per Apply of the options).
std::vector<std::unique_ptr<PictureOptions>>& Blocks()
{
    static std::vector<std::unique_ptr<PictureOptions>> blocks;
    return blocks;
}

const PictureOptions* ZeroBlock()
{
    alignas(PictureOptions) static const BYTE zero[sizeof(PictureOptions)] = {};
    return reinterpret_cast<const PictureOptions*>(zero);
}

std::atomic<const PictureOptions*> InForce{ZeroBlock()};

}  // namespace

void SetImageOptions(const BYTE block[16])
{
    if (block != ImageOptions)
        std::memcpy(ImageOptions, block, sizeof ImageOptions);
    auto next = std::make_unique<PictureOptions>();
    std::memcpy(next.get(), ImageOptions, sizeof ImageOptions);
    InForce.store(next.get(), std::memory_order_release);
    Blocks().push_back(std::move(next));
}

const PictureOptions* AppPictureOptions()
{
    return InForce.load(std::memory_order_acquire);
}

TargetSessionList TargetSessionLists[3];
PendingEventPlayback PendingEventPlay;

void ClearTargetSessionLists()
{
    for (TargetSessionList& list : TargetSessionLists)
        list = TargetSessionList{};
}
