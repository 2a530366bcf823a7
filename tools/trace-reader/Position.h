// Where a step stands, as the reader's output names it: "line 12" when one log is read, the
// log's name and the line ("device.log:12") when several are.
#pragma once

#include "LogRecord.h"

#include <string>
#include <utility>
#include <vector>

namespace tarn::tracelog {

class Positions {
public:
    explicit Positions(std::vector<std::string> names) : mNames(std::move(names)) {}

    std::string of(const Where& where) const;
    const std::vector<std::string>& names() const { return mNames; }

private:
    std::vector<std::string> mNames;
};

} // namespace tarn::tracelog
