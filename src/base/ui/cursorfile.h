#pragma once

#include <QCursor>
#include <QString>

#include <optional>

// A pointer image from a Windows cursor or icon file, with the cursor's hot
// spot; nullopt when the file is missing or unreadable.
std::optional<QCursor> loadCursorFile(const QString &path);
