// tavro_crash_notice: shows the crash message of tavro_desktop after the
// program itself has ended. Started by the program's crash handler as
//   tavro_crash_notice TITLE APOLOGY CODE_LABEL ADDR_LABEL CODE ADDR
// with the texts already translated; it shows one modal critical message box
// with an OK button and ends when it is closed.
//
// Threads: GUI thread only.

#include <QApplication>
#include <QMessageBox>
#include <QString>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 7) {
        return 2;
    }
    const auto arg = [argv](int index) { return QString::fromUtf8(argv[index]).toHtmlEscaped(); };
    const QString text = QStringLiteral("<FONT size=4><div><b>") + arg(2) + QStringLiteral("</b><br/></div>") +
                         QStringLiteral("<div>%1: %2</div><div>%3: %4</div></FONT>")
                             .arg(arg(3), arg(5), arg(4), arg(6));
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8(argv[1]), text, QMessageBox::Ok);
    box.setTextFormat(Qt::RichText);
    box.exec();
    return 0;
}
