#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

// Memory for one gumbo parse. Blocks come in power-of-two size classes and
// freed blocks are reused; everything is released at once when the arena
// goes away, so gumbo's own (recursive) tree destruction is never needed.
class GumboArena final {
public:
    GumboArena() = default;
    GumboArena(const GumboArena&) = delete;
    GumboArena& operator=(const GumboArena&) = delete;

    void* allocate(std::size_t size);
    void release(void* block);

    // Callbacks for GumboOptions; userdata is the arena.
    static void* allocateCallback(void* arena, std::size_t size);
    static void releaseCallback(void* arena, void* block);

private:
    static constexpr std::size_t kHeaderSize = alignof(std::max_align_t);
    static constexpr std::size_t kMinClass = 4; // 16 bytes
    static constexpr std::size_t kChunkSize = 256 * 1024;

    struct FreeBlock {
        FreeBlock* next;
    };

    std::byte* carve(std::size_t bytes);

    std::vector<std::unique_ptr<std::byte[]>> m_chunks;
    std::byte* m_cursor = nullptr;
    std::size_t m_left = 0;
    std::array<FreeBlock*, 64> m_freeLists{};
};
