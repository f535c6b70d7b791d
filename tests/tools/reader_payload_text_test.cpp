// The payloads' text: the ECI register's character sets through the
// platform's converter, the bytes without a designator, and every case
// that gives no text rather than a guess.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bzreader.h"
#include "payload_text.h"

namespace {

// The text, or "(none)" where PayloadText gives none.
std::string Text(const std::string& bytes, const std::vector<bzreader::Eci>& eci = {}) {
    std::string text = "left over";
    const bool has = bzcli::PayloadText(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), eci, &text);
    if (!has) {
        EXPECT_EQ(text, "") << "no text leaves nothing behind";
        return "(none)";
    }
    return text;
}

std::vector<bzreader::Eci> One(uint32_t value, size_t offset = 0) { return {bzreader::Eci{927, value, offset}}; }

TEST(PayloadText, WithoutADesignatorUtf8StaysAndOtherBytesAreLatin1) {
    EXPECT_EQ(Text(""), "");
    EXPECT_EQ(Text("plain"), "plain");
    EXPECT_EQ(Text("Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC"), "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC");
    EXPECT_EQ(Text("\xE9t\xE9"), "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(Text(std::string("\x00\xFF\x80", 3)), std::string("\x00\xC3\xBF\xC2\x80", 5));
}

// Sets every platform converts alike; the bytes are the sets' own, as a
// codec other than ours encodes the text.
TEST(PayloadText, EachDesignatorsSetBecomesUtf8) {
    const struct {
        uint32_t eci;
        std::string bytes, text;
    } cases[] = {
        {3, "\xE9t\xE9", "\xC3\xA9t\xC3\xA9"},
        {1, "\xFC", "\xC3\xBC"},
        {4, "\xB1", "\xC4\x85"},                                          // ą
        {7, "\xB1", "\xD0\x91"},                                          // Б
        {9, "\xC1\xE8\xDE\xED\xE1", "\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1"},  // Αθήνα
        {17, "\xA4", "\xE2\x82\xAC"},                                     // €
        {20, "\x93\xFA\x96\x7B\x8C\xEA", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"},  // 日本語
        {20, "a\\~", "a\\~"},  // 0x5C and 0x7E as ASCII (code page 932)
        {21, "\x9A", "\xC5\xA1"},                                         // š
        {22, "\xCF\xF0\xE8", "\xD0\x9F\xD1\x80\xD0\xB8"},                 // При
        {23, "\x80", "\xE2\x82\xAC"},                                     // €
        {24, "\xC7", "\xD8\xA7"},                                         // ا
        {25, std::string("\x00\x41\x04\x14", 4), "A\xD0\x94"},            // AД
        {26, "\xE2\x82\xAC", "\xE2\x82\xAC"},
        {27, "ASCII ~", "ASCII ~"},
        {28, "\xA4\xA4\xA4\xE5", "\xE4\xB8\xAD\xE6\x96\x87"},             // 中文
        {29, "\xD6\xD0\xCE\xC4", "\xE4\xB8\xAD\xE6\x96\x87"},             // 中文
        {30, "\xC7\xD1\xB1\xB9", "\xED\x95\x9C\xEA\xB5\xAD"},             // 한국
        {31, "\x81\x40", "\xE4\xB8\x82"},                                 // 丂, beyond GB 2312
        {33, std::string("\x41\x00\x14\x04", 4), "A\xD0\x94"},
        {34, std::string("\x00\x01\xF6\x00", 4), "\xF0\x9F\x98\x80"},     // 😀
        {35, std::string("\x00\xF6\x01\x00", 4), "\xF0\x9F\x98\x80"},
        {170, "ABC 123", "ABC 123"},
        {2, "\x80\x81\xE4", "\xC3\x87\xC3\xBC\xCE\xA3"},                  // Çü Σ in code page 437
    };
    for (const auto& c : cases) EXPECT_EQ(Text(c.bytes, One(c.eci)), c.text) << "ECI " << c.eci;
}

TEST(PayloadText, NoGuessWhereTheSetDoesNotSayOrTheBytesAreNotItsOwn) {
    const struct {
        const char* what;
        uint32_t eci;
        std::string bytes;
    } cases[] = {
        {"binary data", 899, "any"},
        {"a reserved value", 14, "a"},
        {"another reserved value", 19, "a"},
        {"beyond the register", 36, "a"},
        {"a user-defined value", 810900, "a"},
        {"a general-purpose value", 811800, "a"},
        {"UTF-8 that is not", 26, "\xC3"},
        {"ASCII above 0x7F", 27, "\xE9"},
        {"outside the invariant set", 170, "#1"},
        {"an odd UTF-16 length", 25, std::string("\x00\x41\x00", 3)},
        {"a lone surrogate in UTF-16", 25, std::string("\xD8\x00\x00\x41", 4)},
        {"beyond U+10FFFF in UTF-32", 34, std::string("\x00\x11\x00\x00", 4)},
        {"a cut-off Shift JIS pair", 20, "\x93"},
    };
    for (const auto& c : cases) EXPECT_EQ(Text(c.bytes, One(c.eci)), "(none)") << c.what;
}

// Each designator holds from its offset to the next one's; the bytes
// before the first are read as without one.
TEST(PayloadText, DesignatorsTakeTurnsAtTheirOffsets) {
    const std::string bytes = "\xE9|\xE8|\xE8";  // é as 8859-1, then θ as 8859-7, then è as 1252
    EXPECT_EQ(Text(bytes, {bzreader::Eci{927, 9, 2}, bzreader::Eci{927, 23, 4}}),
              "\xC3\xA9|\xCE\xB8|\xC3\xA8");
    // One designator right after another: the first holds for no bytes.
    EXPECT_EQ(Text("ok", {bzreader::Eci{927, 899, 0}, bzreader::Eci{927, 26, 0}}), "ok");
    EXPECT_EQ(Text("ok", One(899, 2)), "ok") << "binary, over no bytes at the end";
    EXPECT_EQ(Text("ok", {bzreader::Eci{927, 26, 0}, bzreader::Eci{927, 899, 1}}), "(none)");
    // Offsets that do not ascend within the payload come from no read.
    EXPECT_EQ(Text("abc", One(26, 4)), "(none)");
    EXPECT_EQ(Text("abc", {bzreader::Eci{927, 26, 2}, bzreader::Eci{927, 26, 1}}), "(none)");
}

// Where the platforms' converters differ, each keeps to what its own says.
TEST(PayloadText, SetsOnlyOnePlatformHas) {
#if defined(_WIN32)
    EXPECT_EQ(Text("\xA1", One(12)), "(none)") << "Windows has no code page for ISO 8859-10";
    EXPECT_EQ(Text("\xA1", One(16)), "(none)");
#else
    // Windows has GB 18030 as code page 54936; Wine, where the Windows
    // build's tests run, has not.
    EXPECT_EQ(Text("\x81\x30\x81\x30", One(32)), "\xC2\x80");  // a four-byte form
    EXPECT_EQ(Text("\xA1", One(12)), "\xC4\x84");  // Ą
    EXPECT_EQ(Text("\xA1", One(16)), "\xE1\xB8\x82");  // Ḃ
    EXPECT_EQ(Text("\xA1", One(13)), "\xE0\xB8\x81");  // ก
    EXPECT_EQ(Text("\xA1", One(18)), "\xC4\x84");  // Ą
    // Bytes a set leaves unassigned (Windows gives some of them private
    // characters).
    EXPECT_EQ(Text("\x81", One(23)), "(none)") << "Windows-1252's 0x81";
    EXPECT_EQ(Text("\xAE", One(9)), "(none)") << "ISO 8859-7's 0xAE";
    EXPECT_EQ(Text("\xA5", One(5)), "(none)") << "ISO 8859-3's 0xA5";
#endif
}

TEST(PayloadText, TheTableAscendsAndNamesEachValueOnce) {
    const std::vector<bzcli::Charset>& table = bzcli::CharsetTable();
    ASSERT_FALSE(table.empty());
    for (size_t k = 1; k < table.size(); ++k) EXPECT_LT(table[k - 1].eci, table[k].eci);
    for (const bzcli::Charset& set : table) EXPECT_EQ(bzcli::CharsetOfEci(set.eci), &set);
    EXPECT_STREQ(bzcli::CharsetOfEci(9)->name, "ISO/IEC 8859-7");
    EXPECT_STREQ(bzcli::CharsetOfEci(20)->name, "Shift JIS");
    EXPECT_EQ(bzcli::CharsetOfEci(14), nullptr);
    EXPECT_EQ(bzcli::CharsetOfEci(900), nullptr);
}

// README's table, made from the one the conversion uses.
std::string TableAsMarkdown() {
    std::string table = "| ECI | character set | converted by |\n| --- | --- | --- |\n";
    for (const bzcli::Charset& set : bzcli::CharsetTable()) {
        std::string how;
        switch (set.kind) {
            case bzcli::CharsetKind::Converted:
                how = std::string("iconv `") + set.iconvName + "`, " +
                      (set.windowsCodePage != 0 ? "Windows code page " + std::to_string(set.windowsCodePage)
                                                : std::string("Windows: none (no text)"));
                break;
            case bzcli::CharsetKind::Utf16Be:
            case bzcli::CharsetKind::Utf16Le:
            case bzcli::CharsetKind::Utf32Be:
            case bzcli::CharsetKind::Utf32Le:
                how = std::string("iconv `") + set.iconvName + "`, Windows: read into UTF-16 here";
                break;
            case bzcli::CharsetKind::Utf8: how = "checked, kept as it is"; break;
            case bzcli::CharsetKind::Ascii: how = "checked: 0x00 to 0x7F"; break;
            case bzcli::CharsetKind::Invariant: how = "checked: ASCII but the 12 characters national versions replace"; break;
            case bzcli::CharsetKind::Binary: how = "no text"; break;
        }
        table += "| " + std::to_string(set.eci) + " | " + set.name + " | " + how + " |\n";
    }
    return table;
}

TEST(PayloadText, ReadmeHoldsTheTable) {
    FILE* file = std::fopen((std::string(BZDECODE_SOURCE_DIR) + "/README.md").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::string readme;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) readme.append(buffer, n);
    std::fclose(file);
    EXPECT_NE(readme.find(TableAsMarkdown()), std::string::npos) << "README's table differs from this one:\n"
                                                                 << TableAsMarkdown();
}

}  // namespace
