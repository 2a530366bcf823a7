/*
 * Makes text printable by walking it from the front, copying each character that the ASCII range
 * or utf8SequenceLength accepts. Otherwise it escapes a single byte and tries again at the next
 * one, so reading recovers after a broken sequence.
 */
#include "ShownText.h"

#include <cstdio>

namespace tarn::calls {

namespace {

// The length of the valid UTF-8 sequence at the start of text, or 0: no overlong forms, no
// surrogates, nothing beyond U+10FFFF, no C1 control characters.
std::size_t utf8SequenceLength(std::string_view text) {
    // Reads text[0], so the text must not be empty; the loop in shown checks that.
    const auto byte = [&text](std::size_t index) { return static_cast<unsigned char>(text[index]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    // The range of the second byte, narrowed for four leads: E0 80 and F0 80 would be overlong, ED
    // A0 a surrogate, F4 90 beyond U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        low = lead == 0xe0 ? 0xa0 : 0x80;
        high = lead == 0xed ? 0x9f : 0xbf;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (std::size_t index = 2; index < length; ++index) {
        if (byte(index) < 0x80 || byte(index) > 0xbf) {
            return 0;
        }
    }
    // C2 80 to C2 9F encode U+0080 to U+009F, the C1 controls; C2 A0 passes.
    return lead == 0xc2 && byte(1) < 0xa0 ? 0 : length;
}

bool plainAscii(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7f) {
            return false;
        }
    }
    return true;
}

} // namespace

std::string shown(std::string_view text, std::size_t characters) {
    // Nearly every line of a log is plain ASCII.
    if (text.size() <= characters && plainAscii(text)) {
        return std::string(text);
    }
    std::string result;
    for (std::size_t count = 0; !text.empty() && count < characters; ++count) {
        const auto byte = static_cast<unsigned char>(text.front());
        std::size_t length = byte >= 0x20 && byte < 0x7f ? 1 : utf8SequenceLength(text);
        if (length > 0) {
            result += text.substr(0, length);
        } else {
            // A backslash, an x, two hex digits and the closing null make five.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            result += escaped;
            length = 1;
        }
        text.remove_prefix(length);
    }
    // With a limit of 3, "abcd" leaves "d" and gives "abc..."; the dots come on top of the limit.
    return text.empty() ? result : result + "...";
}

} // namespace tarn::calls
