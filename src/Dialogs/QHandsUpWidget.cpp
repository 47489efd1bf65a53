// GUI thread only.
#include "QHandsUpWidget.h"
#include "ui_QHandsUpWidget.h"

#include "CGlobalInstance.h"
#include "ConferenceActions.h"
#include "HandsUpItem.h"

#include <QListWidgetItem>
#include <QtDebug>

QHandsUpWidget::QHandsUpWidget(QWidget *parent) : QWidget(parent), ui(new Ui::QHandsUpWidget)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowModal);
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                    Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) &
                   ~Qt::WindowMaximizeButtonHint);
    setWindowIcon(QIcon(":/images/logo"));
    setWindowTitle(tr("HandsUp"));
    // Requests raised before the list opened are shown, in the map's iteration order.
    for (const auto &entry : g_handsUpMap) {
        addItem(entry.first, entry.second);
    }
}

QHandsUpWidget::~QHandsUpWidget()
{
    delete ui;
}

// The action is not looked at: each call adds one row for the user.
void QHandsUpWidget::slotHandsUp(std::string, std::string userjid, std::string nickname)
{
    addItem(userjid, nickname);
}

void QHandsUpWidget::addItem(std::string userjid, std::string nickname)
{
    auto *item = new QListWidgetItem(ui->handsUpListWidget);
    // The row starts without a parent; setItemWidget below gives it to the list, which deletes it
    // when the row is removed.
    auto *row = new HandsUpItem(userjid, nickname, nullptr);
    connect(row, &HandsUpItem::sigAccept, this, [this](std::string jid) { answer("agree", jid); });
    connect(row, &HandsUpItem::sigRefuse, this, [this](std::string jid) { answer("refuse", jid); });
    connect(row, &HandsUpItem::sigIgnore, this, &QHandsUpWidget::removeItem);
    // The row spans the list's width as it is at the time of adding, at the row's own height.
    item->setSizeHint(QSize(ui->handsUpListWidget->width(), row->height()));
    ui->handsUpListWidget->addItem(item);
    ui->handsUpListWidget->setItemWidget(item, row);
    m_items.push_back(item);
}

void QHandsUpWidget::answer(const std::string &action, const std::string &userjid)
{
    // The role may have gone while the list was open.
    if (!ConferenceActions::userIsModerator()) {
        qInfo() << "QHandsUpWidget: not moderator, no answer sent";
        return;
    }
    // Only a 0 result removes the row and the pending request; on failure the row stays for
    // another answer.
    if (g_interface->HandsUp(action, userjid, "") == 0) {
        removeItem(userjid);
    }
}

void QHandsUpWidget::removeItem(std::string userjid)
{
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        // Rows are matched by jid and only the first match is removed.
        auto *row = qobject_cast<HandsUpItem *>(ui->handsUpListWidget->itemWidget(*it));
        if (row != nullptr && row->getUserJid() == userjid) {
            ui->handsUpListWidget->removeItemWidget(*it); // deletes the row
            delete *it;
            // erase invalidates the iterator, and the break right after it keeps the loop from
            // touching it again.
            m_items.erase(it);
            break;
        }
    }
    // The pending request goes even when no row matched, so an answer for a user without a row
    // still clears the request.
    g_handsUpMap.erase(userjid);
    if (g_handsUpMap.empty()) {
        emit sigHideHandsUpRingBtn();
    }
    // Nothing left to answer: the list goes (deleted once the row's own
    // click is done).
    if (m_items.empty()) {
        close();
    }
}

std::vector<HandsUpItem *> QHandsUpWidget::rows() const
{
    std::vector<HandsUpItem *> out;
    for (QListWidgetItem *item : m_items) {
        out.push_back(qobject_cast<HandsUpItem *>(ui->handsUpListWidget->itemWidget(item)));
    }
    return out;
}
