/*
 * Builds the six-page preferences dialog and ties its widgets to a PreferencesService. Workstation
 * settings are copied into the widgets once by loadSettings and gathered back by values() when
 * Save, Test Connection or Test Send need them. The club row fields instead write each change
 * straight into the service's row through bindClubRow, muted by m_loading while loadClubRow fills
 * them. Save & Close hands values() to the service and accepts on success; each rejection, from
 * Cancel or from closing the window, calls the service's cancel(). Button and tab handlers catch
 * every exception and pass it to handleCurrentException.
 */
#include "app/preferences/TPreferences.h"

#include "app/Startup.h"
#include "data/store/LocalStore.h"
#include "settings/vexoConst.h"
#include "ui/AppException.h"
#include "ui/ColumnEditors.h"
#include "ui/LoginDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace tivra::app {

namespace st = settings;

namespace {

// Column names shared by loadClubRow and bindClubRow, so the read and the write use the same
// spelling.
const QString kTeeGap = QStringLiteral("TEEGAP");
const QString kTeeGapStroke = QStringLiteral("TEEGAPSTROKE");
const QString kTeeStarts = QStringLiteral("TEESTARTS");

// A spin box clamps to its range, which also clamps values loaded from the club row.
QSpinBox *spin(int min, int max)
{
    auto *s = new QSpinBox;
    s->setRange(min, max);
    return s;
}

QTimeEdit *timePicker()
{
    auto *t = new QTimeEdit;
    t->setDisplayFormat(QStringLiteral("HH:mm"));
    return t;
}

// Returns the first selected folder, or an empty string when the dialog is cancelled; the window
// title joins caption and title with " - ".
QString defaultFolderChooser(QWidget *parent, const QString &caption, const QString &title, const QString &start)
{
    QFileDialog dialog(parent, caption + QStringLiteral(" - ") + title, start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

} // namespace

TPreferences::TPreferences(data::TdmLocalStore &store, PreferencesService::Hooks hooks, QWidget *parent)
    : QDialog(parent), m_service(store, std::move(hooks))
{
    setObjectName(QStringLiteral("Preferences"));
    setWindowTitle(QStringLiteral("Tivra Preferences"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, true);
    resize(533, 384);

    TabbedPrefs = new QTabWidget(this);
    TabbedPrefs->addTab(buildPaths(), QStringLiteral("Paths && Settings"));
    TabbedPrefs->addTab(buildDesktop(), QStringLiteral("Desktop"));
    TabbedPrefs->addTab(buildPerformance(), QStringLiteral("Performance"));
    TabbedPrefs->addTab(buildServer(), QStringLiteral("Server settings"));
    TabbedPrefs->addTab(buildErrorReporting(), QStringLiteral("Error Reporting"));
    Memo1 = new QPlainTextEdit;
    Memo1->setReadOnly(true);
    TabbedPrefs->addTab(Memo1, QStringLiteral("Test Log"));
    // The six titles side by side, never behind scroll arrows: the dialog
    // grows past its design width where the desktop's tabs are wider.
    TabbedPrefs->setMinimumWidth(TabbedPrefs->tabBar()->sizeHint().width());
    // One help context per page in tab order; the loop below relies on there being six pages. The
    // Test Log page has 0, which pageHelp replaces with the first page's context.
    const int helpContexts[] = {1000005076, 1000005077, 1000005078, 107, 1000005080, 0};
    for (int i = 0; i < TabbedPrefs->count(); ++i)
        TabbedPrefs->widget(i)->setProperty("helpContext", helpContexts[i]);
    // F1 opens the help of the page showing.
    setProperty("helpKeyword", QStringLiteral("Preferences"));
    // Copies the array; an index outside 0..5, such as -1 when no page is current, also falls back
    // to the first page's context.
    auto pageHelp = [this, helpContexts](int index) {
        const int context = index >= 0 && index < 6 ? helpContexts[index] : 0;
        setProperty("helpContext", context ? context : 1000005076);
    };
    connect(TabbedPrefs, &QTabWidget::currentChanged, this, pageHelp);
    // Sets the context for the first page, since no currentChanged signal comes for the page
    // already showing.
    pageHelp(0);

    CancelBtn = new QPushButton(QStringLiteral("Cancel"));
    HelpBtn = new QPushButton(QStringLiteral("&Help"));
    OKBtn = new QPushButton(QStringLiteral("Save && Close"));
    OKBtn->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CancelBtn);
    buttons->addWidget(HelpBtn);
    buttons->addWidget(OKBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TabbedPrefs);
    layout->addLayout(buttons);

    // Cancel only rejects; the service is cancelled from the rejected signal, so closing the
    // window or pressing Escape drops the club edit too.
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(this, &QDialog::rejected, this, [this] { m_service.cancel(); });
    // The handler runs inside a catch so an exception is reported by handleCurrentException rather
    // than thrown through Qt's signal dispatch.
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        try {
            OKBtnClick();
        } catch (...) {
            ui::handleCurrentException();
        }
    });
    // Help opens the first page's topic whatever page shows; nothing happens until setHelp has
    // given a handler.
    connect(HelpBtn, &QPushButton::clicked, this, [this] {
        if (m_help)
            m_help(1000005076);
    });
    // BitBtn1 and SpeedButton12 exist here because buildServer and buildErrorReporting ran above;
    // connecting before the pages were built would use null pointers.
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        try {
            BitBtn1Click();
        } catch (...) {
            ui::handleCurrentException();
        }
    });
    connect(SpeedButton12, &QPushButton::clicked, this, [this] {
        try {
            SpeedButton12Click();
        } catch (...) {
            ui::handleCurrentException();
        }
    });
    // The page is recognised by its title, and its database facts are fetched afresh each time it
    // becomes current.
    connect(TabbedPrefs, &QTabWidget::currentChanged, this, [this](int index) {
        if (TabbedPrefs->tabText(index) == QStringLiteral("Server settings")) {
            try {
                TabSheet2Show();
            } catch (...) {
                ui::handleCurrentException();
            }
        }
    });

    // Opening: the settings, then the club row.
    TabbedPrefs->setCurrentIndex(0);
    // Order matters: settings first, then open() prefills empty titles in the row so loadClubRow
    // shows them. bindClubRow comes after this first load; m_loading covers the later reloads
    // after a connection test.
    loadSettings();
    m_service.open();
    loadClubRow();
    bindClubRow();
    showServerLabels();
}

