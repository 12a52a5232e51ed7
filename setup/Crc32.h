#pragma once
// The CRC-32 of ZIP archives (the IEEE polynomial, as zlib's crc32), fast.
//
// Checking the game package's 700 MB costs as much as unpacking it when the
// sum is taken a byte at a time; with the processor's carry-less multiply
// (PCLMULQDQ) the sum folds 64 bytes per step and costs next to nothing.
// Processors without it get zlib's own routine.

#include <cstddef>
#include <cstdint>

namespace Setup {

// Continues crc (0 to start) over size bytes at data, exactly as zlib's
// crc32_z(crc, data, size).
std::uint32_t Crc32(std::uint32_t crc, const unsigned char* data, std::size_t size);

// zlib's routine alone, for comparison.
std::uint32_t Crc32Portable(std::uint32_t crc, const unsigned char* data, std::size_t size);

} // namespace Setup
