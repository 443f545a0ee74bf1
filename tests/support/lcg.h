#pragma once

#include <QtGlobal>

// Small deterministic generator, so a fixture drawn from it is the same on
// every run.
class Lcg {
public:
    explicit Lcg(quint32 seed)
        : m_state(seed * 2654435761u + 1u)
    {
    }
    int next(int bound)
    {
        m_state = m_state * 1664525u + 1013904223u;
        return int((m_state >> 8) % quint32(bound));
    }

private:
    quint32 m_state;
};
