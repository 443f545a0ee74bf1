#include "batch/jobpool.h"

#include "batch/reportprotocol.h"
#include "batch/runobserver.h"
#include "platform/childlifetime.h"

#include <QProcess>

namespace {

// A stopped child ends its tool (with the runner's grace) and removes its
// run folder within seconds; one that is still there after this is hung.
constexpr int StopGraceMs = 30000;

} // namespace

struct JobPool::Job {
    QProcess *process = nullptr; // deleted later: it may be in its own signal
    QStringList documents;
    int firstPosition = 1;
    QList<bool> started;
    QList<bool> finished;
    QByteArray pending; // output after the last complete line
    bool ended = false;
};

JobPool::JobPool(QString program, const BatchOptions &options, QList<QStringList> groups, RunObserver &observer,
    std::function<bool()> stopRequested)
    : m_program(std::move(program))
    , m_options(options)
    , m_groups(std::move(groups))
    , m_observer(observer)
    , m_stopRequested(std::move(stopRequested))
{
    m_killTimer.setSingleShot(true);
    QObject::connect(&m_killTimer, &QTimer::timeout, [this] { forceEnd(); });
}

JobPool::~JobPool()
{
    for (const std::unique_ptr<Job> &job : m_running) {
        job->process->disconnect();
        job->process->kill();
        job->process->waitForFinished(1000);
        delete job->process;
    }
}

void JobPool::run()
{
    startNext();
    if (!m_running.empty())
        m_loop.exec();
}

void JobPool::stop()
{
    if (m_stopping)
        return;
    m_stopping = true;
    for (const std::unique_ptr<Job> &job : m_running)
        job->process->terminate();
    m_killTimer.start(StopGraceMs);
}

void JobPool::forceEnd()
{
    for (const std::unique_ptr<Job> &job : m_running)
        job->process->kill();
}

void JobPool::noticeStopRequest()
{
    if (!m_stopping && m_stopRequested && m_stopRequested())
        stop();
}

void JobPool::startNext()
{
    noticeStopRequest();
    while (!m_stopping && m_nextGroup < m_groups.size() && int(m_running.size()) < m_options.jobs) {
        auto job = std::make_unique<Job>();
        job->documents = m_groups.at(m_nextGroup++);
        job->firstPosition = m_nextPosition;
        m_nextPosition += int(job->documents.size());
        job->started.fill(false, job->documents.size());
        job->finished.fill(false, job->documents.size());
        job->process = new QProcess;
        Job &current = *job;
        QProcess &process = *job->process;
        m_running.push_back(std::move(job));

        process.setProgram(m_program);
        process.setArguments(childArguments(m_options, current.documents));
        // Whatever a child says outside the protocol (a library's warning)
        // still reaches the user.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // A parent killed outright takes its children along; each then ends
        // its tools and clears its run folder as on any stop.
        tieToThisProcess(process);
        QObject::connect(&process, &QProcess::readyReadStandardOutput, [this, &current] { readOutput(current); });
        QObject::connect(&process, &QProcess::finished, [this, &current](int exitCode, QProcess::ExitStatus status) {
            readOutput(current);
            const QString reason = status == QProcess::CrashExit
                ? QStringLiteral("its conversion process was killed")
                : QStringLiteral("its conversion process ended early (exit status %1)").arg(exitCode);
            jobEnded(current, reason);
        });
        QObject::connect(&process, &QProcess::errorOccurred, [this, &current](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                jobEnded(current,
                    QStringLiteral("its conversion process could not be started: %1")
                        .arg(current.process->errorString()));
        });
        QObject::connect(&process, &QProcess::started, [this, &current] {
            // A stop that came while the child was starting reaches it now.
            if (m_stopping)
                current.process->terminate();
        });
        process.start();
    }
}

void JobPool::readOutput(Job &job)
{
    job.pending += job.process->readAllStandardOutput();
    qsizetype end;
    while ((end = job.pending.indexOf('\n')) >= 0) {
        QByteArrayView line(job.pending.constData(), end);
        if (line.endsWith('\r'))
            line.chop(1);
        handleLine(job, line);
        job.pending.remove(0, end + 1);
    }
}

void JobPool::handleLine(Job &job, QByteArrayView line)
{
    const std::optional<ReportProtocol::Event> event = ReportProtocol::parse(line);
    if (!event)
        return;
    const int index = event->position - 1;
    const bool known = index >= 0 && index < job.documents.size();
    const int position = job.firstPosition + index;
    switch (event->kind) {
    case ReportProtocol::Event::Kind::Started:
        if (known && !job.finished.at(index)) {
            job.started[index] = true;
            m_observer.itemStarted(position, event->source);
        }
        break;
    case ReportProtocol::Event::Kind::Progress:
        if (known && job.started.at(index) && !job.finished.at(index))
            m_observer.itemProgress(position, event->progress);
        break;
    case ReportProtocol::Event::Kind::Finished:
        // One report a document, whatever a child says.
        if (known && !job.finished.at(index)) {
            job.finished[index] = true;
            m_observer.itemFinished(position, event->report);
        }
        break;
    case ReportProtocol::Event::Kind::Message:
        m_observer.runMessage(event->text);
        break;
    case ReportProtocol::Event::Kind::Error:
        m_observer.errorReport(event->text);
        break;
    }
}

// Every document of the child that has no report yet gets one now: stopped
// when a stop ended the child, otherwise failed with the reason. A document
// the stop kept from starting is only counted, not listed.
void JobPool::jobEnded(Job &job, const QString &reason)
{
    if (job.ended)
        return;
    job.ended = true;
    noticeStopRequest();
    for (qsizetype i = 0; i < job.documents.size(); ++i) {
        if (job.finished.at(i))
            continue;
        job.finished[i] = true;
        const int position = job.firstPosition + int(i);
        if (m_stopping) {
            if (job.started.at(i))
                m_observer.itemFinished(
                    position, { .state = ItemReport::State::Stopped, .source = job.documents.at(i) });
        } else {
            m_observer.itemFinished(
                position, { .state = ItemReport::State::Failed, .source = job.documents.at(i), .reason = reason });
        }
    }
    job.process->disconnect();
    job.process->deleteLater();
    std::erase_if(m_running, [&job](const std::unique_ptr<Job> &running) { return running.get() == &job; });
    startNext();
    if (m_running.empty())
        m_loop.quit();
}
