// One scenario command, parsed and checked, ready to be carried out on the simulated system.
#pragma once

#include <tarn/iface/welt/Error.h>
#include <tarn/iface/welt/WeltHost.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tarn::sim {

struct CommandRow;

struct Command {
    const CommandRow* row = nullptr; // the command's row of the command table
    std::string text;                // as read, words separated by one blank
    std::string arguments;           // the words after the command's own words, as in text
    std::int32_t first = 0;          // the numbers and system states, in their order
    std::int32_t second = 0;
    iface::welt::SetId set = iface::welt::SetId::Primary;
    std::vector<iface::welt::Error> errors;
    std::string levels;
};

} // namespace tarn::sim
