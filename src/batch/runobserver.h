#pragma once

#include "convert/itemreport.h"

#include <QString>

// Whoever follows the items of a batch run as they go: the console on a
// terminal, or the line protocol a child process of --jobs writes for its
// parent. Positions count from 1 in the list the observer was told of.
class RunObserver {
public:
    virtual ~RunObserver() = default;

    virtual void itemStarted(int position, const QString &source) = 0;
    virtual void itemProgress(int position, const ItemProgress &progress) = 0;
    virtual void itemFinished(int position, const ItemReport &report) = 0;
    // A plain message of the run that concerns no single item.
    virtual void runMessage(const QString &text) = 0;
    // The error report of a numbered step, already joined into one text.
    virtual void errorReport(const QString &text) = 0;
};
