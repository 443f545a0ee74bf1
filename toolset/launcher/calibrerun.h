#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// One run of calibre's ebook-convert in its own process group, with its
// output passed through and watched.
class CalibreRun {
public:
    explicit CalibreRun(std::vector<std::string> arguments);
    ~CalibreRun();
    CalibreRun(const CalibreRun &) = delete;
    CalibreRun &operator=(const CalibreRun &) = delete;

    // The launcher's exit code: calibre's own, 1 when a page image was bad,
    // 128 + signal when the launcher was ended by a signal.
    int exec();

private:
    void prepareEnvironment();
    bool start();
    void pump();
    int finish();
    void handleSignal();
    void reap(int options);
    void endGroup(int signalNumber);
    void removeOutputIfWrittenNow();

    std::vector<std::string> m_arguments;
    std::string m_temporaryFolder;
    pid_t m_child = -1;
    int m_outputPipe = -1;
    int m_errorPipe = -1;
    int m_exitStatus = 0;
    int m_endingSignal = 0;
    bool m_reaped = false;
    bool m_badImage = false;
    bool m_outputExisted = false;
    struct timespec m_outputTime { };
};
