// The annotation layer (see QScreenshareWhiteboard.h).
#include "QScreenshareWhiteboard.h"

#include "CGlobalInstance.h"
#include "ConferenceActions.h"
#include "DesktopCapture.h"
#include "QWhiteboardLineEdit.h"
#include "ReplaySender.h"
#include "TypedText.h"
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
#include <QStyle>
#include <QStyleOption>
#include <QStyleOptionGraphicsItem>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The picture area's insets in a viewer's layer.
constexpr int kLeft = 8;
// With these insets a 1000 by 700 layer leaves a picture area of 984 by 661, starting at (8, 31).
constexpr int kTop = 31;
constexpr int kRight = 8;
constexpr int kBottom = 8;

// The sharer's layer: on top of every other program's windows, taking the
// mouse. A viewer's: no input, no focus, just above the conference window.
constexpr Qt::WindowFlags kSharerFlags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
// A viewer's layer neither takes input nor focus, so clicks and keys reach the conference window
// below.
constexpr Qt::WindowFlags kViewerFlags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                                         Qt::WindowDoesNotAcceptFocus;

// Adds one half and drops the fraction.
int roundHalf(float value)
{
    // Rounds half up for values of zero and more, 2.5 giving 3; a negative value moves toward
    // zero, -0.7 giving 0.
    return static_cast<int>(value + 0.5f);
}

QColor colorOrBlack(const QString &name)
{
    const QColor color(name);
    // A colour name that does not parse draws in black.
    return color.isValid() ? color : QColor(Qt::black);
}

// Whether a line drawn with a round-capped pen of this width covers the point.
bool lineCovers(const QLineF &line, int penSize, QPointF point)
{
    // The point is projected on the segment; a zero-length segment counts as its first point.
    const QPointF along = line.p2() - line.p1();
    const qreal length2 = QPointF::dotProduct(along, along);
    qreal t = length2 > 0 ? QPointF::dotProduct(point - line.p1(), along) / length2 : 0;
    // Clamping to 0 and 1 makes points beyond the ends measure to the nearest end, as the round
    // cap does. For (0,0) to (10,0) with pen 4, both (5,2) and (12,0) lie at squared distance 4
    // and are covered.
    t = std::clamp<qreal>(t, 0, 1);
    const QPointF nearest = line.p1() + t * along;
    const QPointF away = point - nearest;
    // At least half a pixel, so a pen of width 0 or 1 can still be hit.
    const qreal reach = std::max<qreal>(penSize / 2.0, 0.5);
    return QPointF::dotProduct(away, away) <= reach * reach;
}

} // namespace

// The picture of a viewer's layer as one scene item: it paints the part of
// the picture that the view asks for.
class AnnotationPicture : public QGraphicsItem {
public:
    explicit AnnotationPicture(const QImage *picture) : m_picture(picture)
    {
        // With this flag the style option carries the exposed rectangle, so paint copies only that
        // part of the picture.
        setFlag(QGraphicsItem::ItemUsesExtendedStyleOption);
    }
    // The bounds are the picture's size, so resizing() must run before the picture changes size.
    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), QSizeF(m_picture->size())); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override
    {
        Q_UNUSED(widget)
        const QRect exposed = option->exposedRect.toAlignedRect() & m_picture->rect();
        if (!exposed.isEmpty()) {
            painter->drawImage(exposed.topLeft(), *m_picture, exposed);
        }
    }
    // Before the picture changes size.
    void resizing() { prepareGeometryChange(); }

private:
    // Not owned: the layer's m_picture must outlive this item.
    const QImage *m_picture; // the layer's
};

