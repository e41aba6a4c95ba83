#pragma once
// What every printed report has in common: a band report with the frame of
// page header (heading, "Source:" and the computer name) and page footer
// (logo, club title and subtitle, notes, printing time and "Page n of N"),
// and the report's own data read in the report transaction. A form builds
// its bands once; open() reads its rows afresh for each launch.
#include "reports/engine/Report.h"

#include <QStringList>
#include <QVariantMap>

#include <memory>

namespace tivra::data { class Transaction; }

namespace tivra::reports {

// Design pixels (688 across the printable width) to millimetres.
double px(double designPixels);

struct FrameOptions {
    QString heading;        // QRLabel7
    QStringList notes;      // up to four; an empty text is a disabled line
    bool clubTitles = true; // QRLabel11 / QRLabel12
    bool sourcePrinted = false; // QRLabel39 "Source:" and QRLabel40
};

// The rows of one SELECT, every value bound; an empty source when the
// statement is empty.
std::unique_ptr<ListRowSource> readRows(data::Transaction &transaction, const QString &sql,
                                        const QVariantMap &params = {});

class ReportForm {
public:
    virtual ~ReportForm() = default;

    Report report;

    // Reads IBOQuery1 and the datasets that follow it.
    virtual void open(data::Transaction &transaction) = 0;
    // IBOQuery1 read no row.
    bool isEmpty() const { return m_rows == 0; }

    // IBOQuery1's statement and parameters; launchers may replace them.
    QString statement;
    QVariantMap params;

    // A frame item (QRLabel7, QRLabel11, QRLabel12, QRLabel40, QRImage1,
    // QRLabelPCount, QRLabel60..63); nullptr when the form has none.
    ReportItem *frameItem(const QString &name);
    // A box named on the form's bands, searched through every band.
    ReportItem *findItem(const QString &name);

protected:
    void buildFrame(const QString &title, const FrameOptions &options);
    // Keeps IBOQuery1's rows as the report's source.
    void setMainRows(std::unique_ptr<ListRowSource> rows);
    // A column heading band on the silver bar.
    static Band columnHeadings(const QList<ReportItem> &labels, double height = 6);
    static ReportItem heading(const QString &name, double left, double width, const QString &text, bool bold = true,
                              Qt::Alignment align = Qt::AlignLeft);
    static ReportItem field(const QString &name, double left, double width, const QString &column,
                            const QString &mask = {}, bool bold = false, Qt::Alignment align = Qt::AlignLeft);

    std::unique_ptr<ListRowSource> m_main;
    int m_rows = 0;
};

} // namespace tivra::reports
