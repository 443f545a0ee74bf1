#include "batch/batchhost.h"

#include "base/settings.h"
#include "platform/runtimeerror.h"

#include <cstdio>

BatchHost::BatchHost(QStringList documents, QString outputFolder)
    : m_documents(std::move(documents))
    , m_outputFolder(std::move(outputFolder))
    , m_bar(stderr)
    , m_reporter(*this, Settings::SupportAddress.defaultValue())
{
}

QString BatchHost::itemText(int position) const
{
    if (position < 1 || position > count())
        throw RuntimeError(ErrorNumber::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    return m_documents.at(position - 1);
}

void BatchHost::message(const QString &text)
{
    m_bar.finishLine();
    std::fprintf(stdout, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stdout);
}

bool BatchHost::question(const QString &)
{
    return false;
}

void BatchHost::errorReport(const QString &text)
{
    m_bar.finishLine();
    QString oneLine = text;
    oneLine.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\r', u'\n');
    std::fprintf(stderr, "Application Error: %s\n", oneLine.toLocal8Bit().constData());
    std::fflush(stderr);
}

QString BatchHost::openFiles(const QString &, const QString &)
{
    return {};
}

QString BatchHost::browseForFolder(const QString &, const QString &)
{
    return {};
}