TPreferences::~TPreferences() = default;

QWidget *TPreferences::buildPaths()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    // Double-click and right-click on a folder box open its chooser through eventFilter; with the
    // context menu off, a right-click brings up the chooser and no edit menu.
    auto folderEdit = [this](QLineEdit *&edit) {
        edit = new QLineEdit;
        edit->installEventFilter(this);
        edit->setContextMenuPolicy(Qt::NoContextMenu);
        return edit;
    };
    // Pairs a folder box with a narrow "..." button bound to the same browse handler the filter
    // calls.
    auto row = [&](QLineEdit *&edit, void (TPreferences::*browse)()) {
        auto *box = new QHBoxLayout;
        box->addWidget(folderEdit(edit));
        auto *button = new QPushButton(QStringLiteral("..."));
        button->setFixedWidth(28);
        connect(button, &QPushButton::clicked, this, browse);
        box->addWidget(button);
        return box;
    };
    form->addRow(QStringLiteral("Import Directory:"), row(ImportDir, &TPreferences::ImportDirDblClick));
    form->addRow(QStringLiteral("Data Directory:"), row(DataDir, &TPreferences::DataDirDblClick));
    form->addRow(QStringLiteral("Export Directory:"), row(ExportDir, &TPreferences::ExportDirDblClick));
    return page;
}

