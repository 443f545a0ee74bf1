#pragma once

#include "convert/conversionhost.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class SettingsStore;

// The kind of book a run makes: its format, the e-reader screen its pages
// are fitted to, and whether page margins are trimmed. Each choice is stored
// the moment it changes and read back at start-up.
class BookChoices : public QWidget {
    Q_OBJECT
public:
    BookChoices(SettingsStore &settings, QWidget *parent);

    // Shows the stored choices. A stored text that names no choice shows
    // the default, which is stored again only when the user changes it.
    void load();
    BookOptions options() const;

private:
    void fillDevices();
    // The closed box shows the screen cut short; the tooltip names it whole.
    void showDeviceText();

    SettingsStore &m_settings;
    QComboBox *m_format;
    QComboBox *m_device;
    QCheckBox *m_trim;
    bool m_loading = false;
};
