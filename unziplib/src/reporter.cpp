/*
 * Wraps the caller's callback table, which is copied at construction. Each callback is called only
 * when present, and a fixed answer is given otherwise. Messages are filtered by the message level,
 * clamped to zero when negative.
 */
#include "reporter.h"

#include <ctime>

Reporter::Reporter(const VbUnzipCallbacks *callbacks, int32_t messageLevel)
    : m_messageLevel(messageLevel < 0 ? 0 : messageLevel)
{
    if (callbacks)
        m_callbacks = *callbacks;
}

void Reporter::message(Level level, const std::string &text) const
{
    // Errors always pass. Warnings pass when the level is at most VBUZIP_MESSAGES_WARNINGS, and
    // progress passes only at VBUZIP_MESSAGES_ALL.
    const bool wanted = level == Level::Error || (level == Level::Warning && m_messageLevel <= VBUZIP_MESSAGES_WARNINGS)
        || m_messageLevel == VBUZIP_MESSAGES_ALL;
    if (wanted && m_callbacks.Print)
        m_callbacks.Print(text.data(), static_cast<int32_t>(text.size()));
}

void Reporter::entry(const std::string &path, const char *method, int32_t packedSize, int32_t size, int32_t ratio,
    const struct tm &modified, uint32_t crc, bool encrypted) const
{
    if (!m_callbacks.Entry)
        return;
    // struct tm counts months from zero and years from 1900, so both are turned into calendar
    // numbers.
    m_callbacks.Entry(packedSize, size, ratio, modified.tm_mon + 1, modified.tm_mday, modified.tm_year + 1900,
        modified.tm_hour, modified.tm_min, 0, path.c_str(), method, crc, static_cast<char>(encrypted ? 0x40 : 0));
}

int32_t Reporter::askReplace(const std::string &name) const
{
    // Without a callback the answer is VBUZIP_REPLACE_NO, so an existing file is kept.
    return m_callbacks.Replace ? m_callbacks.Replace(name.c_str()) : VBUZIP_REPLACE_NO;
}

bool Reporter::askPassword(char *buffer, int32_t size, int32_t attempt, int32_t entryIndex) const
{
    return m_callbacks.Password && m_callbacks.Password(buffer, size, attempt, entryIndex) == 0;
}

bool Reporter::serviceStop(const std::string &name) const
{
    return m_callbacks.Service && m_callbacks.Service(name.c_str(), static_cast<int32_t>(name.size())) == 1;
}