QWidget *TPreferences::buildDesktop()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    EditTestEmailAddress = new QLineEdit;
    CheckBox1 = new QCheckBox(QStringLiteral("All Email to Test Account"));
    form->addRow(QStringLiteral("Test Email Account"), EditTestEmailAddress);
    form->addRow(QString(), CheckBox1);
    form->addRow(new QLabel(QStringLiteral("Name used will be name for Alerts")));
    // The three numeric club fields take any value within plus or minus a million and show no step
    // arrows.
    IB_Edit1 = spin(-1000000, 1000000);
    IB_Edit1->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // PARLIMIT and STROKELIMIT are edited as hours and minutes.
    IB_DateTimePicker1 = timePicker();
    IB_DateTimePicker2 = timePicker();
    IB_Edit2 = spin(-1000000, 1000000);
    IB_Edit2->setButtonSymbols(QAbstractSpinBox::NoButtons);
    IB_Edit3 = spin(-1000000, 1000000);
    IB_Edit3->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // These narrow ranges clamp what loadClubRow loads: a stored TEEGAP of 20 shows as 14, and
    // m_loading keeps that clamp from being written back to the row.
    IB_Edit4 = spin(1, 14);
    IB_Edit5 = spin(1, 20);
    IB_Edit6 = spin(1, 4);
    IB_Edit7 = new QLineEdit;
    IB_Edit8 = new QLineEdit;
    IB_CheckBox1 = new QCheckBox(QStringLiteral("Simulate Tee Blocks"));
    cbPromptTBSimulation = new QCheckBox(QStringLiteral("Prompt for Simulation"));
    EditExpansionDays = spin(0, 150);
    EditTrendCycle = spin(0, 100000);
    form->addRow(QStringLiteral("Statistics Cycle (Days)"), IB_Edit1);
    form->addRow(QStringLiteral("Stableford/Par Limit"), IB_DateTimePicker1);
    form->addRow(QStringLiteral("Stroke Limit"), IB_DateTimePicker2);
    form->addRow(QStringLiteral("Rnd  Adjust (default 5)"), IB_Edit2);
    form->addRow(QStringLiteral("Gap Trigger (default 14)"), IB_Edit3);
    form->addRow(QStringLiteral("Tee Gap (default)"), IB_Edit4);
    form->addRow(QStringLiteral("Tee Gap Stroke"), IB_Edit5);
    form->addRow(QStringLiteral("Tee Starts"), IB_Edit6);
    form->addRow(QStringLiteral("Report Title"), IB_Edit7);
    form->addRow(QStringLiteral("Report Sub-Title"), IB_Edit8);
    auto *checks = new QHBoxLayout;
    checks->addWidget(IB_CheckBox1);
    checks->addWidget(cbPromptTBSimulation);
    form->addRow(checks);
    form->addRow(QStringLiteral("Expansion Rates days cycle (default 30)"), EditExpansionDays);
    form->addRow(QStringLiteral("Trend History (Days)"), EditTrendCycle);
    return page;
}

QWidget *TPreferences::buildPerformance()
{
    auto *page = new QWidget;
    auto *outer = new QVBoxLayout(page);
    auto *group = new QGroupBox(QStringLiteral("Email Signature"));
    auto *form = new QFormLayout(group);
    Edit1 = new QLineEdit;
    Edit3 = new QLineEdit;
    Edit2 = new QLineEdit;
    MemoContactDetails = new QPlainTextEdit;
    EditCCName = new QLineEdit;
    EditCCEmail = new QLineEdit;
    EditCC2Name = new QLineEdit;
    EditCC2Email = new QLineEdit;
    form->addRow(QStringLiteral("Name for Alerts:"), Edit1);
    form->addRow(QStringLiteral("Email Address for Alerts"), Edit3);
    form->addRow(QStringLiteral("Title"), Edit2);
    form->addRow(QStringLiteral("Contact Details"), MemoContactDetails);
    form->addRow(QStringLiteral("CC Name for Alerts:"), EditCCName);
    form->addRow(QStringLiteral("CC Email Address for Alerts"), EditCCEmail);
    form->addRow(QStringLiteral("CC2 Name for Alerts:"), EditCC2Name);
    form->addRow(QStringLiteral("CC2 Email Address for Alerts"), EditCC2Email);
    outer->addWidget(group);
    return page;
}

