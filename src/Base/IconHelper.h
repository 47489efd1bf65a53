#pragma once

// Draws glyphs of the icon font (Font Awesome, ":/font/awesome") on labels
// and buttons. One object per process, a child of the application object.
// GUI thread only; its creation is serialised all the same.

#include <QChar>
#include <QFont>
#include <QObject>
#include <QString>

class QAbstractButton;
class QLabel;

class IconHelper : public QObject {
public:
    // The one IconHelper, created on the first call (a QApplication must exist).
    static IconHelper *Instance();

    // Sets the kept font's point size, gives the widget that font and makes
    // its text the one glyph.
    void setIcon(QLabel *label, QChar glyph, int pointSize = 10);
    void setIcon(QAbstractButton *button, QChar glyph, int pointSize = 10);
    // The same; a non-empty text follows the glyph after a blank.
    void setIcon(QAbstractButton *button, QChar glyph, const QString &text, int pointSize = 10);

    // A glyph button only as wide as its glyph in its font, with `margin`
    // pixels on each side (its own size hint adds two blanks of the icon
    // font and the style's margins), so that a narrow bar leaves its text
    // the room.
    static void fitToGlyph(QAbstractButton *button, int margin);

    // The icon font at the size of the last setIcon.
    QFont iconFont() const { return m_iconFont; }

private:
    explicit IconHelper(QObject *parent);
    ~IconHelper() override;

    QFont m_iconFont;
};
