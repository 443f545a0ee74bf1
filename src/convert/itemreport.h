#pragma once

#include <QList>
#include <QString>

// How far the current item has come, as its tools report it.
struct ItemProgress {
    enum class Stage {
        Pages, // the image converter: done pages of total
        Recognising, // the image converter reads the words off page done of total
        Pdf, // the PDF is being made
        Book, // the e-book converter: done percent of 100
    };
    Stage stage = Stage::Pages;
    int done = 0;
    int total = 0;

    // "page 12 of 37", "recognising page 13 of 37", "making the PDF",
    // "writing the book (34%)".
    QString text() const;
};

// How one item of a run ended. Every member has an initializer of its own,
// so a brace list names only those that matter ({ .state = ..., .source = ... }).
struct ItemReport {
    enum class State { Converted, Failed, Stopped };
    State state = State::Failed;
    QString source {};
    // Where the book went (Converted) or would have gone.
    QString output {};
    // Why it failed, in plain words (Failed only).
    QString reason {};
    // A book that was made although some pages could not be read: those
    // pages (from 1), each a placeholder page in the book, and why in plain
    // words ("the file is cut short after 81,920 bytes").
    QList<int> damagedPages {};
    QString damage {};
    // What else the user should know of a converted book, in plain words
    // ("the book keeps calibre's page pictures: ..."); empty when nothing.
    QString note {};

    bool isDamaged() const { return state == State::Converted && !damagedPages.isEmpty(); }
    // "pages 3 and 7 could not be read: page 3 is damaged; page 7 is damaged".
    QString damageText() const;
};

// "page 3", "pages 3 and 7", "pages 3, 7 and 40 to 50".
QString pageListText(const QList<int> &pages);
