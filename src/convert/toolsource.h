#pragma once

#include "convert/toolset.h"

#include <QIODevice>

#include <memory>
#include <vector>

// Where deployment takes the tool set from: the executable's own resources in
// the program, a set of stand-in tools in tests of the run.
class ToolSource {
public:
    virtual ~ToolSource() = default;

    // The files in deployment order; the archive of the e-book converter has
    // the id ToolResource::ConverterArchive.
    virtual const std::vector<ToolFile> &files() const = 0;
    // An open device with the file's bytes; null when there is none.
    virtual std::unique_ptr<QIODevice> open(int resourceId) const = 0;
};

// The tool set the executable carries.
const ToolSource &embeddedToolSource();
