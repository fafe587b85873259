/*
 * Implements SHA-256: the portable block function, a one-time choice between it and the
 * extension-based one, and an incremental Hasher. The Hasher gathers bytes into 64-byte blocks,
 * compresses each full block into its chaining state, and on Final pads the message and writes the
 * digest big-endian. Hash runs one Hasher over a single buffer. Schedule words, buffers and state
 * copies are zeroed after use.
 */
#include "suite/privilege/Sha256.h"

#include <windows.h>

#include <cstring>

namespace privilege::sha256 {
namespace {

constexpr std::uint32_t kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// Right rotation; every caller passes n from 2 to 25, so neither shift is ever by 32 bits.
constexpr std::uint32_t Rotr(std::uint32_t x, int n)
{
    return (x >> n) | (x << (32 - n));
}

} // namespace

// Hands out the same table the portable function reads, so the extension-based function in its own
// file uses identical constants.
const std::uint32_t* RoundConstants()
{
    return kRoundConstants;
}

void CompressPortable(State& state, const Words& block)
{
    // The message schedule: the block's sixteen words, then 48 more, each derived from four
    // earlier ones.
    std::uint32_t w[64];
    for (int i = 0; i < 16; ++i)
        w[i] = block[i];
    for (int i = 16; i < 64; ++i) {
        const std::uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const std::uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    // Working variables start as the current state; each of the 64 rounds shifts them down one
    // place, putting d+t1 into e and t1+t2 into a.
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    std::uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (int i = 0; i < 64; ++i) {
        const std::uint32_t t1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) +
            kRoundConstants[i] + w[i];
        const std::uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // The round results are added to the chaining state rather than stored over it, so the state
    // reflects every block hashed so far.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
    // The schedule is derived from message data and is zeroed before the stack frame is released.
    SecureZeroMemory(w, sizeof w);
}

CompressFunction FastestCompress()
{
    // A function-local static is initialized once, on the first call, so the processor is probed
    // only once per process.
    static const CompressFunction fastest = HasShaExtensions() ? CompressShaExtensions : CompressPortable;
    return fastest;
}

// Zeroes leftover message bytes and the chaining state, which may have come from a keyed starting
// state.
Hasher::~Hasher()
{
    SecureZeroMemory(buffer_.data(), buffer_.size());
    SecureZeroMemory(state_.data(), sizeof state_);
}

// Converts all 64 buffered bytes to big-endian words, compresses them into the state and marks the
// buffer empty; callers fill the buffer completely first.
void Hasher::CompressBuffer()
{
    Words words;
    for (std::size_t i = 0; i < words.size(); ++i)
        words[i] = ReadWord(&buffer_[4 * i]);
    Compress(state_, words);
    SecureZeroMemory(words.data(), sizeof words);
    buffered_ = 0;
}

void Hasher::Update(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // Counts bytes. A Hasher built from an earlier state starts at bytesSoFar, so the final length
    // also covers those earlier blocks.
    length_ += size;
    while (size > 0) {
        // Takes only what fits in the buffer. For example, 100 bytes into an empty buffer fill 64
        // bytes and compress them, then leave 36 buffered.
        const std::size_t take = (size < kBlockSize - buffered_) ? size : kBlockSize - buffered_;
        std::memcpy(&buffer_[buffered_], bytes, take);
        buffered_ += take;
        bytes += take;
        size -= take;
        if (buffered_ == kBlockSize)
            CompressBuffer();
    }
}

Digest Hasher::Final()
{
    const std::uint64_t bits = length_ * 8;
    // Padding is a 0x80 byte, then zeros, then the 64-bit message length in bits in the block's
    // last eight bytes.
    buffer_[buffered_++] = 0x80;
    // When the 0x80 byte leaves no room for the length, this block is zero-filled and compressed
    // and the length goes into a fresh block. With 55 bytes buffered one block is enough; with 56,
    // two are needed.
    if (buffered_ > kBlockSize - 8) {
        std::memset(&buffer_[buffered_], 0, kBlockSize - buffered_);
        CompressBuffer();
    }
    std::memset(&buffer_[buffered_], 0, kBlockSize - 8 - buffered_);
    WriteWord(static_cast<std::uint32_t>(bits >> 32), &buffer_[kBlockSize - 8]);
    WriteWord(static_cast<std::uint32_t>(bits), &buffer_[kBlockSize - 4]);
    CompressBuffer();
    // The digest is the eight state words, each written big-endian, giving 32 bytes.
    Digest digest;
    for (std::size_t i = 0; i < state_.size(); ++i)
        WriteWord(state_[i], &digest[4 * i]);
    return digest;
}

Digest Hash(const void* data, std::size_t size)
{
    Hasher hasher;
    hasher.Update(data, size);
    return hasher.Final();
}

} // namespace privilege::sha256
