/*
 * Each call holds the queue's mutex for its whole body, so a receiving thread can Push while the
 * consumer Pops; Pop moves out the oldest block together with its buffer.
 */
#include "dvrlib/CDataBlockQueue.h"

void CDataBlockQueue::Push(RecordedDataBlock block)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_blocks.push_back(std::move(block));
}

bool CDataBlockQueue::Pop(RecordedDataBlock* block)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_blocks.empty())
        return false;
    *block = std::move(m_blocks.front());
    m_blocks.pop_front();
    return true;
}

std::size_t CDataBlockQueue::Size() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_blocks.size();
}

void CDataBlockQueue::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_blocks.clear();
}