QScreenshareWhiteboard::QScreenshareWhiteboard(QWidget *parent) : QWidget(parent)
{
    // 1. The form: one view, transparent, without scroll bars, that leaves
    // the mouse to the layer.
    resize(817, 623);
    // One view fills the layer, with no margins, so scene coordinates equal layer coordinates.
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new QGraphicsView(this);
    m_view->setObjectName("graphicsView");
    m_view->setStyleSheet("background:transparent;border:none;");
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Presses pass through the view to this widget's own mouse handlers.
    m_view->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_view->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_view);
    setWindowTitle("tavro_screensharewhiteborad");
    setWindowFlags(kSharerFlags);
    // Moves arrive without a pressed button as well; mouseMoveEvent draws only while m_pressed is
    // set.
    setAttribute(Qt::WA_MouseTracking);
    // Only what is painted shows; paintEvent fills the rest almost invisibly.
    setAttribute(Qt::WA_TranslucentBackground);
    // Showing the layer does not take focus from the window the user works in.
    setAttribute(Qt::WA_ShowWithoutActivating);

    // 2. The scene.
    m_scene = new QGraphicsScene(nullptr);
    // The scene has no parent and the view does not own it; the destructor detaches it before
    // deleting it.
    m_view->setScene(m_scene);
    m_view->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);

    // 3. The text entry.
    m_entry = new QWhiteboardLineEdit(this);
    // The entry stays hidden until a press in text mode places it.
    m_entry->hide();

    // 4. The pen.
    m_pen.setCapStyle(Qt::RoundCap);
    m_pen.setStyle(Qt::SolidLine);
    m_pen.setColor(QColor("#000000"));
    m_pen.setWidth(m_penSize);

    // 5. The palette.
    m_palette = new WhiteboardMenuWidget(nullptr);
    // The palette is a window of its own, deleted in the destructor.
    m_palette->hide();
    connect(m_palette, &WhiteboardMenuWidget::sigWorkMode, this, &QScreenshareWhiteboard::onWorkMode);
    connect(m_palette, &WhiteboardMenuWidget::sigColor, this, &QScreenshareWhiteboard::onColor);
    connect(m_palette, &WhiteboardMenuWidget::sigPenSize, this, &QScreenshareWhiteboard::onPenSize);
    connect(m_palette, &WhiteboardMenuWidget::sigExit, this, &QScreenshareWhiteboard::sigAnnotateExit);
    // The palette is the first window kept above the sharer's layer; it is stacked only once the
    // layer shows.
    m_keptAbove.push_back(Kept{m_palette.data(), nullptr, false});

    // 6. Replays for the participants who ask (the sharer's layer).
    ReplaySender::Hooks hooks;
    // ReplaySender reads the items by index into m_items as it is at each call, which is why
    // forgetLine and the clear tell it of every removal before m_items changes.
    hooks.itemCount = [this] { return m_items.size(); };
    hooks.sendItem = [this](std::size_t index, const std::string &userjid) {
        const DrawMessage::whiteboard_item &item = m_items[index];
        const DrawMessage::ReplayMessage message = DrawMessage::replayMessage(item);
        // Texts go to the room, strokes to the participant who asked.
        const std::string to = item.type == DrawMessage::kTextItem ? std::string() : userjid;
        // Without the facade the send reports -2, a non-zero result like any other failure.
        return g_interface != nullptr ? g_interface->SendAnnotate("message", message.type, message.body, to) : -2;
    };
    // Without the facade nothing counts as waiting on the link.
    hooks.unsentBytes = [] { return g_interface != nullptr ? g_interface->UnsentBytes() : std::size_t(0); };
    m_replay = new ReplaySender(std::move(hooks), ReplaySender::Timing(), this);

    // 6. What paints received texts, and the turns of received painting.
    m_textPainter = new QGraphicsTextItem();
    // Received texts are laid out and painted by a text item outside the scene; it is deleted in
    // the destructor.
    m_paintTimer = new QTimer(this);
    // A single-shot zero-interval timer runs one paint turn on the next pass of the event loop.
    m_paintTimer->setSingleShot(true);
    m_paintTimer->setInterval(0);
    connect(m_paintTimer, &QTimer::timeout, this, &QScreenshareWhiteboard::onPaintTurn);
}

