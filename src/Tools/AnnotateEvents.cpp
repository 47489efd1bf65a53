// Received annotation messages read into records (see AnnotateEvents.h).
// GUI thread only (pure functions).
#include "AnnotateEvents.h"

namespace AnnotateEvents {

namespace {

constexpr long kLargestSide = DrawMessage::kMaxCoordinate;

// The value of the leading digits of `text` from `from`; -1 past the bound.
long leadingNumber(const std::string &text, std::size_t from)
{
    long value = 0;
    // Stops at the first non-digit. No digits at all gives 0, which readSize rejects as a side.
    for (std::size_t i = from; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Checked after every digit, so a long run of digits returns -1 before long can overflow.
        if (value > kLargestSide) {
            return -1;
        }
    }
    return value;
}

bool contains(const std::string &text, const char *word)
{
    return text.find(word) != std::string::npos;
}

} // namespace

bool readSize(const std::string &text, int *width, int *height)
{
    // Only the first 'x' splits the text. The width is read from position 0 whatever lies between
    // its digits and the 'x', so "640px480" still gives 640 by 480.
    const std::size_t x = text.find('x');
    if (x == std::string::npos) {
        return false;
    }
    const long w = leadingNumber(text, 0);
    const long h = leadingNumber(text, x + 1);
    // Example: "640x480" gives 640 and 480. "x480" gives width 0, and "640x" gives height 0; both
    // return false with the outputs untouched.
    if (w <= 0 || h <= 0) {
        return false;
    }
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

Event read(const std::string &action, const std::string &data)
{
    Event event;
    // The action words are tested in this order, so an action containing several of them takes the
    // first match.
    if (contains(action, "create")) {
        if (readSize(data, &event.width, &event.height)) {
            event.kind = Kind::Create;
        }
        return event;
    }
    if (contains(action, "message")) {
        const DrawMessage::DrawRecord draw = DrawMessage::readDrawMessage(data, DrawMessage::Board::Annotate);
        if (draw.kind == DrawMessage::DrawKind::GetInit) {
            event.kind = Kind::GetInit;
            // GetInit returns without copying the drawing record.
            return event;
        }
        switch (draw.kind) {
        case DrawMessage::DrawKind::Stroke:
            event.kind = Kind::Stroke;
            break;
        case DrawMessage::DrawKind::Text:
            // A replayed text keeps its record in draw but has kind None, so the window ignores
            // it.
            event.kind = draw.replay ? Kind::None : Kind::Text;
            break;
        case DrawMessage::DrawKind::Clear:
            event.kind = Kind::Clear;
            break;
        // Other drawing kinds keep kind None but still carry the record.
        default:
            break;
        }
        event.draw = draw;
        return event;
    }
    if (contains(action, "destroy")) {
        event.kind = Kind::Destroy;
    }
    return event;
}

} // namespace AnnotateEvents
