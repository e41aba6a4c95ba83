#pragma once
// Whom a member played with within the club's statistics window: one line
// per partner, the most shared rounds first, with the member's own rounds,
// unique partners and touch rating at the top and what a touch rating means
// at the end.
#include "reports/forms/ReportForm.h"

namespace tivra::reports {

class TrptPartners : public ReportForm {
public:
    TrptPartners(); // parameter GOLFLINK
    void open(data::Transaction &transaction) override;

    static QString memberStatement();   // IBOQuery1
    static QString partnersStatement(); // IBOQuery2, parameter PLAYER
    static QString roundsStatement();   // IBOQuery3, parameter PLAYER

private:
    Row m_member; // IBOQuery1's first row with IBOQuery3's ROUNDS as MEMBERROUNDS
};

} // namespace tivra::reports
