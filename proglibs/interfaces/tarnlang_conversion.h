// One-way conversion of values to their names (or any other target), from a fixed table.
//
// A Converter is filled once by its constructor and read-only afterwards, so it can be shared by
// all threads. Converting a value that is not in the table is a broken invariant of the caller
// and ends the process through the assertion service.
#pragma once

#include "tarnlang_trace.h"

#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <utility>

namespace tarn::lang {

// The text form of a value in messages: what the stream insertion writes (an enumeration gives
// its signed decimal number).
template <class V> std::string toString(const V& value) {
    std::ostringstream stream;
    stream << value;
    return stream.str();
}

template <class Source, class Target> class Converter {
public:
    // A value listed twice keeps its first target.
    Converter(std::initializer_list<std::pair<const Source, Target>> conversion) {
        for (const auto& entry : conversion) {
            mConversion.insert(entry);
        }
    }

    Target convert(const Source& value) const {
        const auto index = mConversion.find(value);
        TARN_ASSERT(index != mConversion.end(), "Conversion from %s not found", toString(value));
        return index->second;
    }

    // The target as the table keeps it, for a caller that only reads it (a trace argument). A
    // value not in the table is reported by convert, which does not return.
    const Target& target(const Source& value) const {
        const auto index = mConversion.find(value);
        if (index == mConversion.end()) {
            convert(value);
        }
        return index->second;
    }

private:
    std::map<Source, Target> mConversion;
};

} // namespace tarn::lang
