/*
 * Shows refusal warnings through the shared message dialog, at once or queued on the application's
 * event loop; the single g_pending flag merges refusals while a box waits and tells editors one is
 * coming or open.
 */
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

namespace {
bool g_pending = false;
} // namespace

void tellTextRefusedSoon(const data::TextRefused &refusal)
{
    // Without an application object there is no loop to queue on.
    if (g_pending || !QCoreApplication::instance())
        return;
    g_pending = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [refusal] {
            // Its destructor clears the flag once the box closes, even if showing it throws.
            struct Done
            {
                ~Done() { g_pending = false; }
            } done;
            tellTextRefused(refusal);
        },
        Qt::QueuedConnection);
}

bool textRefusalPending() { return g_pending; }

} // namespace tivra::ui
