#pragma once

#include <QChar>
#include <QString>

// Path rules work on the platform's separator. Pure functions take the style
// as a parameter so both forms can be exercised on any machine.
enum class PathStyle { Windows, Posix };

constexpr PathStyle nativePathStyle()
{
#ifdef Q_OS_WIN
    return PathStyle::Windows;
#else
    return PathStyle::Posix;
#endif
}

constexpr QChar pathSeparator(PathStyle style = nativePathStyle())
{
    return style == PathStyle::Windows ? QChar(u'\\') : QChar(u'/');
}

// "\" on Windows, "/" elsewhere, as a string for joining.
QString separatorText(PathStyle style = nativePathStyle());

// The folder of the running executable, where the program looks for its
// skin, cursors, samples and the unzip library.
QString applicationFolder();
