#pragma once

// Shared pieces of the whiteboard suites: a facade that records every
// whiteboard send, and readers of what a board's scene holds.

#include "CGlobalInstance.h"
#include "CTavroCallback.h" // std::string as a signal argument
#include "FakeTavroInterface.h"
#include "WhiteboardWidget.h"

#include <QApplication>
#include <QColor>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QPen>

#include <algorithm>
#include <cstddef>
#include <ostream>

#include <string>
#include <vector>

namespace whiteboardtest {

struct Sent {
    std::string action;
    std::string type;
    std::string message;
    bool operator==(const Sent &other) const
    {
        return action == other.action && type == other.type && message == other.message;
    }
};

inline void PrintTo(const Sent &sent, std::ostream *out)
{
    *out << sent.action << "/" << sent.type << "/" << sent.message;
}

class WhiteboardFake : public FakeTavroInterface {
public:
    bool moderator = true;
    int result = 0;
    std::vector<Sent> sent;

    bool IsModerator() override { return moderator; }
    // A link that takes only what the test lets through: what was sent and
    // not yet taken, and the most that waited at once.
    std::size_t unsent = 0;
    std::size_t mostUnsent = 0;
    int SendWhiteboard(std::string action, std::string type, std::string message) override
    {
        sent.push_back({action, type, message});
        if (result == 0) {
            unsent += message.size() + type.size() + 200;
            mostUnsent = std::max(mostUnsent, unsent);
        }
        return result;
    }
    size_t UnsentBytes() override { return unsent; }
};

// A line of the scene as drawn: end points, colour name and width.
struct Line {
    QPointF start;
    QPointF end;
    QString color;
    int width;
};

inline std::vector<Line> lines(const WhiteboardWidget &board)
{
    std::vector<Line> out;
    // items() lists the topmost first: reversed, drawing order.
    const QList<QGraphicsItem *> items = board.scene()->items(Qt::AscendingOrder);
    for (QGraphicsItem *item : items) {
        if (auto *line = qgraphicsitem_cast<QGraphicsLineItem *>(item)) {
            out.push_back({line->line().p1(), line->line().p2(), line->pen().color().name(), line->pen().width()});
        }
    }
    return out;
}

inline std::vector<QGraphicsTextItem *> texts(const WhiteboardWidget &board)
{
    std::vector<QGraphicsTextItem *> out;
    for (QGraphicsItem *item : board.scene()->items(Qt::AscendingOrder)) {
        if (auto *text = qgraphicsitem_cast<QGraphicsTextItem *>(item)) {
            out.push_back(text);
        }
    }
    return out;
}

// The top-level whiteboards now alive (a closed receiving board is deleted
// from the event loop: those are let go first).
inline std::vector<WhiteboardWidget *> boards()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::vector<WhiteboardWidget *> out;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *board = qobject_cast<WhiteboardWidget *>(widget)) {
            out.push_back(board);
        }
    }
    return out;
}

} // namespace whiteboardtest
