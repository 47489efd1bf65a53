// The annotation layer (see QScreenshareWhiteboard.h).
#include "QScreenshareWhiteboard.h"

#include "CGlobalInstance.h"
#include "ConferenceActions.h"
#include "DesktopCapture.h"
#include "QWhiteboardLineEdit.h"
#include "WhiteboardMenuWidget.h"
#include "WindowLayers.h"

#include <QDebug>
#include <QFont>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <memory>

namespace {

// The picture area's insets in a viewer's layer.
constexpr int kLeft = 8;
constexpr int kTop = 31;
constexpr int kRight = 8;
constexpr int kBottom = 8;

// The sharer's layer: on top of every other program's windows, taking the
// mouse. A viewer's: no input, no focus, just above the conference window.
constexpr Qt::WindowFlags kSharerFlags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
constexpr Qt::WindowFlags kViewerFlags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                                         Qt::WindowDoesNotAcceptFocus;

// Adds one half and drops the fraction.
int roundHalf(float value)
{
    return static_cast<int>(value + 0.5f);
}

QColor colorOrBlack(const QString &name)
{
    const QColor color(name);
    return color.isValid() ? color : QColor(Qt::black);
}

} // namespace

QScreenshareWhiteboard::QScreenshareWhiteboard(QWidget *parent) : QWidget(parent)
{
    // 1. The form: one view, transparent, without scroll bars, that leaves
    // the mouse to the layer.
    resize(817, 623);
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new QGraphicsView(this);
    m_view->setObjectName("graphicsView");
    m_view->setStyleSheet("background:transparent;border:none;");
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_view->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_view->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_view);
    setWindowTitle("tavro_screensharewhiteborad");
    setWindowFlags(kSharerFlags);
    setAttribute(Qt::WA_MouseTracking);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);

    // 2. The scene.
    m_scene = new QGraphicsScene(nullptr);
    m_view->setScene(m_scene);
    m_view->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);

    // 3. The text entry.
    m_entry = new QWhiteboardLineEdit(this);
    m_entry->hide();

    // 4. The pen.
    m_pen.setCapStyle(Qt::RoundCap);
    m_pen.setStyle(Qt::SolidLine);
    m_pen.setColor(QColor("#000000"));
    m_pen.setWidth(m_penSize);

    // 5. The palette.
    m_palette = new WhiteboardMenuWidget(nullptr);
    m_palette->hide();
    connect(m_palette, &WhiteboardMenuWidget::sigWorkMode, this, &QScreenshareWhiteboard::onWorkMode);
    connect(m_palette, &WhiteboardMenuWidget::sigColor, this, &QScreenshareWhiteboard::onColor);
    connect(m_palette, &WhiteboardMenuWidget::sigPenSize, this, &QScreenshareWhiteboard::onPenSize);
    connect(m_palette, &WhiteboardMenuWidget::sigExit, this, &QScreenshareWhiteboard::sigAnnotateExit);
    m_keptAbove.push_back(Kept{m_palette.data(), nullptr, false});
}

QScreenshareWhiteboard::~QScreenshareWhiteboard()
{
    releaseKeptAbove();
    delete m_palette.data();
    m_view->setScene(nullptr);
    delete m_scene;
}

// ---- placing ----------------------------------------------------------------------

void QScreenshareWhiteboard::setRole(bool viewer)
{
    m_viewer = viewer;
    const Qt::WindowFlags flags = viewer ? kViewerFlags : kSharerFlags;
    if (windowFlags() != flags) {
        setWindowFlags(flags); // hides the layer; its next show re-applies the input shape
    }
}

void QScreenshareWhiteboard::showLocalAnnotate(int windowId, bool sendCreate)
{
    setRole(false);
    QRect rect;
    std::unique_ptr<DesktopCaptureInterface> capture = DesktopCapture::create();
    int x = 0, y = 0, width = 0, height = 0;
    if (windowId != 0) {
        // The window's own area (its client area, without the window
        // manager's frame and title bar), in root coordinates.
        capture->getWindowRect(static_cast<std::uint32_t>(windowId), &x, &y, &width, &height);
        capture->selectWindow(static_cast<std::uint32_t>(windowId));
        rect = QRect(x, y, width, height);
    } else if (capture->getScreenRect(g_shareScreenId, &x, &y, &width, &height) == 0 && width > 0 && height > 0) {
        rect = QRect(x, y, width, height); // the shared screen, not always the primary one
    } else {
        rect = CGlobalInstance::getScreenRect();
    }
    setGeometry(rect);
    if (sendCreate) {
        slotCreateAnnotate(std::string());
    }
    m_scene->setSceneRect(0, 0, rect.width(), rect.height());
    show();
    if (m_palette && !m_palette->isVisible()) {
        const int screenHeight = CGlobalInstance::getScreenRect().height();
        m_palette->move(100, (screenHeight - m_palette->height() - 60) / 2);
        m_palette->show();
        m_palette->raise();
    }
}

