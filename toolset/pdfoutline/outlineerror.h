#pragma once

#include <stdexcept>

// Any reason the outlined PDF cannot be written; its text is the one line the
// tool prints before it exits with a failure code.
class OutlineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
