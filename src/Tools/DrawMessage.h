#pragma once

// The bodies of drawing messages, shared by the whiteboard and the annotation
// overlay: pure functions that write the JSON body the facade sends with a
// type word, and read the JSON text a receiver gets back. No state; GUI
// thread only (plain Qt values, no Qt objects).
//
// Sending: SendWhiteboard("message", type, body) or SendAnnotate("message",
// type, body, to), with a type word below and a body from strokeBody or
// textBody (or an empty body for a clear and "getInit"). A body is a compact
// JSON object (no blanks, keys in sorted order):
//   stroke  {"mouse":[[x1,y1],[x2,y2]],"penColor":C,"penSize":N,"penType":T}
//   text    {"mouse":[x,y],"text":S}
// A stroke whose colour name is "#ffffff" is an eraser stroke: its "penColor"
// is "rgba(255,255,255,1.0)" and its "penType" "destination-out" when sent
// live, "destination-over" when sent in a replay; any other stroke is
// "source-over" with its colour name.
//
// Receiving: the data of a "message" action is the object {"message":BODY,
// "type":WORD} ({"type":WORD} without a body: a clear arrives without its
// blank, as "ClearWhiteboard" or "ClearAnnotate"). readDrawMessage turns it
// into a DrawRecord:
// - the type word is compared case-sensitively, as a whole;
// - a stroke ("Whiteboard" / "Annotate", or "init") and a text
//   ("Whiteboard Text" / "Annotate Text", or "init Text") need an object
//   under "message"; a missing "mouse" gives (0, 0), a missing "penType",
//   "penColor" or "text" an empty text, a missing "penSize" 8;
// - numbers are read as integers: one that is not a whole number (a
//   fraction, a text) reads as 0; only the first two numbers of a point are
//   read;
// - bounds: a coordinate beyond +-65535 or a text longer than 1000
//   characters makes the message Ignored; a pen size is kept within 1..64.
// Anything else (no JSON object, no text "type", another word, a stroke or
// text without an object body) is Ignored. A received stroke draws when its
// pen type contains "source" (case-sensitive) and erases otherwise
// (strokeDraws).

#include <QPoint>
#include <QString>

#include <string>

namespace DrawMessage {

// Type words given to the facade.
extern const char kWhiteboard[];      // "Whiteboard": a live stroke on the whiteboard
extern const char kWhiteboardText[];  // "Whiteboard Text"
extern const char kClearWhiteboard[]; // "Clear Whiteboard" (arrives as "ClearWhiteboard")
extern const char kAnnotate[];        // "Annotate": a live stroke on the annotation overlay
extern const char kAnnotateText[];    // "Annotate Text"
extern const char kClearAnnotate[];   // "Clear Annotate" (arrives as "ClearAnnotate")
extern const char kInit[];            // "init": a replayed stroke (both)
extern const char kInitText[];        // "init Text": a replayed text (both)
extern const char kGetInit[];         // "getInit": a latecomer asks for a replay

// The colour name of the eraser, and what an eraser stroke carries instead.
extern const char kEraserColor[];    // "#ffffff"
extern const char kEraserPenColor[]; // "rgba(255,255,255,1.0)"

// Limits a received message is held to.
constexpr int kMaxCoordinate = 65535;
constexpr int kMaxTextLength = 1000;
constexpr int kMinPenSize = 1;
constexpr int kMaxPenSize = 64;
constexpr int kDefaultPenSize = 8;

// The stroke body of the segment start-end drawn with the colour name and
// pen size; `replay` chooses the eraser's replayed pen type.
std::string strokeBody(QPoint start, QPoint end, const QString &colorName, int penSize, bool replay);

// The text body of a text whose top-left corner is at `point`.
std::string textBody(QPoint point, const QString &text);

// One drawn item that a board keeps for a replay, in drawing order.
struct whiteboard_item {
    int type = 0;     // kLineItem or kTextItem
    QPoint start;     // line: segment start; text: top-left corner
    QPoint end;       // line: segment end; text: (0, 0)
    QString penColor; // line: the colour name at the time ("#ffffff" for the eraser); text: empty
    QString text;     // text: the typed text; line: empty
    int penSize = 0;  // line: the pen size at the time; text: 0
};
constexpr int kTextItem = 1;
constexpr int kLineItem = 2;

// What a replay sends for one item: "init" with the replayed stroke body for
// a line, "init Text" with the text body for a text.
struct ReplayMessage {
    const char *type;
    std::string body;
};
ReplayMessage replayMessage(const whiteboard_item &item);

// Which receiver a message is read for: the whiteboard's words or the
// annotation overlay's ("init", "init Text" and "getInit" are shared).
enum class Board { Whiteboard, Annotate };

enum class DrawKind { Ignored, Stroke, Text, Clear, GetInit };

struct DrawRecord {
    DrawKind kind = DrawKind::Ignored;
    bool replay = false;           // "init" or "init Text"
    QPoint start;                  // stroke: segment start; text: top-left corner
    QPoint end;                    // stroke: segment end
    QString penType;               // stroke
    QString penColor;              // stroke
    int penSize = kDefaultPenSize; // stroke, within kMinPenSize..kMaxPenSize
    QString text;                  // text
};

// Reads the data of a received "message" action (UTF-8 JSON).
DrawRecord readDrawMessage(const std::string &data, Board board);

// True when a received stroke draws with its colour, false when it erases.
bool strokeDraws(const QString &penType);

} // namespace DrawMessage
