#include "app/ui/form1.h"
#include "base/settingsstore.h"
#include "convert/readers.h"
#include "convert/screens.h"
#include "support/conversionfakes.h"
#include "support/filecontents.h"
#include "support/form1controls.h"
#include "support/scripteddialogs.h"
#include "support/windowrunfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

// The book choices beside the second option: what they show, what is stored,
// and that a run makes its books as they stood when it started.
class BookChoicesTest : public QObject, private WindowRunFixture {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void choicesAreHeldWhileARunGoes();
    void screenEntriesDifferWhereTheyAreCut();
    void formatChoiceIsStoredAndNamesTheBook_data();
    void formatChoiceIsStoredAndNamesTheBook();
    void screenAndTrimChoicesAreStoredAndRead();
    void storedTextsThatAreNoChoiceReadAsDefaults();
    void readersAreListedByMakerFromTheTable();
    void readerChoiceIsStoredAndRead();
    void splitChoiceIsStoredHeldAndGoesToTheRun();
    void recogniseChoiceIsStoredHeldAndGoesToAnEpubRun();
    void typeChoiceIsStoredAndReflowsOnTheScreen();

private:
    QComboBox *formatBox() const { return namedChild<QComboBox>(*m_form, "FormatBox"); }
    QComboBox *deviceBox() const { return namedChild<QComboBox>(*m_form, "DeviceBox"); }
    QCheckBox *trimBox() const { return namedChild<QCheckBox>(*m_form, "TrimMargins"); }
    QCheckBox *splitBox() const { return namedChild<QCheckBox>(*m_form, "SplitSpreads"); }
    QCheckBox *recogniseBox() const { return namedChild<QCheckBox>(*m_form, "RecogniseText"); }
    QComboBox *typeBox() const { return namedChild<QComboBox>(*m_form, "TypeBox"); }
};

void BookChoicesTest::initTestCase()
{
    QVERIFY(m_tools.isValid());
}

void BookChoicesTest::init()
{
    prepare();
}

void BookChoicesTest::cleanup()
{
    stopWatching();
}

// A user tries every choice while the first document converts: none of them
// moves, and the second document, started after the tries, is made as the
// first. Afterwards the choices answer again.
void BookChoicesTest::choicesAreHeldWhileARunGoes()
{
    start();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QVERIFY(formatBox()->isEnabled() && deviceBox()->isEnabled() && trimBox()->isEnabled());
    // Chosen just before Start, as a user does.
    QTest::keyClick(formatBox(), Qt::Key_Down);
    deviceBox()->setCurrentIndex(deviceBox()->findData(QStringLiteral("6in")));
    QCOMPARE(formatBox()->currentText(), QStringLiteral("AZW3"));
    source(QStringLiteral("slow.djvu"), "SLOW");
    source(QStringLiteral("next.djvu"));
    QList<bool> enabledDuringRun;
    watch([&] {
        if (logLines().size() < 1)
            return false;
        enabledDuringRun = { formatBox()->isEnabled(), deviceBox()->isEnabled(), trimBox()->isEnabled() };
        QTest::keyClick(formatBox(), Qt::Key_Down);
        QTest::keyClick(deviceBox(), Qt::Key_Down);
        QTest::mouseClick(trimBox(), Qt::LeftButton);
        return true;
    });

    m_ui->PushButton2->click();

    QCOMPARE(enabledDuringRun, QList<bool>({ false, false, false }));
    QCOMPARE(m_dialogs.messages, QStringList({ "Done.\n\n2 files converted into " + m_out + "/" }));
    QCOMPARE(conversionTreeEntries(m_out), QStringList({ "next.azw3", "slow.azw3" }));
    const QStringList imageConverterStarts = logLines().filter(QStringLiteral("DjVuConvert.exe"));
    QCOMPARE(imageConverterStarts.size(), 2);
    for (const QString &line : imageConverterStarts) {
        QVERIFY2(line.contains(QStringLiteral("/fit=1072x1448")), qPrintable(line));
        QVERIFY2(!line.contains(QStringLiteral("/trim")), qPrintable(line));
    }
    // The window still shows, and the store still holds, what the books follow.
    QCOMPARE(formatBox()->currentText(), QStringLiteral("AZW3"));
    QCOMPARE(deviceBox()->currentData().toString(), QStringLiteral("6in"));
    QVERIFY(!trimBox()->isChecked());
    QCOMPARE(m_settings->read(QStringLiteral("Format")), QStringLiteral("AZW3"));
    QCOMPARE(m_settings->read(QStringLiteral("Device")), QStringLiteral("6in"));
    QVERIFY(!m_settings->contains(QStringLiteral("TrimMargins")));

    QVERIFY(formatBox()->isEnabled() && deviceBox()->isEnabled() && trimBox()->isEnabled());
    QTest::keyClick(formatBox(), Qt::Key_Down);
    QTest::mouseClick(trimBox(), Qt::LeftButton);
    QCOMPARE(m_settings->read(QStringLiteral("Format")), QStringLiteral("EPUB"));
    QCOMPARE(m_settings->read(QStringLiteral("TrimMargins")), QStringLiteral("True"));
}

