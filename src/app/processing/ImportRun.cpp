/*
 * Holds the steps an import shares around its working copy. refuseWorkingCopy stops the copy
 * itself being chosen, and prepareWorkingCopy writes it, turning content and file errors into
 * boxes and an empty optional. loadFile appends the copy's rows to a table in the caller's
 * transaction without committing, mapping copy line numbers back to the source file's.
 * reportNoRows and reportFileMistake word the boxes, naming lines the user can find in the file
 * they chose.
 */
#include "app/processing/ImportRun.h"

#include "app/processing/WorkingCopy.h"
#include "data/fb/Transaction.h"
#include "import/ImportTypes.h"
#include "import/TIB_Import.h"
#include "ui/MessageDialog.h"

#include <QDir>

namespace tivra::app {

// Returns false with no box when chosen is another file, and true after showing the error box when
// it is the copy.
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

// An empty result means a box has already been shown. Any exception other than the two caught here
// reaches the caller.
std::optional<WorkingCopyLines> prepareWorkingCopy(const QString &caption, const QString &file, const QString &copy,
                                                   const QByteArray &headerText, const QStringList &fields)
{
    try {
        return writeWorkingCopy(file, copy, headerText, fields);
    } catch (const import::EIB_ImportContent &e) {
        reportFileMistake(caption, file, e);
        return std::nullopt;
    } catch (const ImportFileError &e) {
        // A file the system will not read, or a data folder it will not
        // write (full, read-only, gone): the disk's failure, not the
        // program's, named with the system's own words.
        using namespace tivra::ui;
        ExecuteMessageDlg(caption, {QStringLiteral("OK")}, mbOK, mtError,
                          {QStringLiteral("The file could not be imported:"), QString::fromStdString(e.what()),
                           QStringLiteral("Nothing of the file was imported.")});
        return std::nullopt;
    }
}

// Returns the number of records inserted. Leaving the commit to the caller lets it roll back every
// row together with the work that follows.
int loadFile(data::Transaction &transaction, const QString &copy, const WorkingCopyLines &lines,
             const QString &table, const QStringList &fields, import::TIB_Import::PrePostHandler prePost)
{
    import::TIB_Import imp;
    imp.setIB_Connection(transaction.connection());
    imp.setIB_Transaction(&transaction);
    imp.setImportMode(import::mAppend);
    // The copy is Windows text whatever the source was.
    imp.setImportFormat(import::ifASCII);
    imp.setInputFile(copy);
    imp.setDestTable(table);
    imp.setFieldList(fields);
    imp.setCommitTransaction(false);
    // Captures lines by reference, which holds because execute() runs before this function
    // returns.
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

namespace {

// A value without blanks is never wrapped: a runaway one would widen the box
// past the screen. The longest column of either file holds 100.
QString quoted(const QString &value)
{
    // Example: a 250-character value shows its first 100 characters and "...", while one of
    // exactly 100 is shown whole.
    qsizetype shown = 100;
    // A character beyond the first 65,536 is two code units: it is shown whole.
    if (value.size() > shown && value.at(shown - 1).isHighSurrogate())
        ++shown;
    return QStringLiteral("\"") + (value.size() > shown ? value.left(shown) + QStringLiteral("...") : value)
        + QStringLiteral("\"");
}

QString codePoint(char32_t c)
{
    // Upper-case hex padded to at least four digits: 0xE9 gives "U+00E9", 0x1F600 gives "U+1F600".
    return QStringLiteral("U+") + QString::number(uint(c), 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

} // namespace

// Builds the box's lines for the rule the content error names, each ending with what to correct,
// and shows one error box under caption.
void reportFileMistake(const QString &caption, const QString &file, const import::EIB_ImportContent &error)
{
    using namespace tivra::ui;
    using Rule = import::EIB_ImportContent::Rule;
    const QString path = QDir::toNativeSeparators(file);
    const QString nothing = QStringLiteral("Nothing of the file was imported. ");
    const QString at = error.field().isEmpty()
                           ? QStringLiteral("Line %1: ").arg(error.line())
                           : QStringLiteral("Line %1, column %2: ").arg(error.line()).arg(error.field());
    QStringList lines;
    switch (error.rule()) {
    case Rule::TooLong:
        lines << QStringLiteral("A value in the file is too long for the database:") << path
              << at + QStringLiteral("%1 characters; the column holds at most %2.")
                          .arg(error.value().size())
                          .arg(error.limit())
              << quoted(error.value())
              << nothing + QStringLiteral("Shorten the value and import the file again.");
        break;
    case Rule::BadValue:
        lines << QStringLiteral("A value in the file cannot be read:") << path
              << at + QStringLiteral("not a valid %1.").arg(error.expected()) << quoted(error.value())
              << nothing + QStringLiteral("Correct the value and import the file again.");
        break;
    case Rule::NotWindows1252: {
        // Shown both as the character itself and as its code point, so it can be found even when
        // it does not display.
        const char32_t c = error.character();
        lines << QStringLiteral("A value in the file holds a character the database cannot store:") << path
              << at + QStringLiteral("the character \"%1\" (%2) is not a Western European (Windows-1252) "
                                     "character.")
                          .arg(QString::fromUcs4(&c, 1), codePoint(c))
              << quoted(error.value())
              << nothing + QStringLiteral("Replace the character and import the file again.");
        break;
    }
    case Rule::FieldCount:
        // The import's own text stays in the box: it is what the club's
        // system and this program's users know the mistake by.
        lines << QStringLiteral("A line of the file does not hold the fields of the file's format:") << path
              << error.message()
              << QStringLiteral("Line %1 holds %2 fields; each line of the file holds %3.")
                     .arg(error.line())
                     .arg(error.count())
                     .arg(error.limit())
              << nothing
                     + QStringLiteral("Give the line its %1 fields (a value holding a comma goes in double quotes) "
                                      "and import the file again.")
                           .arg(error.limit());
        break;
    case Rule::UnclosedQuote:
        lines << QStringLiteral("A quote in the file is not closed:") << path
              << QStringLiteral("Line %1: a value opens a quote that nothing closes before the end of the file.")
                     .arg(error.line())
              << nothing + QStringLiteral("Close the quote and import the file again.");
        break;
    case Rule::FieldWidth:
        lines << QStringLiteral("A line of the file is longer than the fields of the file's format:") << path
              << QStringLiteral("Line %1: more characters follow its last field.").arg(error.line())
              << nothing + QStringLiteral("Correct the line and import the file again.");
        break;
    }
    ExecuteMessageDlg(caption, {QStringLiteral("OK")}, mbOK, mtError, lines);
}

} // namespace tivra::app
