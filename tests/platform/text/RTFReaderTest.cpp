/*
 * Hands RTF bytes to RTFReader::read and compares the attributed string that comes back with one
 * built by hand. Fixture files check whole documents, while short inline snippets isolate one rule
 * of the format each. The result is optional: it is absent when the input is not RTF, and present,
 * perhaps with less text, when the input is damaged, with an optional second argument receiving a
 * warning. Tables of cases carry a name that is printed on failure, since the same assertion runs
 * for each row.
 */
#include "platform/text/RTFReader.h"

#include <gtest/gtest.h>

#include "platform/text/Styled.h"
#include "support/TestSupport.h"

namespace quillet {
namespace {

using test::styled;

// Sets each field directly, so the expected family and PostScript name are literals and do not
// depend on how Font derives one from the other.
Font font(const char* family, const char* postScriptName, double size, bool bold = false, bool italic = false) {
  return Font{QString::fromUtf8(family), QString::fromUtf8(postScriptName), size, bold, italic};
}

// ASSERT_TRUE cannot be used in a function that returns a value, so a missing result is recorded
// as a failure and the caller goes on with an empty string.
AttributedString readOrDie(const QByteArray& rtf) {
  std::optional<AttributedString> s = RTFReader::read(rtf);
  EXPECT_TRUE(s.has_value());
  return s.value_or(AttributedString());
}

TEST(RTFReader, DecodesWhatTheTextSystemWrites) {
  AttributedString s = readOrDie(test::readFile(test::fixturePath("rtf/cocoa.rtf")));
  ParagraphStyle tabs;
  tabs.tabStops = {36, 72};
  // Takes its argument by value, so each run gets its own copy with the same tab stops added.
  auto para = [&](TextAttributes a) {
    a.paragraphStyle = tabs;
    return a;
  };
  const AttributedString expected = styled({
      {"plain \n", para(test::attributes(font("Helvetica", "Helvetica", 12)))},
      {"bold", para(test::attributes(font("Helvetica", "Helvetica-Bold", 12, true)))},
      {QString::fromUtf8(" again\u2014 caf\u00e9 \u2192 \U0001F389\n"), para(test::attributes(font("Helvetica", "Helvetica", 12)))},
      {"red\titalic\n", para(test::attributes(font("Helvetica", "Helvetica-Oblique", 12, false, true), QColor(200, 30, 40)))},
  });
  // Both strings are printed because two runs can hold the same text and differ only in an
  // attribute.
  EXPECT_EQ(s, expected) << describe(s).toStdString() << "\n" << describe(expected).toStdString();
}

TEST(RTFReader, DecodesTaskBoxesListsAndLinks) {
  AttributedString s = readOrDie(test::readFile(test::fixturePath("rtf/tasks.rtf")));
  const Font box = font("Zereredore", "Zereredore-Regular", 12);
  const Font helvetica = font("Helvetica", "Helvetica", 12);
  // Colour and underline of a link are expected as attributes of their own beside the URL; the
  // reader does not fold them into the link.
  TextAttributes link = test::attributes(helvetica, QColor(0, 0, 233), QStringLiteral("https://example.com/a?b=1"));
  link.extras.insert(RTFReader::kUnderlineKey, 1);
  // The boxes come back as the ordinary characters ! and ", told apart from text only by the font
  // of their run. The line feed after "the page" is a separate run because the link ends before
  // it.
  const AttributedString expected = styled({
      {"! ", test::attributes(box)},
      {"buy milk\n", test::attributes(helvetica)},
      {"\" ", test::attributes(box)},
      {"read ", test::attributes(helvetica)},
      {"the page", link},
      {"\n", test::attributes(helvetica)},
  });
  EXPECT_EQ(s, expected) << describe(s).toStdString();
  EXPECT_FALSE(s.attributesAt(0).font->isBold());
}

TEST(RTFReader, KeepsAttachmentsAsAttachmentCharacters) {
  AttributedString s = readOrDie(test::readFile(test::fixturePath("rtf/attachment.rtfd/TXT.rtf")));
  // "see " is four characters long, so the attachment character stands at index 4 and the space
  // after it at 5. The indexes below rely on this, hence the ASSERT.
  ASSERT_EQ(s.string(), QString("see ") + AttributedString::kAttachmentCharacter + " here\n");
  const TextAttributes& a = s.attributesAt(4);
  ASSERT_TRUE(a.attachment.has_value());
  EXPECT_EQ(a.attachment->fileName, "Pasted Graphic.png");
  // The size stays in twips, twentieths of a point, so 400 means 20 points.
  EXPECT_EQ(a.attachment->widthTwips, 400);
  EXPECT_EQ(a.attachment->heightTwips, 300);
  EXPECT_TRUE(a.attachment->contents.isEmpty());  // the package reader fills them in
  EXPECT_EQ(a.font->pointSize, 14);
  // The attachment must cover its one character and not run on into the following text.
  EXPECT_FALSE(s.attributesAt(5).attachment.has_value());
}

TEST(RTFReader, CharactersEscapesAndCodePages) {
  struct Case {
    const char* name;
    QByteArray rtf;
    QString text;
  };
  const Case cases[] = {
      {"escapes", R"({\rtf1 a\{b\}c\\d\~e})", QString::fromUtf8("a{b}c\\d\u00a0e")},
      {"paragraphs", "{\\rtf1 one\\\ntwo\\par three\\line four\\tab five}", QString::fromUtf8("one\ntwo\nthree\u2028four\tfive")},
      {"bare newlines are not text", "{\\rtf1 a\r\nb\nc}", "abc"},
      {"cp1252", R"({\rtf1\ansi\ansicpg1252 \'95 \'93q\'94 \'97 \'e9})", QString::fromUtf8("\u2022 \u201cq\u201d \u2014 \u00e9")},
      {"cp1251", R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8})", QString::fromUtf8("\u041f\u0440\u0438")},
      {"mac roman", R"({\rtf1\mac \'8e})", QString::fromUtf8("\u00e9")},
      {"font charset", R"({\rtf1\ansi{\fonttbl\f0\fnil\fcharset128 MS-Gothic;}\f0 \'82\'a0})", QString::fromUtf8("\u3042")},
      {"unknown code page reads as 1252", R"({\rtf1\ansi\ansicpg99999 \'e9})", QString::fromUtf8("\u00e9")},
      {"surrogate pair", R"({\rtf1 \uc0\u55356 \u57225 })", QString::fromUtf8("\U0001F389")},
      {"negative \\u", R"({\rtf1 \uc0\u-10179 \u-8704 })", QString::fromUtf8("\U0001F600")},
      {"\\uc1 skips one fallback", R"({\rtf1\uc1 \u8594 ?x})", QString::fromUtf8("\u2192x")},
      {"\\uc2 skips \\'hh too", R"({\rtf1\uc2 \u8594 \'3f\'3fx})", QString::fromUtf8("\u2192x")},
      {"\\uc is per group", R"({\rtf1 {\uc3 \u8594 abcd}\u8594 ?e})", QString::fromUtf8("\u2192d\u2192e")},
      {"skipping stops at a group", R"({\rtf1\uc4 \u8594 a{b}})", QString::fromUtf8("\u2192b")},
      {"unpaired surrogate", R"({\rtf1\uc0 \u55356 x})", QString::fromUtf8("\ufffdx")},
      {"ignorable destinations", R"({\rtf1 a{\*\unknown b{c}}d{\*\expandedcolortbl;;}e})", "ade"},
      {"known non-text destinations", R"({\rtf1 {\info{\title t}}a{\listtext x}b{\pict 0102}c})", "abc"},
      {"unknown control words", R"({\rtf1 \frobnicate12 a\xyz b})", "ab"},
      {"symbol words", R"({\rtf1 \emdash\bullet\lquote x\rquote})", QString::fromUtf8("\u2014\u2022\u2018x\u2019")},
      {"\\bin data is not text", "{\\rtf1 a\\bin3 {}\\b}", "ab"},
      {"BOM and leading blanks", "\xEF\xBB\xBF \n{\\rtf1 x}", "x"},
      {"after the document group", "{\\rtf1 x}trailing", "x"},
  };
  for (const Case& c : cases) {
    const std::optional<AttributedString> s = RTFReader::read(c.rtf);
    // The string is dereferenced on the next line, so a missing result has to end the test here.
    ASSERT_TRUE(s.has_value()) << c.name;
    EXPECT_EQ(s->string(), c.text) << c.name;
  }
}

TEST(RTFReader, CharacterFormatting) {
  // \fs counts half points, so \fs30 is 15, while \fsmilli counts thousandths, so 13500 is 13.5.
  // Each inner group restores the formatting on its closing brace, which is why size 15 is still
  // in force at "hb".
  const QByteArray rtf = R"({\rtf1{\fonttbl\f0\fnil Menlo-Regular;\f1\fnil Helvetica-Bold;}{\colortbl;\red1\green2\blue3;}
plain {\b bold }\f0\fs30 menlo {\i\fsmilli13500 it }\cf1 col \cf0 {\ul under \ulnone notunder }{\strike struck }\f1 hb \b0 hn \plain plainagain})";
  const AttributedString s = readOrDie(rtf);
  // Finds the first occurrence, so a needle must not appear earlier inside another word: "under"
  // works because it comes before "notunder".
  auto at = [&](const char* needle) { return s.attributesAt(int(s.string().indexOf(needle))); };
  // Text before the first \f has no font at all, and \plain returns to that state at the end.
  EXPECT_FALSE(at("plain").font.has_value());
  // A trait needs a font to sit on, so \b with no font chosen is read as Helvetica at 12 points.
  EXPECT_EQ(at("bold").font, font("Helvetica", "Helvetica-Bold", 12, true));
  EXPECT_EQ(at("menlo").font, font("Menlo", "Menlo-Regular", 15));
  EXPECT_EQ(at("it").font, font("Menlo", "Menlo-Italic", 13.5, false, true));
  EXPECT_EQ(at("col").foregroundColor, QColor(1, 2, 3));
  // \cf0 removes the colour attribute; it does not set black.
  EXPECT_FALSE(at("under").foregroundColor.has_value());
  EXPECT_EQ(at("under").extras.value(RTFReader::kUnderlineKey), 1);
  EXPECT_FALSE(at("notunder").extras.contains(RTFReader::kUnderlineKey));
  EXPECT_EQ(at("struck").extras.value(RTFReader::kStrikethroughKey), 1);
  // The bold face by name, then its traits switched off: the name follows the traits.
  EXPECT_EQ(at("hb").font, font("Helvetica", "Helvetica-Bold", 15, true));
  EXPECT_EQ(at("hn").font, font("Helvetica", "Helvetica", 15));
  EXPECT_FALSE(at("plainagain").font.has_value());
}

