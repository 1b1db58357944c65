#include "store/TextMatcher.h"

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QUILLET_HAVE_AVX2_PATH 1
#endif

namespace quillet {

namespace {

bool isAllLatin1(QStringView text) {
  char16_t any = 0;
  for (const QChar unit : text) any |= unit.unicode();
  return any < 0x100;
}

#ifdef QUILLET_HAVE_AVX2_PATH
// Sixteen places at a time where the processor has AVX2 (chosen at run time: the program is built
// for any x86-64), thirty-two for one-byte units. Returns true on a find; otherwise `i` is where
// the remaining places begin.
template <class Unit>
__attribute__((target("avx2"))) bool findAvx2(const Unit* s, qsizetype size, const Unit* p, qsizetype n, qsizetype& i) {
  constexpr qsizetype places = 32 / sizeof(Unit);
  const __m256i first = sizeof(Unit) == 1 ? _mm256_set1_epi8(char(p[0])) : _mm256_set1_epi16(short(p[0]));
  const __m256i last = sizeof(Unit) == 1 ? _mm256_set1_epi8(char(p[n - 1])) : _mm256_set1_epi16(short(p[n - 1]));
  for (; i + places + n - 1 <= size; i += places) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + n - 1));
    const __m256i hits = sizeof(Unit) == 1 ? _mm256_and_si256(_mm256_cmpeq_epi8(a, first), _mm256_cmpeq_epi8(b, last))
                                           : _mm256_and_si256(_mm256_cmpeq_epi16(a, first), _mm256_cmpeq_epi16(b, last));
    // sizeof(Unit) mask bits per unit.
    unsigned mask = unsigned(_mm256_movemask_epi8(hits));
    while (mask != 0) {
      const int bit = __builtin_ctz(mask);
      if (std::memcmp(s + i + bit / int(sizeof(Unit)) + 1, p + 1, size_t(n - 2) * sizeof(Unit)) == 0) return true;
      mask &= ~(((1u << sizeof(Unit)) - 1) << bit);
    }
  }
  return false;
}

// Set while static objects are made, so the processor's features must be read first.
const bool hasAvx2 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();
#endif

// Whether p[0..n) occurs in s[0..size), for 2 <= n <= size.
template <class Unit>
bool find(const Unit* s, qsizetype size, const Unit* p, qsizetype n) {
  qsizetype i = 0;
#ifdef QUILLET_HAVE_AVX2_PATH
  if (hasAvx2 && findAvx2(s, size, p, n, i)) return true;
#endif
#ifdef __SSE2__
  constexpr qsizetype places = 16 / sizeof(Unit);
  const __m128i first = sizeof(Unit) == 1 ? _mm_set1_epi8(char(p[0])) : _mm_set1_epi16(short(p[0]));
  const __m128i last = sizeof(Unit) == 1 ? _mm_set1_epi8(char(p[n - 1])) : _mm_set1_epi16(short(p[n - 1]));
  for (; i + places + n - 1 <= size; i += places) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + n - 1));
    const __m128i hits = sizeof(Unit) == 1 ? _mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))
                                           : _mm_and_si128(_mm_cmpeq_epi16(a, first), _mm_cmpeq_epi16(b, last));
    // sizeof(Unit) mask bits per unit.
    unsigned mask = unsigned(_mm_movemask_epi8(hits));
    while (mask != 0) {
      const int bit = __builtin_ctz(mask);
      if (std::memcmp(s + i + bit / int(sizeof(Unit)) + 1, p + 1, size_t(n - 2) * sizeof(Unit)) == 0) return true;
      mask &= ~(((1u << sizeof(Unit)) - 1) << bit);
    }
  }
#endif
  for (; i + n <= size; ++i)
    if (s[i] == p[0] && std::memcmp(s + i + 1, p + 1, size_t(n - 1) * sizeof(Unit)) == 0) return true;
  return false;
}

}  // namespace

MatchableText::MatchableText(const QString& text) : latin1_(isAllLatin1(text)) {
  if (latin1_) narrow_ = text.toLatin1();
  else wide_ = text;
}

TextMatcher::TextMatcher(QStringView needle) : needle_(needle.toString()), needleIsLatin1_(isAllLatin1(needle)) {
  if (needleIsLatin1_) latin1Needle_ = needle_.toLatin1();
}

bool TextMatcher::isIn(QStringView haystack) const {
  const qsizetype n = needle_.size(), size = haystack.size();
  if (n == 0) return true;
  if (n > size) return false;
  if (n == 1) return haystack.contains(needle_.front());  // already vectorised in Qt
  return find(haystack.utf16(), size, reinterpret_cast<const char16_t*>(needle_.utf16()), n);
}

bool TextMatcher::isIn(const MatchableText& haystack) const {
  if (!haystack.isLatin1()) return isIn(QStringView(haystack.wide()));
  const qsizetype n = needle_.size(), size = haystack.latin1().size();
  if (n == 0) return true;
  // A unit beyond Latin-1 occurs in no text made only of Latin-1 units.
  if (!needleIsLatin1_ || n > size) return false;
  const auto* s = reinterpret_cast<const unsigned char*>(haystack.latin1().constData());
  const auto* p = reinterpret_cast<const unsigned char*>(latin1Needle_.constData());
  if (n == 1) return std::memchr(s, p[0], size_t(size)) != nullptr;
  return find(s, size, p, n);
}

}  // namespace quillet