QWidget *TPreferences::buildServer()
{
    auto *page = new QWidget;
    auto *outer = new QVBoxLayout(page);
    auto *form = new QFormLayout;
    // A line edit, opened to a file chooser by its button, by double-click or by right-click.
    ComboBoxDBList = new QLineEdit;
    ComboBoxDBList->installEventFilter(this);
    ComboBoxDBList->setContextMenuPolicy(Qt::NoContextMenu);
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(ComboBoxDBList);
    auto *browse = new QPushButton(QStringLiteral("..."));
    browse->setFixedWidth(28);
    connect(browse, &QPushButton::clicked, this, &TPreferences::ComboBoxDBListClick);
    pathRow->addWidget(browse);
    ServerName = new QComboBox;
    // Editable, so any server name can be typed; "localhost" is only a preset.
    ServerName->setEditable(true);
    ServerName->addItem(QStringLiteral("localhost"));
    cbEmbedded = new QCheckBox(QStringLiteral("Local - Embedded"));
    BitBtn1 = new QPushButton(QStringLiteral("Test Connection"));
    // The label names the path box: a doubled "&" shows as one only on a
    // label with a buddy.
    auto *pathLabel = new QLabel(QStringLiteral("Remote Database Path && Filename:"));
    pathLabel->setBuddy(ComboBoxDBList);
    form->addRow(pathLabel, pathRow);
    form->addRow(QStringLiteral("Server Name:"), ServerName);
    auto *testRow = new QHBoxLayout;
    testRow->addWidget(cbEmbedded);
    testRow->addStretch();
    testRow->addWidget(BitBtn1);
    form->addRow(testRow);
    outer->addLayout(form);
    LabelUserName = new QLabel;
    LabelSQLRole = new QLabel;
    DBVersion = new QLabel;
    GolfLinkPrefix = new QLabel;
    for (QLabel *l : {LabelUserName, LabelSQLRole, DBVersion, GolfLinkPrefix})
        outer->addWidget(l);
    auto *info = new QGroupBox(QStringLiteral("Database Information"));
    auto *infoForm = new QFormLayout(info);
    DatabaseVersion = new QLabel;
    ConnectionCount = new QLabel;
    MaximumMemory = new QLabel;
    CurrentMemory = new QLabel;
    infoForm->addRow(QStringLiteral("Database Version:"), DatabaseVersion);
    infoForm->addRow(QStringLiteral("Connection Count:"), ConnectionCount);
    infoForm->addRow(QStringLiteral("Maximum Memory:"), MaximumMemory);
    infoForm->addRow(QStringLiteral("Current Memory:"), CurrentMemory);
    outer->addWidget(info);
    outer->addStretch();
    return page;
}

