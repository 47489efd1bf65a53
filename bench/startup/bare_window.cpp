// The reference for the start-up benchmark: the least a Qt Widgets program
// does to put a window on screen.
#include <QApplication>
#include <QLabel>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("tavro"));
    label.resize(400, 300);
    label.show();
    return app.exec();
}
