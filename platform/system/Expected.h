#pragma once

#include <cassert>
#include <optional>
#include <utility>

namespace trekvoz::platform {

// A value, or why there is none. Asking for the side that isn't there is a fault of the
// caller.
template <typename T, typename Error>
class [[nodiscard]] Expected {
  public:
    Expected(T value) : value_(std::move(value)) {}  // both convert implicitly
    Expected(Error error) : error_(std::move(error)) {}

    bool ok() const { return value_.has_value(); }
    T& operator*() { return Value(); }
    const T& operator*() const { return Value(); }
    T* operator->() { return &Value(); }
    const T* operator->() const { return &Value(); }
    const Error& error() const {
        assert(!value_ && error_);
        return *error_;
    }

  private:
    T& Value() {
        assert(value_);
        return *value_;
    }
    const T& Value() const {
        assert(value_);
        return *value_;
    }

    std::optional<T> value_;
    std::optional<Error> error_;
};

}  // namespace trekvoz::platform
