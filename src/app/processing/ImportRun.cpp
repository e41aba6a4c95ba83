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

int loadFile(data::Transaction &transaction, const QString &copy, const WorkingCopyLines &lines,
             const QString &table, const QStringList &fields)
{
    import::TIB_Import imp;
    imp.setIB_Connection(transaction.connection());
    imp.setIB_Transaction(&transaction);
    imp.setImportMode(import::mAppend);
    // Read as Latin-1, a UTF-8 file would store each of its accented letters
    // as two wrong ones, and those names would never match a member.
    imp.setImportFormat(lines.utf8 ? import::ifUTF8 : import::ifASCII);
    imp.setInputFile(copy);
    imp.setDestTable(table);
    imp.setFieldList(fields);
    imp.setCommitTransaction(false);
    imp.setLineNumbering([&lines](int copyLine) { return lines.sourceLine(copyLine); });
    imp.execute();
    return imp.recsInserted();
}

void reportNoRows(const QString &file)
{
    using namespace tivra::ui;
    ExecuteMessageDlg(QStringLiteral("Import File"), {QStringLiteral("OK")}, mbOK, mtWarning,
                      {QStringLiteral("The file chosen holds no rows to import:"), QDir::toNativeSeparators(file),
                       QStringLiteral("Nothing was imported and nothing was changed.")});
}

} // namespace tivra::app
