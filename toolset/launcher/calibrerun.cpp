#include "calibrerun.h"

#include "bookoptions.h"
#include "markerscanner.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <unistd.h>

namespace {

// Signals reach the poll loop through this pipe (the handler may only write).
int s_signalPipe[2] = { -1, -1 };

void onSignal(int signalNumber)
{
    const int saved = errno;
    const char byte = char(signalNumber);
    [[maybe_unused]] const ssize_t written = write(s_signalPipe[1], &byte, 1);
    errno = saved;
}

const int kEndingSignals[] = { SIGTERM, SIGINT, SIGHUP };

// How long calibre may take to end after being asked before it is killed.
const int kGraceMilliseconds = 5000;

void installSignalHandlers()
{
    if (pipe(s_signalPipe) == 0) {
        fcntl(s_signalPipe[0], F_SETFD, FD_CLOEXEC);
        fcntl(s_signalPipe[1], F_SETFD, FD_CLOEXEC);
        fcntl(s_signalPipe[1], F_SETFL, O_NONBLOCK);
    }
    struct sigaction action { };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (const int signalNumber : kEndingSignals)
        sigaction(signalNumber, &action, nullptr);
    // calibre's end is news too: a helper it leaves behind may hold the
    // output pipes open.
    sigaction(SIGCHLD, &action, nullptr);
    // A caller that stops reading calibre's messages must not end the run.
    signal(SIGPIPE, SIG_IGN);
}

bool hasDisplay()
{
    for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY" }) {
        const char *value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return false;
}

std::filesystem::path launcherFolder()
{
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::current_path() : self.parent_path();
}

// Copies what calibre writes to where the launcher writes, and feeds the scanner.
bool forward(int from, int to, MarkerScanner &scanner)
{
    char buffer[8192];
    const ssize_t got = read(from, buffer, sizeof buffer);
    if (got <= 0)
        return got < 0 && errno == EINTR;
    scanner.feed(std::string_view(buffer, size_t(got)));
    for (ssize_t done = 0; done < got;) {
        const ssize_t put = write(to, buffer + done, size_t(got - done));
        if (put <= 0 && errno != EINTR)
            break;
        done += put > 0 ? put : 0;
    }
    return true;
}

} // namespace

CalibreRun::CalibreRun(std::vector<std::string> arguments)
    : m_arguments(std::move(arguments))
{
    struct stat info { };
    m_outputExisted = stat(m_arguments[1].c_str(), &info) == 0;
    m_outputTime = info.st_mtim;
}

CalibreRun::~CalibreRun()
{
    if (!m_temporaryFolder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_temporaryFolder, ignored);
    }
}

void CalibreRun::prepareEnvironment()
{
    if (!hasDisplay())
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // calibre's temporary files stay in the work folder that the program
    // cleans up, in a folder of this run's own.
    std::string pattern = (launcherFolder() / "calibre-temp-XXXXXX").string();
    if (mkdtemp(pattern.data())) {
        m_temporaryFolder = pattern;
        setenv("CALIBRE_TEMP_DIR", m_temporaryFolder.c_str(), 1);
        // Without a session (a plain terminal, a service) calibre's Qt has no
        // runtime folder and says so on every run; the private temporary
        // folder (mode 0700) serves, and goes with the run.
        if (!getenv("XDG_RUNTIME_DIR"))
            setenv("XDG_RUNTIME_DIR", m_temporaryFolder.c_str(), 1);
    }
}

