/*
 * Holds a process-wide closing flag, which is set once and never cleared here, and paces
 * event-loop yields by a timer.
 */
#include "platform/yield.h"

#include <QCoreApplication>

#include <atomic>

namespace {
std::atomic_bool closing = false;
}

void announceClosing()
{
    closing = true;
}

bool isClosing()
{
    return closing;
}

void yieldToEventLoop()
{
    QCoreApplication::processEvents();
}

PacedYield::PacedYield(std::chrono::milliseconds interval)
    : m_interval(interval)
{
}

void PacedYield::operator()()
{
    // An unstarted timer is invalid, so the first call always yields.
    if (m_sinceYield.isValid() && m_sinceYield.elapsed() < m_interval.count())
        return;
    yieldToEventLoop();
    m_sinceYield.start();
}
