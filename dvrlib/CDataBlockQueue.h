// Recorded data on its way from the thread that receives it (the control
// connection's window, the clip reader) to the thread that uses it (the
// frame thread, the segment saver). The receiver appends a block and sets
// the consumer's arrival event; the consumer alone removes blocks and frees
// them.
#pragma once

#include "platform/WinTypes.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>

// One range of a recording: a reply payload (u32 offset, u32 length, then
// the data) with its two numbers in host order.
struct RecordedDataBlock {
    static constexpr std::size_t kHeadSize = 8;

    DWORD offset = 0;  // clip offset; a segment saver may reuse it for its own bookkeeping
    DWORD length = 0;  // bytes of data behind the head
    std::unique_ptr<BYTE[]> buffer;

    const BYTE* Data() const { return buffer ? buffer.get() + kHeadSize : nullptr; }
    BYTE* Data() { return buffer ? buffer.get() + kHeadSize : nullptr; }
};

class CDataBlockQueue {
public:
    void Push(RecordedDataBlock block);
    // Takes the oldest block; false when the queue is empty.
    bool Pop(RecordedDataBlock* block);
    std::size_t Size() const;
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::deque<RecordedDataBlock> m_blocks;
};
