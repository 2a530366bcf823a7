// What the tools' Mermaid diagrams share: the colours of the chart's error states (the
// simulator's bands, the trace reader's bars and states) and the longest text Mermaid draws.
#pragma once

#include <cstddef>
#include <string>

namespace tarn::calls {

struct Colour {
    int red;
    int green;
    int blue;
};

inline constexpr Colour lifecycleColour{228, 233, 242}; // the host's lifecycle steps
inline constexpr Colour preparingColour{255, 236, 196}; // PrepareForOff: the client prepares for off
inline constexpr Colour presentColour{255, 214, 214};   // ErrorPresent

// "rgb(255, 236, 196)" and "#ffecc4".
std::string cssRgb(Colour colour);
std::string hexColour(Colour colour);

// Mermaid's default maxTextSize: a longer diagram is not drawn, only a message saying so.
inline constexpr std::size_t mermaidTextLimit = 50000;

} // namespace tarn::calls
