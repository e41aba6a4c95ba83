#pragma once
// Loads a text file into the database: each record becomes one INSERT into
// DestTable or one EXECUTE PROCEDURE of DestProc, prepared once and bound
// with typed values. Dates, times and numbers are read with the import's own
// separators and date order; nothing program-wide is changed.
//
//   TIB_Import imp;
//   imp.setIB_Connection(&connection);
//   imp.setInputFile(path);
//   imp.setDestTable("POPIMPORT");
//   imp.setFieldList({"EVENTDATE", "EVENT", ...});
//   imp.execute();   // throws EIB_Import, FbError, std::runtime_error
#include "import/ImportProperties.h"
#include "import/ImportTypes.h"

#include <QList>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

namespace tivra::data {
class Connection;
class Transaction;
} // namespace tivra::data

namespace tivra::import {

// The values about to be posted, by field name, already converted to the
// destination's types (a null QVariant is NULL). OnPrePost may change them.
struct ImportRow
{
    QStringList names;
    QVector<QVariant> values;
};

class TIB_Import
{
public:
    using ParseHandler = std::function<void(TIB_Import &sender, QStringList &inputFields, int numberOfFields)>;
    using PrePostHandler = std::function<void(TIB_Import &sender, ImportRow &row, bool &okToPost)>;
    using NotifyHandler = std::function<void(TIB_Import &sender, int recsRead, int recsCommented,
                                             int recsInserted, bool &userAbort)>;

    TIB_Import();
    ~TIB_Import();
    TIB_Import(const TIB_Import &) = delete;
    TIB_Import &operator=(const TIB_Import &) = delete;

    data::Connection *IB_Connection() const { return m_connection; }
    void setIB_Connection(data::Connection *connection) { m_connection = connection; }
    // Empty at execution: the connection's default transaction is taken and kept here.
    data::Transaction *IB_Transaction() const { return m_transaction; }
    void setIB_Transaction(data::Transaction *transaction) { m_transaction = transaction; }

    QString iniFile() const { return m_p.iniFile; }
    void setIniFile(const QString &v) { m_p.iniFile = v.trimmed(); }
    QString inputFile() const { return m_p.inputFile; }
    void setInputFile(const QString &v) { m_p.inputFile = v.trimmed(); }
    QChar comments() const { return m_p.comments; }
    void setComments(QChar v) { m_p.comments = v; }
    bool fieldsFirst() const { return m_p.fieldsFirst; }
    void setFieldsFirst(bool v) { m_p.fieldsFirst = v; }
    bool fixedWidth() const { return m_p.fixedWidth; }
    void setFixedWidth(bool v) { m_p.fixedWidth = v; }
    QChar fieldDelimiter() const { return m_p.fieldDelimiter; }
    void setFieldDelimiter(QChar v) { m_p.fieldDelimiter = v; }
    bool lastFieldDelimited() const { return m_p.lastFieldDelimited; }
    void setLastFieldDelimited(bool v) { m_p.lastFieldDelimited = v; }
    QChar endOfRecord() const { return m_p.endOfRecord; }
    void setEndOfRecord(QChar v) { m_p.endOfRecord = v; }
    // dfWindows is the program's own order: day first, as its "dd.mm.yyyy".
    TDateFormat dateFormat() const { return m_p.dateFormat; }
    void setDateFormat(TDateFormat v) { m_p.dateFormat = v; }
    QChar dateSeparat() const { return m_p.dateSeparat; }
    void setDateSeparat(QChar v) { m_p.dateSeparat = v; }
    QChar timeSeparat() const { return m_p.timeSeparat; }
    void setTimeSeparat(QChar v) { m_p.timeSeparat = v; }
    QChar decimalSeparat() const { return m_p.decimalSeparat; }
    void setDecimalSeparat(QChar v) { m_p.decimalSeparat = v; }
    QChar stringSeparat() const { return m_p.stringSeparat; }
    void setStringSeparat(QChar v) { m_p.stringSeparat = v; }
    QString skipFieldMarker() const { return m_p.skipFieldMarker; }
    void setSkipFieldMarker(const QString &v) { m_p.skipFieldMarker = v.trimmed().toUpper(); }
    bool skipEmptyLines() const { return m_p.skipEmptyLines; }
    void setSkipEmptyLines(bool v) { m_p.skipEmptyLines = v; }
    bool commitTransaction() const { return m_p.commitTransaction; }
    void setCommitTransaction(bool v) { m_p.commitTransaction = v; }
    bool processMessages() const { return m_p.processMessages; }
    void setProcessMessages(bool v) { m_p.processMessages = v; }
    TImportMode importMode() const { return m_p.importMode; }
    void setImportMode(TImportMode v) { m_p.importMode = v; }
    TImportFormat importFormat() const { return m_p.importFormat; }
    void setImportFormat(TImportFormat v) { m_p.importFormat = v; }
    QString destTable() const { return m_p.destTable; }
    void setDestTable(const QString &v) { m_p.destTable = v.trimmed(); }
    QString destProc() const { return m_p.destProc; }
    void setDestProc(const QString &v) { m_p.destProc = v.trimmed(); }
    QStringList fieldList() const { return m_p.fieldList; }
    void setFieldList(const QStringList &v) { m_p.fieldList = v; }
    int notifyCount() const { return m_p.notifyCount; }
    void setNotifyCount(int v) { m_p.notifyCount = v; }

    // All of the above at once.
    const ImportProperties &properties() const { return m_p; }

    void setOnParse(ParseHandler h) { m_onParse = std::move(h); }
    void setOnPrePost(PrePostHandler h) { m_onPrePost = std::move(h); }
    void setOnNotifyCount(NotifyHandler h) { m_onNotifyCount = std::move(h); }

    // The number the record errors give as the line: called with the line of
    // the input file where the record begins (line ends inside quoted values
    // counted). Unset: the record's number. A caller that imports a cleaned
    // copy of the user's file maps the copy's lines back to the file's here.
    using LineNumbering = std::function<int(int inputLine)>;
    void setLineNumbering(LineNumbering f) { m_lineNumbering = std::move(f); }

    // Runs one import; does nothing while one is running.
    void execute();
    // The record loop stops after the current record; nothing is committed.
    void cancelImport() { m_userAbort = true; }

    bool executing() const { return m_executing; }
    bool busy() const { return m_busy; }
    bool userAbort() const { return m_userAbort; }
    int recsUnCommented() const { return m_recsUnCommented; }
    int recsCommented() const { return m_recsCommented; }
    int recsInserted() const { return m_recsInserted; }
    // The line the errors would name for the record being posted: for
    // OnParse and OnPrePost.
    int currentLine() const { return m_currentLine; }

private:
    struct Run;
    void run(Run &r);
    void readFieldNames(Run &r);
    void prepareImportStatement(Run &r);
    void importRecords(Run &r);
    void postRecord(Run &r, QStringList &values, const QList<bool> &quoted, int n, int line);
    void notify();
    int lineNumber(int recordNo, int inputLine) const;

    data::Connection *m_connection = nullptr;
    data::Transaction *m_transaction = nullptr;
    ImportProperties m_p;
    ParseHandler m_onParse;
    PrePostHandler m_onPrePost;
    NotifyHandler m_onNotifyCount;
    LineNumbering m_lineNumbering;

    bool m_executing = false;
    bool m_busy = false;
    bool m_userAbort = false;
    bool m_okToPost = true;
    int m_recsUnCommented = 0;
    int m_recsCommented = 0;
    int m_recsInserted = 0;
    int m_currentLine = 0;
};

} // namespace tivra::import
