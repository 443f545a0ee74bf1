/*
 * Builds the row where the conversion choices are made: a format box, an e-reader box, and the
 * trim and split switches. The type-size box and the recognise switch are children of the parent
 * widget instead, so they sit outside the row; placeApart positions them and changeEvent passes
 * the row's enabled state on to them. load() shows the stored choices with m_loading set, each
 * change afterwards is written back to its own setting, and options() reads the current controls
 * into a BookOptions.
 */
#include "app/ui/bookchoices.h"

#include "app/ui/elidedcombobox.h"

#include "base/settings.h"
#include "convert/readers.h"
#include "convert/screens.h"
#include "convert/typesizes.h"
#include "platform/runtimeerror.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

// Used as the label and the tooltip of the first device entry, whose key is empty; showDeviceText
// treats that empty key as pages not fitted to a screen.
const QString LargestScreen = QStringLiteral("As large as the format allows");

// The stored texts: the format's name in capitals, as the batch command
// takes it too.
QString formatText(BookFormat format)
{
    // load() reads this text back with parseBookFormat.
    return fileExtension(format).toUpper();
}

bool readSwitch(const SettingsStore &settings, const Setting<bool> &setting)
{
    try {
        // A stored value that read rejects with RuntimeError yields the setting's default, so
        // load() never stops on a bad switch.
        return setting.read(settings);
    } catch (const RuntimeError &) {
        // Not a yes or no: the default stands.
        return setting.defaultValue();
    }
}

} // namespace

// m_type and m_recognise take parent, not this, so this row's layout, font and enabling do not
// reach them.
BookChoices::BookChoices(SettingsStore &settings, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_format(new QComboBox(this))
    , m_device(new ElidedComboBox(this))
    , m_type(new QComboBox(parent))
    , m_trim(new QCheckBox(QStringLiteral("Trim margins"), this))
    , m_split(new QCheckBox(QStringLiteral("Split spreads"), this))
    , m_recognise(new QCheckBox(QStringLiteral("Recognise text"), parent))
{
    setObjectName(QStringLiteral("BookChoices"));
    m_format->setObjectName(QStringLiteral("FormatBox"));
    m_device->setObjectName(QStringLiteral("DeviceBox"));
    m_type->setObjectName(QStringLiteral("TypeBox"));
    m_trim->setObjectName(QStringLiteral("TrimMargins"));
    m_split->setObjectName(QStringLiteral("SplitSpreads"));
    m_recognise->setObjectName(QStringLiteral("RecogniseText"));
    m_format->setToolTip(QStringLiteral("The e-book format of every book the next run makes: MOBI or AZW3 for "
                                        "Kindle readers, EPUB for most others. AZW3 and EPUB carry the "
                                        "document's text over every page, so a reader can search, select and "
                                        "look up its words; MOBI holds the page pictures only"));
    m_type->setToolTip(QStringLiteral("\"As scanned\" keeps every page as it is; a larger size lays the words "
                                      "of the scan out again on pages of the screen, their text searchable"));
    m_trim->setToolTip(QStringLiteral("Crops the empty margins off every page before it is fitted, so the "
                                      "text fills more of the screen"));
    m_split->setToolTip(QStringLiteral("Makes every scan of two pages side by side (landscape, a white gutter in "
                                       "the middle) two pages, the left one first, or the right one first when the "
                                       "document says it reads from right to left"));
    m_recognise->setToolTip(QStringLiteral("Reads the text off every page that has no text layer of its own "
                                           "(with Tesseract, in the document's language, else English), so that "
                                           "an EPUB or AZW3 can be searched; pages with a text layer keep it"));

    for (const BookFormat format : { BookFormat::Mobi, BookFormat::Azw3, BookFormat::Epub })
        m_format->addItem(formatText(format), static_cast<int>(format));
    fillDevices();
    for (const TypeSize &size : typeSizes())
        m_type->addItem(size.label, size.scale > 0 ? typeScaleText(size.scale) : QString());

    // Smaller than the window's bold captions: the row shares the frame's
    // corner with the second option and must not crowd it.
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8);
    font.setBold(false);
    setFont(font);
    // These two are not children of the row, so the font set just above would not reach them.
    m_type->setFont(font);
    m_recognise->setFont(font);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_format);
    // Stretch 1 gives the device box all the width the other controls leave.
    layout->addWidget(m_device, 1);
    // The two page choices share the room of one, one above the other.
    auto *pageChoices = new QVBoxLayout;
    pageChoices->setSpacing(0);
    pageChoices->addWidget(m_trim);
    pageChoices->addWidget(m_split);
    layout->addLayout(pageChoices);

    // Only the choice that changed is written, and not while the stored
    // ones are being shown.
    connect(m_format, &QComboBox::currentIndexChanged, this, [this] {
        // The format is stored as its capital name, while the other boxes store their item data.
        if (!m_loading)
            Settings::Format.write(m_settings, m_format->currentText());
    });
    connect(m_device, &QComboBox::currentIndexChanged, this, [this] {
        // Runs before the m_loading test, so the tooltip also follows the selection load() makes.
        showDeviceText();
        if (!m_loading)
            Settings::Device.write(m_settings, m_device->currentData().toString());
    });
    connect(m_type, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading)
            Settings::TypeScale.write(m_settings, m_type->currentData().toString());
    });
    connect(m_trim, &QCheckBox::toggled, this, [this](bool checked) {
        if (!m_loading)
            Settings::TrimMargins.write(m_settings, checked);
    });
    connect(m_split, &QCheckBox::toggled, this, [this](bool checked) {
        if (!m_loading)
            Settings::SplitSpreads.write(m_settings, checked);
    });
    connect(m_recognise, &QCheckBox::toggled, this, [this](bool checked) {
        if (!m_loading)
            Settings::RecogniseText.write(m_settings, checked);
    });
}

