/*
 * Keeps a text beside a list of spans, each a length in UTF-16 units and a shared pointer to
 * attributes that are never changed in place. Positions are not stored: they come from summing the
 * lengths, which together make up the length of the text. Most edits check the range, cut the
 * spans at its two ends with splitAt(), work on the whole spans in between, and let normalize()
 * join equal neighbours again.
 */
#include "platform/text/AttributedString.h"

#include <QTextBoundaryFinder>
#include <algorithm>

#include "platform/log/Logger.h"

namespace quillet {

bool TextAttributes::isEmpty() const { return *this == TextAttributes{}; }

// Takes over only what `other` has set, so merging can replace a value but not clear one;
// removeAttribute() does that. Extras are merged key by key.
void TextAttributes::merge(const TextAttributes& other) {
  if (other.font) font = other.font;
  if (other.foregroundColor) foregroundColor = other.foregroundColor;
  if (other.link) link = other.link;
  if (other.paragraphStyle) paragraphStyle = other.paragraphStyle;
  if (other.arrowCursor) arrowCursor = other.arrowCursor;
  if (other.fontSizeNumber) fontSizeNumber = other.fontSizeNumber;
  if (other.attachment) attachment = other.attachment;
  for (auto it = other.extras.cbegin(); it != other.extras.cend(); ++it) extras.insert(it.key(), it.value());
}

// One empty object serves all spans without attributes, so they need no allocation and their
// pointer is not null. It also gives attributesAt() something lasting to refer to when no span
// matches.
const AttributedString::SharedAttributes& AttributedString::none() {
  static const SharedAttributes empty = std::make_shared<const TextAttributes>();
  return empty;
}

AttributedString::SharedAttributes AttributedString::share(TextAttributes attributes) {
  if (attributes.isEmpty()) return none();
  return std::make_shared<const TextAttributes>(std::move(attributes));
}

AttributedString::AttributedString(const QString& text, const TextAttributes& attributes) : text_(text) {
  // An empty text gets no span, so attributes given with it are not kept.
  if (!text_.isEmpty()) spans_.push_back({int(text_.size()), share(attributes)});
}

AttributedString AttributedString::fromRuns(const QString& text, std::vector<Run> runs) {
  AttributedString result;
  result.text_ = text;
  int expected = 0;
  for (const Run& run : runs) {
    // Runs have to start at 0 and follow each other without gap or overlap. For a text of length
    // 6, the runs {0, 3} and {4, 2} stop the loop with `expected` at 3, and the text comes back
    // without attributes.
    if (run.range.location != expected || run.range.length < 0) break;
    expected = run.range.end();
  }
  if (expected != text.size()) {
    QLOG_ERROR("runs do not cover the text of length {}; attributes dropped", text.size());
    return AttributedString(text);
  }
  result.spans_.reserve(runs.size());
  // Texts repeat a few formats over many runs: equal attributes are stored once.
  std::vector<SharedAttributes> recent;
  for (Run& run : runs) {
    auto it = std::find_if(recent.begin(), recent.end(), [&](const SharedAttributes& r) { return *r == run.attributes; });
    if (it == recent.end()) {
      // At most 16 formats are remembered, the oldest dropped first, so the search for each run
      // stays short. A format that returns after being dropped gets a second object with equal
      // contents.
      if (recent.size() >= 16) recent.erase(recent.begin());
      recent.push_back(share(std::move(run.attributes)));
      // The erase and push_back above invalidate iterators, so `it` is set afresh.
      it = recent.end() - 1;
    }
    result.spans_.push_back({run.range.length, *it});
  }
  result.normalize();
  return result;
}

// Takes lengths and already shared attributes instead of ranges. With `distinct` the caller
// promises that different pointers mean different attributes, and normalize() then compares
// pointers alone. If the promise does not hold, equal neighbours stay apart.
AttributedString AttributedString::fromSharedRuns(const QString& text, std::vector<std::pair<int, SharedAttributes>> runs,
                                                  bool distinct) {
  AttributedString result;
  result.text_ = text;
  qsizetype total = 0;
  for (const auto& [length, attributes] : runs) {
    if (length < 0 || !attributes) {
      // No text has size -1, so one negative length or null pointer rejects the whole list.
      total = -1;
      break;
    }
    total += length;
  }
  if (total != text.size()) {
    QLOG_ERROR("runs do not cover the text of length {}; attributes dropped", text.size());
    return AttributedString(text);
  }
  result.spans_.reserve(runs.size());
  for (auto& [length, attributes] : runs) result.spans_.push_back({length, std::move(attributes)});
  result.normalize(distinct);
  return result;
}

// An empty range at the very end is valid, which insertion there needs: for a text of length 5,
// {5, 0} passes and {5, 1} does not.
bool AttributedString::validRange(TextRange range) const {
  // Compared without forming location + length, which could overflow for ranges from outside.
  if (range.location < 0 || range.length < 0 || range.location > length() || range.length > length() - range.location) {
    QLOG_ERROR("range {{{}, {}}} outside text of length {}", range.location, range.length, length());
    return false;
  }
  return true;
}

// Walks the spans from the start: with lengths 3 and 4, index 5 falls in the second and the
// effective range is {3, 4}. An index outside the text gives the empty attributes and an empty
// range. The reference points into the span's shared object, so copy it before changing the
// string.
const TextAttributes& AttributedString::attributesAt(int index, TextRange* effectiveRange) const {
  int start = 0;
  for (const Span& span : spans_) {
    if (index >= start && index < start + span.length) {
      if (effectiveRange) *effectiveRange = {start, span.length};
      return *span.attributes;
    }
    start += span.length;
  }
  if (effectiveRange) *effectiveRange = {index, 0};
  return *none();
}

std::vector<AttributedString::Run> AttributedString::runs() const {
  std::vector<Run> result;
  result.reserve(spans_.size());
  int start = 0;
  for (const Span& span : spans_) {
    result.push_back({{start, span.length}, *span.attributes});
    start += span.length;
  }
  return result;
}

// Returns the position of the span that starts at `index`, cutting one in two if needed. With
// lengths 3 and 4, index 5 leaves 3, 2, 2 and returns 2; index 3 cuts nothing and returns 1; index
// 7 returns 2, one past the last span. A cut leaves equal neighbours, so callers finish with
// normalize().
std::size_t AttributedString::splitAt(int index) {
  int start = 0;
  for (std::size_t i = 0; i < spans_.size(); ++i) {
    if (start == index) return i;
    const int end = start + spans_[i].length;
    if (index < end) {
      Span tail{end - index, spans_[i].attributes};
      spans_[i].length = index - start;
      spans_.insert(spans_.begin() + std::ptrdiff_t(i) + 1, std::move(tail));
      return i + 1;
    }
    start = end;
  }
  return spans_.size();
}

void AttributedString::normalize(bool distinct) {
  // In place: a decoded note has thousands of spans, and a second array of them costs more than the
  // merging itself.
  std::size_t kept = 0;
  // The first `kept` spans are finished while `i` reads ahead. Lengths 2, 0, 3, 1 with attributes
  // A, B, A, C become 5 and 1 with A and C: the empty span is skipped before comparing, so the two
  // A spans meet.
  for (std::size_t i = 0; i < spans_.size(); ++i) {
    if (spans_[i].length <= 0) continue;
    const SharedAttributes& before = kept > 0 ? spans_[kept - 1].attributes : spans_[i].attributes;
    if (kept > 0 && (distinct ? before == spans_[i].attributes : same(before, spans_[i].attributes))) {
      spans_[kept - 1].length += spans_[i].length;
    } else {
      if (kept != i) spans_[kept] = std::move(spans_[i]);
      ++kept;
    }
  }
  spans_.resize(kept);
}

AttributedString AttributedString::substring(TextRange range) const {
  AttributedString result;
  if (!validRange(range)) return result;
  result.text_ = text_.mid(range.location, range.length);
  int start = 0;
  for (const Span& span : spans_) {
    const int end = start + span.length;
    const int from = std::max(start, range.location);
    const int to = std::min(end, range.end());
    // Only the overlap with the range is copied, and the attributes stay shared. The range {2, 4}
    // over spans of 3 and 5 gives spans of 1 and 3.
    if (from < to) result.spans_.push_back({to - from, span.attributes});
    start = end;
  }
  return result;
}

void AttributedString::replace(TextRange range, const AttributedString& replacement) {
  if (!validRange(range)) return;
  if (&replacement == this) {  // inserting a string into itself: work from a copy
    const AttributedString copy = replacement;
    replace(range, copy);
    return;
  }
  // The start is cut first because a cut shifts the spans after it; the second cut lies at or
  // behind `first`, which therefore stays right. For an empty range both are equal and nothing is
  // erased.
  const std::size_t first = splitAt(range.location);
  const std::size_t last = splitAt(range.end());
  spans_.erase(spans_.begin() + std::ptrdiff_t(first), spans_.begin() + std::ptrdiff_t(last));
  spans_.insert(spans_.begin() + std::ptrdiff_t(first), replacement.spans_.begin(), replacement.spans_.end());
  text_.replace(range.location, range.length, replacement.text_);
  normalize();
}

// Plain text takes the attributes of the first character it replaces. A pure insertion takes those
// of the character before it, or of the first span when it goes at the start; in an empty text it
// has none.
void AttributedString::replace(TextRange range, const QString& replacement) {
  if (!validRange(range)) return;
  TextAttributes attributes;
  if (range.length > 0) {
    attributes = attributesAt(range.location);
  } else if (range.location > 0) {
    attributes = attributesAt(range.location - 1);
  } else if (!spans_.empty()) {
    attributes = *spans_.front().attributes;
  }
  replace(range, AttributedString(replacement, attributes));
}

void AttributedString::insert(int index, const AttributedString& text) { replace(TextRange{index, 0}, text); }

// Appending is how texts are assembled line by line, so it must not rescan the runs already there.
void AttributedString::append(const AttributedString& text) {
  text_ += text.text_;
  for (const Span& span : text.spans_) {
    if (span.length <= 0) continue;
    // Only the last span can join with a new one, so comparing with it is enough to keep equal
    // neighbours merged.
    if (!spans_.empty() && same(spans_.back().attributes, span.attributes)) {
      spans_.back().length += span.length;
    } else {
      spans_.push_back(span);
    }
  }
}

void AttributedString::deleteCharacters(TextRange range) { replace(range, AttributedString()); }

void AttributedString::setAttributes(const TextAttributes& attributes, TextRange range) {
  if (!validRange(range) || range.length == 0) return;
  const std::size_t first = splitAt(range.location);
  const std::size_t last = splitAt(range.end());
  // The old attributes are replaced as a whole, not merged. One object serves the entire range, so
  // its spans collapse into one.
  const SharedAttributes shared = share(attributes);
  for (std::size_t i = first; i < last; ++i) spans_[i].attributes = shared;
  normalize();
}

void AttributedString::addAttributes(const TextAttributes& attributes, TextRange range) {
  if (!validRange(range) || range.length == 0) return;
  const std::size_t first = splitAt(range.location);
  const std::size_t last = splitAt(range.end());
  // Runs that shared their attributes before share the merged ones too.
  SharedAttributes from, to;
  for (std::size_t i = first; i < last; ++i) {
    // Pointers are compared, not contents. `from` begins null, which no span holds, so the first
    // span is always merged. It also keeps the old object alive after the span lets go of it, so a
    // new object cannot turn up at the same address and be mistaken for it.
    if (spans_[i].attributes != from) {
      from = spans_[i].attributes;
      TextAttributes merged = *from;
      merged.merge(attributes);
      to = share(std::move(merged));
    }
    spans_[i].attributes = to;
  }
  normalize();
}

void AttributedString::removeAttribute(AttributeKey key, TextRange range) {
  if (!validRange(range) || range.length == 0) return;
  const std::size_t first = splitAt(range.location);
  const std::size_t last = splitAt(range.end());
  SharedAttributes from, to;
  for (std::size_t i = first; i < last; ++i) {
    if (spans_[i].attributes == from) {
      spans_[i].attributes = to;
      continue;
    }
    from = spans_[i].attributes;
    TextAttributes a = *from;
    switch (key) {
      case AttributeKey::Font: a.font.reset(); break;
      case AttributeKey::ForegroundColor: a.foregroundColor.reset(); break;
      case AttributeKey::Link: a.link.reset(); break;
      case AttributeKey::ParagraphStyle: a.paragraphStyle.reset(); break;
      case AttributeKey::ArrowCursor: a.arrowCursor.reset(); break;
      case AttributeKey::FontSizeNumber: a.fontSizeNumber.reset(); break;
      case AttributeKey::Attachment: a.attachment.reset(); break;
    }
    // When the last attribute set is removed, share() returns the common empty object, and
    // normalize() can join the span with plain neighbours. Extras are left as they are.
    to = share(std::move(a));
    spans_[i].attributes = to;
  }
  normalize();
}

// Each range includes its line break, and together they cover the text: "a\r\nb" gives {0, 3} and
// {3, 1}. A break at the end opens no further line, so "a\n" is one range, and an empty text has
// none.
std::vector<TextRange> AttributedString::lineRanges() const {
  std::vector<TextRange> lines;
  const int n = length();
  int start = 0;
  int i = 0;
  while (i < n) {
    const char16_t c = text_.at(i).unicode();
    if (c == u'\n' || c == u'\r' || c == 0x0085 || c == 0x2028 || c == 0x2029) {
      int end = i + 1;
      if (c == u'\r' && end < n && text_.at(end) == QLatin1Char('\n')) ++end;
      lines.push_back({start, end - start});
      start = end;
      i = end;
    } else {
      ++i;
    }
  }
  if (start < n) lines.push_back({start, n - start});
  return lines;
}

// The lines are separate strings, so editing one leaves this text alone. They keep their breaks,
// so appending them in order gives the text back.
std::vector<AttributedString> AttributedString::mutableLines() const {
  std::vector<AttributedString> result;
  for (const TextRange& line : lineRanges()) result.push_back(substring(line));
  return result;
}

// Ranges count UTF-16 units, not visible characters: an "e" followed by a combining accent is one
// cluster of length 2, as is a lone character stored as a surrogate pair.
std::vector<TextRange> AttributedString::graphemeClusterRanges() const {
  std::vector<TextRange> clusters;
  if (text_.isEmpty()) return clusters;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text_);
  int start = 0;
  for (qsizetype next = finder.toNextBoundary(); next != -1; next = finder.toNextBoundary()) {
    if (next > start) clusters.push_back({start, int(next) - start});
    start = int(next);
  }
  return clusters;
}

