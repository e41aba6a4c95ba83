#pragma once
// Makes the program's main window on the data store.
#include "app/Startup.h"
#include "app/main/DatasetMainData.h"

#include <memory>

namespace tivra::app {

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
