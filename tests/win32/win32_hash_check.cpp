// The password hashes' key derivation as the 32-bit build ships it in the privilege
// stand-in: SHA-256 and PBKDF2-HMAC-SHA256 against published vectors, and the
// processor's SHA extensions against the plain block function, where the processor
// has them (the 32-bit compiler keeps the working state in half as many registers).
// One PASS or FAIL line per step; the exit code is the number of failed steps.
#include "suite/privilege/Pbkdf2.h"
#include "suite/privilege/Sha256.h"
#include "tests/support/PublishedHashVectors.h"
#include "tests/win32/CheckReport.h"

#include <cstdint>
#include <string>

namespace sha256 = privilege::sha256;
using hash_vectors::Hex;

namespace {

// A small generator of its own, so that the blocks are the same on every build.
std::uint32_t Next(std::uint32_t& state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

} // namespace

int main()
{
    win32_check::CheckReport check("hash");
    check.Note(std::string(sizeof(void*) == 4 ? "32" : "64") + "-bit build, SHA extensions " +
               (sha256::HasShaExtensions() ? "present" : "absent"));

    const sha256::Digest abc = sha256::Hash("abc", 3);
    const std::string abcHex = Hex(abc.data(), abc.size());
    check(abcHex == "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", "SHA-256 of \"abc\"", abcHex);

    for (const hash_vectors::Pbkdf2Vector& vector : hash_vectors::kPbkdf2Vectors) {
        std::uint8_t key[hash_vectors::kPbkdf2KeySize] = {};
        const std::string salt = vector.salt;
        const bool derived = privilege::DerivePbkdf2Sha256(vector.password,
                                                           reinterpret_cast<const std::uint8_t*>(salt.data()),
                                                           salt.size(), vector.iterations, key, sizeof key);
        const std::string keyHex = Hex(key, sizeof key);
        check(derived && keyHex == vector.key,
              std::string("PBKDF2 of \"") + vector.password + "\", " + std::to_string(vector.iterations) +
                  " iteration(s)",
              keyHex.substr(0, 16) + "...");
    }

    if (sha256::HasShaExtensions()) {
        std::uint32_t seed = 20261216;
        int differing = 0;
        for (int round = 0; round < 1000; ++round) {
            sha256::State plain;
            sha256::Words block;
            for (auto& word : plain)
                word = Next(seed);
            for (auto& word : block)
                word = Next(seed);
            sha256::State extended = plain;
            sha256::CompressPortable(plain, block);
            sha256::CompressShaExtensions(extended, block);
            differing += plain != extended;
        }
        check(differing == 0, "the SHA extensions give the plain block function's result on 1,000 blocks",
              std::to_string(differing) + " differ");
        check(sha256::FastestCompress() == &sha256::CompressShaExtensions, "the derivation uses the SHA extensions");
    } else {
        check(sha256::FastestCompress() == &sha256::CompressPortable,
              "without SHA extensions the derivation uses the plain block function");
    }
    return check.Finish();
}
