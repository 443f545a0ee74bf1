#pragma once

#include "input/filelist.h"

#include <QTreeWidget>

// The window's file list: a one-column report view whose rows carry nothing
// but their path text.
class FileListView : public QTreeWidget, public FileList {
    Q_OBJECT
public:
    explicit FileListView(QWidget *parent = nullptr);

    int count() const override;
    QString itemText(int position) const override;
    void append(const QString &path) override;
};
