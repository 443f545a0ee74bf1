/*
 * Keeps a file list's paths in a QStringList, so FileList code can run without a widget; positions
 * are 1-based.
 */
#pragma once

#include "input/filelist.h"
#include "platform/runtimeerror.h"

#include <QStringList>

// A file list without a widget.
class MemoryFileList : public FileList {
public:
    QStringList items;

    int count() const override { return static_cast<int>(items.size()); }
    QString itemText(int position) const override
    {
        // Position 0 or anything past count() throws, including every position on an empty list.
        if (position < 1 || position > count())
            throw RuntimeError(ErrorNumber::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
        return items.at(position - 1);
    }
    void append(const QString &path) override { items << path; }
};
