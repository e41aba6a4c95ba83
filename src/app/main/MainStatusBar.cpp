/*
 * Builds three fixed-width, sunken label panels side by side and reads and writes their texts by
 * index. An index outside 0–2 reads as an empty string, and setting text on such an index does
 * nothing.
 */
#include "app/main/MainStatusBar.h"

#include <QLabel>

namespace tivra::app {

MainStatusBar::MainStatusBar(QWidget *parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("StatusBar"));
    setSizeGripEnabled(false);
    const int widths[3] = {300, 75, 50};
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(this);
        m_panels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        m_panels[i]->setFixedWidth(widths[i]);
        m_panels[i]->setFrameShape(QFrame::StyledPanel);
        m_panels[i]->setFrameShadow(QFrame::Sunken);
        addWidget(m_panels[i]);
    }
}

QString MainStatusBar::panelText(int panel) const
{
    return panel >= 0 && panel < 3 ? m_panels[panel]->text() : QString();
}

void MainStatusBar::setPanelText(int panel, const QString &text)
{
    if (panel < 0 || panel >= 3)
        return;
    m_panels[panel]->setText(text);
    // The database target is short; its panel grows only when the font
    // would cut it.
    if (panel == 1) {
        // The width needed is the text width plus both frame borders plus 6 pixels. For example, a
        // 90-pixel text with a 1-pixel frame needs 98 pixels, so the panel widens to 98; shorter
        // texts bring it back to 75.
        const int needed = m_panels[1]->fontMetrics().horizontalAdvance(text) + 2 * m_panels[1]->frameWidth() + 6;
        m_panels[1]->setFixedWidth(qMax(75, needed));
    }
}

QString MainStatusBar::databaseTargetText(const QString &dbTarget)
{
    // An empty target is shown as the embedded case; any other target is appended directly after
    // "D:" with no space.
    return dbTarget.isEmpty() ? QStringLiteral("D: Embedded") : QStringLiteral("D:") + dbTarget;
}

} // namespace tivra::app
