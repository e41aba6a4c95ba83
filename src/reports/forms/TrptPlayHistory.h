#pragma once
// A member's rounds within the club's statistics window, newest first:
// issues on a silver band, stroke rounds in bold, a gap that brought a
// letter in bold red, an ignored competition marked "X".
#include "reports/forms/ReportForm.h"

namespace tivra::reports {

class TrptPlayHistory : public ReportForm {
public:
    TrptPlayHistory(); // parameter GOLFLINK
    void open(data::Transaction &transaction) override;

    static QString ownStatement();
};

} // namespace tivra::reports
