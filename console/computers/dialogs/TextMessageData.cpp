/*
 * Lays out the text-message operation data word by word, in the order the header gives.
 */
#include "console/computers/dialogs/TextMessageData.h"

namespace {

void AppendWord(std::vector<BYTE>& data, unsigned long word)
{
    // Low byte first: 0x12345678 goes in as 78 56 34 12.
    for (int shift = 0; shift < 32; shift += 8)
        data.push_back(static_cast<BYTE>((word >> shift) & 0xFF));
}

} // namespace

std::vector<BYTE> BuildTextMessageData(const std::string& text, long kind, long options)
{
    std::vector<BYTE> data;
    // 28 is seven four-byte words: six before the text and one after it.
    data.reserve(28 + text.size());
    AppendWord(data, 1);
    AppendWord(data, static_cast<unsigned long>(kind));
    AppendWord(data, static_cast<unsigned long>(options));
    AppendWord(data, 0);
    AppendWord(data, 0);
    AppendWord(data, static_cast<unsigned long>(text.size()));
    data.insert(data.end(), text.begin(), text.end());
    AppendWord(data, 0);
    return data;
}