QScreenshareWhiteboard::~QScreenshareWhiteboard()
{
    // The kept windows get their former stacking back before the palette goes.
    releaseKeptAbove();
    delete m_palette.data();
    // The view lets go of the scene first; deleting the scene then deletes its items, the
    // picture's item among them.
    m_view->setScene(nullptr);
    delete m_scene;
    delete m_textPainter;
}

// ---- placing ----------------------------------------------------------------------

void QScreenshareWhiteboard::setRole(bool viewer)
{
    m_viewer = viewer;
    const Qt::WindowFlags flags = viewer ? kViewerFlags : kSharerFlags;
    // The flags are set only when they differ, as setting them hides the window.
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
    // The announcement comes after setGeometry, so slotCreateAnnotate sends the new size.
    if (sendCreate) {
        slotCreateAnnotate(std::string());
    }
    // The scene matches the layer, so a local press and the line it draws share coordinates.
    m_scene->setSceneRect(0, 0, rect.width(), rect.height());
    show();
    if (m_palette && !m_palette->isVisible()) {
        const int screenHeight = CGlobalInstance::getScreenRect().height();
        // x 100, centred vertically on the screen less 60: a 1080 high screen and a 400 high
        // palette give y = (1080 - 400 - 60) / 2 = 310.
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
    // Compared before storing, so only a change of the sharer's size remaps.
    const bool newSharerSize = m_sharerSize != QSize(width, height);
    m_sharerSize = QSize(width, height);
    if (m_palette) {
        m_palette->hide();
    }
    // A viewer's layer only shows: clicks reach the windows below it.
    setRole(true);
    setGeometry(rect);
    m_scene->setSceneRect(0, 0, rect.width(), rect.height());
    // With the sharer's size unchanged, a new layer size alone is handled by resizeEvent.
    if (newSharerSize && !m_received.empty()) {
        // What was received maps anew.
        startPictureAgain();
        paintReceived();
    }
}

void QScreenshareWhiteboard::setViewerParent(QWidget *window)
{
    // showEvent stacks a viewer's layer just above this window's native window.
    m_viewerParent = window;
}

void QScreenshareWhiteboard::keepAbove(QWidget *window)
{
    if (window == nullptr) {
        return;
    }
    // A window already listed is not added twice.
    const bool known = std::any_of(m_keptAbove.begin(), m_keptAbove.end(),
                                   [window](const Kept &kept) { return kept.window == window; });
    if (!known) {
        m_keptAbove.push_back(Kept{window, nullptr, false});
    }
    // A visible sharer's layer applies the stacking now; otherwise the next show does.
    if (isVisible() && !m_viewer) {
        assertKeptAbove();
    }
}

void QScreenshareWhiteboard::assertKeptAbove()
{
    for (Kept &kept : m_keptAbove) {
        // Windows already destroyed are skipped.
        if (kept.window.isNull()) {
            continue;
        }
        // Only the first activation records what keepAbove returns, so later calls do not
        // overwrite the stacking that releaseKeptAbove gives back.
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
            // Every entry, destroyed or not, is marked inactive, so the next show records the
            // stacking afresh.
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
    // A change of window flags can give the layer a new native window; the filter moves from the
    // old one to the new one.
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
        // Arms eventFilter to apply the input shape once more at the first expose.
        m_shapeOnExpose = true;
    } else {
        WindowLayers::passPointerThrough(this, false);
        assertKeptAbove();
    }
}

void QScreenshareWhiteboard::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Once hidden, the kept windows get their former stacking back.
    releaseKeptAbove();
}

bool QScreenshareWhiteboard::eventFilter(QObject *watched, QEvent *event)
{
    // Once on screen the window manager has framed the layer: told of the
    // empty input shape again now, it gives its frame the same.
    if (watched == m_watchedWindow && event->type() == QEvent::Expose && m_viewer && m_shapeOnExpose &&
        m_watchedWindow->isExposed()) {
        // The shape is applied again only once per show.
        m_shapeOnExpose = false;
        WindowLayers::passPointerThrough(this, true);
    }
    return QWidget::eventFilter(watched, event);
}

