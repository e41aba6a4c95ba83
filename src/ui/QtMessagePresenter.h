#pragma once
// Qt side of the message box: a dialog laid out at run time from a caption,
// an icon by type, a word-wrapped message and a row of buttons.
#include "ui/MessageDialog.h"

#include <QDialog>
#include <QVector>

class QLabel;
class QPushButton;

namespace tivra::ui {

class ConfigurableDialogForm : public QDialog
{
    Q_OBJECT
public:
    explicit ConfigurableDialogForm(const MessageRequest &request, QWidget *parent = nullptr);

    const QVector<QPushButton *> &buttons() const { return m_buttons; }
    QLabel *messageLabel() const { return m_message; }

    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void layOut(const MessageRequest &request);

    QVector<QPushButton *> m_buttons;
    QLabel *m_icon = nullptr;
    QLabel *m_message = nullptr;
    int m_escapeResult = mrNone;
};

class QtMessagePresenter : public MessagePresenter
{
public:
    int present(const MessageRequest &request) override;
};

} // namespace tivra::ui
