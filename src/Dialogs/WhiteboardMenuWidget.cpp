// The annotation layer's palette (see WhiteboardMenuWidget.h).
#include "WhiteboardMenuWidget.h"

#include "IconHelper.h"
#include "QBaseWidget.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Builds a textless, auto-raised tool button capped at maxSide pixels square. NoFocus keeps a
// click from taking keyboard focus. The object name is what the style sheet selectors and button()
// look up.
QToolButton *toolButton(QWidget *parent, const char *name, int maxSide)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setMaximumSize(maxSide, maxSide);
    button->setText(QString());
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QFrame *separator(QWidget *parent, const char *name)
{
    auto *line = new QFrame(parent);
    line->setObjectName(name);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

WhiteboardMenuWidget::WhiteboardMenuWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName("WhiteboardMenuWidget");
    // Tool, frameless and stays-on-top together make the palette a separate borderless window that
    // floats above the layer.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Without this attribute a plain QWidget does not paint the QWidget#WhiteboardMenuWidget
    // background rule from the style sheet.
    setAttribute(Qt::WA_StyledBackground);
    setFixedSize(39, 501);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    layout->setContentsMargins(0, 9, 0, 20);

    // Tools.
    auto *tools = new QVBoxLayout();
    tools->setSpacing(10);
    // Each row gives an icon-font glyph drawn by IconHelper and the mode that sigWorkMode carries.
    // The modes 0 to 3 are clear, text, line and erase, in the same order as WhiteboardWidget's
    // Mode enum.
    const struct {
        const char *name;
        ushort glyph;
        int mode;
    } toolRows[] = {{"btnClear", 0xf016, 0}, {"btnText", 0xf031, 1}, {"btnLine", 0xf040, 2}, {"btnErase", 0xf12d, 3}};
    for (const auto &row : toolRows) {
        QToolButton *button = toolButton(this, row.name, 20);
        IconHelper::Instance()->setIcon(button, QChar(row.glyph), 12);
        // The mode is copied out because row refers into a local array that is gone once the
        // constructor returns, while the lambda lives as long as the connection.
        const int mode = row.mode;
        connect(button, &QToolButton::clicked, [this, mode] { emit sigWorkMode(mode); });
        tools->addWidget(button, 0, Qt::AlignHCenter);
    }
    layout->addLayout(tools);
    layout->addWidget(separator(this, "line"));

    // Colours.
    const struct {
        const char *name;
        const char *color;
    } colours[] = {{"btnRed", "#ff0000"},  {"btnBlue", "#00aaff"}, {"btnYellow", "#ffaa00"},  {"btnGreen", "#00aa00"},
                   {"btnPink", "#5500ff"}, {"btnGray", "#7a7a7a"}, {"btnBlack_1", "#00007f"}, {"btnBlack", "#000000"}};
    // One style sheet is built up across the loops below and applied once at the end. Each colour
    // swatch gets its own selector, for example "QToolButton#btnRed{background:#ff0000;}".
    QString style = "QWidget#WhiteboardMenuWidget{background:rgb(176, 176, 176);}\nQToolButton{border:none;}\n";
    for (const auto &row : colours) {
        QToolButton *button = toolButton(this, row.name, 16);
        style += QString("QToolButton#%1{background:%2;}\n").arg(row.name, row.color);
        // The colour is copied into a QString so the lambda owns it rather than pointing at the
        // local table.
        const QString color = row.color;
        connect(button, &QToolButton::clicked, [this, color] { emit sigColor(color); });
        layout->addWidget(button, 0, Qt::AlignHCenter);
    }
    layout->addWidget(separator(this, "line_2"));

    // Pen sizes: the two small dots sit in a 20 x 20 area that takes the
    // click as well.
    auto *sizes = new QVBoxLayout();
    sizes->setSpacing(6);
    sizes->setContentsMargins(0, 5, 0, 5);
    // A non-null area wraps the dot in a 20 x 20 clickable QBaseWidget. side is the dot's size
    // cap, radius is half of side so the dot draws round, and size is the value sigPenSize emits.
    // For example, btnXXL is a 16-pixel dot with radius 8 that emits 12.
    const struct {
        const char *area;
        const char *name;
        int side;
        int radius;
        int size;
    } penRows[] = {{"widgetX", "btnX", 4, 2, 4},
                   {"widgetXL", "btnXL", 8, 4, 8},
                   {nullptr, "btnXXL", 16, 8, 12},
                   {nullptr, "btnXXXL", 20, 10, 16}};
    for (const auto &row : penRows) {
        const int size = row.size;
        QToolButton *button = nullptr;
        if (row.area != nullptr) {
            auto *area = new QBaseWidget(this);
            area->setObjectName(row.area);
            area->setFixedSize(20, 20);
            auto *inner = new QHBoxLayout(area);
            inner->setContentsMargins(0, 0, 0, 0);
            button = toolButton(area, row.name, row.side);
            inner->addWidget(button, 0, Qt::AlignCenter);
            // Clicking the padding around a small dot sets the same pen size as clicking the dot
            // itself.
            connect(area, &QBaseWidget::sigClicked, [this, size] { emit sigPenSize(size); });
            sizes->addWidget(area, 0, Qt::AlignHCenter);
        } else {
            button = toolButton(this, row.name, row.side);
            // Only the largest dot is pinned at 20 x 20; the other dots are only capped by
            // toolButton's maximum size.
            if (row.side == 20) {
                button->setFixedSize(20, 20);
            }
            sizes->addWidget(button, 0, Qt::AlignHCenter);
        }
        // The two-step arg fills %1 with the name and %2 with the radius, for example
        // "QToolButton#btnX{background:black;border-radius:2px;}".
        style += QString("QToolButton#%1{background:black;border-radius:%2px;}\n").arg(row.name).arg(row.radius);
        connect(button, &QToolButton::clicked, [this, size] { emit sigPenSize(size); });
    }
    layout->addLayout(sizes);
    layout->addWidget(separator(this, "line_3"));

    // Exit.
    QToolButton *exit = toolButton(this, "btnExit", 20);
    exit->setIconSize(QSize(20, 20));
    IconHelper::Instance()->setIcon(exit, QChar(0xf08b), 18);
    connect(exit, &QToolButton::clicked, [this] { emit sigExit(); });
    layout->addWidget(exit, 0, Qt::AlignHCenter);

    // Set on the palette, these rules cascade to every child button, including the dots nested
    // inside the areas.
    setStyleSheet(style);
}

// findChild searches recursively, so the dots nested inside areas are found too. It returns null
// when no button has that name.
QToolButton *WhiteboardMenuWidget::button(const char *objectName) const
{
    return findChild<QToolButton *>(objectName);
}

// Only presses that reach the palette itself start a drag; presses taken by a button never arrive
// here.
void WhiteboardMenuWidget::mousePressEvent(QMouseEvent *event)
{
    m_dragging = true;
    m_lastGlobal = event->globalPos();
}

void WhiteboardMenuWidget::mouseReleaseEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
    m_dragging = false;
}

void WhiteboardMenuWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging) {
        return;
    }
    // The window moves by the global cursor shift since the last step. For example, a move from
    // (100,100) to (110,95) shifts it by (10,-5). Global coordinates are used because the window
    // moves under the cursor.
    move(pos() + event->globalPos() - m_lastGlobal);
    m_lastGlobal = event->globalPos();
}