// Three screens are 6-inch and two share 1404 × 1872: the closed box, too
// narrow for whole names, must still look different for every entry. Every
// choice says what it does; each screen's full name is its entry's tooltip.
void BookChoicesTest::screenEntriesDifferWhereTheyAreCut()
{
    start();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QComboBox *device = deviceBox();
    QHash<QByteArray, QString> shownAs;
    for (int index = 0; index < device->count(); ++index) {
        // The screens by size; readers go by name (readersAreListedByMakerFromTheTable).
        if (index > 0 && !screenByKey(device->itemData(index).toString()))
            continue;
        device->setCurrentIndex(index);
        const QString name = device->itemData(index, Qt::ToolTipRole).toString();
        QVERIFY2(!name.isEmpty(), qPrintable(device->itemText(index)));
        if (index > 0) {
            const QString pixels = name.section(u'(', 1).chopped(1).remove(u' ');
            QVERIFY2(device->itemText(index).endsWith(pixels), qPrintable(device->itemText(index)));
        }
        QVERIFY2(device->toolTip().contains(index == 0 ? QStringLiteral("not fitted") : name),
            qPrintable(device->toolTip()));
        const QImage closed = device->grab().toImage();
        const QByteArray pixels(reinterpret_cast<const char *>(closed.constBits()), closed.sizeInBytes());
        QVERIFY2(!shownAs.contains(pixels),
            qPrintable(device->itemText(index) + QStringLiteral(" looks like ") + shownAs.value(pixels)));
        shownAs.insert(pixels, device->itemText(index));
    }
    for (QWidget *choice : { static_cast<QWidget *>(formatBox()), static_cast<QWidget *>(trimBox()) })
        QVERIFY2(choice->toolTip().size() > 20, qPrintable(choice->objectName()));
}

void BookChoicesTest::formatChoiceIsStoredAndNamesTheBook_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("extension");
    QTest::newRow("AZW3") << "MOBI"
                          << "AZW3"
                          << "azw3";
    QTest::newRow("EPUB") << "AZW3"
                          << "EPUB"
                          << "epub";
    QTest::newRow("back to MOBI") << "EPUB"
                                  << "MOBI"
                                  << "mobi";
}

void BookChoicesTest::formatChoiceIsStoredAndNamesTheBook()
{
    QFETCH(QString, stored);
    QFETCH(QString, chosen);
    QFETCH(QString, extension);
    m_settings->write(QStringLiteral("Format"), stored);
    start();
    QComboBox *format = formatBox();
    QCOMPARE(format->currentText(), stored);
    QCOMPARE(format->count(), 3);

    format->setCurrentIndex(format->findText(chosen));
    QCOMPARE(m_settings->read(QStringLiteral("Format")), chosen);
    source(QStringLiteral("story.djvu"));
    m_ui->PushButton2->click();

    QCOMPARE(m_dialogs.messages, QStringList({ "Done.\n\n1 file converted into " + m_out + "/" }));
    QCOMPARE(conversionTreeEntries(m_out), QStringList { "story." + extension });
    start();
    QCOMPARE(formatBox()->currentText(), chosen);
}

