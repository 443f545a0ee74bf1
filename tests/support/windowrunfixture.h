#pragma once

// Header only, like form1controls.h: it reaches the window's headers.

#include "app/ui/form1.h"
#include "base/settingsstore.h"
#include "support/conversionfakes.h"
#include "support/filecontents.h"
#include "support/form1controls.h"
#include "support/scripteddialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>

// A window that runs the fake tool set: a fresh folder per test with the
// documents in "in", the books going to "out" and the work folder "work",
// scripted dialogs and a recording shell. Window tests that run conversions
// inherit it beside QObject.
class WindowRunFixture {
protected:
    // Every DjVu document starts so; the run refuses files that do not.
    static QByteArray djvuSignature() { return QByteArrayLiteral("AT&TFORM"); }

    // For init(): a fresh folder, settings, dialogs and shell.
    void prepare()
    {
        m_ui.reset();
        m_form.reset();
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
        m_work = m_root->filePath(QStringLiteral("work"));
        m_in = m_root->filePath(QStringLiteral("in"));
        m_out = m_root->filePath(QStringLiteral("out"));
        for (const QString &folder : { m_work, m_in, m_out, m_root->filePath(QStringLiteral("app")) })
            QVERIFY(QDir().mkpath(folder));
        qputenv("TEMP", QFile::encodeName(m_work));
        qputenv("CONV_FAKE_LOG", QFile::encodeName(m_root->filePath(QStringLiteral("tools.log"))));
        m_settings = std::make_unique<SettingsStore>(m_root->filePath(QStringLiteral("app/settings.ini")));
        m_dialogs = {};
        m_shell = {};
    }

    // For cleanup(): no watch outlives its test.
    void stopWatching()
    {
        m_watch.stop();
        m_watch.disconnect();
    }

    // The window, shown, with its books going into "out".
    Form1 &start()
    {
        m_ui.reset();
        const QString app = m_root->filePath(QStringLiteral("app"));
        m_form = std::make_unique<Form1>(Form1Services { m_dialogs, m_shell, *m_settings, app, [] { return 1; },
            [app] { return app + QStringLiteral("/Desktop/"); }, &m_tools, fakeBookCheck, fakeFinishBook });
        m_form->Form_Load();
        m_ui.emplace(*m_form);
        m_form->show();
        m_ui->Option1->click();
        m_ui->Text1->setText(m_out + u'/');
        return *m_form;
    }

    // A document in "in" (contents tell the fake tools what to do), listed.
    QString source(const QString &name, const QByteArray &contents = "pages")
    {
        const QString path = m_in + u'/' + name;
        QDir().mkpath(QFileInfo(path).path());
        writeFile(path, djvuSignature() + contents);
        m_ui->ListView1->append(path);
        return path;
    }

    // What the fake tools were started with, a line each.
    QStringList logLines() const
    {
        return QString::fromUtf8(readFile(m_root->filePath(QStringLiteral("tools.log"))))
            .split(u'\n', Qt::SkipEmptyParts);
    }

    // Runs check() every few milliseconds while the run goes, until it answers true.
    void watch(std::function<bool()> check)
    {
        m_watch.disconnect();
        QObject::connect(&m_watch, &QTimer::timeout, &m_watch, [this, check = std::move(check)] {
            if (check())
                m_watch.stop();
        });
        m_watch.start(5);
    }

    FakeToolSource m_tools;
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<SettingsStore> m_settings;
    ScriptedDialogs m_dialogs;
    RecordingShell m_shell;
    std::unique_ptr<Form1> m_form;
    std::optional<Form1Controls> m_ui;
    QTimer m_watch;
    QString m_work, m_in, m_out;
};
