#pragma once

// The "Personal conference setting" dialog: the personal meeting's meeting
// and moderator passwords. One new dialog per opening, deleted when it
// closes. GUI thread.

#include <QWidget>

#include <string>

namespace Ui {
class MeetSetWidget;
}

class MeetSetWidget : public QWidget {
    Q_OBJECT

public:
    // 4 to 8 digits, the rule that the dialog's hint states.
    static bool isValidPassword(const QString &text);

    explicit MeetSetWidget(std::string meetId, QWidget *parent = nullptr);
    ~MeetSetWidget() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void applyModeratorRule(bool random);
    void commit();

    Ui::MeetSetWidget *ui; // owned
};