void BookChoicesTest::screenAndTrimChoicesAreStoredAndRead()
{
    Form1 &first = start();
    QComboBox *device = deviceBox();
    QCheckBox *trim = trimBox();
    QCOMPARE(device->currentText(), QStringLiteral("As large as the format allows"));
    QVERIFY(device->count() > 1);
    QVERIFY(!trim->isChecked());
    QCOMPARE(first.bookOptions().format, BookFormat::Mobi);
    QVERIFY(first.bookOptions().screen.isEmpty());
    QVERIFY(!first.bookOptions().trimMargins);
    QVERIFY(!m_settings->contains(QStringLiteral("Device")));

    device->setCurrentIndex(device->findData(QStringLiteral("6in")));
    QCOMPARE(m_settings->read(QStringLiteral("Device")), QStringLiteral("6in"));
    trim->click();
    QCOMPARE(m_settings->read(QStringLiteral("TrimMargins")), QStringLiteral("True"));

    Form1 &second = start();
    QCOMPARE(second.bookOptions().screen, QSize(1072, 1448));
    QVERIFY(second.bookOptions().trimMargins);
    QVERIFY(trimBox()->isChecked());

    deviceBox()->setCurrentIndex(0);
    QCOMPARE(m_settings->read(QStringLiteral("Device")), QString());
    QVERIFY(start().bookOptions().screen.isEmpty());
}

void BookChoicesTest::storedTextsThatAreNoChoiceReadAsDefaults()
{
    m_settings->write(QStringLiteral("Format"), QStringLiteral("PDF"));
    m_settings->write(QStringLiteral("Device"), QStringLiteral("a very large screen"));
    m_settings->write(QStringLiteral("TrimMargins"), QStringLiteral("Maybe"));
    Form1 &form = start();
    QCOMPARE(form.bookOptions().format, BookFormat::Mobi);
    QVERIFY(form.bookOptions().screen.isEmpty());
    QVERIFY(!form.bookOptions().trimMargins);
    QCOMPARE(m_dialogs.errorReports, QStringList());
    // Nothing is written back until the user chooses.
    QCOMPARE(m_settings->read(QStringLiteral("Format")), QStringLiteral("PDF"));

    // A size typed for the batch command is kept as a choice of its own.
    m_settings->write(QStringLiteral("Device"), QStringLiteral("800x600"));
    Form1 &typed = start();
    QCOMPARE(typed.bookOptions().screen, QSize(800, 600));
    QCOMPARE(deviceBox()->currentText(), QStringLiteral("800×600"));
    QVERIFY(deviceBox()->toolTip().endsWith(QStringLiteral("Screen of 800 × 600")));
}