void BookChoices::placeApart(const QRect &typeSize, const QRect &textChoice)
{
    // The rectangles are in the parent's coordinates, since the parent owns both widgets.
    m_type->setGeometry(typeSize);
    m_recognise->setGeometry(textChoice);
}

// The choices placed apart stand outside the row, but are held with it
// during a run.
void BookChoices::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange) {
        // Disabling the row does not reach widgets that are not its children, so their state is
        // copied here.
        m_type->setEnabled(isEnabled());
        m_recognise->setEnabled(isEnabled());
    }
    QWidget::changeEvent(event);
}

// The readers by name, maker by maker, then the screens by size for a
// reader not listed (and for the choices stored before readers had names).
void BookChoices::fillDevices()
{
    addDevice(LargestScreen, LargestScreen, QString());
    QString maker;
    for (const EReader &reader : eReaders()) {
        // A heading is added whenever the maker changes, so a maker listed again after another one
        // gets a second heading.
        if (reader.maker != maker) {
            maker = reader.maker;
            addHeading(maker);
        }
        addDevice(reader.model, reader.description(), reader.id);
    }
    addHeading(QStringLiteral("Other screens by size"));
    for (const ScreenChoice &screen : commonScreens())
        addDevice(screen.label, screen.text, screen.key);
}

void BookChoices::addHeading(const QString &title)
{
    m_device->addItem(title);
    // The new item is the last row of the box's model, which this cast takes to be a
    // QStandardItemModel.
    QStandardItem *heading = static_cast<QStandardItemModel *>(m_device->model())->item(m_device->count() - 1);
    // With no flags the heading cannot be chosen, and it carries no data.
    heading->setFlags(Qt::NoItemFlags);
    QFont bold = font();
    bold.setBold(true);
    heading->setFont(bold);
}

