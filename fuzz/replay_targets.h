#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace fuzz {

// A fuzz target that the replay executable runs by name.
struct ReplayTarget {
    const char* name;
    int (*run)(const std::uint8_t* data, std::size_t size);
};

// Every target of the test build, in the order fuzz/CMakeLists.txt lists them (the table is
// generated with the build).
std::span<const ReplayTarget> replayTargets();

} // namespace fuzz