// ---- palette ---------------------------------------------------------------------

void QScreenshareWhiteboard::setColor(const QString &color)
{
    // m_colorName is what the messages carry; the pen's colour is what is drawn here.
    m_colorName = color;
    m_pen.setColor(QColor(color));
}

void QScreenshareWhiteboard::onWorkMode(int mode)
{
    switch (mode) {
    // Clear: empties this layer's scene and what it received, tells the room, drops the items kept
    // for replays, tells ReplaySender, and sets the colour back to black.
    case 0:
        m_workMode = 0;
        clearScene();
        clearSent(g_interface->SendAnnotate("message", DrawMessage::kClearAnnotate, "", ""));
        m_items.clear();
        m_replay->cleared();
        setColor("#000000");
        break;
    // Entering text mode again hides an entry left open.
    case 1:
        m_workMode = 1;
        if (m_entry->isVisible()) {
            m_entry->hide();
        }
        break;
    case 2:
        m_workMode = 2;
        // Leaving the eraser for the pen gives back black, since eraser mode left the eraser
        // colour in m_colorName.
        if (m_colorName == DrawMessage::kEraserColor) {
            setColor("#000000");
        }
        break;
    case 3:
        m_workMode = 3;
        // Eraser strokes name the eraser colour themselves, so only m_colorName changes.
        m_colorName = DrawMessage::kEraserColor; // the pen keeps its colour
        break;
    default:
        break;
    }
}

void QScreenshareWhiteboard::drawingSent(int result)
{
    // Only the first failure marks the layer; a later success does not unmark it, only a clear
    // that was sent does.
    if (result == 0 || m_drawingNotSent) {
        return;
    }
    qDebug() << "annotation drawing not sent:" << result;
    m_drawingNotSent = true;
    TypedText::markNotSent(this, TypedText::drawingNotSentMessage());
}

void QScreenshareWhiteboard::clearSent(int result)
{
    // A clear that was sent lifts the mark first, and a failed one is recorded by drawingSent
    // below.
    if (result == 0 && m_drawingNotSent) {
        // Every layer is empty again: what the others missed is gone.
        m_drawingNotSent = false;
        TypedText::unmarkNotSent(this);
    }
    drawingSent(result);
}

void QScreenshareWhiteboard::onColor(const QString &color)
{
    // In eraser mode a colour from the palette is ignored, so the eraser colour stays in
    // m_colorName.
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
    // The size goes out as width x height, as in "1920x1080", for the userjid given;
    // showLocalAnnotate passes an empty one.
    const std::string size = QString("%1x%2").arg(width()).arg(height()).toStdString();
    drawingSent(g_interface->SendAnnotate("create", size, "", userjid));
}

void QScreenshareWhiteboard::slotAnnotateGetInit(std::string userjid)
{
    // A replay request marks this as the sharer's layer, which lets its mouse draw.
    m_localInput = true;
    // Coalesced per participant and sent a slice at a time, as the link
    // takes it: a participant who asks in a loop costs neither the link nor
    // the window.
    m_replay->request(userjid);
}