QWidget *TPreferences::buildErrorReporting()
{
    auto *page = new QWidget;
    auto *outer = new QVBoxLayout(page);
    auto *form = new QFormLayout;
    EditSMTPHost = new QLineEdit;
    EditSMTPUserID = new QLineEdit;
    EditSMTPPWord = new QLineEdit;
    EditSMTPPWord->setEchoMode(QLineEdit::Password);
    SpeedButton12 = new QPushButton(QStringLiteral("Test Send"));
    form->addRow(QStringLiteral("SMTP Host:"), EditSMTPHost);
    form->addRow(QStringLiteral("User ID:"), EditSMTPUserID);
    form->addRow(QStringLiteral("Password:"), EditSMTPPWord);
    form->addRow(QString(), SpeedButton12);
    outer->addLayout(form);
    auto *text = new QLabel(QStringLiteral(
        "These settings apply to error/exception reporting. The default settings should apply. It is, however, "
        "possible to turn off email reporting completely. Additionally, you may be requested to make changes to "
        "these settings from time to time."));
    text->setWordWrap(true);
    outer->addWidget(text);
    auto *group = new QGroupBox(QStringLiteral("Email Settings"));
    auto *row = new QHBoxLayout(group);
    // The button index is the stored eureka number 0..2; sharing one group box makes the buttons
    // mutually exclusive.
    const char *items[] = {"Do not Send", "Use Email Client", "Use SMTP Client"};
    for (int i = 0; i < 3; ++i) {
        EurekaEmailOptions[i] = new QRadioButton(QString::fromLatin1(items[i]));
        row->addWidget(EurekaEmailOptions[i]);
    }
    outer->addWidget(group);
    cbAskBeforeReport = new QCheckBox(QStringLiteral("Ask before sending error reports"));
    cbLogEmailStatus = new QCheckBox(QStringLiteral("Log Email Status Activity"));
    outer->addWidget(cbAskBeforeReport);
    outer->addWidget(cbLogEmailStatus);
    outer->addStretch();
    return page;
}

void TPreferences::loadSettings()
{
    const PreferenceValues v = PreferenceValues::fromSettings();
    ImportDir->setText(v.importFolder);
    DataDir->setText(v.dataFolder);
    ExportDir->setText(v.exportFolder);
    EditTestEmailAddress->setText(v.testEmail);
    CheckBox1->setChecked(v.testSend);
    cbPromptTBSimulation->setChecked(v.promptForTBSimulation);
    EditExpansionDays->setValue(v.daysExpansion);
    EditTrendCycle->setValue(v.trendCycle);
    Edit1->setText(v.aName);
    Edit3->setText(v.aEmail);
    Edit2->setText(v.aTitle);
    MemoContactDetails->setPlainText(v.aContact);
    EditCCName->setText(v.ccName);
    EditCCEmail->setText(v.ccEmail);
    EditCC2Name->setText(v.cc2Name);
    EditCC2Email->setText(v.cc2Email);
    ComboBoxDBList->setText(v.dbPath);
    ServerName->setCurrentText(v.dbTarget);
    cbEmbedded->setChecked(v.embedded);
    EditSMTPHost->setText(v.smtpHost);
    EditSMTPUserID->setText(v.smtpLogin);
    EditSMTPPWord->setText(v.smtpPassword);
    // A stored number outside 0..2 checks no button; values() then keeps that number, e.g. 5 stays
    // 5.
    if (v.eureka >= 0 && v.eureka <= 2)
        EurekaEmailOptions[v.eureka]->setChecked(true);
    cbAskBeforeReport->setChecked(v.eurekaReports);
    cbLogEmailStatus->setChecked(v.detailedSMTPLog);
}

PreferenceValues TPreferences::values() const
{
    // Starts from the stored settings so eureka keeps its value when no radio button is checked;
    // every other field is replaced from its widget.
    PreferenceValues v = PreferenceValues::fromSettings();
    v.importFolder = ImportDir->text();
    v.dataFolder = DataDir->text();
    v.exportFolder = ExportDir->text();
    v.testEmail = EditTestEmailAddress->text();
    v.testSend = CheckBox1->isChecked();
    v.promptForTBSimulation = cbPromptTBSimulation->isChecked();
    v.daysExpansion = EditExpansionDays->value();
    v.trendCycle = EditTrendCycle->value();
    v.aName = Edit1->text();
    v.aEmail = Edit3->text();
    v.aTitle = Edit2->text();
    v.aContact = MemoContactDetails->toPlainText();
    v.ccName = EditCCName->text();
    v.ccEmail = EditCCEmail->text();
    v.cc2Name = EditCC2Name->text();
    v.cc2Email = EditCC2Email->text();
    v.dbPath = ComboBoxDBList->text();
    v.dbTarget = ServerName->currentText();
    v.embedded = cbEmbedded->isChecked();
    v.smtpHost = EditSMTPHost->text();
    v.smtpLogin = EditSMTPUserID->text();
    v.smtpPassword = EditSMTPPWord->text();
    for (int i = 0; i < 3; ++i)
        if (EurekaEmailOptions[i]->isChecked())
            v.eureka = i;
    v.eurekaReports = cbAskBeforeReport->isChecked();
    v.detailedSMTPLog = cbLogEmailStatus->isChecked();
    return v;
}

