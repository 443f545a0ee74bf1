/*
 * Adapts ConversionHost to a run without a window: queries are answered from the values given to
 * the constructor, and item events are passed on to the RunObserver with the position of the item
 * under way.
 */
#include "batch/batchhost.h"

#include "base/settings.h"
#include "batch/runobserver.h"
#include "platform/runtimeerror.h"

BatchHost::BatchHost(QStringList documents, QString outputFolder, BookOptions options, RunObserver &observer,
    bool decoderWords, std::function<bool()> stopRequested)
    : m_documents(std::move(documents))
    , m_outputFolder(std::move(outputFolder))
    , m_options(options)
    , m_observer(observer)
    , m_decoderWords(decoderWords)
    , m_stopRequested(std::move(stopRequested))
    , m_reporter([this](const QString &text) { m_observer.errorReport(text); }, Settings::SupportAddress.defaultValue())
{
}

QString BatchHost::document(int position) const
{
    // Positions are 1-based; outside 1 to documentCount this throws SubscriptOutOfRange.
    if (position < 1 || position > documentCount())
        throw RuntimeError(ErrorNumber::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    return m_documents.at(position - 1);
}

Destination BatchHost::destination() const
{
    if (m_outputFolder.isEmpty())
        return { Destination::Rule::BesideSource, {} };
    return { Destination::Rule::IntoFolder, m_outputFolder };
}

void BatchHost::showMessage(const QString &text)
{
    m_observer.runMessage(text);
}

void BatchHost::itemStarted(int position, const QString &source)
{
    // Progress and finish events carry no position, so they are sent under the one stored here,
    // that of the last item started.
    m_position = position;
    m_observer.itemStarted(position, source);
}

void BatchHost::itemProgress(const ItemProgress &progress)
{
    m_observer.itemProgress(m_position, progress);
}

void BatchHost::itemFinished(const ItemReport &report)
{
    m_observer.itemFinished(m_position, report);
}
