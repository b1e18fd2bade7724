// Which of sixteen bytes differ between two places, as a mask: bit i for
// byte i. The window's frame compare finds the few changed pixels of a row
// with it, without a test per pixel.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace host {

// Without vector instructions: eight bytes a word.
inline uint32_t DifferingBytes16Portable(const uint8_t* a, const uint8_t* b) {
  uint32_t mask = 0;
  for (int half = 0; half < 2; half++) {
    uint64_t wa, wb;
    std::memcpy(&wa, a + half * 8, 8);
    std::memcpy(&wb, b + half * 8, 8);
    const uint64_t d = wa ^ wb;
    if (d == 0) continue;
    if constexpr (std::endian::native == std::endian::little) {
      // The top bit of every byte that is not zero, then those eight bits
      // gathered into the top byte by one multiplication (no carries: each
      // product bit lands in a place of its own).
      constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
      const uint64_t tops = (((d & kLow7) + kLow7) | d) & ~kLow7;
      mask |= static_cast<uint32_t>(((tops >> 7) * 0x0102040810204080ull) >> 56) << (half * 8);
    } else {
      for (int i = 0; i < 8; i++) {
        if (a[half * 8 + i] != b[half * 8 + i]) mask |= 1u << (half * 8 + i);
      }
    }
  }
  return mask;
}

inline uint32_t DifferingBytes16(const uint8_t* a, const uint8_t* b) {
#if defined(__SSE2__)
  const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
  const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
  return ~static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(va, vb))) & 0xFFFFu;
#else
  return DifferingBytes16Portable(a, b);
#endif
}

}  // namespace host
