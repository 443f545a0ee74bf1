#pragma once

#include <stdexcept>

// Any reason the conversion cannot go on; its text is the one line the
// converter prints before it exits with a failure code.
class ConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A page whose data cannot be decoded: the book gets a placeholder in its
// place and the conversion goes on.
class PageUnreadable : public ConvertError {
public:
    using ConvertError::ConvertError;
};
