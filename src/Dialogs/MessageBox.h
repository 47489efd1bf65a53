#pragma once

// The program's message window: shows the translated text of a message code
// (or a text of the caller's), reports the answer through sigOk and sigCancel
// and deletes itself when it closes. GUI thread only.

#include <QString>
#include <QWidget>

namespace Ui {
class MessageBox;
}

class MessageBox : public QWidget {
    Q_OBJECT

public:
    // The text of `code` (CGlobalInstance::getErrorByCode), the error icon and
    // the OK button alone. Callers pass modal true and no parent.
    MessageBox(int code, bool modal, QWidget *parent = nullptr);
    ~MessageBox() override;

    // Important icon; Cancel shown when showCancel is true; the code's text stays.
    void setImportant(bool showCancel);
    // Important icon and the given text.
    void setImportantText(const QString &text);
    // Cancel shown, important icon and the given text.
    void setQuestion(const QString &text);
    // Error icon and the given text.
    void setError(const QString &text);
    // The text is shown as plain text that the user can select and copy
    // (it holds what the user typed).
    void setTextSelectable();
    // Shows the box and moves it to the centre of the screen, 32 px higher.
    void showCenter();
    // Closes the box 5000 ms from now if it is still open.
    void autoClose();

    // Where showCenter puts a box of boxSize on a screen of screenSize.
    static QPoint centerPosition(const QSize &screenSize, const QSize &boxSize);

signals:
    void sigOk();
    void sigCancel();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setText(const QString &text);
    void setIconPath(const QString &path);

    Ui::MessageBox *ui; // owned
};
