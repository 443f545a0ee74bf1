#pragma once

#include "batch/batchoptions.h"

#include <QByteArray>
#include <QEventLoop>
#include <QList>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class QProcess;
class RunObserver;

// --jobs N: converts the groups of a batch plan in child processes of this
// program, at most N at once, one group a child (almost always one document;
// see BatchPlan). A conversion run is single-threaded and waits in nested
// event loops, so runs side by side need processes of their own; each child
// makes its own run folder. Each child reports in the line protocol of
// ReportProtocol, which is handed on to the observer with the positions of
// the whole plan. Every document gets exactly one report: the child's own,
// or, when a child ends without one, a failure (or a stop) said here.
class JobPool {
public:
    // program: the executable of the children (this program's own).
    // stopRequested tells whether the program itself was told to stop: a
    // Ctrl-C reaches the children at once, and the pool must not take their
    // ends for failures nor start others before it has been told.
    JobPool(QString program, const BatchOptions &options, QList<QStringList> groups, RunObserver &observer,
        std::function<bool()> stopRequested = {});
    ~JobPool();
    JobPool(const JobPool &) = delete;
    JobPool &operator=(const JobPool &) = delete;

    // Returns when every group has been converted, or when the children of a
    // stop have ended.
    void run();
    // No further child starts; the running ones are asked to stop (they end
    // their tools and remove their run folders themselves).
    void stop();

private:
    struct Job;

    void startNext();
    void readOutput(Job &job);
    void handleLine(Job &job, QByteArrayView line);
    void jobEnded(Job &job, const QString &reason);
    void forceEnd();
    // Stops the pool when the program was told to stop and the pool was not yet.
    void noticeStopRequest();

    QString m_program;
    const BatchOptions &m_options;
    QList<QStringList> m_groups;
    RunObserver &m_observer;
    std::function<bool()> m_stopRequested;
    qsizetype m_nextGroup = 0;
    int m_nextPosition = 1; // of the first document of the next group
    std::vector<std::unique_ptr<Job>> m_running;
    bool m_stopping = false;
    QEventLoop m_loop;
    QTimer m_killTimer; // children that do not end after a stop are killed
};
