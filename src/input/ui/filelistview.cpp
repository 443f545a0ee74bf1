#include "input/ui/filelistview.h"

#include "platform/runtimeerror.h"

FileListView::FileListView(QWidget *parent)
    : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setColumnCount(1);
}

int FileListView::count() const
{
    return topLevelItemCount();
}

QString FileListView::itemText(int position) const
{
    if (position < 1 || position > count())
        throw RuntimeError(ErrorNumber::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    return topLevelItem(position - 1)->text(0);
}

void FileListView::append(const QString &path)
{
    auto *item = new QTreeWidgetItem(this);
    item->setText(0, path);
}
