// Sets (or, with null, removes) an environment variable for one scope.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace testing_support {

class EnvOverride {
public:
    EnvOverride(const char* name, const char* value) : name_(name) {
        // Copied at once, because setenv may invalidate the pointer that getenv returned.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvOverride() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    EnvOverride(const EnvOverride&) = delete;
    EnvOverride& operator=(const EnvOverride&) = delete;

private:
    // Borrowed, so the name must outlive the object; a string literal does.
    const char* name_;
    // Empty means the variable was unset, which differs from set to an empty string.
    std::optional<std::string> old_;
};

}  // namespace testing_support
