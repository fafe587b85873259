#include "suite/privilege/Pbkdf2.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "suite/privilege/Sha256.h"

namespace privilege {
namespace {

using sha256::Digest;
using sha256::State;
using sha256::Words;

// Wipes what it holds, whatever way the derivation ends.
template <typename T> struct Wiped {
    T value{};
    ~Wiped() { SecureZeroMemory(&value, sizeof value); }
};

struct KeyedStates {
    State inner;
    State outer;
};

void ComputeKeyedStates(std::string_view password, KeyedStates& keyed)
{
    Wiped<std::array<std::uint8_t, sha256::kBlockSize>> key;
    if (password.size() > sha256::kBlockSize) {
        Wiped<Digest> shortened;
        shortened.value = sha256::Hash(password.data(), password.size());
        std::memcpy(key.value.data(), shortened.value.data(), shortened.value.size());
    } else {
        std::memcpy(key.value.data(), password.data(), password.size());
    }
    Wiped<Words> innerPad;
    Wiped<Words> outerPad;
    for (std::size_t i = 0; i < innerPad.value.size(); ++i) {
        const std::uint32_t word = sha256::ReadWord(&key.value[4 * i]);
        innerPad.value[i] = word ^ 0x36363636u;
        outerPad.value[i] = word ^ 0x5c5c5c5cu;
    }
    keyed.inner = sha256::kInitialState;
    keyed.outer = sha256::kInitialState;
    sha256::Compress(keyed.inner, innerPad.value);
    sha256::Compress(keyed.outer, outerPad.value);
}

// The first HMAC of a key block, over salt and the block's number.
Digest FirstMac(const KeyedStates& keyed, const std::uint8_t* salt, std::size_t saltSize, std::uint32_t blockNumber)
{
    std::uint8_t number[4];
    sha256::WriteWord(blockNumber, number);
    sha256::Hasher inner(keyed.inner, sha256::kBlockSize);
    inner.Update(salt, saltSize);
    inner.Update(number, sizeof number);
    Wiped<Digest> innerDigest;
    innerDigest.value = inner.Final();
    sha256::Hasher outer(keyed.outer, sha256::kBlockSize);
    outer.Update(innerDigest.value.data(), innerDigest.value.size());
    return outer.Final();
}

// One key block: the first MAC, then iterations - 1 more, each over the one before,
// all XORed together. A MAC of a digest is one padded block for the inner hash and
// one for the outer, so both blocks are built once and only their first eight words
// change.
void DeriveBlock(const KeyedStates& keyed, const std::uint8_t* salt, std::size_t saltSize, std::uint32_t iterations,
                 std::uint32_t blockNumber, Digest& out)
{
    const sha256::CompressFunction compress = sha256::FastestCompress();
    Wiped<Digest> first;
    first.value = FirstMac(keyed, salt, saltSize, blockNumber);

    Wiped<Words> block; // a 32-byte message after 64 keyed bytes: 768 bits in all
    block.value[8] = 0x80000000u;
    block.value[15] = (sha256::kBlockSize + sha256::kDigestSize) * 8;
    Wiped<State> mac;
    for (std::size_t i = 0; i < mac.value.size(); ++i)
        mac.value[i] = sha256::ReadWord(&first.value[4 * i]);
    Wiped<State> sum;
    sum.value = mac.value;
    for (std::uint32_t round = 1; round < iterations; ++round) {
        std::copy(mac.value.begin(), mac.value.end(), block.value.begin());
        mac.value = keyed.inner;
        compress(mac.value, block.value);
        std::copy(mac.value.begin(), mac.value.end(), block.value.begin());
        mac.value = keyed.outer;
        compress(mac.value, block.value);
        for (std::size_t i = 0; i < sum.value.size(); ++i)
            sum.value[i] ^= mac.value[i];
    }
    for (std::size_t i = 0; i < sum.value.size(); ++i)
        sha256::WriteWord(sum.value[i], &out[4 * i]);
}

} // namespace

bool DerivePbkdf2Sha256(std::string_view password, const std::uint8_t* salt, std::size_t saltSize,
                        std::uint32_t iterations, std::uint8_t* key, std::size_t keySize)
{
    const std::uint64_t maxKeySize = 0xffffffffull * sha256::kDigestSize;
    if (iterations == 0 || keySize > maxKeySize)
        return false;
    Wiped<KeyedStates> keyed;
    ComputeKeyedStates(password, keyed.value);
    Wiped<Digest> block;
    std::uint32_t blockNumber = 1;
    for (std::size_t done = 0; done < keySize; done += sha256::kDigestSize, ++blockNumber) {
        DeriveBlock(keyed.value, salt, saltSize, iterations, blockNumber, block.value);
        std::memcpy(key + done, block.value.data(), std::min(sha256::kDigestSize, keySize - done));
    }
    return true;
}

} // namespace privilege
