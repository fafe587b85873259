// The block function on the processor's SHA extensions, about five times the plain
// one: it is what keeps a sign-in with a high iteration count quick. Compiled for
// those instructions function by function, so nothing else in the program needs them.
#include "suite/privilege/Sha256.h"

#include <cpuid.h>
#include <immintrin.h>

namespace privilege::sha256 {

bool HasShaExtensions()
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return false;
    const bool ssse3 = (ecx & bit_SSSE3) != 0;
    const bool sse41 = (ecx & bit_SSE4_1) != 0;
    if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx))
        return false;
    const bool sha = (ebx & bit_SHA) != 0;
    return ssse3 && sse41 && sha;
}

__attribute__((target("sha,ssse3,sse4.1"))) void CompressShaExtensions(State& state, const Words& block)
{
    const std::uint32_t* k = RoundConstants();
    // The instructions keep the eight working words as ABEF and CDGH.
    __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[0]));
    __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[4]));
    const __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
    const __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
    __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);
    const __m128i abefStart = abef;
    const __m128i cdghStart = cdgh;

    __m128i w0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&block[0]));
    __m128i w1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&block[4]));
    __m128i w2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&block[8]));
    __m128i w3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&block[12]));
    for (int quad = 0; quad < 16; ++quad) {
        __m128i message = _mm_add_epi32(w0, _mm_loadu_si128(reinterpret_cast<const __m128i*>(k + 4 * quad)));
        cdgh = _mm_sha256rnds2_epu32(cdgh, abef, message);
        message = _mm_shuffle_epi32(message, 0x0E);
        abef = _mm_sha256rnds2_epu32(abef, cdgh, message);
        // The schedule's next four words, from the sixteen before them.
        const __m128i next = _mm_sha256msg2_epu32(
            _mm_add_epi32(_mm_sha256msg1_epu32(w0, w1), _mm_alignr_epi8(w3, w2, 4)), w3);
        w0 = w1;
        w1 = w2;
        w2 = w3;
        w3 = next;
    }
    abef = _mm_add_epi32(abef, abefStart);
    cdgh = _mm_add_epi32(cdgh, cdghStart);

    const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    dcba = _mm_blend_epi16(feba, dchg, 0xF0);
    hgfe = _mm_alignr_epi8(dchg, feba, 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[0]), dcba);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[4]), hgfe);
}

} // namespace privilege::sha256
