#include "ui/TextRefusal.h"

#include "data/fb/ColumnText.h"
#include "ui/AppException.h"
#include "ui/MessageDialog.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace tivra::ui {

void tellTextRefused(const data::TextRefused &refusal)
{
    writeAppLog(QStringLiteral("refused: ") + refusal.message());
    ExecuteMessageDlg(data::textRefusedCaption(refusal), {QStringLiteral("OK")}, mbOK, mtWarning,
                      refusal.explanation());
}

void tellTextRefusedSoon(const data::TextRefused &refusal)
{
    static bool waiting = false;
    if (waiting || !QCoreApplication::instance())
        return;
    waiting = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [refusal] {
            waiting = false;
            tellTextRefused(refusal);
        },
        Qt::QueuedConnection);
}

} // namespace tivra::ui
