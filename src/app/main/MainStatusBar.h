#pragma once
// The status bar of the main window: three panels of 300, 75 and 50 pixels.
// Panel 0 shows the current hint and progress texts, panel 1 the database
// target, panel 2 stays empty.
#include <QStatusBar>

class QLabel;

namespace tivra::app {

class MainStatusBar : public QStatusBar
{
    Q_OBJECT
public:
    explicit MainStatusBar(QWidget *parent = nullptr);

    QString panelText(int panel) const;
    void setPanelText(int panel, const QString &text);

    // "D:" followed by the target, or "D: Embedded" when there is none.
    static QString databaseTargetText(const QString &dbTarget);

private:
    QLabel *m_panels[3] = {};
};

} // namespace tivra::app
