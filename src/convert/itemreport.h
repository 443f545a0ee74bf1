#pragma once

#include <QString>

// How far the current item has come, as its tools report it.
struct ItemProgress {
    enum class Stage {
        Pages, // the image converter: done pages of total
        Pdf, // the PDF is being made
        Book, // the e-book converter: done percent of 100
    };
    Stage stage = Stage::Pages;
    int done = 0;
    int total = 0;

    // "page 12 of 37", "making the PDF", "writing the book (34%)".
    QString text() const;
};

// How one item of a run ended.
struct ItemReport {
    enum class State { Converted, Failed, Stopped };
    State state = State::Failed;
    QString source;
    // Where the book went (Converted) or would have gone.
    QString output;
    // Why it failed, in plain words (Failed only).
    QString reason;
};
