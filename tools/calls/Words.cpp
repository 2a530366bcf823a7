/*
 * Converts numbers and errors to and from single words, with an empty optional for a word that
 * does not parse. parseError splits at the first two colons and reads the type through parseInt32,
 * so it restores what errorText wrote as long as the code holds no colon.
 */
#include "Words.h"

namespace tarn::calls {

std::optional<std::int32_t> parseInt32(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    // -2147483648 has no positive counterpart in 32 bits, hence the larger limit. Checking after
    // each digit also keeps value far from 64-bit overflow.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
        if (value > limit) {
            return std::nullopt;
        }
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

std::string errorText(const ReportedError& error) {
    std::string text = std::to_string(error.type);
    // An MRI with an empty code still needs both colons: type 5 with MRI x gives 5::x.
    if (!error.mri.empty()) {
        return text + ':' + error.code + ':' + error.mri;
    }
    if (!error.code.empty()) {
        return text + ':' + error.code;
    }
    return text;
}

std::optional<ReportedError> parseError(std::string_view word) {
    const std::size_t typeEnd = word.find(':');
    const auto type = parseInt32(word.substr(0, typeEnd));
    if (!type) {
        return std::nullopt;
    }
    ReportedError error;
    error.type = *type;
    if (typeEnd != std::string_view::npos) {
        const std::string_view rest = word.substr(typeEnd + 1);
        const std::size_t codeEnd = rest.find(':');
        error.code = std::string(rest.substr(0, codeEnd));
        if (codeEnd != std::string_view::npos) {
            error.mri = std::string(rest.substr(codeEnd + 1));
        }
    }
    return error;
}

} // namespace tarn::calls
