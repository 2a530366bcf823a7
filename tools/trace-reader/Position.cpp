/*
 * Gives the line number alone unless several logs are named and the file's index is among them.
 */
#include "Position.h"

#include <ShownText.h>

namespace tarn::tracelog {

std::string Positions::of(const Where& where) const {
    if (mNames.size() <= 1 || where.file >= mNames.size()) {
        return "line " + std::to_string(where.line);
    }
    return calls::shown(mNames[where.file]) + ":" + std::to_string(where.line);
}

} // namespace tarn::tracelog
