// GUI thread only (pure functions).
#include "DrawMessage.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include <algorithm>
#include <cmath>

namespace DrawMessage {

// These are the "type" words of draw messages. The init pair carries replayed items and is read as
// a stroke or text of whichever board is asked for.
const char kWhiteboard[] = "Whiteboard";
const char kWhiteboardText[] = "Whiteboard Text";
const char kClearWhiteboard[] = "Clear Whiteboard";
const char kAnnotate[] = "Annotate";
const char kAnnotateText[] = "Annotate Text";
const char kClearAnnotate[] = "Clear Annotate";
const char kInit[] = "init";
const char kInitText[] = "init Text";
const char kGetInit[] = "getInit";
const char kEraserColor[] = "#ffffff";
const char kEraserPenColor[] = "rgba(255,255,255,1.0)";

namespace {

QJsonArray pointArray(QPoint point)
{
    return QJsonArray{point.x(), point.y()};
}

std::string compact(const QJsonObject &body)
{
    // QJsonObject keeps its keys sorted; Compact writes no blanks.
    return QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString();
}

// A JSON number as an integer: a whole number as it is, anything else 0.
// `inRange` turns false for a whole number beyond the coordinate bound.
int wholeNumber(const QJsonValue &value, bool &inRange)
{
    // Strings, fractions, NaN and infinities read as 0 and leave inRange as it is; only a whole
    // number beyond kMaxCoordinate clears it. For example, 12.5 gives 0 and the message is kept.
    if (!value.isDouble()) {
        return 0;
    }
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::floor(number) != number) {
        return 0;
    }
    if (std::fabs(number) > kMaxCoordinate) {
        inRange = false;
        return 0;
    }
    return static_cast<int>(number);
}

// The first two numbers of a point array; (0, 0) when it is none.
QPoint readPoint(const QJsonValue &value, bool &inRange)
{
    const QJsonArray array = value.toArray();
    // A missing array or element reads as an undefined value, which wholeNumber() turns into 0.
    return QPoint(wholeNumber(array.at(0), inRange), wholeNumber(array.at(1), inRange));
}

// An absent penSize means the default. A present but unusable one (a string, 3.5) becomes 0 and is
// then raised to kMinPenSize. The double is clamped before the cast, since a huge value such as
// 1e12 would not fit an int.
int readPenSize(const QJsonObject &body)
{
    if (!body.contains("penSize")) {
        return kDefaultPenSize;
    }
    const QJsonValue value = body.value("penSize");
    int size = 0;
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (std::isfinite(number) && std::floor(number) == number) {
            size = static_cast<int>(std::clamp<double>(number, kMinPenSize, kMaxPenSize));
        }
    }
    return std::clamp(size, kMinPenSize, kMaxPenSize);
}

} // namespace

std::string strokeBody(QPoint start, QPoint end, const QString &colorName, int penSize, bool replay)
{
    // The eraser is recognised only by the exact name "#ffffff". It is sent as opaque white with a
    // destination pen type: "destination-out" live and "destination-over" when replayed.
    const bool eraser = colorName == QLatin1String(kEraserColor);
    QJsonObject body;
    body.insert("mouse", QJsonArray{pointArray(start), pointArray(end)});
    body.insert("penColor", eraser ? QString::fromLatin1(kEraserPenColor) : colorName);
    body.insert("penSize", penSize);
    body.insert("penType", !eraser ? "source-over" : (replay ? "destination-over" : "destination-out"));
    return compact(body);
}

std::string textBody(QPoint point, const QString &text)
{
    QJsonObject body;
    body.insert("mouse", pointArray(point));
    body.insert("text", text);
    return compact(body);
}

ReplayMessage replayMessage(const whiteboard_item &item)
{
    // Items of kTextItem go out as "init Text" with their start point and text; every other item
    // goes out as an "init" stroke with the replay pen type.
    if (item.type == kTextItem) {
        return {kInitText, textBody(item.start, item.text)};
    }
    return {kInit, strokeBody(item.start, item.end, item.penColor, item.penSize, true)};
}

DrawRecord readDrawMessage(const std::string &data, Board board)
{
    DrawRecord record;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(data.data(), static_cast<int>(data.size())),
                                                           &error);
    // Every rejection returns the default-constructed record, so the caller cannot tell a parse
    // error from an unknown type.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return record;
    }
    const QJsonObject message = document.object();
    const QJsonValue typeValue = message.value("type");
    if (!typeValue.isString()) {
        return record;
    }
    const QString type = typeValue.toString();
    const bool whiteboard = board == Board::Whiteboard;
    const QString strokeWord = whiteboard ? kWhiteboard : kAnnotate;
    const QString textWord = whiteboard ? kWhiteboardText : kAnnotateText;
    // A clear is sent without a body and so arrives without its blank.
    const QString clearWord = QString(whiteboard ? kClearWhiteboard : kClearAnnotate).remove(QLatin1Char(' '));

    // getInit and the clear word need no "message" body and are checked before it is looked at.
    if (type == kGetInit) {
        record.kind = DrawKind::GetInit;
        return record;
    }
    if (type == clearWord) {
        record.kind = DrawKind::Clear;
        return record;
    }
    const bool stroke = type == strokeWord || type == kInit;
    const bool text = type == textWord || type == kInitText;
    if ((!stroke && !text) || !message.value("message").isObject()) {
        return record;
    }
    const QJsonObject body = message.value("message").toObject();
    bool inRange = true;
    // Fields are read into a second record so that a message rejected part way returns none of
    // them.
    DrawRecord read;
    read.replay = type == kInit || type == kInitText;
    if (stroke) {
        const QJsonArray mouse = body.value("mouse").toArray();
        read.start = readPoint(mouse.at(0), inRange);
        read.end = readPoint(mouse.at(1), inRange);
        read.penType = body.value("penType").toString();
        read.penColor = body.value("penColor").toString();
        read.penSize = readPenSize(body);
        read.kind = DrawKind::Stroke;
    } else {
        read.start = readPoint(body.value("mouse"), inRange);
        read.text = body.value("text").toString();
        // Over-long text rejects the whole message rather than being shortened.
        if (read.text.size() > kMaxTextLength) {
            return record;
        }
        read.kind = DrawKind::Text;
    }
    // One coordinate beyond the bound discards the whole message, not just that point.
    return inRange ? read : record;
}

bool strokeDraws(const QString &penType)
{
    // The match is case-sensitive: "source-over" draws, while neither destination pen type of the
    // eraser does.
    return penType.contains(QLatin1String("source"), Qt::CaseSensitive);
}

} // namespace DrawMessage
