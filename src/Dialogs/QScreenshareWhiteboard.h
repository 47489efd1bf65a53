// The annotation layer over a shared screen. The sharer's layer lies over
// the shared screen or window with its tool palette: what the moderator
// draws there is sent to the room as drawing messages. A viewer's layer
// lies over the conference window's master video and draws what the sharer
// sent, mapped from the sharer's layer size onto the picture. A frameless,
// translucent top-level window that owns its palette and scene.
//
// Stacking on a desktop with a window manager: the sharer's layer stays on
// top of every other program's windows, and the windows that control it
// (its palette, and what keepAbove names: the control bar) stay above it
// however often it is clicked. A viewer's layer only shows: it takes no
// input at all (an empty input shape, also on the frame the window manager
// puts round it) and stands just above the conference window, never above
// the program's dialogs. Lives on the GUI thread.
//
// What a viewer's layer receives is kept in the sharer's coordinates and
// painted, in arrival order, into one picture that the scene shows as a
// single item, so neither painting a new stroke nor showing the layer costs
// more for what is on it already. When the layer changes size (the master
// area did) or a received eraser takes an item away, the picture is painted
// again from what was kept, a bounded share (in pixels painted) per turn of
// the event loop.
//
// What the link did not take is never dropped in silence: a text stays in
// the entry, marked, and is neither drawn nor kept for a replay; a stroke,
// erasure, clear or announcement stays as drawn, and the sharer's
// layer is marked (red border, a tooltip that says the others may not see
// it) until a clear that the link took has emptied every layer. Nothing is
// sent again. A replay is sent as the link takes it (ReplaySender): what
// the link refuses for its bound is sent again once it has room.
#pragma once

#include "DrawMessage.h"
#include "WhiteboardMenuWidget.h"

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QPen>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>
#include <QWindow>

#include <optional>
#include <string>
#include <vector>

class AnnotationPicture;
class QGraphicsScene;
class QGraphicsTextItem;
class QGraphicsView;
class QTimer;
class QWhiteboardLineEdit;
class ReplaySender;

class QScreenshareWhiteboard : public QWidget {
    Q_OBJECT

public:
    explicit QScreenshareWhiteboard(QWidget *parent = nullptr);
    ~QScreenshareWhiteboard() override;

    // The sharer: covers the shared window (windowId, through the capture
    // library) or the shared screen (g_shareScreenId when windowId is 0),
    // announces its size to the room when sendCreate, and shows its palette.
    void showLocalAnnotate(int windowId, bool sendCreate);
    // A viewer: keeps the sharer's layer size, covers rect, hides the
    // palette and lets the mouse through; placeRemoteAnnotate does all but
    // show it.
    void showRemoteAnnotate(QRect rect, int width, int height);
    void placeRemoteAnnotate(QRect rect, int width, int height);
    // The window a viewer's layer stands on (transient for it).
    void setViewerParent(QWidget *window);
    // Keeps `window` above the sharer's layer while the layer shows (its
    // palette always is); it gets back its former relation when the layer
    // hides or goes.
    void keepAbove(QWidget *window);

    // A point of the sharer's layer (sharer width x height) on a layer of
    // `layer` size whose picture area leaves 8 px left and right, 31 px at
    // the top and 8 px at the bottom, where the picture is letterboxed; and
    // the pen size shrunk with the picture. Single-precision arithmetic in a
    // fixed order, so every receiver maps alike. Nothing for an empty
    // picture area or sharer size.
    struct Mapped {
        QPoint point;
        int penSize = 0;
    };
    static std::optional<Mapped> mapRemotePoint(QPoint point, int penSize, QSize layer, QSize sharer);

    // Read by tests and the screenshot scenes.
    WhiteboardMenuWidget *palette() const { return m_palette.data(); }
    QGraphicsScene *scene() const { return m_scene; }
    QWhiteboardLineEdit *entry() const { return m_entry; }
    const std::vector<DrawMessage::whiteboard_item> &items() const { return m_items; }
    int workMode() const { return m_workMode; }
    int penSize() const { return m_penSize; }
    QString colorName() const { return m_colorName; }
    bool acceptsLocalInput() const { return m_localInput; }
    // Some message of the sharer's layer was not taken since the last clear that was.
    bool drawingNotSent() const { return m_drawingNotSent; }
    QSize sharerSize() const { return m_sharerSize; }
    // One received item, in the sharer's coordinates, and where it was
    // painted at the layer's present size.
    struct Received {
        bool isText = false;
        QPoint start;    // a line's start; a text's top-left corner
        QPoint end;      // a line's end
        QColor color;    // a line's
        int penSize = 0; // a line's width; for a text, the pen size it came with (unmapped)
        QString text;
        QLineF line;         // the line as painted
        QRect bounds;        // what it covers in the picture; empty until painted
        bool erased = false; // taken away; gone when the picture is started again
    };
    // What was received and kept, and how much of it the picture holds.
    const std::vector<Received> &received() const { return m_received; }
    int receivedCount() const { return static_cast<int>(m_received.size()); }
    int paintedCount() const { return static_cast<int>(m_painted); }
    const QImage &picture() const { return m_picture; }

