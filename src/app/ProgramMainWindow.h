#pragma once
// Makes the program's main window on the data store.
#include "app/Startup.h"
#include "app/main/DatasetMainData.h"

#include <memory>

namespace tivra::ui {
class DefaultAppErrorActions;
}

namespace tivra::app {

// The error handler's status texts go to panel 0 of the main window's status
// bar while the window exists.
void connectErrorStatus(QWidget *mainWindow, ui::DefaultAppErrorActions &actions);

class TMainWindowFactory : public MainWindowFactory
{
public:
    QWidget *createMainWindow(data::TdmLocalStore &store) override;

    // The main window's view of the store; lives as long as the factory.
    DatasetMainData *mainData() const { return m_data.get(); }

    // The store's lists as the main window sees them.
    static DatasetMainData::Parts partsOf(data::TdmLocalStore &store);

private:
    std::unique_ptr<DatasetMainData> m_data;
};

} // namespace tivra::app
