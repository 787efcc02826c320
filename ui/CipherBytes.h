#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The GBK bytes of the key text or of the IV text. The tag makes them two types, so that they
// cannot change places on their way from the window to the engine.
template <typename Tag>
struct CipherBytes {
    static constexpr std::size_t REQUIRED_LENGTH = 16;

    std::vector<std::uint8_t> bytes;

    bool hasRequiredLength() const { return bytes.size() == REQUIRED_LENGTH; }
};

using KeyBytes = CipherBytes<struct KeyTag>;
using IvBytes = CipherBytes<struct IvTag>;
