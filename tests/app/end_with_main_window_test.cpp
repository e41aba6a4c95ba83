// The program ends with its main window, though other windows (help, a chart)
// are still open; a main window that refuses to close keeps it running.
#include "app/EndWithMainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

using tivra::app::EndWithMainWindow;

namespace {

class MainWindow : public QWidget
{
public:
    bool refuse = false;

protected:
    void closeEvent(QCloseEvent *event) override { refuse ? event->ignore() : event->accept(); }
};

} // namespace

TEST(EndWithMainWindow, EndsWhenTheMainWindowClosesWithOtherWindowsOpen)
{
    struct Case
    {
        const char *name;
        bool refuse;
        int ends;
    };
    for (const Case c : {Case{"closes", false, 1}, Case{"refuses to close", true, 0}}) {
        SCOPED_TRACE(c.name);
        MainWindow main;
        QWidget help; // a top-level window of its own, like the help window
        main.show();
        help.show();
        int ends = 0;
        EndWithMainWindow endWith(main, [&] { ++ends; });
        main.refuse = c.refuse;
        EXPECT_EQ(main.close(), !c.refuse);
        QApplication::processEvents();
        EXPECT_EQ(ends, c.ends);
        EXPECT_TRUE(help.isVisible());
    }
}

// The window, deleted as it closes, is gone before the check that follows
// the close runs: the program ends all the same.
TEST(EndWithMainWindow, EndsWhenTheMainWindowIsDeletedBeforeTheCheck)
{
    auto *main = new MainWindow;
    main->setAttribute(Qt::WA_DeleteOnClose);
    main->show();
    int ends = 0;
    EndWithMainWindow endWith(*main, [&] { ++ends; });
    EXPECT_TRUE(main->close());
    delete main;
    QApplication::processEvents();
    EXPECT_EQ(ends, 1);
}

TEST(EndWithMainWindow, HidingIsNotClosing)
{
    MainWindow main;
    main.show();
    int ends = 0;
    EndWithMainWindow endWith(main, [&] { ++ends; });
    main.showMinimized();
    QApplication::processEvents();
    EXPECT_EQ(ends, 0);
}

TEST(EndWithMainWindow, ByDefaultTheMessageLoopEndsThoughAnotherWindowRefusesToClose)
{
    MainWindow main;
    MainWindow list; // hides itself instead of closing, as the user list does
    list.refuse = true;
    QWidget help;
    for (QWidget *w : {static_cast<QWidget *>(&main), static_cast<QWidget *>(&list), &help})
        w->show();
    EndWithMainWindow endWith(main);
    QTimer::singleShot(0, &main, [&main] { main.close(); });
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    watchdog.start(10000);
    EXPECT_EQ(QApplication::exec(), 0);
}
