#pragma once
// Puts the imports and the competition operations into the main window:
// "Import Competition", "Import Member Records", "Process Competition",
// "UnProcess Competition", "Reprocess Member Gaps", "Ignore this
// Competition", "Toggle Event Stroke Flag", "Delete", "Mark/Unmark Event as
// emails processed" and "Update Members Touch Rating". The commands read the
// current competition of the register and call the services; the services
// write in the store's shared read-committed transaction and save with the
// window's Save.
#include "app/processing/CompetitionProcessingService.h"
#include "app/processing/Workspace.h"

#include <QObject>
#include <memory>

namespace tivra::app {

class TMain;

class ProcessingCommands : public QObject
{
public:
    ProcessingCommands(TMain &window, data::Connection &connection, data::Transaction &defaultTransaction,
                       data::Transaction &workTransaction, std::unique_ptr<FileChooser> files, QObject *parent);
    ~ProcessingCommands() override;

    // The chart windows' part while a competition is processed
    // (detachCharts, reattachCharts), and RefreshExpansionChart, used also
    // after UnProcess. Set by whoever owns those windows; empty does nothing.
    ProcessHooks processHooks;

    Workspace &workspace() { return m_ws; }
    CompetitionProcessingService &processing() { return m_processing; }

private:
    void bind();
    qint64 currentCompetition() const;

    TMain &m_window;
    Workspace m_ws;
    std::unique_ptr<FileChooser> m_files;
    CompetitionProcessingService m_processing;
};

// The commands on the window, for its data store; they live as long as the
// window. `files` nullptr: the open-file dialog on screen. nullptr when the
// window has no data.
ProcessingCommands *installProcessing(TMain &window, std::unique_ptr<FileChooser> files = nullptr);

} // namespace tivra::app
