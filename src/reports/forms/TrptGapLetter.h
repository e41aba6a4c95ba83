#pragma once
// Gap and late-swipe letters, each tee block headed by its chart image (or,
// without one, by the words "No image available for:" and the block's day,
// date, tee and competition). As designed it lists every unsent letter;
// launchers for one competition replace the statement with one of the same
// eleven columns.
#include "reports/forms/ReportForm.h"

namespace tivra::reports {

class TrptGapLetter : public ReportForm {
public:
    // exportFolder: where the "Event-<batch>-<block>.jpg" charts are.
    explicit TrptGapLetter(QString exportFolder);
    void open(data::Transaction &transaction) override;

    static QString ownStatement();

private:
    QString m_folder;
};

} // namespace tivra::reports