bool CalibreRun::start()
{
    int output[2];
    int errors[2];
    if (pipe(output) != 0 || pipe(errors) != 0)
        return false;
#ifdef __linux__
    const pid_t launcher = getpid();
#endif
    m_child = fork();
    if (m_child < 0)
        return false;
    if (m_child == 0) {
#ifdef __linux__
        // calibre runs in a group of its own, which a kill of the program's
        // group does not reach: killed with the launcher, it goes too, and
        // never writes on into a run folder that is being swept.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != launcher)
            _exit(128 + SIGKILL);
#endif
        setpgid(0, 0);
        for (const int signalNumber : kEndingSignals)
            signal(signalNumber, SIG_DFL);
        signal(SIGCHLD, SIG_DFL);
        signal(SIGPIPE, SIG_DFL);
        dup2(output[1], STDOUT_FILENO);
        dup2(errors[1], STDERR_FILENO);
        close(output[0]);
        close(output[1]);
        close(errors[0]);
        close(errors[1]);
        std::vector<std::string> options = bookOptions(m_arguments[1]);
        std::vector<char *> argv { const_cast<char *>("ebook-convert") };
        for (std::string &argument : m_arguments)
            argv.push_back(argument.data());
        for (std::string &option : options)
            argv.push_back(option.data());
        argv.push_back(nullptr);
        execvp("ebook-convert", argv.data());
        std::fprintf(stderr, "ebook-convert.exe: cannot start ebook-convert: %s\n", std::strerror(errno));
        _exit(127);
    }
    // Set from both sides, so the group exists whichever runs first.
    setpgid(m_child, m_child);
    close(output[1]);
    close(errors[1]);
    m_outputPipe = output[0];
    m_errorPipe = errors[0];
    return true;
}

void CalibreRun::pump()
{
    MarkerScanner outputScanner("Bad image file");
    MarkerScanner errorScanner("Bad image file");
    bool outputOpen = true;
    bool errorOpen = true;
    while (outputOpen || errorOpen) {
        pollfd fds[] = { { outputOpen ? m_outputPipe : -1, POLLIN, 0 }, { errorOpen ? m_errorPipe : -1, POLLIN, 0 },
            { s_signalPipe[0], POLLIN, 0 } };
        const int ready = poll(fds, 3, m_endingSignal ? kGraceMilliseconds : -1);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready == 0)
            endGroup(SIGKILL);
        if (fds[2].revents & POLLIN)
            handleSignal();
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR))
            outputOpen = forward(m_outputPipe, STDOUT_FILENO, outputScanner);
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR))
            errorOpen = forward(m_errorPipe, STDERR_FILENO, errorScanner);
    }
    m_badImage = outputScanner.found() || errorScanner.found();
    close(m_outputPipe);
    close(m_errorPipe);
}

void CalibreRun::handleSignal()
{
    char signalNumber = 0;
    if (read(s_signalPipe[0], &signalNumber, 1) != 1)
        return;
    if (signalNumber == SIGCHLD) {
        reap(WNOHANG);
    } else if (!m_endingSignal) {
        m_endingSignal = signalNumber;
        endGroup(SIGTERM);
    }
}

void CalibreRun::reap(int options)
{
    if (m_reaped)
        return;
    pid_t pid;
    while ((pid = waitpid(m_child, &m_exitStatus, options)) < 0 && errno == EINTR) { }
    if (pid == m_child) {
        // Whatever calibre left behind in its group goes with it. The group
        // id cannot be taken by another process while members remain.
        endGroup(SIGKILL);
        m_reaped = true;
    }
}

void CalibreRun::endGroup(int signalNumber)
{
    if (m_child > 0 && !m_reaped)
        kill(-m_child, signalNumber);
}

void CalibreRun::removeOutputIfWrittenNow()
{
    struct stat info { };
    if (stat(m_arguments[1].c_str(), &info) != 0)
        return;
    const bool unchanged
        = m_outputExisted && info.st_mtim.tv_sec == m_outputTime.tv_sec && info.st_mtim.tv_nsec == m_outputTime.tv_nsec;
    if (!unchanged)
        unlink(m_arguments[1].c_str());
}

int CalibreRun::finish()
{
    reap(0);
    if (m_endingSignal) {
        removeOutputIfWrittenNow();
        return 128 + m_endingSignal;
    }
    if (!WIFEXITED(m_exitStatus) || WEXITSTATUS(m_exitStatus) != 0) {
        removeOutputIfWrittenNow();
        return WIFEXITED(m_exitStatus) ? WEXITSTATUS(m_exitStatus) : 128 + WTERMSIG(m_exitStatus);
    }
    if (m_badImage) {
        removeOutputIfWrittenNow();
        std::fprintf(stderr,
            "ebook-convert.exe: calibre could not read a page image (Bad image file); the output "
            "was removed\n");
        return 1;
    }
    return 0;
}

int CalibreRun::exec()
{
    installSignalHandlers();
    prepareEnvironment();
    if (!start()) {
        std::fprintf(stderr, "ebook-convert.exe: cannot start ebook-convert: %s\n", std::strerror(errno));
        return 1;
    }
    pump();
    return finish();
}
