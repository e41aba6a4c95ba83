#pragma once
// "Tivra Preferences": six pages binding the preferences service's values
// and the club row to widgets. The work is the service's; this window only
// fills controls, reads them back and asks for folders and files.
#include "app/preferences/PreferencesService.h"
#include "app/preferences/TestSend.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTimeEdit;
class QPushButton;

namespace tivra::app {

class TPreferences : public QDialog
{
    Q_OBJECT
public:
    // Asks for a folder (caption, title, start) or a database file (start
    // folder); empty: nothing chosen.
    struct Choosers
    {
        std::function<QString(const QString &caption, const QString &title, const QString &start)> folder;
        std::function<QString(const QString &startFolder)> databaseFile;
    };

    TPreferences(data::TdmLocalStore &store, PreferencesService::Hooks hooks, QWidget *parent = nullptr);
    ~TPreferences() override;

    PreferencesService &service() { return m_service; }
    void setChoosers(Choosers choosers) { m_choosers = std::move(choosers); }
    // The prompt of the connection test (nullptr: a login dialog).
    void setLoginPrompt(data::LoginPrompt *prompt) { m_login = prompt; }
    void setVersionChecker(VersionChecker *versions) { m_versions = versions; }
    // Changes what Test Send uses (tests point it at their peers).
    void setTestSendAdjust(std::function<void(TestSendSetup &)> adjust) { m_testSendAdjust = std::move(adjust); }
    // Help on this dialog.
    void setHelp(std::function<void(int context)> help) { m_help = std::move(help); }

    // The controls as they stand.
    PreferenceValues values() const;
    void appendTestLog(const QString &line);
    QStringList testLog() const;

    // "Save && Close", Cancel, "Test Connection" as their buttons run them.
    void OKBtnClick();
    void BitBtn1Click();
    void TabSheet2Show();
    void ImportDirDblClick();
    void DataDirDblClick();
    void ExportDirDblClick();
    void ComboBoxDBListClick();
    // "Test Send" with the dialog's current host, user ID and password.
    void SpeedButton12Click();

    // ---- controls ----
    QTabWidget *TabbedPrefs = nullptr;
    QLineEdit *ImportDir = nullptr, *DataDir = nullptr, *ExportDir = nullptr;
    QLineEdit *EditTestEmailAddress = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QSpinBox *IB_Edit1 = nullptr; // DAYSCYCLE
    QTimeEdit *IB_DateTimePicker1 = nullptr, *IB_DateTimePicker2 = nullptr;
    QSpinBox *IB_Edit2 = nullptr, *IB_Edit3 = nullptr;
    QSpinBox *IB_Edit4 = nullptr, *IB_Edit5 = nullptr, *IB_Edit6 = nullptr; // with their arrows
    QLineEdit *IB_Edit7 = nullptr, *IB_Edit8 = nullptr;
    QCheckBox *IB_CheckBox1 = nullptr, *cbPromptTBSimulation = nullptr;
    QSpinBox *EditExpansionDays = nullptr, *EditTrendCycle = nullptr;
    QLineEdit *Edit1 = nullptr, *Edit3 = nullptr, *Edit2 = nullptr;
    QPlainTextEdit *MemoContactDetails = nullptr;
    QLineEdit *EditCCName = nullptr, *EditCCEmail = nullptr, *EditCC2Name = nullptr, *EditCC2Email = nullptr;
    QLineEdit *ComboBoxDBList = nullptr;
    QComboBox *ServerName = nullptr;
    QCheckBox *cbEmbedded = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QLabel *LabelUserName = nullptr, *LabelSQLRole = nullptr, *DBVersion = nullptr, *GolfLinkPrefix = nullptr;
    QLabel *DatabaseVersion = nullptr, *ConnectionCount = nullptr, *MaximumMemory = nullptr,
           *CurrentMemory = nullptr;
    QLineEdit *EditSMTPHost = nullptr, *EditSMTPUserID = nullptr, *EditSMTPPWord = nullptr;
    QPushButton *SpeedButton12 = nullptr;
    QRadioButton *EurekaEmailOptions[3] = {};
    QCheckBox *cbAskBeforeReport = nullptr, *cbLogEmailStatus = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *CancelBtn = nullptr, *HelpBtn = nullptr, *OKBtn = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildPaths();
    QWidget *buildDesktop();
    QWidget *buildPerformance();
    QWidget *buildServer();
    QWidget *buildErrorReporting();
    void loadSettings();
    void loadClubRow();
    void bindClubRow();
    void showServerLabels();
    void browseFolder(QLineEdit *edit, const QString &caption, const QString &title);

    PreferencesService m_service;
    Choosers m_choosers;
    data::LoginPrompt *m_login = nullptr;
    VersionChecker *m_versions = nullptr;
    std::function<void(TestSendSetup &)> m_testSendAdjust;
    std::function<void(int)> m_help;
    bool m_loading = false;
};

} // namespace tivra::app
