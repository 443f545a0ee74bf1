#include "base/settingsstore.h"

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

bool SettingsStore::contains(const QString &key) const
{
    return m_settings->contains(Section + key);
}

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
    if (m_settings->status() == QSettings::NoError || m_writeFailureTold || !m_writeFailureHandler)
        return;
    m_writeFailureTold = true;
    m_writeFailureHandler(m_settings->fileName());
}

void SettingsStore::setWriteFailureHandler(std::function<void(const QString &)> handler)
{
    m_writeFailureHandler = std::move(handler);
}
