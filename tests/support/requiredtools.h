#pragma once

#include <QtTest>

// Tests that need a tool of the field (DjVuLibre's command-line tools,
// calibre, tiff2pdf, minidjvu, epubcheck) skip on a machine without it, so a developer's
// bare ctest works anywhere. QUARVEL_REQUIRE_TOOLS=1, which scripts/test and
// CI set, makes such a skip a failure: there the suite must not pass with
// nothing tested.
inline bool toolsRequired()
{
    return qEnvironmentVariable("QUARVEL_REQUIRE_TOOLS") == QLatin1String("1");
}

// Skips the test (fails it when tools are required) unless available holds.
// message is a string literal naming what is missing.
#define QUARVEL_SKIP_WITHOUT_TOOL(available, message)                                                                  \
    do {                                                                                                               \
        if (!(available)) {                                                                                            \
            if (toolsRequired())                                                                                       \
                QFAIL(message " (a missing tool fails the test when QUARVEL_REQUIRE_TOOLS=1)");                        \
            QSKIP(message);                                                                                            \
        }                                                                                                              \
    } while (false)
