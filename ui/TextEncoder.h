#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

// Turns the texts typed into the window into the bytes the rest of the program needs.
//
// Both functions write no terminator and no byte order mark and take the text exactly as it is
// (no trimming, no normalisation). Every code point the target encoding cannot represent
// becomes exactly one '?' (0x3F): a surrogate pair counts as one code point, an unpaired
// surrogate as one, and invisible characters such as U+200B or U+FEFF are replaced too, never
// dropped, so that a stray invisible character changes the key bytes visibly instead of
// silently. Both are reentrant.
//
// Both throw std::runtime_error only if the ICU installation lacks its GBK converter.
class TextEncoder {
public:
    TextEncoder() = delete;

    // The key and IV texts: code page 936 with five exceptions, listed in TextEncoder.cpp.
    static std::vector<std::uint8_t> toGbk(const QString& text);

    // Console output: Windows code page 936.
    static QByteArray toCodePage936(const QString& text);
};
