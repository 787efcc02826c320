#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

// Which file a path leads to, whatever its spelling and whatever links lie on the way.
struct FileIdentity {
    std::uint64_t volume;
    std::uint64_t index;

    bool operator==(const FileIdentity& other) const
    {
        return volume == other.volume && index == other.index;
    }
};

template <>
struct std::hash<FileIdentity> {
    std::size_t operator()(const FileIdentity& identity) const noexcept
    {
        return std::hash<std::uint64_t>()(identity.index ^ (identity.volume << 32));
    }
};
