#pragma once
// Members who breach the gap trigger again and again within the club's
// statistics window, by gender, the most letters first.
#include "reports/forms/ReportForm.h"

namespace tivra::reports {

class TrptTopNonConformance : public ReportForm {
public:
    TrptTopNonConformance();
    void open(data::Transaction &transaction) override;

    static QString ownStatement();
};

} // namespace tivra::reports
