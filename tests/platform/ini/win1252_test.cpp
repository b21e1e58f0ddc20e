#include "platform/ini/win1252.h"

#include <gtest/gtest.h>

using qv::ini::decodeWindows1252;
using qv::ini::encodeWindows1252;

TEST(Windows1252, MapsTheBytesThatDifferFromLatin1)
{
    struct Case { const char* name; QByteArray bytes; QString text; };
    const Case cases[] = {
        {"ascii", "IDGENERATOR=1", QStringLiteral("IDGENERATOR=1")},
        {"latin accents", "a\xE7\xE3o \xC9", QStringLiteral("ação É")},
        {"euro sign", "\x80", QString(QChar(0x20AC))},
        {"curly quotes and dash", "\x93x\x94\x96", QString::fromUtf16(u"\u201Cx\u201D\u2013")},
        {"last of the high block", "\x9F", QString(QChar(0x0178))},
        {"undefined byte passes through", "\x81\x9D", QString::fromUtf16(u"\u0081\u009D")},
        {"no-break space", "\xA0", QString(QChar(0xA0))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeWindows1252(c.bytes), c.text);
        EXPECT_EQ(encodeWindows1252(c.text), c.bytes);
    }
}

TEST(Windows1252, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    // A character outside the basic plane is one question mark, not two.
    EXPECT_EQ(encodeWindows1252(QString::fromUtf16(u"a\u0142b\u4E2Dc\U0001F600d")), QByteArray("a?b?c?d"));
    // Latin-1 would write the control character 0x80 for U+0080; the code page has no such
    // character there.
    EXPECT_EQ(encodeWindows1252(QString(QChar(0x80))), QByteArray("?"));
}

TEST(Windows1252, EveryByteSurvivesARoundTrip)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b) all.append(static_cast<char>(b));
    EXPECT_EQ(encodeWindows1252(decodeWindows1252(all)), all);
}