void QScreenshareWhiteboard::slotRequesterLeft(std::string userjid)
{
    // A participant who left gets no further slices.
    m_replay->forget(userjid);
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
    // No stroke in text mode, without a press, or for a user who is not moderator at this moment.
    if (!m_localInput || m_workMode == 1 || !m_pressed || !ConferenceActions::userIsModerator()) {
        return;
    }
    const QPoint point = event->pos();
    if (m_workMode == 3) {
        // The eraser removes the lines under the point here and also sends its own movement as an
        // eraser stroke.
        eraseAt(point);
        drawingSent(g_interface->SendAnnotate("message", DrawMessage::kAnnotate,
                                              DrawMessage::strokeBody(m_lastPoint, point, DrawMessage::kEraserColor,
                                                                      m_penSize, false),
                                              ""));
    } else {
        // Each move adds one segment from the last point: moves to (10,10) then (14,12) give the
        // segment (10,10) to (14,12), drawn, sent and kept for replays.
        m_scene->addLine(QLineF(m_lastPoint, point), m_pen);
        drawingSent(
            g_interface->SendAnnotate("message", DrawMessage::kAnnotate,
                                      DrawMessage::strokeBody(m_lastPoint, point, m_colorName, m_penSize, false), ""));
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
    // Lines are hit by their shape, pen width included, and scene coordinates equal layer
    // coordinates.
    const QList<QGraphicsItem *> under = m_scene->items(QPointF(point), Qt::IntersectsItemShape, Qt::DescendingOrder,
                                                        QTransform());
    for (QGraphicsItem *found : under) {
        auto *line = qgraphicsitem_cast<QGraphicsLineItem *>(found);
        if (line == nullptr) {
            continue; // texts stay
        }
        const QLineF segment = line->line();
        // The ends are cut back to whole pixels, as the kept items store them, so forgetLine finds
        // the match.
        const QPoint start(static_cast<int>(segment.x1()), static_cast<int>(segment.y1()));
        const QPoint end(static_cast<int>(segment.x2()), static_cast<int>(segment.y2()));
        m_scene->removeItem(line);
        delete line;
        // Each removed segment is sent as an eraser stroke at the current pen size.
        forgetLine(start, end);
        drawingSent(
            g_interface->SendAnnotate("message", DrawMessage::kAnnotate,
                                      DrawMessage::strokeBody(start, end, DrawMessage::kEraserColor, m_penSize, false),
                                      ""));
    }
}

void QScreenshareWhiteboard::forgetLine(QPoint start, QPoint end)
{
    // A line matches in either direction, and only the first match is forgotten.
    auto found = std::find_if(m_items.begin(), m_items.end(), [&](const DrawMessage::whiteboard_item &item) {
        return item.type == DrawMessage::kLineItem &&
               ((item.start == start && item.end == end) || (item.start == end && item.end == start));
    });
    if (found != m_items.end()) {
        // ReplaySender hears of the index before the erase shifts the items after it.
        m_replay->removed(static_cast<std::size_t>(found - m_items.begin()));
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
    // A non-empty text that TypedText::accept refuses is neither drawn nor sent; an empty Return
    // goes straight to the reset.
    if (!text.isEmpty() && !TypedText::accept(m_entry)) {
        return; // neither drawn here nor sent: the entry keeps it, marked
    }
    if (!text.isEmpty()) {
        const QPoint at = m_entry->pos();
        // The text is sent first, and drawn and kept for replays only once the send reports 0.
        const int result = g_interface->SendAnnotate("message", DrawMessage::kAnnotateText,
                                                     DrawMessage::textBody(at, text), "");
        if (result != 0) {
            // Not taken: neither drawn here nor kept for a replay; the entry
            // keeps it, marked.
            qDebug() << "annotation text not sent:" << result;
            TypedText::notSent(m_entry);
            return;
        }
        DrawMessage::whiteboard_item item;
        item.type = DrawMessage::kTextItem;
        item.start = at;
        item.text = text;
        m_items.push_back(item);
        auto *textItem = m_scene->addText(QString());
        textItem->setPlainText(text);
        QFont font = textItem->font();
        // The font is twice the pen size, pen 5 giving 10 points; paintOne uses the same rule with
        // the mapped pen size.
        font.setPointSize(2 * m_penSize);
        textItem->setFont(font);
        textItem->setPos(at);
    }
    // The entry is reset after an empty Return too.
    m_entry->reset();
}

void QScreenshareWhiteboard::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    // Nearly transparent, yet the sharer's layer takes the mouse everywhere.
    QPainter painter(this);
    // Alpha 1 of 255 is near enough invisible, yet no pixel of the layer is fully transparent.
    painter.fillRect(rect(), QColor(255, 255, 255, 1));
    // The border of the note on drawing that was not sent (a style sheet).
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void QScreenshareWhiteboard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The scene follows the layer's size so points keep mapping one to one.
    m_scene->setSceneRect(0, 0, width(), height());
    // What was received keeps its place on the shared picture.
    paintReceived();
}

// ---- received drawing --------------------------------------------------------------

std::optional<QScreenshareWhiteboard::Mapped> QScreenshareWhiteboard::mapRemotePoint(QPoint point, int penSize,
                                                                                     QSize layer, QSize sharer)
{
    // The sharer's picture is fitted into the area inside the insets, keeping its aspect and
    // centred, and the point is scaled into it.
    const int rw = sharer.width();
    const int rh = sharer.height();
    const float aw = static_cast<float>(layer.width() - kLeft - kRight);
    const float ah = static_cast<float>(layer.height() - kTop - kBottom);
    if (aw <= 0.0f || ah <= 0.0f || rw <= 0 || rh <= 0) {
        return std::nullopt;
    }
    const float r = aw / ah;
    // w1 widens the sharer's width to the area's aspect when the sharer is relatively taller; h1
    // is the height at that aspect, and both are made even.
    int w1 = std::max(rw, roundHalf(static_cast<float>(rh) * r));
    int h1 = roundHalf(static_cast<float>(w1) / r);
    w1 &= ~1;
    h1 &= ~1;
    bool fitWidth = w1 == rw && h1 == rh;
    // The width fits when widening added nothing, i.e. w1 is at most rw after the evening. A 1600
    // by 900 picture on an 816 by 600 layer (area 800 by 561) fits the width.
    if (!fitWidth) {
        fitWidth = roundHalf(static_cast<float>(w1 - rw) * 0.5f) == 0;
    }
    float sx = 0.0f;
    float sy = 0.0f;
    int offX = 0;
    int offY = 0;
    // Width fit: the full area width, a scaled height, bands above and below. In the example sx =
    // 0.5, mh = 450, sy = 0.5, offY = 56, so the point (400, 300) maps to (208, 237).
    if (fitWidth) {
        sx = aw / static_cast<float>(rw);
        const int mh = roundHalf(aw / (static_cast<float>(rw) / static_cast<float>(rh)));
        sy = static_cast<float>(mh) / static_cast<float>(rh);
        offY = roundHalf((ah - static_cast<float>(mh)) * 0.5f);
    } else {
        // Height fit: the full area height, bands left and right. A 1000 by 1000 picture in the
        // same area gives mw = 561 and offX = 120, so (0, 0) maps to (128, 31).
        const int mw = roundHalf((static_cast<float>(rw) / static_cast<float>(rh)) * ah);
        sx = static_cast<float>(mw) / static_cast<float>(rw);
        sy = ah / static_cast<float>(rh);
        offX = roundHalf((aw - static_cast<float>(mw)) * 0.5f);
    }
    Mapped out;
    // The pen shrinks with the vertical scale and never grows: pen 6 at sy 0.5 becomes 3.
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
        // Strokes are kept in the sharer's coordinates, so a new layer or sharer size repaints
        // them in their right place.
        Received line;
        line.start = start;
        line.end = end;
        line.color = colorOrBlack(penColor);
        line.penSize = penSize;
        receive(std::move(line));
        return;
    }
    // An erasing stroke uses only its end point, mapped, to erase one received item under it.
    const std::optional<Mapped> at = mapped(end, penSize);
    if (at) {
        eraseReceivedAt(at->point);
    }
}

