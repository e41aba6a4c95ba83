#include <QApplication>
#include <QLabel>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("TivraManager");
    QLabel label("TivraManager");
    label.setWindowTitle("TivraManager");
    label.resize(400, 120);
    label.show();
    return app.exec();
}
