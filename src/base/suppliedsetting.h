#pragma once

#include "base/settingsstore.h"
#include "base/settingtext.h"

#include <QString>

#include <functional>

// A key of the settings store whose default depends on the machine (the
// user's desktop folder, say). The declaration cannot know that value, so
// every read names who works it out; it is asked only when the key is absent.
template <typename T> class SuppliedSetting {
public:
    using DefaultSupplier = std::function<T()>;

    explicit SuppliedSetting(QString key)
        : m_key(std::move(key))
    {
    }

    const QString &key() const { return m_key; }

    T read(const SettingsStore &store, const DefaultSupplier &defaultSupplier) const
    {
        return store.contains(m_key) ? SettingText<T>::parse(store.read(m_key)) : defaultSupplier();
    }

    void write(SettingsStore &store, const T &value) const { store.write(m_key, SettingText<T>::format(value)); }

private:
    QString m_key;
};