    // What one turn of the event loop paints of the received items, in
    // pixels covered: each item counts the area it covers, kPaintOverhead
    // more, and a text kPaintPerCharacter more for each character it lays
    // out (the painting stops once the share is used; what is left waits
    // for the next turn). Then the items and the text characters a layer
    // keeps until the next clear (further ones are dropped).
    static constexpr qint64 kPaintPerTurn = 256 * 1024;
    static constexpr qint64 kPaintOverhead = 256;
    static constexpr qint64 kPaintPerCharacter = 64;
    static constexpr size_t kMaxReceived = 50000;
    static constexpr size_t kMaxReceivedText = 1000000;

signals:
    void sigAnnotateExit();

public slots:
    void slotAnnotateGetInit(std::string userjid);
    // A participant left the room: what is still to be replayed to her goes.
    void slotRequesterLeft(std::string userjid);
    void slotCreateAnnotate(std::string userjid);
    void slotDrawLine(QPoint start, QPoint end, QString penType, QString penColor, int penSize);
    void slotDrawText(QPoint point, QString text);
    void slotClear();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onWorkMode(int mode);
    void onColor(const QString &color);
    void onPenSize(int size);
    // Marks the layer when a drawing message was not taken; a clear that was
    // takes the mark away.
    void drawingSent(int result);
    void clearSent(int result);
    void setColor(const QString &color);
    void eraseAt(QPoint point);
    void forgetLine(QPoint start, QPoint end);
    void clearScene();
    std::optional<Mapped> mapped(QPoint point, int penSize) const;
    void receive(Received item);
    // Paints what waits, in order, within this turn's share; a picture of
    // another size than the layer's is started again.
    void paintReceived();
    void paintOne(QPainter &painter, Received &item);
    // What painting it counted against the turn's share (kPaintPerTurn).
    qint64 paintCost(const Received &item) const;
    // An empty picture of the layer's size, to be painted from the first item.
    void startPictureAgain();
    // Takes away the topmost painted item whose shape holds the point.
    void eraseReceivedAt(QPoint point);
    void onPaintTurn();
    // The window flags of each role; a change re-creates the native window.
    void setRole(bool viewer);
    // The windows kept above: made transient for the layer (and raised), or
    // given back their former relation.
    void assertKeptAbove();
    void releaseKeptAbove();

    struct Kept {
        QPointer<QWidget> window;
        QPointer<QWindow> before; // its transient parent before the layer's
        bool active = false;
    };

    QGraphicsView *m_view = nullptr;        // child
    QGraphicsScene *m_scene = nullptr;      // owned
    QWhiteboardLineEdit *m_entry = nullptr; // child
    // Owned, no parent; held weakly, since a host that closes and deletes
    // every top-level window may delete it first.
    QPointer<WhiteboardMenuWidget> m_palette;
    std::vector<DrawMessage::whiteboard_item> m_items; // replay list, in drawing order
    ReplaySender *m_replay = nullptr;                  // child; sends the replays of m_items
    int m_workMode = 2;                                // 0 cleared, 1 text, 2 line, 3 erase
    int m_penSize = 8;                                 // local: the pen; received: the last stroke's, unscaled
    QString m_colorName = "#000000";                   // "#ffffff": the eraser
    bool m_pressed = false;
    bool m_localInput = true; // off after a received stroke, text or clear; on after a replay request
    bool m_drawingNotSent = false;
    QPoint m_lastPoint;
    QPen m_pen;
    QSize m_sharerSize; // the sharer's layer size (a viewer's layer)
    // A viewer's drawing: received items in arrival order, the picture the
    // first m_painted of them are painted into, and the scene item that
    // shows it (owned by the scene; null until something is painted).
    std::vector<Received> m_received;
    size_t m_receivedText = 0; // characters of the kept texts
    bool m_receivedDropped = false;
    QImage m_picture;
    size_t m_painted = 0;
    bool m_repaintAll = false;    // started again from the first item on the next turn
    qint64 m_paintedThisTurn = 0; // pixels, as kPaintPerTurn counts them
    AnnotationPicture *m_pictureItem = nullptr;
    QGraphicsTextItem *m_textPainter = nullptr; // owned; lays out and paints received texts
    QTimer *m_paintTimer = nullptr;             // child, single shot, 0 ms
    bool m_viewer = false;
    QPointer<QWidget> m_viewerParent;  // not owned; the conference window
    std::vector<Kept> m_keptAbove;     // the palette first
    QPointer<QWindow> m_watchedWindow; // the layer's QWindow, watched for its expose
    bool m_shapeOnExpose = false;      // a viewer's input shape is applied again when it is on screen
};
