#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

// Texts as bytes, taken exactly as they are: no trimming, no normalisation, no terminator and no
// byte order mark. A code point that the encoding lacks becomes exactly one '?'. That holds for a
// surrogate pair, for an unpaired surrogate, and for invisible characters such as U+200B, which
// are never dropped.
//
// Both functions throw std::runtime_error only if ICU lacks its code page 936 table.
namespace TextEncoder {

// For the key and IV texts: code page 936 with five exceptions, listed in TextEncoder.cpp.
std::vector<std::uint8_t> toGbk(const QString& text);

// For standard output.
QByteArray toCodePage936(const QString& text);

} // namespace TextEncoder
