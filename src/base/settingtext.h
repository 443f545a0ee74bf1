#pragma once

#include <QString>

// How a setting's value is kept as text in the store. The texts are those
// the classic program wrote, so a store written by it reads the same.
template <typename T> struct SettingText;

template <> struct SettingText<QString> {
    static QString format(const QString &value) { return value; }
    static QString parse(const QString &text) { return text; }
};

template <> struct SettingText<bool> {
    // "True" or "False".
    static QString format(bool value);
    // "True"/"False" in any letter case, or a number, zero being false. Any
    // other text raises RuntimeError 13 (type mismatch), as the classic
    // program's conversion did.
    static bool parse(const QString &text);
};

template <> struct SettingText<int> {
    static QString format(int value) { return QString::number(value); }
    // A whole number; any other text raises RuntimeError 13 (type mismatch).
    static int parse(const QString &text);
};
