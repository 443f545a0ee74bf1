#pragma once

#include "convert/conversionhost.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class SettingsStore;

// The kind of book a run makes: its format, the e-reader screen its pages
// are fitted to, whether page margins are trimmed, whether two-page scans
// are split, how large the type is (reflowed) and whether pages without
// text get recognised text. Each choice is stored
// the moment it changes and read back at start-up. A run reads them once, as
// it starts, so the window disables them until the run ends.
class BookChoices : public QWidget {
    Q_OBJECT
public:
    BookChoices(SettingsStore &settings, QWidget *parent);

    // Shows the stored choices. A stored text that names no choice shows
    // the default, which is stored again only when the user changes it.
    void load();
    BookOptions options() const;
    // The row has no room left for the type size and "Recognise text": they
    // stand at these places of the parent.
    void placeApart(const QRect &typeSize, const QRect &textChoice);

protected:
    void changeEvent(QEvent *event) override;

private:
    void fillDevices();
    // An entry shows the label; its tooltip, and the closed box's while it
    // is chosen, give the whole name.
    void addDevice(const QString &label, const QString &name, const QString &key);
    // A title over a group of entries, which cannot be chosen.
    void addHeading(const QString &title);
    void showDeviceText();

    SettingsStore &m_settings;
    QComboBox *m_format;
    QComboBox *m_device;
    QComboBox *m_type;
    QCheckBox *m_trim;
    QCheckBox *m_split;
    QCheckBox *m_recognise;
    bool m_loading = false;
};