void QScreenshareWhiteboard::showRemoteAnnotate(QRect rect, int width, int height)
{
    placeRemoteAnnotate(rect, width, height);
    show();
}

void QScreenshareWhiteboard::placeRemoteAnnotate(QRect rect, int width, int height)
{
    m_sharerSize = QSize(width, height);
    if (m_palette) {
        m_palette->hide();
    }
    // A viewer's layer only shows: clicks reach the windows below it.
    setRole(true);
    setGeometry(rect);
    m_scene->setSceneRect(0, 0, rect.width(), rect.height());
}

void QScreenshareWhiteboard::setViewerParent(QWidget *window)
{
    m_viewerParent = window;
}

void QScreenshareWhiteboard::keepAbove(QWidget *window)
{
    if (window == nullptr) {
        return;
    }
    const bool known = std::any_of(m_keptAbove.begin(), m_keptAbove.end(),
                                   [window](const Kept &kept) { return kept.window == window; });
    if (!known) {
        m_keptAbove.push_back(Kept{window, nullptr, false});
    }
    if (isVisible() && !m_viewer) {
        assertKeptAbove();
    }
}

void QScreenshareWhiteboard::assertKeptAbove()
{
    for (Kept &kept : m_keptAbove) {
        if (kept.window.isNull()) {
            continue;
        }
        QWindow *before = WindowLayers::keepAbove(kept.window, windowHandle());
        if (!kept.active) {
            kept.before = before;
            kept.active = true;
        }
        if (kept.window->isVisible()) {
            kept.window->raise();
        }
    }
}

void QScreenshareWhiteboard::releaseKeptAbove()
{
    for (Kept &kept : m_keptAbove) {
        if (kept.active && !kept.window.isNull()) {
            WindowLayers::keepAbove(kept.window, kept.before);
        }
        kept.active = false;
    }
}

void QScreenshareWhiteboard::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The native window exists now (maybe a new one after a change of the
    // window flags) and is about to be mapped.
    QWindow *handle = windowHandle();
    if (handle != m_watchedWindow) {
        if (m_watchedWindow) {
            m_watchedWindow->removeEventFilter(this);
        }
        m_watchedWindow = handle;
        if (handle != nullptr) {
            handle->installEventFilter(this);
        }
    }
    if (m_viewer) {
        WindowLayers::keepAbove(this, m_viewerParent ? m_viewerParent->windowHandle() : nullptr);
        WindowLayers::passPointerThrough(this, true);
        m_shapeOnExpose = true;
    } else {
        WindowLayers::passPointerThrough(this, false);
        assertKeptAbove();
    }
}

void QScreenshareWhiteboard::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    releaseKeptAbove();
}

bool QScreenshareWhiteboard::eventFilter(QObject *watched, QEvent *event)
{
    // Once on screen the window manager has framed the layer: told of the
    // empty input shape again now, it gives its frame the same.
    if (watched == m_watchedWindow && event->type() == QEvent::Expose && m_viewer && m_shapeOnExpose &&
        m_watchedWindow->isExposed()) {
        m_shapeOnExpose = false;
        WindowLayers::passPointerThrough(this, true);
    }
    return QWidget::eventFilter(watched, event);
}

// ---- palette ---------------------------------------------------------------------

void QScreenshareWhiteboard::setColor(const QString &color)
{
    m_colorName = color;
    m_pen.setColor(QColor(color));
}

void QScreenshareWhiteboard::onWorkMode(int mode)
{
    switch (mode) {
    case 0:
        m_workMode = 0;
        clearScene();
        g_interface->SendAnnotate("message", DrawMessage::kClearAnnotate, "", "");
        m_items.clear();
        setColor("#000000");
        break;
    case 1:
        m_workMode = 1;
        if (m_entry->isVisible()) {
            m_entry->hide();
        }
        break;
    case 2:
        m_workMode = 2;
        if (m_colorName == DrawMessage::kEraserColor) {
            setColor("#000000");
        }
        break;
    case 3:
        m_workMode = 3;
        m_colorName = DrawMessage::kEraserColor; // the pen keeps its colour
        break;
    default:
        break;
    }
}