void BookChoices::addDevice(const QString &label, const QString &name, const QString &key)
{
    m_device->addItem(label, key);
    // The longer name rides in the tooltip role, which showDeviceText reads back.
    m_device->setItemData(m_device->count() - 1, name, Qt::ToolTipRole);
}

void BookChoices::showDeviceText()
{
    const QString name = m_device->currentData(Qt::ToolTipRole).toString();
    // An empty key marks the "As large as the format allows" entry.
    m_device->setToolTip(m_device->currentData().toString().isEmpty()
            ? QStringLiteral("Pages are not fitted to a screen: each stays as large as the format allows")
            : QStringLiteral("Fits every page to this e-reader screen: ") + name);
}

void BookChoices::load()
{
    // While this is set, the handlers leave the settings alone, so the selections made below are
    // not written back.
    m_loading = true;
    const std::optional<BookFormat> format = parseBookFormat(Settings::Format.read(m_settings));
    // A stored format that does not parse selects MOBI.
    m_format->setCurrentIndex(m_format->findData(static_cast<int>(format.value_or(BookFormat::Mobi))));

    // A reader's id or a screen's key, or a size typed for the batch
    // command, which gets an entry of its own.
    const QString device = Settings::Device.read(m_settings).trimmed();
    // If the stored text matches nothing, index 0 stays selected, the entry that does not fit
    // pages to a screen.
    int deviceIndex = 0;
    if (const std::optional<EReader> reader = readerById(device)) {
        deviceIndex = m_device->findData(reader->id);
    } else if (const std::optional<ScreenChoice> screen = screenByKey(device)) {
        deviceIndex = m_device->findData(screen->key);
    } else if (const std::optional<QSize> size = parseScreenSize(device)) {
        // The trimmed text is kept as the new entry's key, so the next load finds this entry
        // instead of adding another.
        deviceIndex = m_device->findData(device);
        if (deviceIndex < 0) {
            // For example, a size of 1072 by 1448 is shown as "1072×1448".
            addDevice(QStringLiteral("%1×%2").arg(size->width()).arg(size->height()),
                QStringLiteral("Screen of %1 × %2").arg(size->width()).arg(size->height()), device);
            deviceIndex = m_device->count() - 1;
        }
    }
    m_device->setCurrentIndex(deviceIndex);
    showDeviceText();

    // A scale typed for the batch command gets an entry of its own.
    const QString type = Settings::TypeScale.read(m_settings).trimmed();
    int typeIndex = 0;
    if (const std::optional<double> scale = parseTypeScale(type)) {
        // Both sides go through typeScaleText, so a typed value matches a listed one whenever it
        // parses to the same scale.
        typeIndex = m_type->findData(typeScaleText(*scale));
        if (typeIndex < 0) {
            // For a scale whose text is "1.5", the new entry reads "×1.5".
            m_type->addItem(QStringLiteral("×%1").arg(typeScaleText(*scale)), typeScaleText(*scale));
            typeIndex = m_type->count() - 1;
        }
    }
    m_type->setCurrentIndex(typeIndex);

    m_trim->setChecked(readSwitch(m_settings, Settings::TrimMargins));
    m_split->setChecked(readSwitch(m_settings, Settings::SplitSpreads));
    m_recognise->setChecked(readSwitch(m_settings, Settings::RecogniseText));
    // Handlers write again from here on, so later changes reach the settings.
    m_loading = false;
}

BookOptions BookChoices::options() const
{
    BookOptions options;
    options.format = static_cast<BookFormat>(m_format->currentData().toInt());
    // An empty or unrecognised key gives an empty QSize.
    options.screen = screenFromText(m_device->currentData().toString()).value_or(QSize());
    options.trimMargins = m_trim->isChecked();
    options.splitSpreads = m_split->isChecked();
    // Empty or unparseable data gives a scale of 0.
    options.typeScale = parseTypeScale(m_type->currentData().toString()).value_or(0);
    options.recogniseText = m_recognise->isChecked();
    return options;
}
