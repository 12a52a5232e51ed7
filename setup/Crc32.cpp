#include "setup/Crc32.h"

#include <zlib.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace Setup {

std::uint32_t Crc32Portable(std::uint32_t crc, const unsigned char* data, std::size_t size)
{
    return std::uint32_t(crc32_z(crc, data, size));
}

#if defined(__x86_64__)

namespace {

#define TAV_CLMUL __attribute__((target("pclmul,sse4.1")))

// One fold: x times the constants in k, carried into the next 128 bits.
TAV_CLMUL inline __m128i fold(__m128i x, __m128i k, __m128i next)
{
    const __m128i low = _mm_clmulepi64_si128(x, k, 0x00);
    const __m128i high = _mm_clmulepi64_si128(x, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(high, low), next);
}

inline __m128i load(const unsigned char* at)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// Folds 16-byte blocks (size a multiple of 16, at least 64) into the running
// register value of the reflected CRC-32 ("state" is the inverted CRC, as
// zlib keeps it inside crc32_z) and reduces the result to 32 bits: the
// method of Gopal et al., "Fast CRC Computation for Generic Polynomials Using
// PCLMULQDQ Instruction" (Intel, 2009), with the bit-reflected constants for
// the polynomial 0x04C11DB7 given there.
TAV_CLMUL std::uint32_t foldBlocks(const unsigned char* data, std::size_t size, std::uint32_t state)
{
    alignas(16) static const std::uint64_t k1k2[] = {0x0154442bd4, 0x01c6e41596}; // x^(4*128+32), x^(4*128-32)
    alignas(16) static const std::uint64_t k3k4[] = {0x01751997d0, 0x00ccaa009e}; // x^(128+32), x^(128-32)
    alignas(16) static const std::uint64_t k5k0[] = {0x0163cd6124, 0x0000000000}; // x^64
    alignas(16) static const std::uint64_t poly[] = {0x01db710641, 0x01f7011641}; // P(x)', mu

    // Four lanes of 128 bits, folded 64 bytes at a time.
    __m128i x1 = _mm_xor_si128(load(data), _mm_cvtsi32_si128(int(state)));
    __m128i x2 = load(data + 16);
    __m128i x3 = load(data + 32);
    __m128i x4 = load(data + 48);
    data += 64;
    size -= 64;

    __m128i k = _mm_load_si128(reinterpret_cast<const __m128i*>(k1k2));
    while (size >= 64) {
        x1 = fold(x1, k, load(data));
        x2 = fold(x2, k, load(data + 16));
        x3 = fold(x3, k, load(data + 32));
        x4 = fold(x4, k, load(data + 48));
        data += 64;
        size -= 64;
    }

    // The four lanes into one, then the remaining blocks of 16.
    k = _mm_load_si128(reinterpret_cast<const __m128i*>(k3k4));
    x1 = fold(x1, k, x2);
    x1 = fold(x1, k, x3);
    x1 = fold(x1, k, x4);
    while (size >= 16) {
        x1 = fold(x1, k, load(data));
        data += 16;
        size -= 16;
    }

    // 128 bits to 64.
    const __m128i mask32 = _mm_setr_epi32(~0, 0, ~0, 0);
    __m128i x = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, k, 0x10));
    k = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(k5k0));
    x = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x, mask32), k, 0x00), _mm_srli_si128(x, 4));

    // Barrett reduction to 32 bits.
    k = _mm_load_si128(reinterpret_cast<const __m128i*>(poly));
    __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x, mask32), k, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, mask32), k, 0x00);
    return std::uint32_t(_mm_extract_epi32(_mm_xor_si128(x, t), 1));
}

#undef TAV_CLMUL

bool hasCarryLessMultiply()
{
    static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return has;
}

} // namespace

std::uint32_t Crc32(std::uint32_t crc, const unsigned char* data, std::size_t size)
{
    if (size >= 64 && hasCarryLessMultiply()) {
        const std::size_t blocks = size & ~std::size_t(15);
        crc = ~foldBlocks(data, blocks, ~crc);
        data += blocks;
        size -= blocks;
    }
    return Crc32Portable(crc, data, size);
}

#else

std::uint32_t Crc32(std::uint32_t crc, const unsigned char* data, std::size_t size)
{
    return Crc32Portable(crc, data, size);
}

#endif

} // namespace Setup
