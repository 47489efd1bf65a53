// One video tile of the conference window (see SubVideoWidget.h).
#include "SubVideoWidget.h"
#include "ui_SubVideoWidget.h"

#include "CGlobalInstance.h"
#include "QBaseMaskWidget.h"
#include "ResourceImages.h"
#include "WindowLayers.h"

#include <QDebug>
#include <QLabel>
#include <QPixmap>

SubVideoWidget::SubVideoWidget(QWidget *parent) : QWidget(parent), ui(new Ui::SubVideoWidget)
{
    // The flags before the children (set later, they restyle every child).
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::SubWindow);
    ui->setupUi(this);
    setAttribute(Qt::WA_ShowWithoutActivating);

    // The engine draws into this widget's native window, made when the tile
    // first renders (a tile that never shows video costs no X window); the
    // placeholder and the mask lie above it.
    ui->videoWidget->lower();

    m_placeholder = new QLabel(this);
    m_placeholder->setGeometry(0, 0, width(), height());
    setPlaceholderPixmap(":/icons/no_video");
    m_placeholder->setAlignment(Qt::AlignCenter);
    m_placeholder->setFocusPolicy(Qt::NoFocus);
    m_placeholder->hide();

    m_mask = new QBaseMaskWidget(this);
    m_mask->hide();
}

SubVideoWidget::~SubVideoWidget()
{
    delete ui;
}

void SubVideoWidget::setPlaceholderPixmap(const QString &resource)
{
    m_placeholder->setPixmap(ResourceImages::scaled(resource, 60));
}

void SubVideoWidget::showVideo(std::string label, bool muted)
{
    setVideoMuted(muted);
    if (label == m_target.label) {
        return;
    }
    if (m_target.renderId != 0) {
        if (!g_interface->StopRenderStream(m_target.renderId, m_target.label)) {
            qInfo() << "showVideo StopRenderStream == " << false;
        }
        m_target.renderId = 0;
    }
    if (m_mask->isVisible()) {
        m_mask->hide();
    }
    m_target.label = label;
    m_hasStream = true;
    if (!muted && !label.empty() && !CGlobalInstance::isTelUser(m_userJid)) {
        if (m_target.window == 0) {
            m_target.window = static_cast<tavro_window>(ui->videoWidget->winId());
        }
        if (!g_interface->StartRenderStream(m_target.window, &m_target, label, false)) {
            qInfo() << "showVideo StartRenderStream == " << false;
        }
    }
}

void SubVideoWidget::setVideoMuted(bool muted)
{
    if (CGlobalInstance::isTelUser(m_userJid) || muted == m_videoMuted) {
        return;
    }
    m_videoMuted = muted;
    m_placeholder->setGeometry(0, 0, width(), height());
    if (muted) {
        ui->videoWidget->hide();
        m_placeholder->show();
    } else {
        m_placeholder->hide();
        ui->videoWidget->show();
    }
}

void SubVideoWidget::setUserInfo(std::string userJid, std::string nickname, int index)
{
    m_userJid = std::move(userJid);
    m_nickname = std::move(nickname);
    m_index = index;
    if (CGlobalInstance::isTelUser(m_userJid)) {
        setPlaceholderPixmap(":/icons/phone_1");
        ui->videoWidget->hide();
        m_placeholder->show();
        return;
    }
    setPlaceholderPixmap(":/icons/no_video");
    if (!m_videoMuted) {
        m_placeholder->hide();
        ui->videoWidget->show();
    }
}

void SubVideoWidget::hideWidget()
{
    if (m_target.renderId != 0) {
        if (!g_interface->StopRenderStream(m_target.renderId, m_target.label)) {
            qInfo() << "hideWidget StopRenderStream == " << false;
        }
        m_target.renderId = 0;
    }
    // A tile freed while muted had no render, but its label must go too, or
    // the next showVideo of the same stream would take it as already shown.
    m_target.label.clear();
    m_hasStream = false;
    m_index = -1;
    m_userJid.clear();
    m_nickname.clear();
    hide();
}

void SubVideoWidget::resetGeometry(int x, int y, int width, int height, bool strip)
{
    Q_UNUSED(strip)
    qInfo() << "resetGeometry == " << x << y << width << height;
    setGeometry(x, y, width, height);
    m_placeholder->setGeometry(0, 0, width, height);
}

void SubVideoWidget::showMask()
{
    const QPoint corner = mapToGlobal(QPoint(0, 0));
    if (!m_mask->isVisible()) {
        // A mask that was on screen when the conference window was minimised
        // went iconic with it (the window manager takes a window's transients
        // down with it) and keeps that state once hidden. Shown in it, it
        // would be mapped iconic, and the window manager would take the
        // restored window down again with it.
        if (m_mask->isMinimized()) {
            m_mask->setWindowState(m_mask->windowState() & ~Qt::WindowMinimized);
        }
        m_mask->setGeometry(corner.x(), corner.y(), width(), height());
        m_mask->setMaskText(width(), height(), QString::fromStdString(m_nickname));
        // With the conference window, under any other program's window.
        WindowLayers::keepAbove(m_mask, window()->windowHandle());
        m_mask->show();
    }
    emit sigEnterWidget(corner.x(), corner.y(), width());
}

void SubVideoWidget::hideMask()
{
    if (m_mask->isVisible()) {
        m_mask->hide();
    }
}

bool SubVideoWidget::eventFilter(QObject *watched, QEvent *event)
{
    return QWidget::eventFilter(watched, event);
}

void SubVideoWidget::mousePressEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
}

void SubVideoWidget::enterEvent(QEvent *event)
{
    Q_UNUSED(event)
}

void SubVideoWidget::leaveEvent(QEvent *event)
{
    Q_UNUSED(event)
}
