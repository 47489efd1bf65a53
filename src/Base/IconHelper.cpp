// GUI thread (creation serialised by a mutex).
#include "IconHelper.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDebug>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>

#include <atomic>
#include <mutex>

namespace {
// Read without the lock on the fast path; the mutex guards only creation.
std::atomic<IconHelper *> s_instance{nullptr};
std::mutex s_instanceMutex;
} // namespace

IconHelper *IconHelper::Instance()
{
    // Double-checked creation: this acquire load pairs with the release store below, so a caller
    // that sees the pointer also sees the constructed font.
    IconHelper *helper = s_instance.load(std::memory_order_acquire);
    if (helper) {
        return helper;
    }
    std::lock_guard<std::mutex> lock(s_instanceMutex);
    // Checked again under the lock because another caller may have created the helper between the
    // first load and the lock; relaxed is enough because the mutex orders it.
    helper = s_instance.load(std::memory_order_relaxed);
    if (!helper) {
        // Parented to qApp, so the application object deletes it; qApp must already exist when
        // Instance() is first called.
        helper = new IconHelper(qApp);
        s_instance.store(helper, std::memory_order_release);
    }
    return helper;
}

IconHelper::IconHelper(QObject *parent) : QObject(parent)
{
    // addApplicationFont returns -1 on failure, and the family list for -1 is then empty.
    const int id = QFontDatabase::addApplicationFont(":/font/awesome");
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        // The font is compiled in; this only happens in a broken build.
        qWarning() << "IconHelper: the icon font :/font/awesome cannot be registered";
        // Falls back to a family chosen by name, which draws the glyphs only if a font of that
        // name is installed.
        m_iconFont = QFont(QStringLiteral("FontAwesome"));
    } else {
        m_iconFont = QFont(families.first());
    }
}

IconHelper::~IconHelper()
{
    // Cleared on destruction, so a later Instance() builds a new helper instead of returning a
    // freed one.
    s_instance.store(nullptr, std::memory_order_release);
}

void IconHelper::setIcon(QLabel *label, QChar glyph, int pointSize)
{
    // The size is written into the one shared font, so iconFont() afterwards has the size of the
    // latest call; the widget keeps its own copy through setFont.
    m_iconFont.setPointSize(pointSize);
    label->setFont(m_iconFont);
    label->setText(glyph);
}

void IconHelper::setIcon(QAbstractButton *button, QChar glyph, int pointSize)
{
    m_iconFont.setPointSize(pointSize);
    button->setFont(m_iconFont);
    button->setText(glyph);
}

void IconHelper::fitToGlyph(QAbstractButton *button, int margin)
{
    // Only the width is fixed; for example, a glyph 14 pixels wide with margin 3 gives a button 20
    // pixels wide.
    button->setFixedWidth(QFontMetrics(button->font()).horizontalAdvance(button->text()) + 2 * margin);
}

void IconHelper::setIcon(QAbstractButton *button, QChar glyph, const QString &text, int pointSize)
{
    setIcon(button, glyph, pointSize);
    if (!text.isEmpty()) {
        // Appended to the glyph that the call above has just set, so the order is glyph, blank,
        // text.
        button->setText(button->text() + QLatin1Char(' ') + text);
    }
}
