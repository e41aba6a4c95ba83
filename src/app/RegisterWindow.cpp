/*
 * Shows the equipment list in a main window with single-row selection. On close it shuts down the
 * program's store, and it warns once when the server settings are not correct. The grid uses the
 * store's equipment query as its model and takes each column's visibility and width from it.
 */
#include "app/RegisterWindow.h"

#include "settings/vexoConst.h"
#include "ui/AppException.h"
#include "ui/MessageDialog.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QTableView>
#include <QTimer>

namespace tivra::app {

TRegisterWindow::TRegisterWindow(data::TdmLocalStore &store, QWidget *parent) : QMainWindow(parent), m_store(store)
{
    setObjectName(QStringLiteral("Main"));
    setWindowTitle(QStringLiteral("TivraManager"));
    resize(760, 520);
    Grid = new QTableView(this);
    Grid->setObjectName(QStringLiteral("EquipmentGrid"));
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setSortingEnabled(false);
    Grid->setModel(&store.IB_QEquipment);
    store.IB_QEquipment.bindSelectionModel(Grid->selectionModel());
    for (int c = 0; c < store.IB_QEquipment.columnCount(); ++c) {
        Grid->setColumnHidden(c, !store.IB_QEquipment.isColumnVisible(c));
        const int w = store.IB_QEquipment.columnWidth(c);
        // A width of zero or less keeps the view's default width.
        if (w > 0)
            Grid->setColumnWidth(c, w);
    }
    Grid->horizontalHeader()->setStretchLastSection(true);
    setCentralWidget(Grid);
    // The saved position is restored after the grid is set up, so it is applied last.
    settings::LoadFormPosition(this);
}

QString TRegisterWindow::serverSettingsNotice()
{
    return QStringLiteral("Server settings incorrect - disengaging startup process\n"
                          "Please reset Preferences before continuing");
}

void TRegisterWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // m_noticeShown limits the notice to the first show. The zero-delay timer puts up the box
    // after the window is on screen.
    if (!settings::ServerSettingsOK && !m_noticeShown) {
        m_noticeShown = true;
        QTimer::singleShot(0, this, [] { ui::ShowMessage(serverSettingsNotice()); });
    }
}

void TRegisterWindow::closeEvent(QCloseEvent *event)
{
    // The store is shut down before the position is saved and the close is accepted.
    ui::guarded([&] { ProgramShutdown(m_store); });
    settings::SaveFormPosition(this);
    event->accept();
}

QWidget *RegisterWindowFactory::createMainWindow(data::TdmLocalStore &store)
{
    // The window has no parent, so the caller owns it.
    return new TRegisterWindow(store);
}

} // namespace tivra::app
