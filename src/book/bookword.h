#pragma once

#include <QRect>
#include <QString>

// One word a book places over a page picture: an element holding text at a
// position its style gives in the page's pixels (left, top, width, height).
struct BookWord {
    QString text;
    QRect box; // null when the style places it nowhere
};
