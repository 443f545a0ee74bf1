#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// Why a book cannot be read. The readers raise it wherever the bytes stop
// making sense, so that every bounds check is one line, and readBook turns
// it into BookContents::problem. It never leaves readBook. The book writers
// raise it too, with the reason in plain words.
class BookFault : public std::exception {
public:
    explicit BookFault(const QString &reason)
        : m_reason(reason)
        , m_what(reason.toUtf8())
    {
    }

    QString reason() const { return m_reason; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_reason;
    QByteArray m_what;
};
