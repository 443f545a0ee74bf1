#pragma once

#include <QString>

#include <optional>
#include <utility>

// Why something was not done, in plain words ("the destination folder /books
// is full"). May be empty where nothing needs saying, as for a run that was
// stopped.
struct Failure {
    QString reason;
};

// What a step that can fail gives back: done (with its value), or why not.
// It cannot be ignored by mistake, so no reason gets lost on the way to the
// user. A function that returns one says "done or why not" and nothing else:
// no empty QString for success, no bool with a reason beside it.
template <typename T = void> class [[nodiscard]] Result {
public:
    Result(T value)
        : m_value(std::move(value))
    {
    }
    Result(Failure failure)
        : m_reason(std::move(failure.reason))
    {
    }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    // Only when ok().
    const T &value() const & { return *m_value; }
    T &&value() && { return std::move(*m_value); }
    const T *operator->() const { return &*m_value; }
    // Empty when ok().
    const QString &reason() const { return m_reason; }

private:
    std::optional<T> m_value;
    QString m_reason;
};

template <> class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure)
        : m_failed(true)
        , m_reason(std::move(failure.reason))
    {
    }

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const QString &reason() const { return m_reason; }

private:
    bool m_failed = false;
    QString m_reason;
};