// Spans are compared pair by pair, so this relies on merged neighbours: one span of 2 and two
// spans of 1 with the same attributes would count as different.
bool operator==(const AttributedString& a, const AttributedString& b) {
  if (a.text_ != b.text_ || a.spans_.size() != b.spans_.size()) return false;
  for (std::size_t i = 0; i < a.spans_.size(); ++i) {
    if (a.spans_[i].length != b.spans_[i].length || !AttributedString::same(a.spans_[i].attributes, b.spans_[i].attributes)) return false;
  }
  return true;
}

// Writes one bracketed group per run, naming only what is set; plain "hi" gives ["hi"]. Paragraph
// styles show just their presence and extras just their keys, so different strings can have the
// same description.
QString describe(const AttributedString& s) {
  QString out;
  for (const auto& run : s.runs()) {
    const TextAttributes& a = run.attributes;
    out += QStringLiteral("[\"%1\"").arg(s.string().mid(run.range.location, run.range.length));
    if (a.font) {
      out += QStringLiteral(" font=%1/%2 %3pt%4%5")
                 .arg(a.font->family, a.font->postScriptName)
                 .arg(a.font->pointSize)
                 .arg(a.font->bold ? QStringLiteral(" bold") : QString(),
                      a.font->italic ? QStringLiteral(" italic") : QString());
    }
    if (a.foregroundColor) out += QStringLiteral(" color=%1").arg(a.foregroundColor->name());
    if (a.link) out += QStringLiteral(" link=%1").arg(*a.link);
    if (a.arrowCursor) out += QStringLiteral(" arrow=%1").arg(*a.arrowCursor);
    if (a.fontSizeNumber) out += QStringLiteral(" size#=%1").arg(*a.fontSizeNumber);
    if (a.attachment) out += QStringLiteral(" attachment=%1").arg(a.attachment->fileName);
    if (a.paragraphStyle) out += QStringLiteral(" paragraph");
    if (!a.extras.isEmpty()) out += QStringLiteral(" extras=%1").arg(a.extras.keys().join(QLatin1Char(',')));
    out += QLatin1Char(']');
  }
  return out;
}

}  // namespace quillet
