#include "app/processing/ImportRun.h"

#include "app/processing/WorkingCopy.h"
#include "data/fb/Transaction.h"
#include "import/ImportTypes.h"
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
             const QString &table, const QStringList &fields, import::TIB_Import::PrePostHandler prePost)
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
    imp.setOnPrePost(std::move(prePost));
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

void reportTooLong(const QString &caption, const QString &file, const import::EIB_ImportTooLong &error)
{
    using namespace tivra::ui;
    // A value without blanks is never wrapped: a runaway one would widen the
    // box past the screen. The longest column of either file holds 100.
    const int shown = 100;
    const QString value = error.value();
    const QString quoted = value.size() > shown ? value.left(shown) + QStringLiteral("...") : value;
    ExecuteMessageDlg(caption, {QStringLiteral("OK")}, mbOK, mtError,
                      {QStringLiteral("A value in the file is too long for the database:"),
                       QDir::toNativeSeparators(file),
                       QStringLiteral("Line %1, column %2: %3 characters; the column holds at most %4.")
                           .arg(error.line())
                           .arg(error.field())
                           .arg(value.size())
                           .arg(error.length()),
                       QStringLiteral("\"") + quoted + QStringLiteral("\""),
                       QStringLiteral("Nothing of the file was imported. Shorten the value and import the file again.")});
}

} // namespace tivra::app
