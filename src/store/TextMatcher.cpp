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

#ifdef QUILLET_HAVE_AVX2_PATH
// Sixteen places at a time where the processor has AVX2 (chosen at run time: the program is built
// for any x86-64). Returns true on a find; otherwise `i` is where the remaining places begin.
__attribute__((target("avx2"))) bool findAvx2(const char16_t* s, qsizetype size, const char16_t* p, qsizetype n,
                                              qsizetype& i) {
  const __m256i first = _mm256_set1_epi16(short(p[0]));
  const __m256i last = _mm256_set1_epi16(short(p[n - 1]));
  for (; i + 16 + n - 1 <= size; i += 16) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + n - 1));
    // Two mask bits per unit.
    unsigned mask = unsigned(_mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi16(a, first), _mm256_cmpeq_epi16(b, last))));
    while (mask != 0) {
      const int bit = __builtin_ctz(mask);
      if (std::memcmp(s + i + bit / 2 + 1, p + 1, size_t(n - 2) * sizeof(char16_t)) == 0) return true;
      mask &= ~(3u << bit);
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

}  // namespace

bool TextMatcher::isIn(QStringView haystack) const {
  const qsizetype n = needle_.size(), size = haystack.size();
  if (n == 0) return true;
  if (n > size) return false;
  if (n == 1) return haystack.contains(needle_.front());  // already vectorised in Qt
  const char16_t* s = haystack.utf16();
  const char16_t* p = reinterpret_cast<const char16_t*>(needle_.utf16());
  qsizetype i = 0;
#ifdef QUILLET_HAVE_AVX2_PATH
  if (hasAvx2 && findAvx2(s, size, p, n, i)) return true;
#endif
#ifdef __SSE2__
  const __m128i first = _mm_set1_epi16(short(p[0]));
  const __m128i last = _mm_set1_epi16(short(p[n - 1]));
  for (; i + 8 + n - 1 <= size; i += 8) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + n - 1));
    // Two mask bits per unit.
    unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(a, first), _mm_cmpeq_epi16(b, last))));
    while (mask != 0) {
      const int bit = __builtin_ctz(mask);
      if (std::memcmp(s + i + bit / 2 + 1, p + 1, size_t(n - 2) * sizeof(char16_t)) == 0) return true;
      mask &= ~(3u << bit);
    }
  }
#endif
  for (; i + n <= size; ++i)
    if (s[i] == p[0] && std::memcmp(s + i + 1, p + 1, size_t(n - 1) * sizeof(char16_t)) == 0) return true;
  return false;
}

}  // namespace quillet
