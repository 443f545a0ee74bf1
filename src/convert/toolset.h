#pragma once

#include <QIODevice>
#include <QString>

#include <memory>
#include <vector>

// One file of the tool set the executable carries.
struct ToolFile {
    int resourceId;        // 101 to 107
    QString relativePath;  // under the work folder, "/"-separated: "Plugins/DjVu.dll"
    QString role;
    bool executable;       // gets its executable bit when deployed on POSIX
};

namespace ToolResource {
constexpr int ConverterArchive = 101;
constexpr int DjVuConvert = 102;
constexpr int DjVuPlugin = 103;
constexpr int Tiff2Pdf = 104;
} // namespace ToolResource

// The tool set of this platform, in deployment order. Deployment and clean-up
// both walk this table.
const std::vector<ToolFile> &toolSet();

// Opens an embedded tool file for streaming; null when the id is unknown.
std::unique_ptr<QIODevice> openToolResource(int resourceId);
