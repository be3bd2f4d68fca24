// Notes written as rich text read back to the same text.
#include "db/richtext/rtfreader.h"
#include "db/richtext/rtfwriter.h"

#include <gtest/gtest.h>

using namespace lineo;

TEST(RtfWriter, readsBackTheSameText)
{
    const QStringList paragraphs = {
        QStringLiteral("Ярослав Владимирович, прозванный Мудрым — великий князь Киевский."),
        QStringLiteral("Скобки {} и \\ обратная черта; Ёё; греческая Ω; 1019–1054 гг."),
        QStringLiteral("Строка\nвторая строка"),
    };
    const QByteArray rtf = RtfWriter::fromParagraphs(paragraphs);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1251"));
    for (char c : rtf)
        EXPECT_LT(uchar(c), 0x80) << "RTF is 7-bit";
    EXPECT_EQ(RtfReader::plainText(rtf), paragraphs.join(u'\n'));
}