void TPreferences::loadClubRow()
{
    const data::Dataset &q = m_service.IB_QueryCustid;
    // Without a row (store disconnected or no CUSTID row 1) the club widgets are disabled and keep
    // whatever they showed before.
    const bool row = q.isOpen() && !q.isEmpty();
    for (QWidget *w : {static_cast<QWidget *>(IB_Edit1), static_cast<QWidget *>(IB_DateTimePicker1),
                       static_cast<QWidget *>(IB_DateTimePicker2), static_cast<QWidget *>(IB_Edit2),
                       static_cast<QWidget *>(IB_Edit3), static_cast<QWidget *>(IB_Edit4),
                       static_cast<QWidget *>(IB_Edit5), static_cast<QWidget *>(IB_Edit6),
                       static_cast<QWidget *>(IB_Edit7), static_cast<QWidget *>(IB_Edit8),
                       static_cast<QWidget *>(IB_CheckBox1)})
        w->setEnabled(row);
    if (!row)
        return;
    // Setting the widgets emits their change signals; m_loading makes the bound writers ignore
    // them so loading never edits the row.
    m_loading = true;
    IB_Edit1->setValue(q.value(QStringLiteral("DAYSCYCLE")).toInt());
    IB_DateTimePicker1->setTime(q.value(QStringLiteral("PARLIMIT")).toTime());
    IB_DateTimePicker2->setTime(q.value(QStringLiteral("STROKELIMIT")).toTime());
    IB_Edit2->setValue(q.value(QStringLiteral("GAPADJUST")).toInt());
    IB_Edit3->setValue(q.value(QStringLiteral("GAPTRIGGER")).toInt());
    IB_Edit4->setValue(q.value(kTeeGap).toInt());
    IB_Edit5->setValue(q.value(kTeeGapStroke).toInt());
    IB_Edit6->setValue(q.value(kTeeStarts).toInt());
    // The titles take what their columns hold, so nothing typed is refused
    // at Save.
    const auto holdTo = [&q](QLineEdit *box, const QString &column, const QString &title) {
        // Limits come from the query's column and carry the field's label; they are applied before
        // the text is set, so a loaded title obeys the same limit as typing.
        ui::ColumnTextLimits limits = ui::columnTextLimits(&q, q.columnIndex(column));
        limits.field = title;
        ui::holdToColumn(*box, limits);
        box->setText(q.value(column).toString());
    };
    holdTo(IB_Edit7, QStringLiteral("REPORTTITLE"), QStringLiteral("Report Title"));
    holdTo(IB_Edit8, QStringLiteral("REPORTSTITLE"), QStringLiteral("Report Sub-Title"));
    // Only "Y" checks the box; any other stored text, null included, shows unchecked.
    IB_CheckBox1->setChecked(q.value(QStringLiteral("SIMULATEDTEEBLOCKS")).toString() == QStringLiteral("Y"));
    m_loading = false;
}

