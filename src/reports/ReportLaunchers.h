#pragma once
// The report commands of the main window, without the window: each builds
// its form, says what to launch it with and launches it in the report
// transaction. The event is the main window's current competition.
#include <QString>

class QWidget;

namespace tivra::data { class Transaction; }

namespace tivra::reports {

struct ReportEvent {
    qint64 id = 0;
    QString description;
};

class ReportLaunchers {
public:
    ReportLaunchers(data::Transaction &reportTransaction, QWidget *parent = nullptr)
        : m_transaction(reportTransaction), m_parent(parent)
    {
    }

    // "Outstanding Letters": every unsent letter.
    void GapReport();
    // "Letters for this Event": every letter of the event, sent or not.
    void LettersThisEvent(const ReportEvent &event);
    // "Draft Letters for this Event": the letters processing would write.
    void DraftLettersThisEvent(const ReportEvent &event);
    // Previewed, or written to pdfFile when toPdf and a name is given. True
    // when shown or written.
    bool ShowExpansionRatesReport(bool toPdf, const QString &pdfFile);
    bool ShowTopNonConformersReport(bool toPdf, const QString &pdfFile);

    // The player history's prints of one member.
    void PlayHistory(const QString &golfLink, const QString &firstName, const QString &lastName);
    void Partners(const QString &golfLink, const QString &firstName, const QString &lastName);

    // A report name as the preview proposes it for a file: a "/" becomes "_".
    static QString fileSafeName(QString name);

    static QString lettersForEventStatement();
    static QString draftLettersStatement();

private:
    data::Transaction &m_transaction;
    QWidget *m_parent;
};

} // namespace tivra::reports
