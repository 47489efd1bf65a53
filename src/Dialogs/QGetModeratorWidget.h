// The moderator claim: a participant types the meeting's moderator password
// and asks the service for the role. The answer comes back through the
// facade's callback (a refusal is shown by the main window), so the dialog
// stays open after OK until the user closes it. The password is typed
// hidden and never logged. A modal top-level window that deletes itself when
// closed. GUI thread only.
#pragma once

#include <QWidget>

namespace Ui {
class QGetModeratorWidget;
}

class QGetModeratorWidget : public QWidget {
    Q_OBJECT

public:
    explicit QGetModeratorWidget(QWidget *parent = nullptr);
    ~QGetModeratorWidget() override;

    void getModerator();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    Ui::QGetModeratorWidget *ui; // owned
};
