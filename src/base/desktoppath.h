#pragma once

#include <QString>

// The user's desktop folder followed by a separator. Where the desktop has
// no folder of its own, the home folder stands in for it. Raises
// RuntimeError when neither can be found.
QString DesktopPath();
