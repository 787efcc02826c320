#include "ui/TextEncoder.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// The expected bytes come from published GBK and code page 936 tables, not from our own
// converter. Stored files depend on the GBK bytes, so none of those may ever change.

namespace {

struct Case {
    const char* name;
    std::u16string text;
    std::vector<std::uint8_t> bytes;
};

std::vector<std::uint8_t> bytesOf(const QByteArray& array)
{
    return std::vector<std::uint8_t>(array.begin(), array.end());
}

QString qs(const std::u16string& text)
{
    // Not QString::fromUtf16: it would take a leading U+FEFF for a byte order mark and drop it.
    return QString(reinterpret_cast<const QChar*>(text.data()),
                   static_cast<qsizetype>(text.size()));
}

// Where GBK and code page 936 agree.
const std::vector<Case> COMMON_CASES = {
    {"empty", u"", {}},
    {"ascii", u"Key-01 ~!", {0x4B, 0x65, 0x79, 0x2D, 0x30, 0x31, 0x20, 0x7E, 0x21}},
    {"spaces kept at both ends", u"  a ", {0x20, 0x20, 0x61, 0x20}},
    {"zhong wen", u"中文", {0xD6, 0xD0, 0xCE, 0xC4}},
    {"mi yao", u"密钥", {0xC3, 0xDC, 0xD4, 0xBF}},
    {"yi jia mi", u"已加密", {0xD2, 0xD1, 0xBC, 0xD3, 0xC3, 0xDC}},
    {"mixed ascii and chinese", u"a中b", {0x61, 0xD6, 0xD0, 0x62}},
    {"eight chinese give sixteen bytes",
     u"视频加密密钥向量",
     {0xCA, 0xD3, 0xC6, 0xB5, 0xBC, 0xD3, 0xC3, 0xDC, 0xC3, 0xDC, 0xD4, 0xBF, 0xCF, 0xF2, 0xC1,
      0xBF}},
    {"fullwidth and symbols", u"，·—", {0xA3, 0xAC, 0xA1, 0xA4, 0xA1, 0xAA}},
    {"emoji is one question mark", u"a\U0001F600b", {0x61, 0x3F, 0x62}},
    {"unpaired lead surrogate", std::u16string{u'a', char16_t(0xD800), u'b'}, {0x61, 0x3F, 0x62}},
    {"unpaired trail surrogate", std::u16string{u'a', char16_t(0xDC00), u'b'}, {0x61, 0x3F, 0x62}},
    {"lead surrogate at the end", std::u16string{u'a', char16_t(0xD83D)}, {0x61, 0x3F}},
    {"two lead surrogates", std::u16string{char16_t(0xD800), char16_t(0xD800)}, {0x3F, 0x3F}},
    {"zero width space is not dropped", u"a\u200Bb", {0x61, 0x3F, 0x62}},
    {"byte order mark is not dropped", u"\uFEFFa", {0x3F, 0x61}},
    {"soft hyphen and joiner are not dropped", u"\u00AD\u200D", {0x3F, 0x3F}},
    {"U+0080 has no byte", u"\u0080", {0x3F}},
    {"fifteen ascii and one unrepresentable",
     u"0123456789abcde\U0001F600",
     {0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x61, 0x62, 0x63, 0x64, 0x65,
      0x3F}},
    {"nul is kept", std::u16string{u'a', u'\0', u'b'}, {0x61, 0x00, 0x62}},
};

// The code points where GBK and code page 936 part ways, each between two ASCII letters
// so a wrong byte count shows.
struct SplitCase {
    const char* name;
    char16_t codePoint;
    std::vector<std::uint8_t> gbk;
    std::vector<std::uint8_t> codePage936;
};
const std::vector<SplitCase> SPLIT_CASES = {
    {"euro sign", u'\u20AC', {0xA2, 0xE3}, {0x80}},
    {"circled plus", u'\u2295', {0x3F}, {0xA8, 0x92}},
    {"earth sign", u'\u2641', {0xA8, 0x92}, {0x3F}},
    {"private use E76C", u'\uE76C', {0x3F}, {0xA2, 0xE3}},
    {"private use F8F5", u'\uF8F5', {0x3F}, {0xFF}},
};

std::vector<std::uint8_t> framed(const std::vector<std::uint8_t>& inner)
{
    std::vector<std::uint8_t> out;
    out.reserve(inner.size() + 2);
    out.push_back(0x78);
    out.insert(out.end(), inner.begin(), inner.end());
    out.push_back(0x79);
    return out;
}

} // namespace

TEST(TextEncoderTest, ToGbkCommonCases)
{
    for (const Case& c : COMMON_CASES)
        EXPECT_EQ(TextEncoder::toGbk(qs(c.text)), c.bytes) << c.name;
}

TEST(TextEncoderTest, ToCodePage936CommonCases)
{
    for (const Case& c : COMMON_CASES)
        EXPECT_EQ(bytesOf(TextEncoder::toCodePage936(qs(c.text))), c.bytes) << c.name;
}

TEST(TextEncoderTest, CodePointsWhereGbkAndCodePage936Differ)
{
    for (const SplitCase& c : SPLIT_CASES) {
        const QString text = qs(std::u16string{u'x', c.codePoint, u'y'});
        EXPECT_EQ(TextEncoder::toGbk(text), framed(c.gbk)) << c.name;
        EXPECT_EQ(bytesOf(TextEncoder::toCodePage936(text)), framed(c.codePage936)) << c.name;
    }
}

TEST(TextEncoderTest, GbkOverridesNextToSurrogatesAndEachOther)
{
    // The overridden code points split the text into separately converted runs; a broken pair
    // or a dropped run at those seams must still come out right.
    const std::u16string text{
        char16_t(0xD83D), u'\u20AC', char16_t(0xD83D), char16_t(0xDE00), u'\u2641',
        u'\u2641',        u'中'};
    EXPECT_EQ(
        TextEncoder::toGbk(qs(text)),
        (std::vector<std::uint8_t>{0x3F, 0xA2, 0xE3, 0x3F, 0xA8, 0x92, 0xA8, 0x92, 0xD6, 0xD0}));
}