void QScreenshareWhiteboard::onColor(const QString &color)
{
    if (m_workMode != 3) {
        setColor(color);
    }
}

void QScreenshareWhiteboard::onPenSize(int size)
{
    m_penSize = size;
    m_pen.setWidth(size);
}

// ---- announcing and replaying -------------------------------------------------------

void QScreenshareWhiteboard::slotCreateAnnotate(std::string userjid)
{
    const std::string size = QString("%1x%2").arg(width()).arg(height()).toStdString();
    g_interface->SendAnnotate("create", size, "", userjid);
}

void QScreenshareWhiteboard::slotAnnotateGetInit(std::string userjid)
{
    m_localInput = true;
    for (const DrawMessage::whiteboard_item &item : m_items) {
        const DrawMessage::ReplayMessage message = DrawMessage::replayMessage(item);
        // Texts go to the room, strokes to the participant who asked.
        const std::string to = item.type == DrawMessage::kTextItem ? std::string() : userjid;
        g_interface->SendAnnotate("message", message.type, message.body, to);
    }
}

// ---- local drawing -----------------------------------------------------------------

void QScreenshareWhiteboard::mousePressEvent(QMouseEvent *event)
{
    if (!m_localInput) {
        return;
    }
    m_pressed = true;
    m_lastPoint = event->pos();
    if (m_workMode == 1) {
        m_entry->move(event->pos());
        m_entry->show();
        m_entry->setFocus();
    }
}

void QScreenshareWhiteboard::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_localInput || m_workMode == 1 || !m_pressed || !ConferenceActions::userIsModerator()) {
        return;
    }
    const QPoint point = event->pos();
    if (m_workMode == 3) {
        eraseAt(point);
        g_interface->SendAnnotate("message", DrawMessage::kAnnotate,
                                  DrawMessage::strokeBody(m_lastPoint, point, DrawMessage::kEraserColor, m_penSize,
                                                          false),
                                  "");
    } else {
        m_scene->addLine(QLineF(m_lastPoint, point), m_pen);
        g_interface->SendAnnotate("message", DrawMessage::kAnnotate,
                                  DrawMessage::strokeBody(m_lastPoint, point, m_colorName, m_penSize, false), "");
        DrawMessage::whiteboard_item item;
        item.type = DrawMessage::kLineItem;
        item.start = m_lastPoint;
        item.end = point;
        item.penColor = m_colorName;
        item.penSize = m_penSize;
        m_items.push_back(item);
    }
    m_lastPoint = point;
}

void QScreenshareWhiteboard::eraseAt(QPoint point)
{
    const QList<QGraphicsItem *> under = m_scene->items(QPointF(point), Qt::IntersectsItemShape, Qt::DescendingOrder,
                                                        QTransform());
    for (QGraphicsItem *found : under) {
        auto *line = qgraphicsitem_cast<QGraphicsLineItem *>(found);
        if (line == nullptr) {
            continue; // texts stay
        }
        const QLineF segment = line->line();
        const QPoint start(static_cast<int>(segment.x1()), static_cast<int>(segment.y1()));
        const QPoint end(static_cast<int>(segment.x2()), static_cast<int>(segment.y2()));
        m_scene->removeItem(line);
        delete line;
        forgetLine(start, end);
        g_interface->SendAnnotate("message", DrawMessage::kAnnotate,
                                  DrawMessage::strokeBody(start, end, DrawMessage::kEraserColor, m_penSize, false), "");
    }
}

void QScreenshareWhiteboard::forgetLine(QPoint start, QPoint end)
{
    auto found = std::find_if(m_items.begin(), m_items.end(), [&](const DrawMessage::whiteboard_item &item) {
        return item.type == DrawMessage::kLineItem &&
               ((item.start == start && item.end == end) || (item.start == end && item.end == start));
    });
    if (found != m_items.end()) {
        m_items.erase(found);
    }
}

void QScreenshareWhiteboard::mouseReleaseEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
    if (!m_localInput) {
        return;
    }
    m_pressed = false;
    // The window manager raised the layer for the click: the palette and the
    // bar stay above it.
    assertKeptAbove();
}

void QScreenshareWhiteboard::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return) {
        QWidget::keyPressEvent(event);
        return;
    }
    const QString text = m_entry->text();
    if (!text.isEmpty()) {
        const QPoint at = m_entry->pos();
        DrawMessage::whiteboard_item item;
        item.type = DrawMessage::kTextItem;
        item.start = at;
        item.text = text;
        m_items.push_back(item);
        auto *textItem = m_scene->addText(QString());
        textItem->setPlainText(text);
        QFont font = textItem->font();
        font.setPointSize(2 * m_penSize);
        textItem->setFont(font);
        textItem->setPos(at);
        g_interface->SendAnnotate("message", DrawMessage::kAnnotateText, DrawMessage::textBody(at, text), "");
    }
    m_entry->reset();
}

