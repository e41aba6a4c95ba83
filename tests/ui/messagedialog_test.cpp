/*
 * Drives the shared message dialog in two steps. ExecuteMessageDlg, MessageDlg and ShowMessage
 * first run under a ScriptedPresenter, whose shown list records each MessageRequest and no window
 * appears. A recorded request is then replayed through QtMessagePresenter to check the real form's
 * buttons, keys, caption and sizes. g_request carries the request from the first step to runBox,
 * so each test sets it before calling runBox. runBox arms a polling timer before the box starts,
 * because present blocks until the form closes and the timer's slot is the only code that runs
 * while it is open.
 */
#include "support/ScriptedPresenter.h"
#include "ui/MessageDialog.h"
#include "ui/QtMessagePresenter.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace tivra::ui;

namespace {

// The request the next runBox shows.
MessageRequest g_request;

// Runs the Qt box and hands the open window to act, which must end it.
int runBox(const std::function<void(ConfigurableDialogForm *)> &act)
{
    // The timer is created before present blocks; every 5 ms it looks for the active modal form.
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        // qobject_cast gives null while no modal widget is up or while it is some other widget, so
        // the early return simply waits for the next tick.
        auto *form = qobject_cast<ConfigurableDialogForm *>(QApplication::activeModalWidget());
        if (!form)
            return;
        // Stopping first makes act run once; deleteLater frees the timer after this slot returns
        // rather than inside its own signal.
        timer->stop();
        timer->deleteLater();
        // act must end the form, otherwise present never returns and the test hangs.
        act(form);
    });
    timer->start();
    QtMessagePresenter presenter;
    return presenter.present(g_request);
}

// Shows the shared dialog's request through the scripted presenter to learn
// what it would put on screen.
MessageRequest requestFor(MsgDlgButtons buttons, const QStringList &captions, MsgDlgType type = mtWarning,
                          const QString &caption = "Box")
{
    // While this presenter lives, the request ExecuteMessageDlg builds lands in scripted.shown,
    // and at(0) takes the one this call records.
    tivra::test::ScriptedPresenter scripted;
    ExecuteMessageDlg(caption, captions, buttons, type, {"line one", "line two"});
    return scripted.shown.at(0);
}

// Sorting by x gives the on-screen order, whatever order buttons() returns them in.
QStringList captionsLeftToRight(ConfigurableDialogForm *form)
{
    auto buttons = form->buttons();
    std::sort(buttons.begin(), buttons.end(),
              [](QPushButton *a, QPushButton *b) { return a->x() < b->x(); });
    QStringList captions;
    for (QPushButton *b : buttons)
        captions << b->text();
    return captions;
}

// One row per button set: the flags and captions passed in, the captions expected left to right,
// and the result each shown button returns when clicked.
struct ButtonCase
{
    MsgDlgButtons buttons;
    QStringList captions;
    QStringList shown;      // left to right
    QVector<int> results;   // of each shown button
};

TEST(MessageDialog, ButtonSetsOrderCaptionsAndResults)
{
    // The last row passes four captions for three flags and shows three buttons, so a surplus
    // caption is dropped; the mbCancel | mbYes row still puts the Yes result 6 on the left, and
    // the first caption goes with it.
    const ButtonCase cases[] = {
        {mbOK, {"OK"}, {"OK"}, {1}},
        {mbYes, {"Ok"}, {"Ok"}, {6}},
        {mbYes | mbCancel, {"Yes", "Cancel"}, {"Yes", "Cancel"}, {6, 2}},
        {mbOK | mbCancel, {"OK", "Exit"}, {"OK", "Exit"}, {1, 2}},
        {mbOK | mbCancel, {"OK", "Cancel"}, {"OK", "Cancel"}, {1, 2}},
        {mbCancel, {"Cancel"}, {"Cancel"}, {2}},
        // captions follow the standard order, not the caller's idea of it
        {mbCancel | mbYes, {"First", "Second"}, {"First", "Second"}, {6, 2}},
        {mbNo | mbAbort | mbClose, {"n", "a", "c", "surplus"}, {"n", "a", "c"}, {7, 3, 8}},
    };
    for (const ButtonCase &c : cases) {
        g_request = requestFor(c.buttons, c.captions);
        // Each shown button gets a box run of its own, clicking the i-th button from the left, so
        // a row opens as many boxes as it has results.
        for (int i = 0; i < c.results.size(); ++i) {
            QStringList seen;
            const int result = runBox([&](ConfigurableDialogForm *form) {
                seen = captionsLeftToRight(form);
                // captionsLeftToRight returns only texts, so the pointers are sorted again to find
                // the i-th button from the left.
                auto buttons = form->buttons();
                std::sort(buttons.begin(), buttons.end(),
                          [](QPushButton *a, QPushButton *b) { return a->x() < b->x(); });
                buttons[i]->click();
            });
            EXPECT_EQ(seen, c.shown) << c.captions.join(",").toStdString();
            EXPECT_EQ(result, c.results[i]) << c.captions.join(",").toStdString() << " button " << i;
        }
    }
}

