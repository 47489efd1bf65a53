#pragma once

// The shared whiteboard: a frameless top-level window with a white 800 x 600
// drawing view. The moderator's board (canDraw true, opened by the control
// bar) has a tool palette (clear, text, line, eraser, colours, pen sizes,
// save): each stroke segment and each text is drawn at once, kept for a
// replay and sent to the room through the facade as a drawing message
// (DrawMessage.h). A receiving board (canDraw false, opened by the main
// window on a received "create") has no palette and draws what the main
// window hands it. Points travel in view coordinates, which are the scene's
// coordinates here.
//
// What the link did not take is never dropped in silence: a text stays in
// the entry, marked, and is neither drawn nor kept for a replay; a stroke
// or clear stays as drawn, and the drawing view is marked (red border, a
// tooltip that says the others may not see it) until a clear that the link
// took has emptied every board. Nothing is sent again. A replay is sent as
// the link takes it (ReplaySender): what the link refuses for its bound is
// sent again once it has room. GUI thread only.

#include <QPen>
#include <QPoint>
#include <QString>
#include <QWidget>

#include "DrawMessage.h"

class ReplaySender;

#include <functional>
#include <vector>

namespace Ui {
class WhiteboardWidget;
}

class QCloseEvent;
class QGraphicsScene;
class QKeyEvent;
class QPaintEvent;
class QTimer;
class QWhiteboardLineEdit;

class WhiteboardWidget : public QWidget {
    Q_OBJECT

public:
    // Work modes.
    enum { ModeCleared = 0, ModeText = 1, ModeLine = 2, ModeErase = 3 };

    // Requests for a replay that arrive within this time get one replay.
    static constexpr int kReplayWindowMs = 1000;

    explicit WhiteboardWidget(bool canDraw, QWidget *parent = nullptr);
    ~WhiteboardWidget() override;

    // The pen's colour by name ("#ffffff" is the eraser) and width.
    void setPenColor(const QString &colorName);
    void setPenSize(int size);

    // Grabs the whole window (palette included) into `path`, the format
    // following its suffix; false when it could not be written.
    bool saveTo(const QString &path);

    // Where slotSave asks for a file name: QFileDialog by default; an empty
    // answer saves nothing. Tests give their own.
    using SaveNameAsker = std::function<QString()>;
    static void setSaveNameAsker(SaveNameAsker asker);

    // State as it stands, for the windows that drive the board and for tests.
    bool canDraw() const { return m_canDraw; }
    int workMode() const { return m_workMode; }
    QString penColorName() const { return m_penColorName; }
    int penSize() const { return m_penSize; }
    QGraphicsScene *scene() const { return m_scene; }
    QWhiteboardLineEdit *entry() const { return m_entry; }
    const std::vector<DrawMessage::whiteboard_item> &items() const { return m_items; }
    Ui::WhiteboardWidget *form() const { return ui; }
    // Some drawing message was not taken since the last clear that was.
    bool drawingNotSent() const { return m_drawingNotSent; }

public slots:
    void slotMousePress(QPoint point);
    void slotMouseMove(QPoint point);
    void slotMouseRelease(QPoint point);
    // A received stroke: drawn with its colour when its pen type contains
    // "source", white otherwise.
    void slotDrawWhiteboard(QPoint start, QPoint end, QString penType, QString penColor, int penSize);
    // A text item with its top-left corner at the point.
    void slotTextWhiteboard(QPoint point, QString text);
    // Empties the board and the replay list. The moderator's board (the
    // palette's clear) tells the room; a receiving board, cleared by a
    // received clear, sends nothing on.
    void slotClearWhiteboard();
    // A participant asked for the drawing so far: the replay list goes to the
    // room once for every request burst (kReplayWindowMs), paced by what the
    // connection has taken (ReplaySender).
    void slotGetInit();
    void slotSave();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Marks the drawing view when a drawing message was not taken.
    void drawingSent(int result);
    void onLineTool();
    void onEraseTool();
    // The entry's top-left corner in view coordinates.
    QPoint entryViewPosition() const;

    Ui::WhiteboardWidget *ui; // owned
    bool m_canDraw;
    bool m_pressed = false;
    QGraphicsScene *m_scene = nullptr;      // owned
    QWhiteboardLineEdit *m_entry = nullptr; // child
    ReplaySender *m_replay = nullptr;       // child; sends the replays
    std::vector<DrawMessage::whiteboard_item> m_items;
    int m_workMode = ModeLine;
    QString m_penColorName = "#000000";
    int m_penSize = 8;
    QPoint m_lastPoint;
    QPen m_pen;
    bool m_drawingNotSent = false;
};