void QScreenshareWhiteboard::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    // Nearly transparent, yet the sharer's layer takes the mouse everywhere.
    QPainter painter(this);
    painter.fillRect(rect(), QColor(255, 255, 255, 1));
}

// ---- received drawing --------------------------------------------------------------

std::optional<QScreenshareWhiteboard::Mapped> QScreenshareWhiteboard::mapRemotePoint(QPoint point, int penSize,
                                                                                     QSize layer, QSize sharer)
{
    const int rw = sharer.width();
    const int rh = sharer.height();
    const float aw = static_cast<float>(layer.width() - kLeft - kRight);
    const float ah = static_cast<float>(layer.height() - kTop - kBottom);
    if (aw <= 0.0f || ah <= 0.0f || rw <= 0 || rh <= 0) {
        return std::nullopt;
    }
    const float r = aw / ah;
    int w1 = std::max(rw, roundHalf(static_cast<float>(rh) * r));
    int h1 = roundHalf(static_cast<float>(w1) / r);
    w1 &= ~1;
    h1 &= ~1;
    bool fitWidth = w1 == rw && h1 == rh;
    if (!fitWidth) {
        fitWidth = roundHalf(static_cast<float>(w1 - rw) * 0.5f) == 0;
    }
    float sx = 0.0f;
    float sy = 0.0f;
    int offX = 0;
    int offY = 0;
    if (fitWidth) {
        sx = aw / static_cast<float>(rw);
        const int mh = roundHalf(aw / (static_cast<float>(rw) / static_cast<float>(rh)));
        sy = static_cast<float>(mh) / static_cast<float>(rh);
        offY = roundHalf((ah - static_cast<float>(mh)) * 0.5f);
    } else {
        const int mw = roundHalf((static_cast<float>(rw) / static_cast<float>(rh)) * ah);
        sx = static_cast<float>(mw) / static_cast<float>(rw);
        sy = ah / static_cast<float>(rh);
        offX = roundHalf((aw - static_cast<float>(mw)) * 0.5f);
    }
    Mapped out;
    out.penSize = sy < 1.0f ? roundHalf(static_cast<float>(penSize) * sy) : penSize;
    out.point = QPoint(roundHalf(static_cast<float>(point.x()) * sx) + offX + kLeft,
                       roundHalf(static_cast<float>(point.y()) * sy) + offY + kTop);
    return out;
}

std::optional<QScreenshareWhiteboard::Mapped> QScreenshareWhiteboard::mapped(QPoint point, int penSize) const
{
    return mapRemotePoint(point, penSize, size(), m_sharerSize);
}

void QScreenshareWhiteboard::slotDrawLine(QPoint start, QPoint end, QString penType, QString penColor, int penSize)
{
    m_localInput = false;
    if (DrawMessage::strokeDraws(penType)) {
        // Kept unscaled: every message maps it once for its own use.
        m_penSize = penSize;
        const std::optional<Mapped> from = mapped(start, penSize);
        const std::optional<Mapped> to = mapped(end, penSize);
        if (!from || !to) {
            return;
        }
        m_scene->addLine(QLineF(from->point, to->point),
                         QPen(colorOrBlack(penColor), penSize, Qt::SolidLine, Qt::RoundCap));
        return;
    }
    const std::optional<Mapped> at = mapped(end, penSize);
    if (!at) {
        return;
    }
    if (QGraphicsItem *item = m_scene->itemAt(QPointF(at->point), QTransform())) {
        m_scene->removeItem(item);
        delete item;
    }
}

void QScreenshareWhiteboard::slotDrawText(QPoint point, QString text)
{
    m_localInput = false;
    const std::optional<Mapped> at = mapped(point, m_penSize);
    if (!at) {
        return;
    }
    auto *item = m_scene->addText(QString());
    item->setPlainText(text);
    QFont font = item->font();
    font.setPointSize(std::max(1, 2 * at->penSize));
    item->setFont(font);
    item->setPos(at->point);
}

void QScreenshareWhiteboard::slotClear()
{
    m_localInput = false;
    clearScene();
}

void QScreenshareWhiteboard::clearScene()
{
    m_scene->clear();
}
