#pragma once

#include <string>
#include <string_view>

// Finds a marker text in a stream that arrives in chunks of any size, also
// when the marker is split between two chunks.
class MarkerScanner {
public:
    explicit MarkerScanner(std::string marker)
        : m_marker(std::move(marker))
    {
    }

    void feed(std::string_view chunk)
    {
        if (m_found)
            return;
        m_tail.append(chunk);
        m_found = m_tail.find(m_marker) != std::string::npos;
        if (m_tail.size() >= m_marker.size())
            m_tail.erase(0, m_tail.size() - (m_marker.size() - 1));
    }

    bool found() const { return m_found; }

private:
    std::string m_marker;
    std::string m_tail;
    bool m_found = false;
};