void QScreenshareWhiteboard::slotDrawText(QPoint point, QString text)
{
    m_localInput = false;
    Received item;
    item.isText = true;
    item.start = point;
    // A received text takes the pen size of the last received drawing stroke.
    item.penSize = m_penSize;
    item.text = text;
    receive(std::move(item));
}

void QScreenshareWhiteboard::slotClear()
{
    m_localInput = false;
    // The items kept for replays are left alone; only the scene and what was received go.
    clearScene();
}

// ---- the picture of what was received --------------------------------------------

void QScreenshareWhiteboard::receive(Received item)
{
    // Past either limit, new items are dropped and one warning is logged until clearScene resets
    // the flag.
    if (m_received.size() >= kMaxReceived ||
        m_receivedText + static_cast<size_t>(item.text.size()) > kMaxReceivedText) {
        if (!m_receivedDropped) {
            qWarning() << "annotation layer: more than" << kMaxReceived << "items or" << kMaxReceivedText
                       << "text characters received; later ones are dropped until a clear";
            m_receivedDropped = true;
        }
        return;
    }
    // Text characters are counted so eraseReceivedAt can give them back.
    m_receivedText += static_cast<size_t>(item.text.size());
    m_received.push_back(std::move(item));
    paintReceived();
}

void QScreenshareWhiteboard::startPictureAgain()
{
    // Erased items are dropped so the fresh picture holds only live ones; indices shift, which is
    // why m_painted starts again at 0.
    m_received.erase(std::remove_if(m_received.begin(), m_received.end(),
                                    [](const Received &item) { return item.erased; }),
                     m_received.end());
    if (m_pictureItem != nullptr) {
        // The scene is told before the picture's bounds change.
        m_pictureItem->resizing();
    }
    // A new transparent image at the layer's size; an empty size leaves it null, and nothing is
    // painted then.
    m_picture = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    if (!m_picture.isNull()) {
        m_picture.fill(Qt::transparent);
    }
    m_painted = 0;
    m_repaintAll = false;
    if (m_pictureItem != nullptr) {
        m_pictureItem->update();
    }
}

