#include "base/settingsstore.h"

#include "platform/runtimeerror.h"

#include <QSettings>

namespace {
const QString Section = QStringLiteral("Quarvel/");
}

SettingsStore::SettingsStore()
    : m_settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Wendmoor")))
{
}

SettingsStore::SettingsStore(const QString &iniFile)
    : m_settings(std::make_unique<QSettings>(iniFile, QSettings::IniFormat))
{
}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::read(const QString &key, const QString &defaultValue) const
{
    const QVariant value = m_settings->value(Section + key);
    if (!value.isValid())
        return defaultValue;
    // A value holding commas comes back from an INI file as a list when it
    // was written by hand; take it back as the one text it was.
    if (value.metaType().id() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

void SettingsStore::write(const QString &key, const QString &value)
{
    m_settings->setValue(Section + key, value);
    m_settings->sync();
}

bool SettingsStore::readBool(const QString &key, bool defaultValue) const
{
    return parseBool(read(key, boolText(defaultValue)));
}

void SettingsStore::writeBool(const QString &key, bool value)
{
    write(key, boolText(value));
}

QString SettingsStore::boolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

bool SettingsStore::parseBool(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (trimmed.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool isNumber = false;
    const double number = trimmed.toDouble(&isNumber);
    if (!isNumber)
        throw RuntimeError(ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch"));
    return number != 0;
}
