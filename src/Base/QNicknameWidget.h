// The nickname of the master video, drawn over its top-left corner. It also
// keeps the master's address and render id for the statistics overlay.
// Lives on the GUI thread.
#pragma once

#include <QWidget>

#include <cstdint>
#include <string>

namespace Ui {
class QNicknameWidget;
}

class QNicknameWidget : public QWidget {
    Q_OBJECT

public:
    explicit QNicknameWidget(QWidget *parent = nullptr);
    ~QNicknameWidget() override;

    // Shows the overlay with a new, non-empty nickname (as plain text); an
    // empty or unchanged one leaves it as it is.
    void setNickname(std::string nickname);
    std::string getNickname() const { return m_nickname; }
    void setUserJid(std::string userJid) { m_userJid = std::move(userJid); }
    std::string getUserJid() const { return m_userJid; }
    void setRenderId(uint32_t renderId) { m_renderId = renderId; }
    uint32_t getRenderId() const { return m_renderId; }

signals:
    void sigEnterWidget(int x, int y); // global top-left corner
    void sigLeaveWidget();

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    Ui::QNicknameWidget *ui; // owned
    std::string m_nickname;
    std::string m_userJid;
    uint32_t m_renderId = 0;
};
