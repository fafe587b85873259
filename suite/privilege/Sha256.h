#pragma once
// SHA-256 for the password hashes' key derivation. The block function comes in two
// forms, plain C++ and the processor's SHA extensions; Compress picks the faster one
// the processor has, once. A block is passed as its sixteen big-endian words, so the
// key derivation's inner loop never converts between bytes and words.

#include <array>
#include <cstddef>
#include <cstdint>

namespace privilege::sha256 {

constexpr std::size_t kBlockSize = 64;
constexpr std::size_t kDigestSize = 32;

using State = std::array<std::uint32_t, 8>;
using Words = std::array<std::uint32_t, 16>;
using Digest = std::array<std::uint8_t, kDigestSize>;

// SHA-256 reads and writes its words big-endian.
inline std::uint32_t ReadWord(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
        static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

inline void WriteWord(std::uint32_t value, std::uint8_t* p)
{
    p[0] = static_cast<std::uint8_t>(value >> 24);
    p[1] = static_cast<std::uint8_t>(value >> 16);
    p[2] = static_cast<std::uint8_t>(value >> 8);
    p[3] = static_cast<std::uint8_t>(value);
}

constexpr State kInitialState{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                              0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// The 64 round constants, shared by both block functions.
const std::uint32_t* RoundConstants();

void CompressPortable(State& state, const Words& block);
// Only where HasShaExtensions() is true.
void CompressShaExtensions(State& state, const Words& block);
bool HasShaExtensions();

using CompressFunction = void (*)(State&, const Words&);
CompressFunction FastestCompress();

inline void Compress(State& state, const Words& block)
{
    FastestCompress()(state, block);
}

// A message of any length, fed in pieces. It may start from the state left by whole
// blocks already hashed (HMAC's keyed states), given how many bytes those were.
class Hasher {
public:
    Hasher() = default;
    Hasher(const State& state, std::uint64_t bytesSoFar) : state_(state), length_(bytesSoFar) {}
    ~Hasher();
    Hasher(const Hasher&) = delete;
    Hasher& operator=(const Hasher&) = delete;

    void Update(const void* data, std::size_t size);
    Digest Final();

private:
    void CompressBuffer();

    State state_ = kInitialState;
    std::uint64_t length_ = 0;
    std::array<std::uint8_t, kBlockSize> buffer_{};
    std::size_t buffered_ = 0;
};

Digest Hash(const void* data, std::size_t size);

} // namespace privilege::sha256
