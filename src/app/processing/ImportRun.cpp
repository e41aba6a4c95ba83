#include "app/processing/ImportRun.h"

#include "app/processing/WorkingCopy.h"
#include "data/fb/Transaction.h"
#include "import/TIB_Import.h"
#include "ui/MessageDialog.h"

#include <QDir>

namespace tivra::app {

bool refuseWorkingCopy(const QString &chosen, const QString &copy)
{
    if (!isSameFile(chosen, copy))
        return false;
    using namespace tivra::ui;
    ExecuteMessageDlg(QStringLiteral("Import File"), {QStringLiteral("OK")}, mbOK, mtError,
                      {QStringLiteral("The file chosen is the import's own working copy:"),
                       QDir::toNativeSeparators(copy),
                       QStringLiteral("Choose the file exported from the club's system instead.")});
    return true;
}

void loadFile(data::Transaction &transaction, const QString &copy, const QString &table,
              const QStringList &fields)
{
    import::TIB_Import imp;
    imp.setIB_Connection(transaction.connection());
    imp.setIB_Transaction(&transaction);
    imp.setImportMode(import::mAppend);
    imp.setImportFormat(import::ifASCII);
    imp.setInputFile(copy);
    imp.setDestTable(table);
    imp.setFieldList(fields);
    imp.setCommitTransaction(false);
    imp.execute();
}

} // namespace tivra::app