void QScreenshareWhiteboard::paintReceived()
{
    // Without anything received no picture and no scene item are made.
    if (m_received.empty() && m_picture.isNull()) {
        return; // nothing received: no picture
    }
    if (m_picture.size() != size()) {
        startPictureAgain(); // the layer changed size: everything maps anew
    } else if (m_repaintAll) {
        // A full repaint is pending, so painting more onto the old picture would be wasted.
        return; // the next turn paints everything again
    }
    if (m_painted >= m_received.size() || m_picture.isNull()) {
        return;
    }
    if (m_pictureItem == nullptr) {
        m_pictureItem = new AnnotationPicture(&m_picture);
        m_scene->addItem(m_pictureItem);
    }
    // Painted as the view paints the scene's items.
    QPainter painter(&m_picture);
    // All hints are cleared, then the view's are set, so the picture looks as the scene's own
    // items would.
    painter.setRenderHints(painter.renderHints(), false);
    painter.setRenderHints(m_view->renderHints(), true);
    QRect dirty;
    // Painting stops once this turn's cost reaches kPaintPerTurn; the last item may overrun it,
    // and the rest waits for the next turn.
    while (m_painted < m_received.size() && m_paintedThisTurn < kPaintPerTurn) {
        Received &item = m_received[m_painted++];
        if (item.erased) {
            continue;
        }
        paintOne(painter, item);
        m_paintedThisTurn += paintCost(item);
        // Only the union of what was painted is updated on screen.
        dirty |= item.bounds;
    }
    painter.end();
    if (!dirty.isEmpty()) {
        m_pictureItem->update(dirty);
    }
    // The turn's share is counted afresh on the next turn, which also paints
    // what is left.
    if (!m_paintTimer->isActive()) {
        // Each paint schedules a turn, which resets the budget and paints what is left; with
        // nothing left, it returns at once.
        m_paintTimer->start();
    }
}

