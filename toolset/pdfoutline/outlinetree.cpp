#include "outlinetree.h"

#include <utility>

namespace {

struct RawNode {
    const BookInfo::Entry *entry = nullptr;
    std::vector<RawNode> children;
};

// Appends the kept nodes of nodes to into. A node whose page lies outside
// the document (a heading without a page of its own) leads where its first
// kept child leads, with its children under it; without one it is left out.
void keep(std::vector<RawNode> &nodes, int pageCount, std::vector<OutlineNode> &into)
{
    for (RawNode &node : nodes) {
        const long long page = node.entry->page;
        OutlineNode kept { node.entry->title, int(page - 1), {} };
        keep(node.children, pageCount, kept.children);
        if (page < 1 || page > pageCount) {
            if (kept.children.empty())
                continue;
            kept.pageIndex = kept.children.front().pageIndex;
        }
        into.push_back(std::move(kept));
    }
}

} // namespace

std::vector<OutlineNode> buildOutlineTree(const std::vector<BookInfo::Entry> &entries, int pageCount)
{
    // Nesting first and keeping after, so that an entry without a page can
    // lead where its children do.
    RawNode root;
    // The open path from the root: each node with the level it was given.
    std::vector<std::pair<int, RawNode *>> path;
    for (const BookInfo::Entry &entry : entries) {
        while (!path.empty() && path.back().first >= entry.level)
            path.pop_back();
        RawNode &parent = path.empty() ? root : *path.back().second;
        // Only the parent's own children move here, and none of them is on
        // the path any more.
        parent.children.push_back({ &entry, {} });
        path.emplace_back(entry.level, &parent.children.back());
    }
    std::vector<OutlineNode> tree;
    keep(root.children, pageCount, tree);
    return tree;
}
