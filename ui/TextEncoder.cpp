#include "ui/TextEncoder.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

// ICU's name for Microsoft's code page 936 table. The shorter alias "windows-936" is ambiguous
// in ICU's alias table (it also names ibm-1386, which maps the euro sign differently), so the
// converter is opened by its own name.
constexpr const char* CODE_PAGE_936 = "windows-936-2000";

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// Writes one '?' for each code point the converter cannot take, whether unassigned, an unpaired
// surrogate or an irregular sequence. ICU's own UCNV_FROM_U_CALLBACK_SUBSTITUTE skips
// default-ignorable code points (U+200B, U+FEFF, ...) without writing anything, which would let
// an invisible character vanish from a key; this callback does not.
void writeQuestionMark(const void* /*context*/, UConverterFromUnicodeArgs* args,
                       const UChar* /*codeUnits*/, int32_t /*length*/, UChar32 /*codePoint*/,
                       UConverterCallbackReason reason, UErrorCode* error)
{
    if (reason != UCNV_UNASSIGNED && reason != UCNV_ILLEGAL && reason != UCNV_IRREGULAR)
        return; // reset, close and clone notifications
    *error = U_ZERO_ERROR;
    ucnv_cbFromUWriteBytes(args, "?", 1, 0, error);
}

// A fresh converter per call keeps both functions reentrant; ICU caches the table itself, so
// opening is cheap.
ConverterPtr openCodePage936()
{
    UErrorCode error = U_ZERO_ERROR;
    ConverterPtr converter(ucnv_open(CODE_PAGE_936, &error));
    if (U_FAILURE(error) || !converter)
        throw std::runtime_error(std::string("ICU converter ") + CODE_PAGE_936 +
                                 " unavailable: " + u_errorName(error));
    ucnv_setFromUCallBack(converter.get(), writeQuestionMark, nullptr, nullptr, nullptr, &error);
    if (U_FAILURE(error))
        throw std::runtime_error(std::string("ICU callback not set: ") + u_errorName(error));
    return converter;
}

QByteArray convert(const ConverterPtr& converter, QStringView text)
{
    const auto length = static_cast<int32_t>(text.size());
    const int32_t capacity =
        UCNV_GET_MAX_BYTES_FOR_STRING(length, ucnv_getMaxCharSize(converter.get()));
    QByteArray bytes(capacity, Qt::Uninitialized);
    UErrorCode error = U_ZERO_ERROR;
    bytes.truncate(
        ucnv_fromUChars(converter.get(), bytes.data(), capacity, text.utf16(), length, &error));
    if (U_FAILURE(error))
        throw std::runtime_error(std::string("GBK conversion failed: ") + u_errorName(error));
    return bytes;
}

// GBK is code page 936 except at these five code points:
//
//     code point             GBK      code page 936
//     U+20AC euro sign       A2 E3    80
//     U+2295 circled plus    none     A8 92
//     U+2641 earth           A8 92    none
//     U+E76C private use     none     A2 E3
//     U+F8F5 private use     none     FF
//
// Stored files depend on this mapping: change a byte, and a text with that character gives
// another key than the one that its files were encrypted with.
//
// None of the five is a surrogate, so splitting a text at them never separates a pair.
struct GbkOverride {
    char16_t codePoint;
    const char* bytes; // what GBK writes instead; "?" where GBK cannot represent the code point
};
constexpr GbkOverride GBK_OVERRIDES[] = {
    {u'\u20AC', "\xA2\xE3"}, {u'\u2295', "?"}, {u'\u2641', "\xA8\x92"},
    {u'\uE76C', "?"},        {u'\uF8F5', "?"},
};

const GbkOverride* gbkOverrideFor(char16_t unit)
{
    for (const GbkOverride& entry : GBK_OVERRIDES)
        if (entry.codePoint == unit)
            return &entry;
    return nullptr;
}

} // namespace

QByteArray TextEncoder::toCodePage936(const QString& text)
{
    return convert(openCodePage936(), text);
}

std::vector<std::uint8_t> TextEncoder::toGbk(const QString& text)
{
    const ConverterPtr converter = openCodePage936();
    const QStringView units(text);
    QByteArray bytes;
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < units.size(); ++i) {
        if (const GbkOverride* entry = gbkOverrideFor(units[i].unicode())) {
            bytes += convert(converter, units.sliced(runStart, i - runStart)) + entry->bytes;
            runStart = i + 1;
        }
    }
    bytes += convert(converter, units.sliced(runStart));
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}
