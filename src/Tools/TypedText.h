#pragma once

// The user's own text that goes into a stanza or a meeting (chat, nicknames,
// meeting subjects and passwords, whiteboard texts, dial texts, server and
// account names) may hold only what XML allows, and a single-line value
// (everything but a chat message) no control character either: the
// libraries refuse to send such values (a nickname with a line break cannot
// join a room, a password with a tab cannot dial), and a refusal deep down
// would lose the text in silence or leave a half-done meeting. A chat
// message is bounded too: every receiver cuts a longer one. So it is judged
// where it is typed. A watched field shows at once, whether the text was typed,
// pasted or set by the program, that it cannot go: a red border and a
// tooltip that names the character, in the interface language. When the
// user sends, the window asks accept(), which says no for such a text and
// shows the reason in a message box; the window then sends nothing and the
// text stays as typed.
//
// The pure functions: any thread. watch() and accept(): GUI thread.

#include <QString>

class QLineEdit;
class QTextEdit;
class QWidget;

namespace TypedText {

// The index (in UTF-16 units) of the first character of `text` that cannot
// go into a stanza, or -1 when there is none: a character outside XML's set
// (U+0000, U+0001, U+FFFE, U+FFFF, ...), or a lone surrogate, which would
// reach the libraries as "?" (Qt's UTF-8 for it). Judged on the UTF-16 text
// for that reason.
int firstUnsendable(const QString &text);

inline bool isSendable(const QString &text)
{
    return firstUnsendable(text) < 0;
}

// What kind of field a text is typed into. A multi-line field (the chat
// box) takes line breaks and tabs; a single-line field (a line edit) refuses
// every character that breaks a line too: C0 (line breaks and tabs among
// them), DEL and C1, and the line and paragraph separators U+2028 and
// U+2029, which no single-line value may carry.
enum class Field { MultiLine, SingleLine };

// The index of the first character of `text` that a field of that kind
// refuses, or -1 when there is none.
int firstRefused(const QString &text, Field field);

// The number of characters (code points) of `text`; a lone surrogate counts
// as one.
int characterCount(const QString &text);

// The character at `at` named for a message: "U+FFFE", "U+D800".
QString characterName(const QString &text, int at);

// The reason shown for a text that a field of that kind refuses, naming its
// first such character (translated, context "TypedText"). Empty for a text
// that may go.
QString refusalMessage(const QString &text, Field field = Field::MultiLine);

// The reason shown for a text of `characters` characters in a field that
// takes at most `limit`.
QString tooLongMessage(int characters, int limit);

// How a single-line field's text is used: as it stands, or trimmed of
// blanks at both ends first (QString::trimmed(): a server, an account, a
// password, a dial). A trimmed field judges the trimmed text: a line break
// or a tab that a copied password brings at its end is dropped, not
// refused; one inside still is.
enum class Use { AsTyped, Trimmed };

// Watches `edit`: on every change of its text, `frame` (the widget that
// draws the field's border; `edit` itself when null) is marked or unmarked.
// The mark adds a red border to the frame's own style sheet and sets its
// tooltip to the reason; unmarking puts both back as they were. The watch is
// a child of the frame and lives as long as it. A line edit is judged as a
// single-line field, by the text it uses; a text edit as a multi-line one,
// and refused over `maxCharacters` characters (0: no bound). Each change
// costs a pass over the text, nothing more.
void watch(QLineEdit *edit, QWidget *frame = nullptr, Use use = Use::AsTyped);
void watch(QTextEdit *edit, int maxCharacters = 0);

// A digits-only field (a meeting or room number, a meeting password, a
// number of videos). digitsOnly() makes `edit` one: typing takes digits
// only, and no more than `maxDigits` characters (0: no bound), as before,
// but a paste (a drop, a middle click: more than one character at once)
// that holds something else, or more, is kept whole as pasted, so that the
// user can mend it, a number copied with its line breaks or tabs
// ("90\n00\t001", "90\r\n00\t001") among them. `frame` (`edit` when
// null) is then marked as a watched field is, its tooltip names the first
// character that is not a digit (else the bound), and accept() refuses it
// with that reason. A paste of one character that is not a digit is refused
// as a typed one. The text is judged as the field uses it (a trimmed field:
// blanks at its ends count for nothing). The bound is kept here, not as the
// edit's maximum length, which would cut a paste. firstNotDigit() is the
// index of that character in `text`, or -1; digitsMessage() the reason
// (empty for at most `maxDigits` digits alone).
int firstNotDigit(const QString &text);
QString digitsMessage(const QString &text, int maxDigits = 0);
void digitsOnly(QLineEdit *edit, QWidget *frame = nullptr, Use use = Use::AsTyped, int maxDigits = 0);

// At sending: true when the text of the field watched through `frame` may
// go (by the field's kind and bound). Otherwise the field stays marked, a message box (no Cancel) gives the
// reason, and the caller sends nothing and leaves the text alone. A frame
// without a watch is accepted.
bool accept(QWidget *frame);

// Whether `frame` carries the mark now.
bool isMarked(const QWidget *frame);

// What the link did not take. The facade refuses a send at once when the
// signalling connection cannot take it (not connected, its queue full), and
// what the user sent must not then vanish in silence: a typed text stays in
// its field, and the field says so the way it shows a character that cannot
// be sent. notSent() marks the field (red border, notSentMessage() as its
// tooltip) and shows that message in a message box (no Cancel); the caller
// leaves the text as it is. The mark stays while the field holds text,
// however it is edited; it goes when the field is emptied (a text that went
// is cleared from it, or the user gave the text up). A character that
// cannot be sent, or a text too long, names itself in the tooltip first.
QString notSentMessage();
void notSent(QWidget *frame);

// The same mark with the caller's reason, without a message box and without
// a text: for a drawing surface whose strokes the link did not take (they
// come many a second, and stay drawn). It stays until unmarkNotSent().
QString drawingNotSentMessage();
void markNotSent(QWidget *frame, const QString &reason);
void unmarkNotSent(QWidget *frame);

} // namespace TypedText