TEST(RTFReader, ParagraphStylesOnlyWhereTheyDiffer) {
  // Lengths are in twips and come out divided by 20: \li720 is 36, \ri100 is 5, \sa120 is 6,
  // \slleading40 is 2 and \pardeftab560 is 28. The second \pard resets them all.
  const AttributedString s = readOrDie(R"({\rtf1 \pard\qc\li720\fi-360\ri100\sa120\slleading40\pardeftab560 c\par\pard n})");
  ParagraphStyle centred;
  centred.alignment = ParagraphStyle::Alignment::Center;
  centred.headIndent = 36;
  // \fi is relative to \li, while this field counts from the margin: 720 - 360 = 360 twips, or 18
  // points.
  centred.firstLineHeadIndent = 18;
  // Negative because the distance is measured inwards from the trailing edge.
  centred.tailIndent = -5;
  centred.paragraphSpacing = 6;
  centred.lineSpacing = 2;
  centred.defaultTabInterval = 28;
  EXPECT_EQ(s.attributesAt(0).paragraphStyle, centred);
  // Index 2 is "n", after "c" and the line feed. A paragraph with default settings carries no
  // style, not a style full of defaults.
  EXPECT_FALSE(s.attributesAt(2).paragraphStyle.has_value());
}

TEST(RTFReader, NotRTFAndEmpty) {
  EXPECT_FALSE(RTFReader::read("plain text").has_value());
  // An opening brace is not enough; the first group has to start with \rtf. No bytes at all, by
  // contrast, read as an empty text.
  EXPECT_FALSE(RTFReader::read("{\\pard}").has_value());
  const std::optional<AttributedString> empty = RTFReader::read(QByteArray());
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->isEmpty());
}

