#pragma once
// Every question and notice of the report preview goes through here, so that
// tests can answer them; QtReportPrompts shows the real dialogs.
#include <QString>
#include <QStringList>

#include <optional>

class QPrinter;
class QWidget;

namespace tivra::reports {

struct SaveFileRequest {
    QString caption = QStringLiteral("Application Save as");
    QString folder;
    QString fileName;
    QStringList filters; // file types 1, 2, 3 ... in this order
    int fileType = 1;
    QString defaultSuffix;
};

struct SaveFileChoice {
    QString path;
    int fileType = 1; // the type chosen in the dialog, whatever the name typed
};

class ReportPrompts {
public:
    virtual ~ReportPrompts() = default;
    virtual std::optional<SaveFileChoice> chooseSaveFile(QWidget *parent, const SaveFileRequest &request) = 0;
    virtual std::optional<int> askPageNumber(QWidget *parent, int currentPage, int pageCount) = 0;
    virtual bool setUpPrinter(QWidget *parent, QPrinter &printer) = 0;
    // Printer, page range and copies; false when cancelled.
    virtual bool choosePrinter(QWidget *parent, QPrinter &printer, int pageCount) = 0;
    // The standard message box with one OK button (QtReportPrompts: tivra::ui::ShowMessage).
    virtual void showMessage(QWidget *parent, const QString &text) = 0;
    // "Replace <name>?" with Yes and No, asked before a file is written over;
    // true for Yes. Every implementation asks through the program's message
    // presenter unless it answers itself.
    virtual bool confirmReplace(QWidget *parent, const QString &fileName);
};

class QtReportPrompts : public ReportPrompts {
public:
    std::optional<SaveFileChoice> chooseSaveFile(QWidget *parent, const SaveFileRequest &request) override;
    std::optional<int> askPageNumber(QWidget *parent, int currentPage, int pageCount) override;
    bool setUpPrinter(QWidget *parent, QPrinter &printer) override;
    bool choosePrinter(QWidget *parent, QPrinter &printer, int pageCount) override;
    void showMessage(QWidget *parent, const QString &text) override;
};

// The prompts every preview uses unless given others; by default the Qt ones.
ReportPrompts &reportPrompts();
// nullptr restores the Qt prompts.
void setReportPrompts(ReportPrompts *prompts);

} // namespace tivra::reports
