#pragma once

#include <QString>

// The queue of documents: one full path per item, in the order of adding,
// duplicates allowed, addressed by position 1 to count.
class FileList {
public:
    virtual ~FileList() = default;

    virtual int count() const = 0;
    // Text of item 1 to count(); raises RuntimeError 9 outside that range.
    virtual QString itemText(int position) const = 0;
    virtual void append(const QString &path) = 0;
};
