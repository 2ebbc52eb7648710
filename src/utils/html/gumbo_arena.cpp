/*
 * Hands out blocks cut from large chunks, with a header before each block that records its size
 * class. That header lets release find the right free list from the pointer alone.
 */
#include "utils/html/gumbo_arena.h"

#include <bit>
#include <cstring>

void* GumboArena::allocate(std::size_t size)
{
    // 16 bytes give class 4, 17 give class 5, and 100 give class 7, a block of 128; size 0 is
    // treated as 1.
    const std::size_t sizeClass =
        std::max<std::size_t>(kMinClass, std::bit_width(std::max<std::size_t>(size, 1) - 1));
    if (FreeBlock* block = m_freeLists[sizeClass]) {
        m_freeLists[sizeClass] = block->next;
        return block;
    }
    std::byte* start = carve(kHeaderSize + (std::size_t(1) << sizeClass));
    std::memcpy(start, &sizeClass, sizeof sizeClass);
    return start + kHeaderSize;
}

void GumboArena::release(void* block)
{
    if (block == nullptr) {
        return;
    }
    std::size_t sizeClass = 0;
    std::memcpy(&sizeClass, static_cast<std::byte*>(block) - kHeaderSize, sizeof sizeClass);
    // The link overwrites the block's own first bytes; the smallest class has room for it.
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = m_freeLists[sizeClass];
    m_freeLists[sizeClass] = freed;
}

std::byte* GumboArena::carve(std::size_t bytes)
{
    if (bytes > m_left) {
        // This limit is 64 KiB. A smaller request starts a new chunk, and what was left of the old
        // one goes unused.
        if (bytes > kChunkSize / 4) {
            // Big blocks get a chunk of their own; the current chunk stays in use.
            m_chunks.push_back(std::make_unique_for_overwrite<std::byte[]>(bytes));
            return m_chunks.back().get();
        }
        m_chunks.push_back(std::make_unique_for_overwrite<std::byte[]>(kChunkSize));
        m_cursor = m_chunks.back().get();
        m_left = kChunkSize;
    }
    std::byte* start = m_cursor;
    m_cursor += bytes;
    m_left -= bytes;
    return start;
}

void* GumboArena::allocateCallback(void* arena, std::size_t size)
{
    return static_cast<GumboArena*>(arena)->allocate(size);
}

void GumboArena::releaseCallback(void* arena, void* block)
{
    static_cast<GumboArena*>(arena)->release(block);
}