void TPreferences::bindClubRow()
{
    // Makes one writer per column. Each ignores calls while loading and reports an exception from
    // the row instead of letting it escape the widget's signal.
    auto store = [this](const QString &column) {
        return [this, column](const QVariant &value) {
            if (m_loading)
                return;
            try {
                m_service.setClubValue(column, value);
            } catch (...) {
                ui::handleCurrentException();
            }
        };
    };
    auto spinTo = [&](QSpinBox *s, const QString &column) {
        auto f = store(column);
        // valueChanged fires on every step or keystroke, so the row follows each intermediate
        // value.
        connect(s, &QSpinBox::valueChanged, this, [f](int v) { f(v); });
    };
    spinTo(IB_Edit1, QStringLiteral("DAYSCYCLE"));
    spinTo(IB_Edit2, QStringLiteral("GAPADJUST"));
    spinTo(IB_Edit3, QStringLiteral("GAPTRIGGER"));
    spinTo(IB_Edit4, kTeeGap);
    spinTo(IB_Edit5, kTeeGapStroke);
    spinTo(IB_Edit6, kTeeStarts);
    auto timeTo = [&](QTimeEdit *t, const QString &column) {
        auto f = store(column);
        connect(t, &QTimeEdit::timeChanged, this, [f](const QTime &v) { f(v); });
    };
    timeTo(IB_DateTimePicker1, QStringLiteral("PARLIMIT"));
    timeTo(IB_DateTimePicker2, QStringLiteral("STROKELIMIT"));
    auto textTo = [&](QLineEdit *e, const QString &column) {
        auto f = store(column);
        // textEdited fires only for typing, not for setText, so a loaded title never echoes back
        // into the row.
        connect(e, &QLineEdit::textEdited, this, [f](const QString &v) { f(v); });
    };
    textTo(IB_Edit7, QStringLiteral("REPORTTITLE"));
    textTo(IB_Edit8, QStringLiteral("REPORTSTITLE"));
    auto simulate = store(QStringLiteral("SIMULATEDTEEBLOCKS"));
    // Written as "Y" or "N", the same text loadClubRow tests for.
    connect(IB_CheckBox1, &QCheckBox::toggled, this,
            [simulate](bool on) { simulate(on ? QStringLiteral("Y") : QStringLiteral("N")); });
}

void TPreferences::showServerLabels()
{
    const ServerLabels l = m_service.serverLabels();
    LabelUserName->setText(l.userName);
    LabelSQLRole->setText(l.role);
    DBVersion->setText(l.dbVersion);
    GolfLinkPrefix->setText(l.golfLinkPrefix);
}

