#pragma once
// Monthly expansion rates: one line per tee block of every competition
// played after a moment (DAYS), by week day (with that day's trend and
// expansion charts when their files exist), then by date and competition,
// each competition closed by a summary of its rounds against the club's
// limits. A negative expansion or rate means the block's last group came in
// under the limit.
#include "reports/forms/ReportForm.h"

#include <QDateTime>
#include <QHash>

namespace tivra::reports {

class TrptExpansionRates : public ReportForm {
public:
    explicit TrptExpansionRates(QString exportFolder);
    void open(data::Transaction &transaction) override;

    static QString ownStatement();
    static QString summaryStatement(); // IBOQuery2, parameter BATCHID

    // Adds CRATE and CEXPANSION to IBOQuery1's rows.
    static void calculateRates(ListRowSource &rows);
    // PERCENTPOLICY of a summary row.
    static QVariant percentPolicy(const Row &summary);

private:
    QString m_folder;
    QHash<qint64, Row> m_summaries; // IBOQuery2 by BATCHID
};

} // namespace tivra::reports
