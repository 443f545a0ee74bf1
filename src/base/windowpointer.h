#pragma once

// The main window's mouse pointer. The hourglass marks long work; while it is
// shown the hover handlers leave the pointer alone and the list-editing
// handlers refuse to change the list.
enum class Pointer { Default, Custom, Hourglass };

class WindowPointer {
public:
    virtual ~WindowPointer() = default;

    virtual Pointer pointer() const = 0;
    virtual void setPointer(Pointer pointer) = 0;

    bool isBusy() const { return pointer() == Pointer::Hourglass; }
};
