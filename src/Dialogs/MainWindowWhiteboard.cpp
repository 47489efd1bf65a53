// The main window's receiving whiteboard: opened by a moderator's "create",
// fed by the room's drawing messages, closed by "destroy", by leaving the
// conference, or when its moderator leaves or hands the role on. GUI thread
// only.
#include "MainWindow.h"

#include "CGlobalInstance.h"
#include "DrawMessage.h"
#include "WhiteboardWidget.h"

#include <QtDebug>

namespace {

bool contains(const std::string &text, const char *word)
{
    return text.find(word) != std::string::npos;
}

} // namespace

void MainWindow::slotWhiteBoard(std::string action, std::string data, std::string from)
{
    if (contains(action, "create")) {
        if (m_whiteboardWidget) {
            return;
        }
        m_whiteboardWidget = new WhiteboardWidget(false, nullptr);
        m_whiteboardModerator = CGlobalInstance::getResource(from);
        connect(this, SIGNAL(sigDrawWhiteboard(QPoint, QPoint, QString, QString, int)), m_whiteboardWidget,
                SLOT(slotDrawWhiteboard(QPoint, QPoint, QString, QString, int)));
        connect(this, SIGNAL(sigTextWhiteboard(QPoint, QString)), m_whiteboardWidget,
                SLOT(slotTextWhiteboard(QPoint, QString)));
        connect(this, SIGNAL(sigClearWhiteboard()), m_whiteboardWidget, SLOT(slotClearWhiteboard()));
        m_whiteboardWidget->show();
        g_isWhiteboardOpen = true;
        emit sigShowVideoWidget(false);
        return;
    }
    if (contains(action, "message")) {
        using namespace DrawMessage;
        const DrawRecord record = readDrawMessage(data, Board::Whiteboard);
        switch (record.kind) {
        case DrawKind::Stroke:
            emit sigDrawWhiteboard(record.start, record.end, record.penType, record.penColor, record.penSize);
            break;
        case DrawKind::Text:
            emit sigTextWhiteboard(record.start, record.text);
            break;
        case DrawKind::GetInit:
            emit sigGetInit();
            break;
        case DrawKind::Clear:
            emit sigClearWhiteboard();
            break;
        case DrawKind::Ignored:
            break;
        }
        return;
    }
    if (contains(action, "destroy")) {
        closeWhiteboard();
        emit sigShowVideoWidget(true);
    }
}

void MainWindow::closeWhiteboard()
{
    if (!m_whiteboardWidget) {
        return;
    }
    g_isWhiteboardOpen = false;
    m_whiteboardWidget->close();
    // Deleted from the event loop: this may run while another window's
    // close or destruction walks the top-level windows.
    m_whiteboardWidget->deleteLater();
    m_whiteboardWidget = nullptr;
    m_whiteboardModerator.clear();
}

void MainWindow::watchWhiteboardModerator()
{
    // The moderator left the room.
    connect(this, &MainWindow::sigRemoveUser, this, [this](const std::string &userJid) {
        if (!m_whiteboardModerator.empty() && CGlobalInstance::getResource(userJid) == m_whiteboardModerator) {
            closeWhiteboardOf(userJid);
        }
    });
    // The service named another moderator, or this user.
    connect(this, &MainWindow::sigTransferModerator, this, [this](const std::string &moderatorJid) {
        if (CGlobalInstance::getResource(moderatorJid) != m_whiteboardModerator) {
            closeWhiteboardOf(m_whiteboardModerator);
        }
    });
    connect(this, &MainWindow::sigGrantAdmin, this, [this] { closeWhiteboardOf(m_whiteboardModerator); });
}

void MainWindow::closeWhiteboardOf(const std::string &moderatorGone)
{
    if (!m_whiteboardWidget) {
        return;
    }
    qInfo() << "MainWindow: the whiteboard's moderator" << QString::fromStdString(moderatorGone).left(100)
            << "is gone; the board closes";
    closeWhiteboard();
    emit sigShowVideoWidget(true);
}
