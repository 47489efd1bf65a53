// One row of the hands-up list: the requester's nickname with Accept,
// Refuse and Ignore. The row only reports the click; the list acts on it.
// GUI thread only.
#pragma once

#include <QWidget>

#include <string>

namespace Ui {
class HandsUpItem;
}

class HandsUpItem : public QWidget {
    Q_OBJECT

public:
    HandsUpItem(std::string userjid, std::string nickname, QWidget *parent = nullptr);
    ~HandsUpItem() override;

    std::string getUserJid() const { return m_userJid; }
    QString nicknameText() const;

signals:
    void sigAccept(std::string userjid);
    void sigRefuse(std::string userjid);
    void sigIgnore(std::string userjid);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Ui::HandsUpItem *ui; // owned
    const std::string m_userJid;
};
