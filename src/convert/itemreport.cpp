#include "convert/itemreport.h"

QString ItemProgress::text() const
{
    switch (stage) {
    case Stage::Pages:
        return QStringLiteral("page %1 of %2").arg(done).arg(total);
    case Stage::Pdf:
        return QStringLiteral("making the PDF");
    case Stage::Book:
        return QStringLiteral("writing the book (%1%)").arg(done);
    }
    return {};
}
