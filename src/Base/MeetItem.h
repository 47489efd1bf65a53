#pragma once

// One row of the main window's meeting or reservation list. GUI thread.

#include <QString>
#include <QWidget>

#include <string>

namespace Ui {
class MeetItem;
}

class MeetItem : public QWidget {
    Q_OBJECT

public:
    // A title this wide or wider (in the name label's font) is cut short.
    static constexpr int kTitleLimit = 140;

    MeetItem(std::string meetId, QString title, QString number, QString timeText, QWidget *parent = nullptr);
    ~MeetItem() override;

    const std::string &meetId() const { return m_meetId; }

signals:
    // The row was pressed (at most once within 300 ms).
    void sigEnterMeetItem(std::string meetId);
    // The pointer left the row.
    void sigLeaveMeetItem(std::string meetId);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    Ui::MeetItem *ui;     // owned
    std::string m_meetId; // the meeting's id, carried by both signals
    bool m_pressed = false;
};
