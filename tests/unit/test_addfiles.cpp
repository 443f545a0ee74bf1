#include "app/errorreport.h"
#include "input/addfilescommand.h"
#include "support/memoryfilelist.h"
#include "support/scripteddialogs.h"

#include <QTest>

class AddFilesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dialogAnswerBecomesItems_data();
    void dialogAnswerBecomesItems();
    void tooLargeSelectionAddsNothing();
};

void AddFilesTest::dialogAnswerBecomesItems_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("added");
    const QChar nul(u'\0');
    QTest::newRow("cancel") << QString() << QStringList();
    QTest::newRow("one file kept exactly as returned")
        << QStringLiteral("/books//scan.djvu") << QStringList { QStringLiteral("/books//scan.djvu") };
    QTest::newRow("several in the dialog's order")
        << QStringLiteral("/books") + nul + "b.djvu" + nul + "a.djvu"
        << QStringList { QStringLiteral("/books/b.djvu"), QStringLiteral("/books/a.djvu") };
    QTest::newRow("several in the root get one separator")
        << QStringLiteral("/") + nul + "a.djvu" + nul + "b.djvu"
        << QStringList { QStringLiteral("/a.djvu"), QStringLiteral("/b.djvu") };
}

void AddFilesTest::dialogAnswerBecomesItems()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, added);
    ScriptedDialogs dialogs;
    ErrorReporter reporter(dialogs, {});
    MemoryFileList list;
    list.items = { QStringLiteral("/books/b.djvu") };
    dialogs.openFilesAnswers.enqueue(answer);

    AddDjVuFiles(list, dialogs, reporter);
    QCOMPARE(list.items, QStringList { QStringLiteral("/books/b.djvu") } + added);
    QVERIFY(dialogs.messages.isEmpty());
    QVERIFY(dialogs.errorReports.isEmpty());
}

void AddFilesTest::tooLargeSelectionAddsNothing()
{
    ScriptedDialogs dialogs;
    ErrorReporter reporter(dialogs, {});
    MemoryFileList list;
    list.items = { QStringLiteral("/kept.djvu") };
    dialogs.openFilesAnswers.enqueue(QStringLiteral("!too-many"));

    AddDjVuFiles(list, dialogs, reporter);
    QCOMPARE(list.items, QStringList { QStringLiteral("/kept.djvu") });
    QCOMPARE(dialogs.messages, QStringList { QStringLiteral("You've selected too many files to add.\r\r"
                                                            "Please try adding via the \"Add All\" button.") });
    QVERIFY(dialogs.errorReports.isEmpty());
}

QTEST_GUILESS_MAIN(AddFilesTest)
#include "test_addfiles.moc"
