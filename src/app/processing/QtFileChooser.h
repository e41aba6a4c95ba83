#pragma once
// The open-file dialog on screen. Filters come as "Description|*.ext".
#include "app/processing/Workspace.h"

class QWidget;

namespace tivra::app {

class QtFileChooser : public FileChooser
{
public:
    explicit QtFileChooser(QWidget *parent = nullptr) : m_parent(parent) {}
    QString chooseOpenFile(const QString &startFolder, const QString &filter, const QString &defaultExt) override;

    // "Round Time Report|*.csv" -> "Round Time Report (*.csv)".
    static QString qtFilter(const QString &filter);

private:
    QWidget *m_parent;
};

} // namespace tivra::app
