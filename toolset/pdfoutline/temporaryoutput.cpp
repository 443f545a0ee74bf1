#include "temporaryoutput.h"

#include "outlineerror.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Fixed storage: the handler may only use async-signal-safe calls.
char s_path[4096];
volatile sig_atomic_t s_watching = 0;

void onSignal(int signalNumber)
{
    if (s_watching)
        unlink(s_path);
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

void removeOnSignal(const std::filesystem::path &path)
{
    s_watching = 0;
    const std::string text = path.string();
    if (text.empty() || text.size() >= sizeof s_path)
        return;
    std::memcpy(s_path, text.c_str(), text.size() + 1);
    s_watching = 1;
    for (const int signalNumber : { SIGTERM, SIGINT, SIGHUP })
        signal(signalNumber, onSignal);
}

std::string reason(const std::string &what)
{
    const int error = errno;
    return what + ": " + std::strerror(error);
}

} // namespace

TemporaryOutput::TemporaryOutput(const std::filesystem::path &target)
    : m_target(target)
{
    std::string pattern = target.string() + ".part-XXXXXX";
    const int descriptor = mkstemp(pattern.data());
    if (descriptor < 0)
        throw OutlineError(reason("cannot create a file beside " + target.string()));
    m_path = pattern;
    removeOnSignal(m_path);
    // mkstemp makes the file private; the PDF gets the modes any new file of
    // this user gets.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(descriptor, 0666 & ~mask);
    m_file = fdopen(descriptor, "wb");
    if (!m_file) {
        const std::string failure = reason("cannot write " + m_path.string());
        close(descriptor);
        unlink(m_path.c_str());
        removeOnSignal({});
        throw OutlineError(failure);
    }
}

TemporaryOutput::~TemporaryOutput()
{
    if (m_path.empty())
        return;
    if (m_file)
        std::fclose(m_file);
    unlink(m_path.c_str());
    removeOnSignal({});
}

void TemporaryOutput::commit()
{
    FILE *file = m_file;
    m_file = nullptr;
    // A full disk may show only when a buffer goes out, and qpdf lets a
    // failed flush pass: the stream's error flag keeps it.
    const bool failed = std::ferror(file) != 0;
    if (std::fclose(file) != 0 || failed)
        throw OutlineError(reason("cannot write " + m_path.string()));
    if (std::rename(m_path.c_str(), m_target.c_str()) != 0)
        throw OutlineError(reason("cannot rename " + m_path.string() + " to " + m_target.string()));
    removeOnSignal({});
    m_path.clear();
}