// The screen list shows every reader of the one table quarvel-convert
// --list-devices prints, in its order, under a heading of its maker that
// cannot be chosen; each reader's tooltip gives its screen. The screens by
// size follow, as before.
void BookChoicesTest::readersAreListedByMakerFromTheTable()
{
    start();
    QComboBox *device = deviceBox();
    const auto *model = qobject_cast<const QStandardItemModel *>(device->model());
    QVERIFY(model);
    QStringList ids;
    QString heading;
    QStringList headings;
    for (int index = 1; index < device->count(); ++index) {
        const QString key = device->itemData(index).toString();
        const bool choosable = model->item(index)->flags().testFlag(Qt::ItemIsEnabled);
        if (key.isEmpty()) {
            QVERIFY2(!choosable, qPrintable(device->itemText(index)));
            heading = device->itemText(index);
            headings << heading;
            continue;
        }
        QVERIFY(choosable);
        if (screenByKey(key))
            continue;
        const std::optional<EReader> reader = readerById(key);
        QVERIFY2(reader, qPrintable(key));
        ids << reader->id;
        QCOMPARE(heading, reader->maker);
        QCOMPARE(device->itemText(index), reader->model);
        const QString tip = device->itemData(index, Qt::ToolTipRole).toString();
        QVERIFY2(tip.contains(QStringLiteral("%1 × %2").arg(reader->screen.width()).arg(reader->screen.height()))
                && tip.contains(QStringLiteral("%1 ppi").arg(reader->ppi)),
            qPrintable(tip));
    }
    QStringList tableIds;
    for (const EReader &reader : eReaders())
        tableIds << reader.id;
    QCOMPARE(ids, tableIds);
    QCOMPARE(headings, QStringList({ "Amazon", "Kobo", "PocketBook", "Onyx", "reMarkable", "Other screens by size" }));

    // The keys step over a heading as if it were not there.
    device->setCurrentIndex(device->findData(QStringLiteral("scribe")));
    QTest::keyClick(device, Qt::Key_Down);
    QCOMPARE(device->currentData().toString(), QStringLiteral("clara-hd"));
}

void BookChoicesTest::readerChoiceIsStoredAndRead()
{
    start();
    deviceBox()->setCurrentIndex(deviceBox()->findData(QStringLiteral("paperwhite-5")));
    QCOMPARE(m_settings->read(QStringLiteral("Device")), QStringLiteral("paperwhite-5"));
    QVERIFY2(
        deviceBox()->toolTip().contains(QStringLiteral("Kindle Paperwhite 5")), qPrintable(deviceBox()->toolTip()));

    Form1 &again = start();
    QCOMPARE(deviceBox()->currentText(), QStringLiteral("Kindle Paperwhite 5 (2021)"));
    QCOMPARE(again.bookOptions().screen, QSize(1236, 1648));
    // A screen stored before readers had names is still that screen.
    m_settings->write(QStringLiteral("Device"), QStringLiteral("6.8in"));
    QCOMPARE(start().bookOptions().screen, QSize(1236, 1648));
    QCOMPARE(deviceBox()->currentData().toString(), QStringLiteral("6.8in"));
}

// "Split spreads" is stored as it changes, held while a run goes, and
// makes the image converter split.
void BookChoicesTest::splitChoiceIsStoredHeldAndGoesToTheRun()
{
    Form1 &form = start();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QCheckBox *split = splitBox();
    QCOMPARE(split->text(), QStringLiteral("Split spreads"));
    QVERIFY(split->toolTip().size() > 20);
    QVERIFY(!split->isChecked());
    QVERIFY(!form.bookOptions().splitSpreads);
    QTest::mouseClick(split, Qt::LeftButton);
    QCOMPARE(m_settings->read(QStringLiteral("SplitSpreads")), QStringLiteral("True"));

    source(QStringLiteral("slow.djvu"), "SLOW");
    bool enabledDuringRun = true;
    watch([&] {
        if (logLines().size() < 1)
            return false;
        enabledDuringRun = split->isEnabled();
        QTest::mouseClick(split, Qt::LeftButton);
        return true;
    });
    m_ui->PushButton2->click();

    QVERIFY(!enabledDuringRun);
    QVERIFY(split->isChecked());
    const QStringList starts = logLines().filter(QStringLiteral("DjVuConvert.exe"));
    QCOMPARE(starts.size(), 1);
    QVERIFY2(starts.first().contains(QStringLiteral("\t/split")), qPrintable(starts.first()));

    QVERIFY(start().bookOptions().splitSpreads);
    QVERIFY(splitBox()->isChecked());
    m_settings->write(QStringLiteral("SplitSpreads"), QStringLiteral("Perhaps"));
    QVERIFY(!start().bookOptions().splitSpreads);
}