void QScreenshareWhiteboard::paintOne(QPainter &painter, Received &item)
{
    // An item that cannot be mapped keeps empty bounds: it costs only the overhead and cannot be
    // erased.
    item.bounds = QRect();
    if (!item.isText) {
        const std::optional<Mapped> from = mapped(item.start, item.penSize);
        const std::optional<Mapped> to = mapped(item.end, item.penSize);
        if (!from || !to) {
            return;
        }
        // The line is kept in layer coordinates for lineCovers.
        item.line = QLineF(from->point, to->point);
        painter.setPen(QPen(item.color, item.penSize, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(item.line);
        // Half the pen plus one pixel, for the round caps and the antialiased edge.
        const qreal reach = item.penSize / 2.0 + 1;
        item.bounds =
            QRectF(item.line.p1(), item.line.p2()).normalized().adjusted(-reach, -reach, reach, reach).toAlignedRect();
        return;
    }
    const std::optional<Mapped> at = mapped(item.start, item.penSize);
    if (!at) {
        return;
    }
    // Laid out and painted as a text item of the scene would be.
    m_textPainter->setPlainText(item.text);
    // The text is laid out by the shared item at twice the mapped pen size, at least 1 point, and
    // painted at the mapped point.
    QFont font = m_textPainter->font();
    font.setPointSize(std::max(1, 2 * at->penSize));
    m_textPainter->setFont(font);
    QStyleOptionGraphicsItem option;
    option.exposedRect = m_textPainter->boundingRect();
    painter.save();
    painter.translate(at->point);
    m_textPainter->paint(&painter, &option, nullptr);
    painter.restore();
    item.bounds = m_textPainter->boundingRect().translated(at->point).toAlignedRect();
}

qint64 QScreenshareWhiteboard::paintCost(const Received &item) const
{
    // An item that painted nothing costs only the overhead.
    if (item.bounds.isEmpty()) {
        return kPaintOverhead;
    }
    if (!item.isText) {
        // The stroke's own area, not its bounding box's.
        const qreal width = std::max(1, item.penSize);
        // A stroke costs about the pixels it covers: length 100 at pen 4 costs the overhead plus
        // 416.
        return kPaintOverhead + static_cast<qint64>((item.line.length() + width) * width);
    }
    // A text costs its area on the picture plus a share for each character.
    const QRect covered = item.bounds & m_picture.rect();
    return kPaintOverhead + static_cast<qint64>(covered.width()) * covered.height() +
           kPaintPerCharacter * item.text.size();
}

void QScreenshareWhiteboard::eraseReceivedAt(QPoint point)
{
    // Searched from the newest painted item back, so the topmost hit goes; items not yet painted
    // have no bounds and cannot be hit. At most one item goes per message.
    for (size_t i = m_painted; i-- > 0;) {
        Received &item = m_received[i];
        if (item.erased || !item.bounds.contains(point) ||
            (!item.isText && !lineCovers(item.line, item.penSize, point))) {
            continue;
        }
        // The erased text's characters go back to the text budget.
        m_receivedText -= static_cast<size_t>(item.text.size());
        item.erased = true;
        item.text.clear();
        // The picture is painted again from the first item on the next turn.
        m_repaintAll = true;
        if (!m_paintTimer->isActive()) {
            m_paintTimer->start();
        }
        return;
    }
}

void QScreenshareWhiteboard::onPaintTurn()
{
    // Each turn starts with its full painting budget.
    m_paintedThisTurn = 0;
    if (m_repaintAll) {
        startPictureAgain();
    }
    paintReceived();
}

void QScreenshareWhiteboard::clearScene()
{
    // clear also deletes the local lines and texts; m_items is emptied only by the palette's
    // clear.
    m_scene->clear(); // the picture's item too
    m_pictureItem = nullptr;
    m_received.clear();
    m_receivedText = 0;
    // After a clear, the next overflow logs its warning again.
    m_receivedDropped = false;
    m_picture = QImage();
    m_painted = 0;
    m_repaintAll = false;
}
