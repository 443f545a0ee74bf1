#include "convert/typesizes.h"

#include <QLocale>

const QList<TypeSize> &typeSizes()
{
    static const QList<TypeSize> sizes {
        { QStringLiteral("As scanned"), 0 },
        { QStringLiteral("Larger"), DefaultTypeScale },
        { QStringLiteral("Largest"), 2.2 },
    };
    return sizes;
}

std::optional<double> parseTypeScale(QStringView text)
{
    // The C locale's reading: "1,6" is no scale anywhere, so a command line
    // means the same in every country.
    bool ok = false;
    const double scale = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !(scale >= SmallestTypeScale && scale <= LargestTypeScale))
        return std::nullopt;
    return scale;
}

QString typeScaleText(double scale)
{
    return QLocale::c().toString(scale, 'g', 3);
}

QSize reflowScreen(const QSize &chosen)
{
    return chosen.isEmpty() ? QSize(1072, 1448) : chosen;
}