TEST(MessageDialog, CloseButtonGivesCancelAndEscapeDoesNothing)
{
    g_request = requestFor(mbOK, {"OK"});
    bool stillOpenAfterEscape = false;
    const int result = runBox([&](ConfigurableDialogForm *form) {
        // Escape is delivered synchronously, so if the form is still visible afterwards, a box
        // from ExecuteMessageDlg ignores Escape; close() then ends it with 2.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(form, &esc);
        stillOpenAfterEscape = form->isVisible();
        form->close();
    });
    EXPECT_TRUE(stillOpenAfterEscape);
    EXPECT_EQ(result, 2);

    // Closing the window gives 2 here as well, the same value the case table gives the mbCancel
    // button captioned Exit.
    g_request = requestFor(mbOK | mbCancel, {"OK", "Exit"});
    EXPECT_EQ(runBox([](ConfigurableDialogForm *form) { form->close(); }), 2);
}

TEST(MessageDialog, EnterPressesTheFocusedFirstButton)
{
    g_request = requestFor(mbYes | mbCancel, {"Yes", "Cancel"});
    const int result = runBox([](ConfigurableDialogForm *form) {
        // activateWindow lets focusWidget report the focused button; the first button must have
        // focus, and its result 6 is what Enter must return.
        form->activateWindow();
        QWidget *focused = form->focusWidget();
        ASSERT_EQ(focused, form->buttons().first());
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(focused, &enter);
        // If Enter did not end the box, closing it keeps runBox from hanging, and the result check
        // then fails.
        if (form->isVisible())
            form->close();
    });
    EXPECT_EQ(result, 6);
}

TEST(MessageDialog, EnterPressesTheDefaultButtonTheRequestNames)
{
    g_request = requestFor(mbYes | mbNo, {"Yes", "No"});
    // defaultResult overrides first-button focus: with mrNo the last button, No, takes focus and
    // Enter returns mrNo.
    g_request.defaultResult = mrNo;
    const int result = runBox([](ConfigurableDialogForm *form) {
        form->activateWindow();
        QWidget *focused = form->focusWidget();
        EXPECT_EQ(focused, form->buttons().last());
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // If nothing has focus, Enter goes to the form itself, so the result check reports the
        // fault instead of a null pointer.
        QApplication::sendEvent(focused ? focused : form, &enter);
        if (form->isVisible())
            form->close();
    });
    EXPECT_EQ(result, mrNo);
}

TEST(MessageDialog, TooFewCaptionsRaiseBeforeShowing)
{
    tivra::test::ScriptedPresenter scripted;
    // Three flags need three captions; with two, ExecuteMessageDlg throws std::out_of_range and
    // nothing is recorded, so the check comes before any request is shown.
    EXPECT_THROW(ExecuteMessageDlg("Box", {"Yes", "No"}, mbYes | mbNo | mbCancel, mtWarning, {"x"}),
                 std::out_of_range);
    EXPECT_TRUE(scripted.shown.empty());
}

TEST(MessageDialog, CaptionByTypeWhenEmpty)
{
    // An empty caption is replaced by a title for the box type, mtCustom takes the application's
    // display name, and a non-empty caption is kept as given.
    EXPECT_EQ(requestFor(mbOK, {"OK"}, mtError, "").caption, "Error");
    EXPECT_EQ(requestFor(mbOK, {"OK"}, mtWarning, "").caption, "Warning");
    EXPECT_EQ(requestFor(mbOK, {"OK"}, mtInformation, "").caption, "Information");
    EXPECT_EQ(requestFor(mbOK, {"OK"}, mtConfirmation, "").caption, "Confirm");
    EXPECT_EQ(requestFor(mbOK, {"OK"}, mtCustom, "").caption, QGuiApplication::applicationDisplayName());
    EXPECT_EQ(requestFor(mbOK, {"OK"}, mtError, "Password Error").caption, "Password Error");
}

