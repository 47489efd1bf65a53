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
#pragma once

#include "DrawMessage.h"
#include "WhiteboardMenuWidget.h"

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

class QGraphicsScene;
class QGraphicsView;
class QWhiteboardLineEdit;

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
    QSize sharerSize() const { return m_sharerSize; }

signals:
    void sigAnnotateExit();

public slots:
    void slotAnnotateGetInit(std::string userjid);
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
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onWorkMode(int mode);
    void onColor(const QString &color);
    void onPenSize(int size);
    void setColor(const QString &color);
    void eraseAt(QPoint point);
    void forgetLine(QPoint start, QPoint end);
    void clearScene();
    std::optional<Mapped> mapped(QPoint point, int penSize) const;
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
    int m_workMode = 2;                                // 0 cleared, 1 text, 2 line, 3 erase
    int m_penSize = 8;                                 // local: the pen; received: the last stroke's, unscaled
    QString m_colorName = "#000000";                   // "#ffffff": the eraser
    bool m_pressed = false;
    bool m_localInput = true; // off after a received stroke, text or clear; on after a replay request
    QPoint m_lastPoint;
    QPen m_pen;
    QSize m_sharerSize; // the sharer's layer size (a viewer's layer)
    bool m_viewer = false;
    QPointer<QWidget> m_viewerParent;  // not owned; the conference window
    std::vector<Kept> m_keptAbove;     // the palette first
    QPointer<QWindow> m_watchedWindow; // the layer's QWindow, watched for its expose
    bool m_shapeOnExpose = false;      // a viewer's input shape is applied again when it is on screen
};
