/*
 * Runs the member import end to end: run picks a file, writes its working copy, then in one
 * transaction empties MEMBERSTAGING, loads the copy into it, looks for repeated member numbers
 * and, if there are none, executes UPDATEMEMBERSIMPORT. fieldList maps each field of a line to its
 * column, and linkNameCheck checks each row as it is loaded. Every exit returns an Outcome; only
 * Cancelled, Duplicates and Merged call the workspace's save.
 */
#include "app/processing/MemberImportService.h"

#include "app/processing/ImportRun.h"
#include "app/processing/WorkingCopy.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "data/schema/ColumnLimits.h"
#include "import/ImportTypes.h"
#include "settings/vexoConst.h"
#include "ui/MessageDialog.h"

#include <QDir>

namespace tivra::app {

const char *const MemberImportService::HeaderText = "Surname,First Name,Gender,Age,Member No";
const char *const MemberImportService::FileFilter = "Member Records|*.csv";
const char *const MemberImportService::WorkingCopyName = "ImportMemberFile.csv";

// Field positions count from 1 in the line. Position 1 is skipped, 2 to 9 are named, 10 to 14 are
// skipped, 15 to 25 are named and 26 to 29 are skipped, which makes 29 entries in all.
QStringList MemberImportService::fieldList()
{
    const QString skip = QStringLiteral("SKIP");
    QStringList f;
    f << skip << QStringLiteral("LASTNAME") << QStringLiteral("FIRSTNAME") << QStringLiteral("GENDER")
      << QStringLiteral("AGE") << QStringLiteral("MEMBERNO") << QStringLiteral("MEMBERTYPE")
      << QStringLiteral("GOLFLINK") << QStringLiteral("HOMECLUB");
    for (int i = 10; i <= 14; ++i)
        f << skip;
    f << QStringLiteral("STREET1") << QStringLiteral("STREET2") << QStringLiteral("STREET3")
      << QStringLiteral("STREET4") << QStringLiteral("SUBURB") << QStringLiteral("STATE")
      << QStringLiteral("COUNTRY") << QStringLiteral("POSTCODE") << QStringLiteral("HOME")
      << QStringLiteral("MOBILE") << QStringLiteral("EMAIL");
    for (int i = 26; i <= 29; ++i)
        f << skip;
    return f;
}

MemberImportService::MemberImportService(Workspace &workspace, FileChooser &files)
    : m_ws(workspace), m_files(files)
{
}

QString MemberImportService::workingCopyPath()
{
    // The copy always lives in DataFolder under one fixed name, so each run overwrites the copy
    // left by the last one.
    return QDir(settings::DataFolder).filePath(QString::fromLatin1(WorkingCopyName));
}

namespace {

// The merge makes each member's link name, "SURNAME, FIRST NAME", in a column
// of its own: names that each fit their column may not fit it together, and
// the database would refuse the whole merge without naming the member.
import::TIB_Import::PrePostHandler linkNameCheck(data::Transaction &tx)
{
    // A limit of zero or less turns the check off, as the test in the handler shows.
    const int length =
        data::textColumnLimits(tx, QStringLiteral("MEMBERSIMPORT")).value(QStringLiteral("LINKNAME")).characters;
    return [length](import::TIB_Import &sender, import::ImportRow &row, bool &) {
        // A missing name or a null value skips the check, because no link name can be built then.
        const QVariant last = row.values.value(row.names.indexOf(QStringLiteral("LASTNAME")));
        const QVariant first = row.values.value(row.names.indexOf(QStringLiteral("FIRSTNAME")));
        if (length <= 0 || last.isNull() || first.isNull())
            return;
        // For example, "SMITH" and "JOHN" give "SMITH, JOHN", which is 11 characters; with a limit
        // of 10 the row throws.
        const QString link = last.toString() + QStringLiteral(", ") + first.toString();
        if (link.size() > length) {
            const QString field = QStringLiteral("LINKNAME (Surname, First Name)");
            // The throw leaves loadFile and reaches the EIB_ImportContent catch in run, which
            // rolls back and names the line.
            throw import::EIB_ImportContent::tooLong(sender.currentLine(), field, link, length);
        }
    };
}

// This box is shown both after a cancelled dialog and after a merge, which is why its wording
// covers both.
void importComplete()
{
    using namespace tivra::ui;
    ExecuteMessageDlg(QStringLiteral("Import Complete"), {QStringLiteral("OK")}, mbOK, mtConfirmation,
                      {QStringLiteral("The import of new member records is now complete"),
                       QStringLiteral("or operation cancelled.")});
}

} // namespace

MemberImportService::Outcome MemberImportService::run()
{
    using namespace tivra::ui;
    const QString file = m_files.chooseOpenFile(settings::ImportFolder, QString::fromLatin1(FileFilter),
                                                QStringLiteral("csv"));
    // An empty path means the dialog was cancelled; the workspace is still saved.
    if (file.isEmpty()) {
        importComplete();
        m_ws.save();
        return Outcome::Cancelled;
    }
    const QString copy = workingCopyPath();
    // refuseWorkingCopy shows its own box, so nothing more is reported here.
    if (refuseWorkingCopy(file, copy))
        return Outcome::WorkingCopy;

    // prepareWorkingCopy has already shown the box for any failure; an empty result only picks the
    // outcome.
    const std::optional<WorkingCopyLines> written =
        prepareWorkingCopy(QStringLiteral("Import Member Records"), file, copy, QByteArray(HeaderText), fieldList());
    if (!written)
        return Outcome::FileMistake;
    const WorkingCopyLines &lines = *written;

    data::Transaction tx(m_ws.connection());
    bool duplicates = false;
    QString firstDuplicate;
    try {
        // Emptying the table first keeps only this file's rows in staging. The delete belongs to
        // the same transaction, so a rollback brings the old rows back.
        data::Statement cursor(tx, QStringLiteral("DELETE FROM MEMBERSTAGING"));
        cursor.execute();
        // The merge marks every member missing from the staging table
        // deleted: an empty list would drop the whole club from the register.
        if (loadFile(tx, copy, lines, QStringLiteral("MEMBERSTAGING"), fieldList(), linkNameCheck(tx)) == 0) {
            // The rollback also undoes the delete, so the staging table is left as it was.
            tx.rollback();
            reportNoRows(file);
            return Outcome::NoRows;
        }

        // Any row returned means at least one member number occurs twice. Only the first such
        // number is read for the message.
        cursor.setSql(QStringLiteral("SELECT MEMBERNO, COUNT(*) FROM MEMBERSTAGING\n"
                                     "GROUP BY MEMBERNO\n"
                                     "HAVING COUNT(*)>1"));
        cursor.open();
        if (!cursor.eof()) {
            duplicates = true;
            firstDuplicate = cursor.row().text(QStringLiteral("MEMBERNO"));
        }
        // The cursor is closed before it is reused with new SQL for the merge.
        cursor.close();
        if (!duplicates) {
            // The merge runs only when no number is repeated; the commit that follows still keeps
            // the loaded staging rows.
            cursor.setSql(QStringLiteral("EXECUTE PROCEDURE UPDATEMEMBERSIMPORT"));
            cursor.execute();
        }
        // A refused list stays in the staging table, as loaded.
        tx.commit();
    } catch (const import::EIB_ImportContent &e) {
        // The rollback undoes the delete and the partial load, so nothing of the file stays.
        tx.rollback();
        reportFileMistake(QStringLiteral("Import Member Records"), file, e);
        return Outcome::FileMistake;
    } catch (...) {
        // Any other error is rethrown after the rollback, without a box and without a save.
        tx.rollback();
        throw;
    }

    // The box is shown after the commit, outside the transaction.
    if (duplicates) {
        ExecuteMessageDlg(QStringLiteral("Duplicate Members"), {QStringLiteral("OK")}, mbOK, mtError,
                          {QStringLiteral("There is at least one duplicate record in this import."),
                           QStringLiteral("First Duplicate Member No: ") + firstDuplicate,
                           QStringLiteral("Correct this error before trying again.")});
        m_ws.save();
        return Outcome::Duplicates;
    }
    importComplete();
    m_ws.save();
    return Outcome::Merged;
}

} // namespace tivra::app