TEST(MessageDialog, SharedInstanceKeepsItsValues)
{
    tivra::test::ScriptedPresenter scripted;
    // Each answer(1) is set before the show it serves.
    scripted.answer(1);
    ExecuteMessageDlg("First", {"OK"}, mbOK, mtError, {"a"});
    scripted.answer(1);
    // Execute with no arguments shows the shared instance again, with the caption, lines and type
    // left by the previous ExecuteMessageDlg call.
    EXPECT_EQ(abcMessageDlg().Execute(), 1);
    ASSERT_EQ(scripted.shown.size(), 2u);
    EXPECT_EQ(scripted.shown[1].caption, "First");
    EXPECT_EQ(scripted.shown[1].lines, QStringList{"a"});
    EXPECT_EQ(scripted.shown[1].type, mtError);
}

TEST(MessageDialog, MessageWidthBetweenMinimumAndHalfTheScreen)
{
    tivra::test::ScriptedPresenter scripted;
    ExecuteMessageDlg("Box", {"OK"}, mbOK, mtWarning, {"x"});
    g_request = scripted.shown.at(0);
    int shortWidth = 0;
    runBox([&](ConfigurableDialogForm *form) {
        shortWidth = form->messageLabel()->width();
        form->close();
    });
    const QFontMetrics fm([] { QFont f = QApplication::font(); f.setBold(true); return f; }());
    // cx is the average width of the 52 letters in the bold application font; if they measure 312
    // px, cx is 6 and the short label must be 80 * 6 / 4 = 120 px wide.
    const int cx = fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 52;
    EXPECT_EQ(shortWidth, 80 * cx / 4);

    // 400 copies of a five-character word make 2000 characters, wider than any screen, so the
    // label must stop at half the screen width and wrap onto more than three lines.
    g_request.lines = QStringList{QString("word ").repeated(400)};
    int longWidth = 0, longHeight = 0;
    runBox([&](ConfigurableDialogForm *form) {
        longWidth = form->messageLabel()->width();
        longHeight = form->messageLabel()->height();
        form->close();
    });
    const int half = QGuiApplication::primaryScreen()->geometry().width() / 2;
    EXPECT_LE(longWidth, half);
    // The lower bound shows the label grows close to the cap: on a 1920 px screen half is 960, and
    // the width must exceed 720.
    EXPECT_GT(longWidth, half * 3 / 4);
    EXPECT_GT(longHeight, fm.height() * 3);
}

TEST(MessageDialog, StandardBoxes)
{
    tivra::test::ScriptedPresenter scripted;
    // ShowMessage builds a Standard box with one OK button returning 1, and the \r\n in its text
    // splits it into two lines.
    ShowMessage("Server settings incorrect - disengaging startup process\r\nPlease reset Preferences before continuing");
    scripted.answer(6);
    EXPECT_EQ(MessageDlg("Confirm delete User: 0P0SMITH... continue?", mtConfirmation, mbYes | mbCancel), 6);
    ASSERT_EQ(scripted.shown.size(), 2u);
    const MessageRequest &standard = scripted.shown[0];
    EXPECT_EQ(standard.kind, BoxKind::Standard);
    EXPECT_EQ(standard.lines.size(), 2);
    EXPECT_EQ(standard.buttons, (QVector<DialogButton>{{"OK", 1}}));
    const MessageRequest &confirm = scripted.shown[1];
    EXPECT_EQ(confirm.kind, BoxKind::Confirmation);
    EXPECT_EQ(confirm.caption, "Confirm");
    EXPECT_EQ(confirm.buttons, (QVector<DialogButton>{{"&Yes", 6}, {"Cancel", 2}}));
    // The confirmation records escapeResult 2, the result of its Cancel button.
    EXPECT_EQ(confirm.escapeResult, 2);
}

TEST(MessageDialog, StandardConfirmationEscapePressesCancel)
{
    tivra::test::ScriptedPresenter scripted;
    MessageDlg("Confirm add new user?", mtConfirmation, mbOK);
    g_request = scripted.shown.at(0);
    // A confirmation with only mbOK: Escape presses its sole button and returns 1, while closing
    // the window still returns 2.
    const int escaped = runBox([](ConfigurableDialogForm *form) {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(form, &esc);
        if (form->isVisible())
            form->close();
    });
    EXPECT_EQ(escaped, 1); // the only button is the cancel button
    EXPECT_EQ(runBox([](ConfigurableDialogForm *form) { form->close(); }), 2);
}

} // namespace
