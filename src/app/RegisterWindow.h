#pragma once
// A plain window with the competition register, the program's main window
// until the full one takes its place.
#include "app/Startup.h"

#include <QMainWindow>

class QTableView;

namespace tivra::app {

class TRegisterWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit TRegisterWindow(data::TdmLocalStore &store, QWidget *parent = nullptr);

    QTableView *Grid = nullptr;

    // The notice of a start-up without data.
    static QString serverSettingsNotice();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    data::TdmLocalStore &m_store;
    bool m_noticeShown = false;
};

class RegisterWindowFactory : public MainWindowFactory
{
public:
    QWidget *createMainWindow(data::TdmLocalStore &store) override;
};

} // namespace tivra::app
