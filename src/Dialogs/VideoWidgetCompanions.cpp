// The conference window's floating companions on the desktop (see
// VideoWidget.h): what the pointer is over as the X server stacks the
// windows, which windows are this window's companions, and the bar kept over
// the annotation layers. The stacking rule itself is WindowLayers'. GUI
// thread only.
#include "VideoWidget.h"

#include "QScreenshareWhiteboard.h"
#include "QStaticsWidget.h"
#include "QNoticeWidget.h"
#include "QTopWidget.h"
#include "TipWidget.h"
#include "VideoControlWidget.h"
#include "WindowLayers.h"

#include <QApplication>
#include <QWindow>

#include <algorithm>
#include <iterator>

VideoWidget::PointerOver VideoWidget::pointerOver(const QPoint &cursor) const
{
    const WindowLayers::PointerTarget target = WindowLayers::pointerTarget();
    switch (target.kind) {
    case WindowLayers::PointerTarget::Program:
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->windowHandle() == target.window) {
                return isCompanion(window) ? PointerOver::Conference : PointerOver::OwnWindow;
            }
        }
        return PointerOver::OwnWindow;
    case WindowLayers::PointerTarget::OtherProgram:
        return PointerOver::OtherProgram;
    case WindowLayers::PointerTarget::NoServer:
        break;
    default:
        return PointerOver::Nothing;
    }
    // No server to ask (offscreen): Qt knows no stacking but this, that a
    // modal dialog stands above the windows it blocks.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->isModal() && window->frameGeometry().contains(cursor)) {
            return PointerOver::OwnWindow;
        }
    }
    return geometry().contains(cursor) ? PointerOver::Conference : PointerOver::Nothing;
}

bool VideoWidget::pointerOn(const QWidget *window, const QPoint &cursor) const
{
    if (window == nullptr || !window->isVisible()) {
        return false;
    }
    const WindowLayers::PointerTarget target = WindowLayers::pointerTarget();
    if (target.kind == WindowLayers::PointerTarget::NoServer) {
        return window->geometry().contains(cursor);
    }
    return target.kind == WindowLayers::PointerTarget::Program && target.window != nullptr &&
           target.window == window->windowHandle();
}

bool VideoWidget::isCompanion(const QWidget *window) const
{
    if (window == nullptr) {
        return false;
    }
    if (window == this) {
        return true;
    }
    if (window->isModal()) {
        return false; // it blocks this window
    }
    const QWidget *const companions[] = {
        m_controlBar.data(), m_controlBar ? m_controlBar->tipWidget() : nullptr,
        m_tipWidget.data(),  m_statics.data(),
        m_topWidget.data(),  m_annotateOverlay.data(),
    };
    if (std::find(std::begin(companions), std::end(companions), window) != std::end(companions)) {
        return true;
    }
    if (std::find(m_notices.begin(), m_notices.end(), window) != m_notices.end()) {
        return true;
    }
    for (const auto &entry : m_remoteAnnotations) {
        if (entry.second.layer.data() == window) {
            return true;
        }
    }
    // The tiles' masks: windows of their own, children of the tiles.
    for (const QWidget *up = window->parentWidget(); up != nullptr; up = up->parentWidget()) {
        if (up == this) {
            return true;
        }
    }
    return false;
}

void VideoWidget::keepBarOverLayers()
{
    // The layers and the bar all stand just above this window, the one
    // mapped last on top; the bar must be, and never above another program.
    std::vector<QWidget *> layers{m_annotateOverlay.data()};
    for (const auto &entry : m_remoteAnnotations) {
        layers.push_back(entry.second.layer.data());
    }
    WindowLayers::stackAbove(m_controlBar, layers);
}