// "Recognise text" is stored as it changes and held while a run goes; the
// image converter is asked to recognise pages only for a book that carries
// text (EPUB, AZW3), not for a MOBI, which would drop the words.
void BookChoicesTest::recogniseChoiceIsStoredHeldAndGoesToAnEpubRun()
{
    m_settings->write(QStringLiteral("Format"), QStringLiteral("EPUB"));
    Form1 &form = start();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QCheckBox *recognise = recogniseBox();
    QCOMPARE(recognise->text(), QStringLiteral("Recognise text"));
    QVERIFY(recognise->toolTip().contains(QStringLiteral("text layer")));
    QVERIFY(formatBox()->toolTip().contains(QStringLiteral("AZW3 and EPUB carry")));
    QVERIFY(!recognise->isChecked());
    QVERIFY(!form.bookOptions().recogniseText);
    QTest::mouseClick(recognise, Qt::LeftButton);
    QCOMPARE(m_settings->read(QStringLiteral("RecogniseText")), QStringLiteral("True"));

    source(QStringLiteral("slow.djvu"), "SLOW");
    bool enabledDuringRun = true;
    watch([&] {
        if (logLines().size() < 1)
            return false;
        enabledDuringRun = recognise->isEnabled();
        QTest::mouseClick(recognise, Qt::LeftButton);
        return true;
    });
    m_ui->PushButton2->click();

    QVERIFY(!enabledDuringRun);
    QVERIFY(recognise->isChecked());
    QStringList starts = logLines().filter(QStringLiteral("DjVuConvert.exe"));
    QCOMPARE(starts.size(), 1);
    QVERIFY2(starts.first().endsWith(QStringLiteral("\t/ocr")), qPrintable(starts.first()));

    QVERIFY(start().bookOptions().recogniseText);
    QVERIFY(recogniseBox()->isChecked());
    formatBox()->setCurrentIndex(formatBox()->findText(QStringLiteral("MOBI")));
    source(QStringLiteral("again.djvu"));
    m_ui->PushButton2->click();
    starts = logLines().filter(QStringLiteral("DjVuConvert.exe"));
    QCOMPARE(starts.size(), 2);
    QVERIFY2(!starts.last().contains(QStringLiteral("/ocr")), qPrintable(starts.last()));
}

// The type choice offers "As scanned" first and larger sizes after it, is
// stored as it changes, and a larger size reflows the pages onto the chosen
// screen, or onto a 6-inch one when pages are not fitted. A scale typed
// for the batch command shows as a choice of its own; anything else as the
// default.
void BookChoicesTest::typeChoiceIsStoredAndReflowsOnTheScreen()
{
    Form1 &form = start();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QComboBox *type = typeBox();
    QStringList labels;
    for (int index = 0; index < type->count(); ++index)
        labels << type->itemText(index);
    QCOMPARE(labels, QStringList({ "As scanned", "Larger", "Largest" }));
    QCOMPARE(type->currentText(), QStringLiteral("As scanned"));
    QCOMPARE(form.bookOptions().typeScale, 0.0);
    type->setCurrentIndex(1);
    QCOMPARE(m_settings->read(QStringLiteral("TypeScale")), QStringLiteral("1.6"));

    source(QStringLiteral("book.djvu"));
    m_ui->PushButton2->click();
    const QStringList starts = logLines().filter(QStringLiteral("DjVuConvert.exe"));
    QCOMPARE(starts.size(), 1);
    QVERIFY2(starts.first().contains(QStringLiteral("\t/fit=1072x1448\t/reflow=1.6")), qPrintable(starts.first()));

    m_settings->write(QStringLiteral("TypeScale"), QStringLiteral("1.85"));
    QCOMPARE(start().bookOptions().typeScale, 1.85);
    QCOMPARE(typeBox()->currentText(), QStringLiteral("×1.85"));
    m_settings->write(QStringLiteral("TypeScale"), QStringLiteral("huge"));
    QCOMPARE(start().bookOptions().typeScale, 0.0);
    QCOMPARE(typeBox()->currentText(), QStringLiteral("As scanned"));
}

QTEST_MAIN(BookChoicesTest)
#include "test_bookchoices.moc"
