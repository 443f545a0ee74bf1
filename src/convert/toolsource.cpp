/*
 * Hands deployment the tool set the executable carries, through the ToolSource interface, as one
 * shared instance.
 */
#include "convert/toolsource.h"

namespace {

class EmbeddedToolSource : public ToolSource {
public:
    const std::vector<ToolFile> &files() const override { return toolSet(); }
    std::unique_ptr<QIODevice> open(int resourceId) const override { return openToolResource(resourceId); }
};

} // namespace

const ToolSource &embeddedToolSource()
{
    // Built on the first call and kept for the program's life, so every caller gets the same
    // object and the reference stays valid.
    static const EmbeddedToolSource source;
    return source;
}
