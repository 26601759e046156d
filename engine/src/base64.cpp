/*
 * Converts between raw bytes and padded Base64 text, three bytes to four characters. Encoding
 * fills a short last group with '='. Decoding is strict: it hands each group of four to
 * decodeGroup, and a wrong length, a foreign character or a misplaced '=' fails the whole text.
 */
#include "fz/base64.h"

namespace fz {

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int sextetOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Decodes one group of four characters; `last` allows '=' padding.
bool decodeGroup(const char* group, bool last, std::string& out) {
    int padding = 0;
    // Elsewhere '=' is no padding: sextetOf gives -1 for it and the group fails.
    if (last && group[3] == '=') padding = group[2] == '=' ? 2 : 1;
    unsigned long bits = 0;
    for (int i = 0; i < 4; ++i) {
        int value = i < 4 - padding ? sextetOf(group[i]) : 0;
        if (value < 0) return false;
        bits = (bits << 6) | static_cast<unsigned long>(value);
    }
    // Bits that padding drops must be zero, or two texts would decode alike.
    if ((padding == 1 && (bits & 0xff)) || (padding == 2 && (bits & 0xffff))) return false;
    // "TQ==" has sextets 19 and 16, so bits is 0x4D0000 and the single byte 'M' comes out.
    out.push_back(static_cast<char>((bits >> 16) & 0xff));
    if (padding < 2) out.push_back(static_cast<char>((bits >> 8) & 0xff));
    if (padding < 1) out.push_back(static_cast<char>(bits & 0xff));
    return true;
}

}  // namespace

std::string base64Encode(const std::string& bytes) {
    std::string out;
    // Rounds up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::size_t left = bytes.size() - i;
        unsigned long bits = static_cast<unsigned char>(bytes[i]) << 16;
        if (left > 1) bits |= static_cast<unsigned long>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        if (left > 2) bits |= static_cast<unsigned char>(bytes[i + 2]);
        out.push_back(kAlphabet[(bits >> 18) & 63]);
        out.push_back(kAlphabet[(bits >> 12) & 63]);
        out.push_back(left > 1 ? kAlphabet[(bits >> 6) & 63] : '=');
        out.push_back(left > 2 ? kAlphabet[bits & 63] : '=');
    }
    return out;
}

bool base64Decode(const std::string& text, std::string& out) {
    out.clear();
    if (text.size() % 4 != 0) return false;
    // Decoding into a local string leaves out empty, not half filled, when a later group fails.
    std::string decoded;
    decoded.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        if (!decodeGroup(text.data() + i, i + 4 == text.size(), decoded)) return false;
    }
    out.swap(decoded);
    return true;
}

}  // namespace fz
