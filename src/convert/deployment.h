#pragma once

#include <QString>

class ErrorTrap;
class QIODevice;
class ToolSource;

// Writes the embedded tool set into the folder and unpacks the e-book
// converter there, each step under the run's error trap (lines 110 to 152;
// each file's own numbers come from toolSteps, so a platform without some
// files skips theirs). True when every step succeeded; the archive is unpacked
// only into its own cleared folder, never anywhere else.
[[nodiscard]] bool deployToolSet(ErrorTrap &trap, const ToolSource &tools, const QString &workFolder);

// Removes what deployToolSet wrote, the folder Plugins excepted, under the
// same trap (lines 236 to 253).
void removeToolSet(ErrorTrap &trap, const ToolSource &tools, const QString &workFolder);

// Streams the resource to the path. A regular file already there is kept when
// its bytes equal the resource; anything else at the path (a different file,
// a link) is removed first and never written through.
void WriteResourceFile(QIODevice &resource, const QString &path, bool executable = false);

// True when the path is a regular file, not a link, holding exactly the bytes
// of the resource.
bool fileMatchesResource(const QString &path, QIODevice &resource);

// The tool set file's place under the work folder, in native form.
QString toolPath(const QString &workFolder, const QString &relativePath);
