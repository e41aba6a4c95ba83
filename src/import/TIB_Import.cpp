/*
 * Runs a text-file import into a table or a stored procedure. execute() saves the properties and
 * calls run(). run() applies any settings file, resolves the transaction, checks the input and the
 * destination, may empty the table, then opens the file through a TextReader and a RecordParser.
 * prepareImportStatement reads the destination's column or input types from the system tables and
 * prepares one INSERT or EXECUTE PROCEDURE with :P1, :P2 and so on. importRecords then parses
 * record after record, and postRecord converts each value by its kind and executes the statement.
 * Per-run objects live in a Run; the counters and the abort flag are shared with the callbacks.
 */
#include "import/TIB_Import.h"

#include "data/fb/Connection.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "data/fb/WindowsText.h"
#include "import/FieldList.h"
#include "import/IniFile.h"
#include "import/RecordParser.h"
#include "import/SqlNames.h"
#include "import/TextReader.h"
#include "import/ValueConverter.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>

namespace tivra::import {

namespace {

// What a destination column or parameter holds, as far as reading the file goes.
enum class Kind { Text, Integer, Scaled, Float, Date, Time, Timestamp, Boolean };

// RDB$FIELDS.RDB$FIELD_TYPE codes.
Kind kindOf(int fieldType, int scale)
{
    // An integer type with a negative scale is an exact decimal (scale -2 stores hundredths), and
    // scale 0 is a plain integer. Any type not listed here is read as text.
    switch (fieldType) {
    case 7: case 8: case 16: case 26: return scale < 0 ? Kind::Scaled : Kind::Integer;
    case 10: case 11: case 27: return Kind::Float;
    case 12: return Kind::Date;
    case 13: return Kind::Time;
    case 35: return Kind::Timestamp;
    case 23: return Kind::Boolean;
    default: return Kind::Text;
    }
}

// The word used in the bad-value message; Scaled and Float both read "number".
const char *kindWord(Kind k)
{
    switch (k) {
    case Kind::Integer: return "integer";
    case Kind::Scaled:
    case Kind::Float: return "number";
    case Kind::Date: return "date";
    case Kind::Time: return "time";
    case Kind::Timestamp: return "date and time";
    case Kind::Boolean: return "Boolean";
    case Kind::Text: break;
    }
    return "text";
}

struct Described
{
    QString name; // as stored
    Kind kind = Kind::Text;
    int length = 0; // characters a CHAR or VARCHAR holds; 0: no limit
};

// CHAR and VARCHAR: the database would refuse a longer value with a bare
// truncation error that names neither the line nor the field.
int lengthOf(int fieldType, const data::Row &row)
{
    // Any other type gets 0, meaning postRecord checks no length.
    if (fieldType != 14 && fieldType != 37)
        return 0;
    // The character length wins when it is set. Otherwise the byte length is divided by the bytes
    // per character, so 40 bytes in a 4-byte set gives 10; a byte count below 1 is taken as 1.
    if (!row.isNull(QStringLiteral("CLEN")))
        return row.integer(QStringLiteral("CLEN"));
    return row.integer(QStringLiteral("FLEN")) / std::max(1, row.integer(QStringLiteral("CSBYTES")));
}

// What a value of each kind must look like, for a user mending the file.
QString expectedForm(Kind k, const ConversionSettings &cs)
{
    // For example, dfYMD with '-' gives "date (year-month-day)". dfWindows reaches here as dfDMY,
    // because run() maps it before building the settings.
    const QString ds = cs.dateSeparat;
    QString date;
    switch (cs.dateFormat) {
    case dfMDY: date = QStringLiteral("month%1day%1year").arg(ds); break;
    case dfYMD: date = QStringLiteral("year%1month%1day").arg(ds); break;
    default: date = QStringLiteral("day%1month%1year").arg(ds); break;
    }
    const QString time = QStringLiteral("hours%1minutes").arg(cs.timeSeparat);
    switch (k) {
    case Kind::Integer: return QStringLiteral("whole number");
    case Kind::Scaled:
    case Kind::Float: return QStringLiteral("number (decimal separator \"%1\")").arg(cs.decimalSeparat);
    case Kind::Date: return QStringLiteral("date (%1)").arg(date);
    case Kind::Time: return QStringLiteral("time (%1)").arg(time);
    case Kind::Timestamp: return QStringLiteral("date and time (%1 %2)").arg(date, time);
    case Kind::Boolean: return QStringLiteral("Boolean (Y or N)");
    case Kind::Text: break;
    }
    return QStringLiteral("text");
}

// Runs one metadata query with the object name bound to :OBJ and turns each row into a Described.
// Names are trimmed so that they compare equal to storedName() results.
QList<Described> describe(data::Transaction &tx, const QString &sql, const QString &object)
{
    data::Statement q(tx, sql);
    q.setParam(QStringLiteral("OBJ"), object);
    QList<Described> out;
    for (q.open(); !q.eof(); q.next()) {
        const data::Row &row = q.row();
        const int type = row.integer(QStringLiteral("FTYPE"));
        out << Described{row.text(QStringLiteral("NAME")).trimmed(),
                         kindOf(type, row.integer(QStringLiteral("FSCALE"))), lengthOf(type, row)};
    }
    q.close();
    return out;
}

// The type columns both descriptions read, from RDB$FIELDS F.
const char *const TypeColumns =
    "F.RDB$FIELD_TYPE FTYPE, F.RDB$FIELD_SCALE FSCALE, F.RDB$CHARACTER_LENGTH CLEN, "
    "F.RDB$FIELD_LENGTH FLEN, CS.RDB$BYTES_PER_CHARACTER CSBYTES ";
const char *const CharacterSetJoin =
    "LEFT JOIN RDB$CHARACTER_SETS CS ON CS.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID ";

// Columns come in field-position order. The table name is looked up in its stored form, so an
// unquoted name matches its upper-case spelling.
QList<Described> tableColumns(data::Transaction &tx, const QString &table)
{
    return describe(tx,
                    QStringLiteral("SELECT RF.RDB$FIELD_NAME NAME, ") + QLatin1String(TypeColumns)
                        + QStringLiteral("FROM RDB$RELATION_FIELDS RF "
                                         "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE ")
                        + QLatin1String(CharacterSetJoin)
                        + QStringLiteral("WHERE RF.RDB$RELATION_NAME = :OBJ "
                                         "ORDER BY RF.RDB$FIELD_POSITION"),
                    storedName(table));
}

// Only parameters of type 0 outside any package are returned, in parameter order, because
// postRecord binds procedure inputs by position.
QList<Described> procedureInputs(data::Transaction &tx, const QString &proc)
{
    return describe(tx,
                    QStringLiteral("SELECT P.RDB$PARAMETER_NAME NAME, ") + QLatin1String(TypeColumns)
                        + QStringLiteral("FROM RDB$PROCEDURE_PARAMETERS P "
                                         "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = P.RDB$FIELD_SOURCE ")
                        + QLatin1String(CharacterSetJoin)
                        + QStringLiteral("WHERE P.RDB$PROCEDURE_NAME = :OBJ AND P.RDB$PARAMETER_TYPE = 0 "
                                         "AND P.RDB$PACKAGE_NAME IS NULL "
                                         "ORDER BY P.RDB$PARAMETER_NUMBER"),
                    storedName(proc));
}

// Counts as empty: no values at all (a fixed-width empty line) or one empty value (a delimited
// empty line). A quoted empty value is stored as '' and does not count.
bool isEmptyRecord(const ParsedRecord &r)
{
    return r.values.isEmpty() || (r.values.size() == 1 && r.values[0].isEmpty());
}

// Case and surrounding blanks are ignored. Any other word, such as "ON", gives nullopt and becomes
// a bad value.
std::optional<bool> toBoolean(const QString &text)
{
    const QString t = text.trimmed().toUpper();
    if (t == u"1" || t == u"Y" || t == u"T" || t == u"TRUE" || t == u"YES")
        return true;
    if (t == u"0" || t == u"N" || t == u"F" || t == u"FALSE" || t == u"NO")
        return false;
    return std::nullopt;
}

} // namespace

// Everything one run owns. The members are destroyed in reverse order, so the parser goes before
// the reader it reads from, and the reader before the file.
struct TIB_Import::Run
{
    data::Transaction *tx = nullptr;
    QFile file;
    std::unique_ptr<TextReader> reader;
    std::unique_ptr<RecordParser> parser;
    QList<TImportFields> fields;
    QStringList postNames;   // non-skip field names, in order
    QList<Kind> kinds;       // one per postNames entry
    QList<int> lengths;      // one per postNames entry; 0: no limit
    ConversionSettings settings;
    std::unique_ptr<data::Statement> statement;
    std::unique_ptr<ValueConverter> converter;
};

TIB_Import::TIB_Import() = default;
TIB_Import::~TIB_Import() = default;

// A call made while a run is already executing returns at once. Restore's destructor puts m_p back
// and clears both busy flags, whether run() returns or throws.
void TIB_Import::execute()
{
    if (m_executing)
        return;
    m_executing = true;
    m_busy = true;
    // Taken before run(), so a settings file, a header line or a derived field list changes m_p
    // only for this run.
    const ImportProperties saved = m_p;
    m_recsUnCommented = m_recsCommented = m_recsInserted = 0;
    m_userAbort = false;
    m_okToPost = true;

    // However the run ends, the properties go back to what the caller set.
    struct Restore
    {
        TIB_Import &self;
        const ImportProperties &saved;
        ~Restore()
        {
            self.m_p = saved;
            self.m_busy = false;
            self.m_executing = false;
        }
    } restore{*this, saved};

    // Declared after restore, so the Run, with its open file and statement, is destroyed before
    // the properties are put back.
    Run r;
    run(r);
}

void TIB_Import::run(Run &r)
{
    // The settings file is applied over the caller's properties, so its keys override them for
    // this run only.
    if (!m_p.iniFile.isEmpty()) {
        if (!QFileInfo::exists(m_p.iniFile))
            throw EIB_Import(QString::fromLatin1(msg::IniNotFound).arg(m_p.iniFile));
        applySettingsFile(IniFile::load(m_p.iniFile), m_p);
    }

    // Without a transaction, the connection's default transaction is used. With only a
    // transaction, its connection is recorded. Unlike m_p, these assignments stay after the run.
    if (!m_transaction && m_connection)
        m_transaction = &m_connection->defaultTransaction();
    if (!m_transaction)
        throw data::FbError(QString::fromLatin1(msg::NoTransaction));
    if (!m_connection)
        m_connection = m_transaction->connection();
    r.tx = m_transaction;

    ConversionSettings cs;
    // dfWindows is read as day/month/year. A null separator character keeps the default of
    // ConversionSettings.
    cs.dateFormat = m_p.dateFormat == dfWindows ? dfDMY : m_p.dateFormat;
    if (!m_p.dateSeparat.isNull())
        cs.dateSeparat = m_p.dateSeparat;
    if (!m_p.timeSeparat.isNull())
        cs.timeSeparat = m_p.timeSeparat;
    if (!m_p.decimalSeparat.isNull())
        cs.decimalSeparat = m_p.decimalSeparat;
    r.settings = cs;
    r.converter = std::make_unique<ValueConverter>(cs);

    if (m_p.inputFile.isEmpty())
        throw EIB_Import(QString::fromLatin1(msg::MissingAsciiFile));
    if (!QFileInfo::exists(m_p.inputFile))
        throw EIB_Import(QString::fromLatin1(msg::AsciiNotFound).arg(m_p.inputFile));
    if (m_p.destTable.isEmpty() && m_p.destProc.isEmpty())
        throw EIB_Import(QString::fromLatin1(msg::MissingDestination));

    // In copy mode the table is emptied in the run's transaction before the input file is opened;
    // a procedure destination is never emptied.
    if (m_p.importMode == mCopy && !m_p.destTable.isEmpty()) {
        data::Statement del(*r.tx, QStringLiteral("DELETE FROM ") + quoteIdentifier(m_p.destTable));
        del.execute();
    }

    r.file.setFileName(m_p.inputFile);
    if (!r.file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Cannot open file %1: %2")
                                     .arg(m_p.inputFile, r.file.errorString()).toStdString());
    r.reader = std::make_unique<TextReader>(r.file, m_p.importFormat);
    ParserOptions po;
    po.comments = m_p.comments;
    po.fieldDelimiter = m_p.fieldDelimiter;
    po.endOfRecord = m_p.endOfRecord;
    po.stringSeparat = m_p.stringSeparat;
    po.decimalSeparat = m_p.decimalSeparat;
    po.skipEmptyLines = m_p.skipEmptyLines;
    r.parser = std::make_unique<RecordParser>(*r.reader, po);

    // The first non-comment record names the fields and replaces the configured list. It is
    // consumed here, so the data starts after it.
    if (m_p.fieldsFirst)
        readFieldNames(r);
    prepareImportStatement(r);
    importRecords(r);
}

void TIB_Import::readFieldNames(Run &r)
{
    m_p.fieldList.clear();
    ParsedRecord rec;
    while (r.parser->parseDelimited(rec)) {
        if (rec.comment)
            continue;
        // Quoted names are turned back from literal form into plain text.
        for (int i = 0; i < rec.values.size(); ++i)
            m_p.fieldList << (rec.quoted[i] ? fromLiteral(rec.values[i]) : rec.values[i]);
        break;
    }
}

void TIB_Import::prepareImportStatement(Run &r)
{
    const bool toTable = !m_p.destTable.isEmpty();
    // The destination is described first, so that an empty field list can be built from it.
    const QList<Described> described = toTable ? tableColumns(*r.tx, m_p.destTable)
                                               : procedureInputs(*r.tx, m_p.destProc);

    r.fields = parseFieldList(m_p.fieldList, m_p.skipFieldMarker, m_p.fixedWidth);
    // An empty list means every column or input, in order. identifierFor writes each name so that
    // storedName gives back its exact stored form.
    if (r.fields.isEmpty()) {
        QStringList derived;
        for (const Described &d : described)
            derived << identifierFor(d.name);
        m_p.fieldList = derived;
        r.fields = parseFieldList(m_p.fieldList, m_p.skipFieldMarker, m_p.fixedWidth);
    }

    QStringList columns;
    QStringList markers;
    for (const TImportFields &f : std::as_const(r.fields)) {
        if (f.ifSkip)
            continue;
        // i counts posted fields only, so skip fields take no marker: the fields A, SKIP, B get
        // :P1 and :P2.
        const int i = int(r.postNames.size());
        r.postNames << f.ifFieldName;
        // Columns are matched by name; procedure inputs are taken in order.
        Described target;
        // A name not found in the table, or an input beyond the described ones, keeps the default
        // target: text with no length limit.
        if (toTable) {
            const QString stored = storedName(f.ifFieldName);
            for (const Described &d : described)
                if (d.name == stored)
                    target = d;
        } else if (i < described.size()) {
            target = described[i];
        }
        r.kinds << target.kind;
        r.lengths << target.length;
        columns << quoteIdentifier(f.ifFieldName);
        markers << QStringLiteral(":P%1").arg(i + 1);
    }
    // A list made only of skip fields leaves nothing to post.
    if (r.postNames.isEmpty())
        throw EIB_Import(QString::fromLatin1(msg::FieldDescription));

    QString sql;
    // Columns and markers were built in the same order, so the nth column receives :Pn.
    if (toTable)
        sql = QStringLiteral("insert into ") + quoteIdentifier(m_p.destTable) + QStringLiteral(" ( ")
            + columns.join(QStringLiteral(", ")) + QStringLiteral(" )\nvalues ( ")
            + markers.join(QStringLiteral(", ")) + QStringLiteral(" )");
    else
        sql = QStringLiteral("execute procedure ") + quoteIdentifier(m_p.destProc) + QStringLiteral(" ( ")
            + markers.join(u',') + QStringLiteral(" )");
    r.statement = std::make_unique<data::Statement>(*r.tx, sql);
    // Prepared once here, then executed for each record with new parameter values.
    r.statement->prepare();
}

void TIB_Import::importRecords(Run &r)
{
    int recordNo = 0;
    // Commits only when commitTransaction is set, the user did not abort and the transaction is
    // still active. It also runs before an error is rethrown, so rows posted before a failing line
    // are committed as well.
    auto finish = [&] {
        m_busy = false;
        if (m_p.commitTransaction && !m_userAbort && r.tx && r.tx->isActive())
            r.tx->commit();
    };
    try {
        ParsedRecord rec;
        for (;;) {
            bool got = false;
            try {
                // Parser errors are rethrown as content errors. recordNo + 1 is the record being
                // read when no line-numbering callback is set.
                got = m_p.fixedWidth ? r.parser->parseFixed(rec, r.fields) : r.parser->parseDelimited(rec);
            } catch (const UnclosedQuote &e) {
                throw EIB_ImportContent::unclosedQuote(lineNumber(recordNo + 1, e.line()));
            } catch (const WrongFieldWidth &e) {
                throw EIB_ImportContent::fieldWidth(lineNumber(recordNo + 1, e.line()));
            }
            // recordNo counts every record read, comments and skipped empty lines included.
            ++recordNo;
            if (!got)
                break;
            if (rec.comment) {
                ++m_recsCommented;
            } else {
                // With lastFieldDelimited, each line ends in a delimiter that yields one extra
                // empty value, which is not counted: "a,b," gives 3 values and n = 2.
                const int n = int(rec.values.size()) - (m_p.lastFieldDelimited ? 1 : 0);
                // Empty records are skipped before the field-count check, and the continue also
                // skips notify().
                if (m_p.skipEmptyLines && isEmptyRecord(rec))
                    continue;
                // lineNumber maps the parser's line through the callback when one is set,
                // otherwise it uses the record number.
                const int line = lineNumber(recordNo, rec.line);
                if (n != r.fields.size())
                    throw EIB_ImportContent::fieldCount(line, n, int(r.fields.size()));
                ++m_recsUnCommented;
                postRecord(r, rec.values, rec.quoted, n, line);
            }
            // notify() runs after comments and posted records, and an abort set inside it stops
            // the loop before the next record.
            notify();
            if (m_userAbort)
                break;
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

// OnParse may change the values before conversion. Each non-skip field among the first n is then
// converted by the kind of its target and appended in postNames order, so the row's i-th value
// binds :P(i+1).
void TIB_Import::postRecord(Run &r, QStringList &values, const QList<bool> &quoted, int n, int line)
{
    m_currentLine = line;
    if (m_onParse)
        m_onParse(*this, values, n);

    ImportRow row;
    row.names = r.postNames;
    row.values.reserve(r.postNames.size());
    int p = 0;
    for (int i = 0; i < n && i < r.fields.size(); ++i) {
        if (r.fields[i].ifSkip)
            continue;
        const Kind kind = r.kinds.value(p);
        const int length = r.lengths.value(p);
        const QString &name = r.postNames.at(p);
        ++p;
        const QString raw = values.value(i);
        // An empty value becomes NULL. A quoted empty value is '' here and not empty, so it
        // reaches the conversion and becomes an empty text.
        if (raw.isEmpty()) {
            row.values << QVariant();
            continue;
        }
        const QString text = quoted.value(i) ? fromLiteral(raw) : raw;
        // Every character is checked before conversion, and the first one outside Windows-1252 is
        // reported with the field and the value.
        for (const char32_t c : text.toUcs4())
            if (!data::isWindows1252(c))
                throw EIB_ImportContent::notWindows1252(line, name, text, c);
        // A value of blanks only becomes NULL for non-text kinds; a text value keeps its blanks.
        if (kind != Kind::Text && text.trimmed().isEmpty()) {
            row.values << QVariant();
            continue;
        }
        auto bad = [&] {
            return EIB_ImportContent::badValue(line, name, text, QString::fromLatin1(kindWord(kind)),
                                               expectedForm(kind, r.settings));
        };
        const ValueConverter &cv = *r.converter;
        switch (kind) {
        case Kind::Text:
            // The length counts UTF-16 units. After the Windows-1252 check, every character is a
            // single unit, so this equals the character count.
            if (length > 0 && text.size() > length)
                throw EIB_ImportContent::tooLong(line, name, text, length);
            row.values << QVariant(text);
            break;
        case Kind::Integer:
            if (auto v = cv.toInteger(text)) row.values << QVariant(*v); else throw bad();
            break;
        case Kind::Scaled:
            // Exact decimal text: the engine scales it without a binary detour.
            if (auto v = cv.toNumberText(text)) row.values << QVariant(*v); else throw bad();
            break;
        case Kind::Float:
            if (auto v = cv.toDouble(text)) row.values << QVariant(*v); else throw bad();
            break;
        case Kind::Date:
            if (auto v = cv.toDate(text)) row.values << QVariant(*v); else throw bad();
            break;
        case Kind::Time:
            if (auto v = cv.toTime(text)) row.values << QVariant(*v); else throw bad();
            break;
        case Kind::Timestamp:
            if (auto v = cv.toDateTime(text)) row.values << QVariant(*v); else throw bad();
            break;
        case Kind::Boolean:
            if (auto v = toBoolean(text)) row.values << QVariant(*v); else throw bad();
            break;
        }
    }
    // Pads with NULL so that each marker gets a value even when fewer values were converted.
    while (row.values.size() < row.names.size())
        row.values << QVariant();

    // OnPrePost may edit the row or clear m_okToPost. The flag is only set to true in execute(),
    // so once it is cleared, every later record of the run is skipped too.
    if (m_onPrePost)
        m_onPrePost(*this, row, m_okToPost);
    if (!m_okToPost)
        return;
    data::Statement &st = *r.statement;
    // Values bind by position to P1, P2 and so on, matching the markers from
    // prepareImportStatement; row.names plays no part in binding.
    for (int i = 0; i < row.values.size(); ++i)
        st.setParam(QStringLiteral("P%1").arg(i + 1), row.values[i]);
    st.execute();
    ++m_recsInserted;
}

// With no callback, the record number is the line reported to the user.
int TIB_Import::lineNumber(int recordNo, int inputLine) const
{
    return m_lineNumbering ? m_lineNumbering(inputLine) : recordNo;
}

// Fires each time the count of records read, comments included, reaches a multiple of notifyCount:
// with 100, after records 100, 200 and so on. Skipped empty records are not counted. Events are
// processed first when processMessages is set, and the callback may set m_userAbort to stop the
// import.
void TIB_Import::notify()
{
    if (m_p.notifyCount <= 0)
        return;
    const int read = m_recsUnCommented + m_recsCommented;
    if (read % m_p.notifyCount != 0)
        return;
    if (m_p.processMessages)
        QCoreApplication::processEvents();
    if (m_onNotifyCount)
        m_onNotifyCount(*this, read, m_recsCommented, m_recsInserted, m_userAbort);
}

} // namespace tivra::import
