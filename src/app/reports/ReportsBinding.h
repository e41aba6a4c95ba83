#pragma once
// Puts the reports into the main window: the Reports menu's letter
// listings, expansion rates, top non-conformers and the monthly report
// compilation, each launched on the program's report transaction.
namespace tivra::data { class TdmLocalStore; }

namespace tivra::app {

class ChartCommands;
class TMain;

// charts may be nullptr: the compilation is then not offered.
void installReports(TMain &window, data::TdmLocalStore &store, ChartCommands *charts);

} // namespace tivra::app
