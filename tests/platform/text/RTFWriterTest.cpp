/*
 * Tests the writer from two sides. Styled strings are written, read back with RTFReader and
 * compared, which shows that nothing the writer handles is lost but depends on the reader as well.
 * Other tests compare the written bytes with literals, which fixes the header, the character
 * escapes, the bold and italic words and the attachment form without help from the reader. Inputs
 * are put together with styled and attributes, and expectSameCharacters names the first character
 * that differs.
 */
#include "platform/text/RTFWriter.h"

#include <gtest/gtest.h>

#include "platform/text/RTFReader.h"
#include "platform/text/Styled.h"

namespace quillet {
namespace {

using test::styled;

// The same text and, per character, the same font (all of its fields), colour and link.
void expectSameCharacters(const AttributedString& got, const AttributedString& want, const char* name) {
  // Equal strings have equal lengths, so the loop may index both by want's length. A failed ASSERT
  // leaves only this helper; the calling test carries on.
  ASSERT_EQ(got.string(), want.string()) << name;
  for (int i = 0; i < want.length(); ++i) {
    const TextAttributes& g = got.attributesAt(i);
    const TextAttributes& w = want.attributesAt(i);
    ASSERT_EQ(g.font, w.font) << name << " at " << i << ": " << describe(got).toStdString();
    ASSERT_EQ(g.foregroundColor, w.foregroundColor) << name << " at " << i;
    ASSERT_EQ(g.link, w.link) << name << " at " << i;
  }
}

TEST(RTFWriter, RoundTripsStyledTexts) {
  const Font helvetica = Font::withFamily("Helvetica", 12);
  const Font box = Font::named("Zereredore-Regular", 14);
  const Font dejavuBold = Font::withFamily("DejaVu Sans", 13, true);
  // Unfamiliar family names check that name and traits come back even if no such font is
  // installed.
  const Font odd = Font::withFamily("Unheardof", 9.5, true, true);
  const Font spaced = Font::withFamily("Not Installed Anywhere", 9.5, true, false);
  TextAttributes underlined = test::attributes(helvetica);
  underlined.extras.insert(RTFReader::kUnderlineKey, 1);
  TextAttributes struck = test::attributes(helvetica.withTraits(false, true));
  struck.extras.insert(RTFReader::kStrikethroughKey, 1);
  ParagraphStyle centred;
  centred.alignment = ParagraphStyle::Alignment::Center;
  centred.headIndent = 36;
  // 18.25 points are 365 twips, and the distance from the head indent, -17.75 points, is -355.
  // Both are whole numbers, so the value can come back exactly.
  centred.firstLineHeadIndent = 18.25;
  centred.tabStops = {28, 56};
  TextAttributes paragraph = test::attributes(helvetica);
  paragraph.paragraphStyle = centred;

  struct Case {
    const char* name;
    AttributedString text;
  };
  // Several rows aim at one particular loss. 72.25 is no multiple of half a point, so \fs alone
  // could not carry it. A run without a font between two with fonts makes the writer switch the
  // font off again. White must return as a set colour, and "g" has a colour but no font. The URLs
  // contain braces and an ampersand, and one has escaped quotes, which must not break the field
  // that holds them. The different line ends have to stay distinct.
  const Case cases[] = {
      {"empty", AttributedString()},
      {"plain without attributes", AttributedString("just text { with } braces \\ and\ttabs\n")},
      {"task boxes", styled({{"! ", test::attributes(box)}, {"open\n", test::attributes(helvetica)}, {"\" ", test::attributes(box)}, {"done", test::attributes(helvetica)}})},
      {"bold, italic, sizes", styled({{"a", test::attributes(helvetica)}, {"b", test::attributes(helvetica.withTraits(true, false))},
                                      {"c", test::attributes(helvetica.withTraits(true, true).withSize(13.5))},
                                      {"d", test::attributes(helvetica.withSize(72.25))}, {"e", test::attributes(dejavuBold)}, {"f", test::attributes(odd)},
                                      {"g", test::attributes(spaced)}, {"h", test::attributes(spaced.withTraits(false, false))}})},
      {"font, then none, then font", styled({{"x", test::attributes(dejavuBold)}, {"y", {}}, {"z", test::attributes(helvetica)}})},
      {"colours", styled({{"r", test::attributes(helvetica, QColor(255, 0, 0))}, {"w", test::attributes(helvetica, QColor(255, 255, 255))},
                          {"n", test::attributes(helvetica)}, {"g", test::attributes(std::nullopt, QColor(0, 128, 0))}})},
      {"links", styled({{"see ", test::attributes(helvetica)},
                        {"this", test::attributes(helvetica, QColor(0, 0, 238), QString("https://example.com/a?b=1&c={2}"))},
                        {" bold link", test::attributes(helvetica.withTraits(true, false), {}, QString("https://example.com/a?b=%221%22&c={2}"))},
                        {" and ", test::attributes(helvetica)},
                        {QString::fromUtf8("caf\u00e9"), test::attributes(helvetica, {}, QString::fromUtf8("https://caf\u00e9.example/"))}})},
      {"emoji and other scripts", styled({{QString::fromUtf8("\U0001F389 \u2192 \u041f\u0440\u0438 \u3042 \u00e9"), test::attributes(helvetica)},
                                          {QString::fromUtf8("\U0001F600"), test::attributes(box)}})},
      {"line ends", AttributedString(QString::fromUtf8("crlf\r\ncr\rlf\nls\u2028ps\u2029nel\u0085end"), test::attributes(helvetica))},
      {"control characters", AttributedString(QString::fromUtf8("a\x01" "b\x0c" "c\x7f") + QChar(0) + "d")},
      {"attachment character without attachment", AttributedString(QString("x") + AttributedString::kAttachmentCharacter)},
      {"underline, strike, paragraph", styled({{"u", underlined}, {"s", struck}, {"p\n", paragraph}, {"q", test::attributes(helvetica)}})},
  };
  for (const Case& c : cases) {
    // The order matters: the bytes are kept so that the string read back can be written again and
    // compared with them.
    const QByteArray rtf = RTFWriter::write(c.text);
    const std::optional<AttributedString> back = RTFReader::read(rtf);
    ASSERT_TRUE(back.has_value()) << c.name;
    expectSameCharacters(*back, c.text, c.name);
    // Everything the writer knows survives; a second trip changes nothing.
    EXPECT_EQ(*back, c.text) << c.name << "\n" << describe(*back).toStdString() << "\n" << describe(c.text).toStdString();
    EXPECT_EQ(RTFWriter::write(*back), rtf) << c.name;
  }
}

TEST(RTFWriter, WritesTheTextSystemsHeader) {
  const AttributedString text = styled({{"a", test::attributes(Font::withFamily("Helvetica", 12), QColor(10, 20, 30))},
                                        {"! ", test::attributes(Font::named("Zereredore-Regular", 12))}});
  // Colour 0 is the empty entry before the first semicolon and 1 is white, so the first colour in
  // the text becomes \cf2. Size 12 is \fs24 in half points. The second run has the same size, so
  // only \f1 and \cf0 are written for it.
  const QByteArray expected =
      "{\\rtf1\\ansi\\ansicpg1252\\cocoartf2822\n"
      "\\cocoatextscaling0\\cocoaplatform0{\\fonttbl\\f0\\fswiss\\fcharset0 Helvetica;\\f1\\fnil\\fcharset0 Zereredore-Regular;}\n"
      "{\\colortbl;\\red255\\green255\\blue255;\\red10\\green20\\blue30;}\n"
      "\\pard\\pardirnatural\\partightenfactor0\n"
      "\n"
      "\\f0\\fs24\\cf2 a\\f1\\cf0 ! }";
  EXPECT_EQ(RTFWriter::write(text), expected);
}

// Bold and italic go beside the font even where its name says so, as the text system writes them,
// so that readers going by \b and \i show them; they read back the same with or without.
TEST(RTFWriter, WritesBoldAndItalicBesideFontsThatImplyThem) {
  const Font helvetica = Font::withFamily("Helvetica", 12);
  // Five runs use four fonts, since the last run shares \f0 with the first.
  const AttributedString text = styled({{"plain ", test::attributes(helvetica)},
                                        {"bold ", test::attributes(helvetica.withTraits(true, false))},
                                        {"both ", test::attributes(helvetica.withTraits(true, true))},
                                        {"italic ", test::attributes(helvetica.withTraits(false, true))},
                                        {"plain", test::attributes(helvetica)}});
  const QByteArray rtf = RTFWriter::write(text);
  EXPECT_TRUE(rtf.contains("{\\fonttbl\\f0\\fswiss\\fcharset0 Helvetica;\\f1\\fswiss\\fcharset0 Helvetica-Bold;"
                           "\\f2\\fswiss\\fcharset0 Helvetica-BoldOblique;\\f3\\fswiss\\fcharset0 Helvetica-Oblique;}"))
      << rtf.toStdString();
  // Only changes are written. \b stays in force when \f2 adds \i, then \b0 leaves italic alone,
  // and \i0 returns to plain.
  EXPECT_TRUE(rtf.endsWith("\\f0\\fs24 plain \\f1\\b bold \\f2\\i both \\f3\\b0 italic \\f0\\i0 plain}")) << rtf.toStdString();
  EXPECT_EQ(RTFReader::read(rtf), text);
  // Files written without the words read the same.
  QByteArray bare = rtf;
  // Each word is matched together with its closing space, so "\b " does not hit "\b0 ". One space
  // is put back to end the control word before it: \f1\b bold becomes \f1 bold.
  for (const char* word : {"\\b0 ", "\\i0 ", "\\b ", "\\i "}) bare.replace(word, " ");
  // Guards against a replacement that matched nothing, which would make the checks below pass
  // without testing anything.
  ASSERT_NE(bare, rtf);
  EXPECT_EQ(RTFReader::read(bare)->string(), text.string());
  // With the words gone, the traits have to come from the font name alone: Helvetica-BoldOblique
  // must still read as bold and italic.
  expectSameCharacters(*RTFReader::read(bare), text, "without \\b and \\i");
}

TEST(RTFWriter, WritesTheTextSystemsCharacterForms) {
  struct Case {
    QString text;
    QByteArray body;
  };
  const Case cases[] = {
      {QString::fromUtf8("caf\u00e9"), "caf\\uc0\\u233 "},
      {QString::fromUtf8("\U0001F389!"), "\\uc0\\u55356 \\u57225 !"},
      {"a\nb", "a\\\nb"},
      {"a\r\nb", "a\\uc0\\u13 \\\nb"},
      {"{\\}", "\\{\\\\\\}"},
      {"a\tb", "a\\tab b"},
  };
  for (const Case& c : cases) {
    const QByteArray rtf = RTFWriter::write(AttributedString(c.text));
    // The header of unstyled text ends in a blank line, so matching from there to the closing
    // brace pins the whole body without repeating the header.
    EXPECT_TRUE(rtf.endsWith("\n\n" + c.body + "}")) << rtf.toStdString();
  }
}

TEST(RTFWriter, WritesAttachmentsAsNeXTGraphic) {
  TextAttributes a;
  // The contents are given so that the test shows they do not come back from the RTF; the name has
  // a non-ASCII letter to exercise escaping.
  a.attachment = Attachment{QString::fromUtf8("Pasted Graphic \u00e9.png"), "bytes", 400, 300};
  AttributedString text("x");
  text.append(AttributedString(QString(AttributedString::kAttachmentCharacter), a));
  const QByteArray rtf = RTFWriter::write(text);
  // The letter is written as its two UTF-8 bytes, c3 and a9. The byte ac after the inner group
  // stands in the place of the attachment and reads back as the single attachment character, not
  // as text of its own.
  EXPECT_TRUE(rtf.contains("x{{\\NeXTGraphic Pasted Graphic \\'c3\\'a9.png \\width400 \\height300 \\appleattachmentpadding0 "
                           "\\appleembedtype0 \\appleaqc\n}\xac}"))
      << rtf.toStdString();
  const AttributedString back = *RTFReader::read(rtf);
  ASSERT_EQ(back.string(), text.string());
  Attachment expected = *a.attachment;
  expected.contents.clear();  // contents travel beside the RTF, in the package
  EXPECT_EQ(back.attributesAt(1).attachment, expected);
}

}  // namespace
}  // namespace quillet
