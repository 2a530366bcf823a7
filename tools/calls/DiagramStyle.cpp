/*
 * Formats a colour's three channels with snprintf, in decimal or as two lowercase hex digits each.
 */
#include "DiagramStyle.h"

#include <cstdio>

namespace tarn::calls {

std::string cssRgb(Colour colour) {
    char text[32];
    std::snprintf(text, sizeof text, "rgb(%d, %d, %d)", colour.red, colour.green, colour.blue);
    return text;
}

// Channels are expected in 0 to 255: %02x pads 4 to 04 but does not cut 256 to two digits.
std::string hexColour(Colour colour) {
    char text[16];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
    return text;
}

} // namespace tarn::calls
