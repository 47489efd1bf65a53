// The moderator's list of raised hands: one row per pending request, with
// Accept and Refuse (answered through the facade) and Ignore (dropped
// without telling the requester). The pending requests themselves live in
// g_handsUpMap, so a reopened list shows every unanswered one. A modal
// top-level window that deletes itself when closed, and closes itself once
// its last row has gone. GUI thread only.
#pragma once

#include <QWidget>

#include <string>
#include <vector>

class QListWidgetItem;
class HandsUpItem;

namespace Ui {
class QHandsUpWidget;
}

class QHandsUpWidget : public QWidget {
    Q_OBJECT

public:
    explicit QHandsUpWidget(QWidget *parent = nullptr);
    ~QHandsUpWidget() override;

    void addItem(std::string userjid, std::string nickname);
    // Removes the row and the pending request; the last request gone raises
    // sigHideHandsUpRingBtn, and the last row gone closes the list.
    void removeItem(std::string userjid);

    // The rows, in insertion order.
    std::vector<HandsUpItem *> rows() const;

public slots:
    void slotHandsUp(std::string action, std::string userjid, std::string nickname);

signals:
    void sigHideHandsUpRingBtn();

private:
    void answer(const std::string &action, const std::string &userjid);

    Ui::QHandsUpWidget *ui;                 // owned
    std::vector<QListWidgetItem *> m_items; // the rows' list items, in insertion order
};