// Damaged and hostile files give what could be read and say so; none may crash, hang or blow up.
TEST(RTFReader, HostileInput) {
  struct Case {
    const char* name;
    QByteArray rtf;
    QString text;  // what must come out
  };
  // A reader that recursed once per group could exhaust the call stack here. The letters before,
  // inside and after the nest show that text is kept at each depth and that the groups close
  // again.
  const QByteArray deep = "{\\rtf1 a" + QByteArray(100000, '{') + "b" + QByteArray(100000, '}') + "c}";
  const QByteArray deepOpen = "{\\rtf1 a" + QByteArray(200000, '{') + "b";
  const Case cases[] = {
      {"truncated", "{\\rtf1{\\fonttbl\\f0 Helvetica;}\\f0 hello wor", "hello wor"},
      {"truncated inside a skipped group", "{\\rtf1 a{\\*\\x b", "a"},
      {"truncated escape", "{\\rtf1 a\\'e", "ae"},
      {"trailing backslash", "{\\rtf1 a\\", "a"},
      {"unbalanced closing", "{\\rtf1 a}}}b", "a"},
      {"nesting 100000 deep", deep, "abc"},
      {"nesting left open", deepOpen, "ab"},
      {"huge numbers", "{\\rtf1\\fs99999999999999999999 a\\cf99999999999 b\\u99999999 ?c\\uc99999999 \\u65 " + QByteArray(16, 'x') + "}",
       QString::fromUtf8("ab\ufffdcA")},
      {"\\bin past the end", "{\\rtf1 a\\bin99999999 bcd}", "a"},
      {"negative \\bin", "{\\rtf1 a\\bin-5 b}", "ab"},
      {"\\bin in a skipped group", "{\\rtf1 a{\\*\\x\\bin2 }}b}c", "ac"},
      {"long control word", "{\\rtf1 \\" + QByteArray(100000, 'a') + " x}", "x"},
      {"attachment name leading out", "{\\rtf1 {{\\NeXTGraphic ../../etc/passwd \\width1}\xac}}", QString(AttributedString::kAttachmentCharacter)},
      {"destination word at the top", "{\\rtf1 \\info a\\*\\foo b}", "ab"},
      {"colour table without entries", "{\\rtf1{\\colortbl}\\cf5 a}", "a"},
      {"font table junk", "{\\rtf1{\\fonttbl\\f0{\\f1;};;\\f-5 x;}\\f-5 a\\f1 b}", "ab"},
      {"field without result", "{\\rtf1{\\field{\\*\\fldinst{HYPERLINK}}}a}", "a"},
  };
  for (const Case& c : cases) {
    QString warning;
    const std::optional<AttributedString> s = RTFReader::read(c.rtf, &warning);
    ASSERT_TRUE(s.has_value()) << c.name;
    EXPECT_EQ(s->string(), c.text) << c.name;
  }
  // The loop above only collects warnings. Here an unclosed group has to produce one.
  QString warning;
  RTFReader::read("{\\rtf1 a{b", &warning);
  EXPECT_FALSE(warning.isEmpty());
}

}  // namespace
}  // namespace quillet