void TPreferences::TabSheet2Show()
{
    // The Restore object puts the cursor back when the function leaves, also when serverFacts
    // throws.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore
    {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    const ServerFacts f = m_service.serverFacts();
    DatabaseVersion->setText(f.databaseVersion);
    ConnectionCount->setText(f.connectionCount);
    MaximumMemory->setText(f.maximumMemory);
    CurrentMemory->setText(f.currentMemory);
    showServerLabels();
}

void TPreferences::OKBtnClick()
{
    // A club text that does not fit keeps the dialog open with what was typed.
    if (m_service.save(values()))
        accept();
}

void TPreferences::BitBtn1Click()
{
    // A login dialog is made only for a TCP/IP test with no prompt set on the dialog; an embedded
    // test passes null, which connectTest does not use.
    std::unique_ptr<ui::LoginDialog> dialog;
    data::LoginPrompt *login = m_login;
    if (!login && !cbEmbedded->isChecked()) {
        dialog = std::make_unique<ui::LoginDialog>(this);
        dialog->setWindowTitle(QStringLiteral("Tivra Test Connection"));
        login = dialog.get();
    }
    // The program's own checker unless one was set on the dialog; it lives only for this click.
    ProgramVersionChecker programVersions;
    VersionChecker &versions = m_versions ? *m_versions : programVersions;
    // False means the user declined the question; failures arrive as exceptions and leave through
    // the button's catch.
    if (!m_service.testConnection(values(), login, versions))
        return;
    // Matches switchStore, which cleared the stored server target for embedded use.
    if (cbEmbedded->isChecked())
        ServerName->setCurrentText(QString());
    // The service reopened the row on the new connection; reloading shows its values, and the
    // facts are fetched again.
    loadClubRow();
    TabSheet2Show();
}

void TPreferences::SpeedButton12Click()
{
    // Starts from the stored setup and overlays the values typed in the dialog, so Test Send tries
    // them before they are saved.
    TestSendSetup setup = TestSendSetup::fromSettings();
    setup.host = EditSMTPHost->text();
    setup.login = EditSMTPUserID->text();
    setup.password = EditSMTPPWord->text();
    setup.logTraffic = cbLogEmailStatus->isChecked();
    setup.dataFolder = DataDir->text();
    setup.userName = m_service.storeUserName();
    setup.computerName = data::TdmLocalStore::GetComputerNetName();
    if (m_testSendAdjust)
        m_testSendAdjust(setup);
    // Each log line lands on the Test Log page; testLog() reads them back.
    runTestSend(setup, [this](const QString &line) { appendTestLog(line); });
}

void TPreferences::browseFolder(QLineEdit *edit, const QString &caption, const QString &title)
{
    // A chooser set on the dialog replaces the file dialog; either starts at the box's current
    // text.
    const QString chosen = m_choosers.folder ? m_choosers.folder(caption, title, edit->text())
                                             : defaultFolderChooser(this, caption, title, edit->text());
    // A cancelled choice leaves the box as it was; a chosen "C:/Data" is shown as "C:\Data" on
    // Windows.
    if (!chosen.isEmpty())
        edit->setText(QDir::toNativeSeparators(chosen));
}

void TPreferences::ImportDirDblClick()
{
    browseFolder(ImportDir, QStringLiteral("Import Folder"),
                 QStringLiteral("Browse to and select a default folder used as a source for file import operations."));
}

void TPreferences::DataDirDblClick()
{
    browseFolder(DataDir, QStringLiteral("Document Folder"),
                 QStringLiteral("Browse to and select a folder to be used for general document creation e.g. print "
                                "and pdf files."));
}

void TPreferences::ExportDirDblClick()
{
    browseFolder(ExportDir, QStringLiteral("Export Folder"),
                 QStringLiteral("Browse to and select a folder to be used for export files and temporary document "
                                "creation."));
}

void TPreferences::ComboBoxDBListClick()
{
    QString chosen;
    // Starts in the data directory and shows only .fdb files; the chosen path is stored as
    // returned, without native separators.
    if (m_choosers.databaseFile)
        chosen = m_choosers.databaseFile(DataDir->text());
    else
        chosen = QFileDialog::getOpenFileName(this, QString(), DataDir->text(),
                                              QStringLiteral("Tivra Database (*.fdb)"));
    if (!chosen.isEmpty())
        ComboBoxDBList->setText(chosen);
}

bool TPreferences::eventFilter(QObject *watched, QEvent *event)
{
    const bool dbl = event->type() == QEvent::MouseButtonDblClick;
    const bool right = event->type() == QEvent::MouseButtonPress &&
                       static_cast<QMouseEvent *>(event)->button() == Qt::RightButton;
    // A double-click or right press on one of the four path boxes opens its chooser and is
    // consumed by returning true; any other object or event goes to the base filter.
    if (dbl || right) {
        if (watched == ImportDir)
            ImportDirDblClick();
        else if (watched == DataDir)
            DataDirDblClick();
        else if (watched == ExportDir)
            ExportDirDblClick();
        else if (watched == ComboBoxDBList)
            ComboBoxDBListClick();
        else
            return QDialog::eventFilter(watched, event);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TPreferences::appendTestLog(const QString &line)
{
    Memo1->appendPlainText(line);
}

QStringList TPreferences::testLog() const
{
    // Empty lines are dropped, so blank lines in the log do not appear in the list.
    return Memo1->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace tivra::app
