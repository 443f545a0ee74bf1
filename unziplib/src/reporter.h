#pragma once

#include "vbuzip10.h"

#include <string>

// The caller's callbacks of one call, each guarded against being absent.
class Reporter {
public:
    enum class Level { Progress, Warning, Error };

    Reporter(const VbUnzipCallbacks *callbacks, int32_t messageLevel);

    void message(Level level, const std::string &text) const;
    void entry(const std::string &path, const char *method, int32_t packedSize, int32_t size, int32_t ratio,
        const struct tm &modified, uint32_t crc, bool encrypted) const;
    int32_t askReplace(const std::string &name) const;
    // True when a password was written to the buffer.
    bool askPassword(char *buffer, int32_t size, int32_t attempt, int32_t entryIndex) const;
    // True when the caller wants to stop.
    bool serviceStop(const std::string &name) const;

private:
    VbUnzipCallbacks m_callbacks {};
    int32_t m_messageLevel = 0;
};
