// The error service's value types: an error record, its type, and an optional error code.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace tarn::iface::welt {

// The service's error types; components agree on the values they use.
enum ErrorType : std::int32_t {};

class OptionalString {
public:
    OptionalString() = default;
    void setValue(std::string value) {
        mValue = std::move(value);
        mHasValue = true;
    }
    bool hasValue() const { return mHasValue; }
    const std::string& value() const { return mValue; }

private:
    bool mHasValue = false;
    std::string mValue;
};

class Error {
public:
    Error() = default;
    Error(const Error&) = default;
    Error& operator=(const Error&) = default;
    ~Error() = default;

    ErrorType getType() const { return mType; }
    const std::string& getMri() const { return mMri; }
    const std::string& getCode() const { return mCode; }

    void setType(ErrorType type) { mType = type; }
    void setMri(std::string mri) { mMri = std::move(mri); }
    void setCode(std::string code) { mCode = std::move(code); }

    bool operator==(const Error& other) const {
        return mType == other.mType && mMri == other.mMri && mCode == other.mCode;
    }

private:
    ErrorType mType{};
    std::string mMri;
    std::string mCode;
};

} // namespace tarn::iface::welt
