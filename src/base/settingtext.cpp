/*
 * Reads and writes the bool and int setting texts, raising a type-mismatch RuntimeError on text
 * that is neither.
 */
#include "base/settingtext.h"

#include "platform/runtimeerror.h"

QString SettingText<bool>::format(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

bool SettingText<bool>::parse(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Compared case-insensitively after trimming, so " true " reads as true.
    if (trimmed.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (trimmed.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool isNumber = false;
    // Any number is taken: "0" and "0.0" are false, "-1" and "2.5" are true.
    const double number = trimmed.toDouble(&isNumber);
    if (!isNumber)
        throw RuntimeError(ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch"));
    return number != 0;
}

int SettingText<int>::parse(const QString &text)
{
    bool isNumber = false;
    // toInt refuses fractions and values outside int's range, so "1.5" raises as well.
    const int number = text.trimmed().toInt(&isNumber);
    if (!isNumber)
        throw RuntimeError(ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch"));
    return number;
}
