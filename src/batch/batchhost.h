#pragma once

#include "base/errorreport.h"
#include "batch/silentprogressbar.h"
#include "convert/conversionhost.h"

#include <QStringList>

#include <functional>

class RunObserver;

// The conversion run's host without a window: a fixed list of documents,
// the destination and book options of the command line, and every item
// event handed on to an observer (the console, or the line protocol of a
// child process). Nothing is ever asked: there is no one to answer.
class BatchHost : public ConversionHost {
public:
    // decoderWords: failure reasons quote the decoder's own words
    // (--verbose). stopRequested tells whether the program was told to stop.
    BatchHost(QStringList documents, QString outputFolder, BookOptions options, RunObserver &observer,
        bool decoderWords = false, std::function<bool()> stopRequested = {});

    int documentCount() const override { return int(m_documents.size()); }
    QString document(int position) const override;
    Destination destination() const override;
    BookOptions bookOptions() const override { return m_options; }
    bool decoderWords() const override { return m_decoderWords; }
    bool stopRequested() const override { return m_stopRequested && m_stopRequested(); }
    ProgressBar &progressBar() override { return m_bar; }
    void setBusy(bool) override { }
    void showMessage(const QString &text) override;
    // The observer has seen every item; the closing counts are the console's.
    void showOutcome(const RunOutcome &) override { }
    ErrorReporter &errorReporter() override { return m_reporter; }

    void itemStarted(int position, const QString &source) override;
    void itemProgress(const ItemProgress &progress) override;
    void itemFinished(const ItemReport &report) override;

private:
    QStringList m_documents;
    QString m_outputFolder;
    BookOptions m_options;
    RunObserver &m_observer;
    bool m_decoderWords = false;
    std::function<bool()> m_stopRequested;
    SilentProgressBar m_bar;
    ErrorReporter m_reporter;
    int m_position = 0; // of the item under way
};
