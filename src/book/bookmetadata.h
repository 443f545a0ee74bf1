#pragma once

#include <QString>

// What a book the program writes says about itself besides its pages.
struct BookMetadata {
    QString title; // never empty
    QString author; // empty: the book names none
    QString language; // BCP 47, "und" when unknown
    QString date; // "YYYY", "YYYY-MM" or "YYYY-MM-DD"; empty unless the document gives one
};
