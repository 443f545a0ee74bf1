#pragma once

#include <QString>

#include <stdexcept>

// The one exception type of the program: a numbered runtime error with the
// place it came from, as the error report quotes it.
class RuntimeError : public std::runtime_error {
public:
    RuntimeError(int number, const QString &description, const QString &source = {});

    int number() const { return m_number; }
    QString description() const { return m_description; }
    QString source() const { return m_source; }

private:
    int m_number;
    QString m_description;
    QString m_source;
};

// Error numbers the program raises or tests for.
namespace ErrorNumber {
constexpr int InvalidProcedureCall = 5;
constexpr int Overflow = 6;
constexpr int SubscriptOutOfRange = 9;
constexpr int TypeMismatch = 13;
constexpr int FileNotFound = 53;
constexpr int PermissionDenied = 70;
constexpr int PathFileAccessError = 75;
constexpr int PathNotFound = 76;
constexpr int DialogBufferTooSmall = 20476;
} // namespace ErrorNumber
