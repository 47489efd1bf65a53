// GUI thread only.
#include "WhiteboardWidget.h"
#include "ResourceImages.h"
#include "ui_WhiteboardWidget.h"

#include "CGlobalInstance.h"
#include "Compositing.h"
#include "IconHelper.h"
#include "QWhiteboardLineEdit.h"
#include "ReplaySender.h"
#include "TypedText.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QIcon>
#include <QKeyEvent>
#include <QPixmap>
#include <QTimer>
#include <QtDebug>

using namespace DrawMessage;

namespace {

WhiteboardWidget::SaveNameAsker &saveNameAsker()
{
    static WhiteboardWidget::SaveNameAsker asker;
    return asker;
}

// 0 when the link took the message.
int send(const char *type, const std::string &body)
{
    return g_interface != nullptr ? g_interface->SendWhiteboard("message", type, body) : -1;
}

} // namespace

WhiteboardWidget::WhiteboardWidget(bool canDraw, QWidget *parent)
    : QWidget(parent), ui(new Ui::WhiteboardWidget), m_canDraw(canDraw)
{
    ui->setupUi(this);
    setWindowTitle(tr("Whiteboard"));
    setWindowIcon(ResourceImages::icon(QStringLiteral(":/images/logo")));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_MouseTracking);
    // Without a compositing manager a translucent window is drawn black
    // where nothing paints: the board stays opaque then.
    if (Compositing::managerRunning()) {
        setAttribute(Qt::WA_TranslucentBackground);
    }

    IconHelper *icons = IconHelper::Instance();
    icons->setIcon(ui->btnClear, QChar(0xF016), 12);
    icons->setIcon(ui->btnText, QChar(0xF031), 12);
    icons->setIcon(ui->btnLine, QChar(0xF040), 12);
    icons->setIcon(ui->btnErase, QChar(0xF12D), 12);
    icons->setIcon(ui->btnSave, QChar(0xF0C7), 12);

    m_entry = new QWhiteboardLineEdit(this);
    m_entry->hide();

    // The view shows the scene one to one: no frame, the scene's corner at
    // the view's corner, so view and scene coordinates are the same.
    m_scene = new QGraphicsScene(0, 0, width(), height());
    ui->graphicsView->setFrameShape(QFrame::NoFrame);
    ui->graphicsView->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ui->graphicsView->setScene(m_scene);
    ui->graphicsView->setRenderHint(QPainter::Antialiasing);
    ui->graphicsView->setRenderHint(QPainter::SmoothPixmapTransform);

    // The replay goes to the whole room, so every request counts as the
    // room's.
    ReplaySender::Hooks hooks;
    hooks.itemCount = [this] { return m_items.size(); };
    hooks.sendItem = [this](std::size_t index, const std::string &) {
        const ReplayMessage message = replayMessage(m_items[index]);
        return send(message.type, message.body);
    };
    hooks.unsentBytes = [] { return g_interface != nullptr ? g_interface->UnsentBytes() : std::size_t(0); };
    ReplaySender::Timing timing;
    timing.gatherMs = kReplayWindowMs;
    m_replay = new ReplaySender(std::move(hooks), timing, this);

    connect(ui->graphicsView, SIGNAL(sigMousePress(QPoint)), this, SLOT(slotMousePress(QPoint)));
    connect(ui->graphicsView, SIGNAL(sigMouseMove(QPoint)), this, SLOT(slotMouseMove(QPoint)));
    connect(ui->graphicsView, SIGNAL(sigMouseRelease(QPoint)), this, SLOT(slotMouseRelease(QPoint)));

    connect(ui->btnClear, &QToolButton::clicked, this, [this] {
        slotClearWhiteboard();
        m_workMode = ModeCleared;
    });
    connect(ui->btnText, &QToolButton::clicked, this, [this] { m_workMode = ModeText; });
    connect(ui->btnLine, &QToolButton::clicked, this, &WhiteboardWidget::onLineTool);
    connect(ui->btnErase, &QToolButton::clicked, this, &WhiteboardWidget::onEraseTool);
    const std::pair<QToolButton *, const char *> swatches[] = {
        {ui->btnRed, "#ff0000"},  {ui->btnBlue, "#00aaff"}, {ui->btnYellow, "#ffaa00"},  {ui->btnGreen, "#00aa00"},
        {ui->btnPink, "#5500ff"}, {ui->btnGray, "#7a7a7a"}, {ui->btnBlack_1, "#00007f"}, {ui->btnBlack, "#000000"},
    };
    for (const auto &swatch : swatches) {
        const QString name = QString::fromLatin1(swatch.second);
        connect(swatch.first, &QToolButton::clicked, this, [this, name] { setPenColor(name); });
    }
    connect(ui->widgetX, &QBaseWidget::sigClicked, this, [this] { setPenSize(4); });
    connect(ui->btnX, &QToolButton::clicked, this, [this] { setPenSize(4); });
    connect(ui->widgetXL, &QBaseWidget::sigClicked, this, [this] { setPenSize(8); });
    connect(ui->btnXL, &QToolButton::clicked, this, [this] { setPenSize(8); });
    connect(ui->btnXXL, &QToolButton::clicked, this, [this] { setPenSize(16); });
    connect(ui->btnXXXL, &QToolButton::clicked, this, [this] { setPenSize(24); });
    connect(ui->btnSave, &QToolButton::clicked, this, &WhiteboardWidget::slotSave);

    if (canDraw) {
        ui->widget->show();
        m_pen.setCapStyle(Qt::RoundCap);
        m_pen.setStyle(Qt::SolidLine);
        setPenColor("#000000");
        setPenSize(8);
    } else {
        ui->widget->hide();
    }
    // Take the laid-out size now rather than while the window is first
    // shown: a frameless window that is placed before its first show and
    // then grows while being mapped is left by Qt believing it stands at the
    // screen's corner, and every point it maps to the screen is off.
    layout()->activate();
}

WhiteboardWidget::~WhiteboardWidget()
{
    delete ui;
    // The view goes with the form; the scene is the board's own.
    delete m_scene;
}

void WhiteboardWidget::setPenColor(const QString &colorName)
{
    m_penColorName = colorName;
    m_pen.setColor(QColor(colorName));
}

void WhiteboardWidget::setPenSize(int size)
{
    m_penSize = size;
    m_pen.setWidth(size);
}

void WhiteboardWidget::setSaveNameAsker(SaveNameAsker asker)
{
    saveNameAsker() = std::move(asker);
}

// ---- palette -----------------------------------------------------------------------

void WhiteboardWidget::onLineTool()
{
    if (m_workMode == ModeText && m_entry->isVisible()) {
        m_entry->hide();
    } else if (m_workMode == ModeErase) {
        setPenColor("#000000");
    }
    m_workMode = ModeLine;
}

void WhiteboardWidget::onEraseTool()
{
    setPenColor(kEraserColor);
    m_workMode = ModeErase;
}

// ---- local drawing -------------------------------------------------------------------

void WhiteboardWidget::slotMousePress(QPoint point)
{
    m_pressed = true;
    m_lastPoint = point;
    if (m_workMode == ModeText) {
        // The entry shows where the view was pressed.
        m_entry->move(ui->graphicsView->mapTo(this, point));
        m_entry->show();
        m_entry->raise();
        m_entry->setFocus();
    }
}

void WhiteboardWidget::slotMouseMove(QPoint point)
{
    if (!m_pressed || !m_canDraw) {
        return;
    }
    m_scene->addLine(QLineF(m_lastPoint, point), m_pen);
    drawingSent(send(kWhiteboard, strokeBody(m_lastPoint, point, m_penColorName, m_penSize, false)));
    whiteboard_item item;
    item.type = kLineItem;
    item.start = m_lastPoint;
    item.end = point;
    item.penColor = m_penColorName;
    item.penSize = m_penSize;
    m_items.push_back(item);
    m_lastPoint = point;
}

void WhiteboardWidget::slotMouseRelease(QPoint)
{
    m_pressed = false;
}

QPoint WhiteboardWidget::entryViewPosition() const
{
    return ui->graphicsView->mapFrom(this, m_entry->pos());
}

void WhiteboardWidget::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return) {
        event->ignore();
        return;
    }
    const QString text = m_entry->text();
    if (!text.isEmpty() && m_canDraw && !TypedText::accept(m_entry)) {
        return; // neither drawn here nor sent: the entry keeps it, marked
    }
    if (!text.isEmpty() && m_canDraw) {
        // The text lands where the entry stands, in view coordinates.
        const QPoint point = entryViewPosition();
        const int result = send(kWhiteboardText, textBody(point, text));
        if (result != 0) {
            // Not taken: neither drawn here nor kept for a replay; the entry
            // keeps it, marked.
            qDebug() << "whiteboard text not sent:" << result;
            TypedText::notSent(m_entry);
            return;
        }
        whiteboard_item item;
        item.type = kTextItem;
        item.start = point;
        item.text = text;
        m_items.push_back(item);
        slotTextWhiteboard(point, text);
    }
    m_entry->reset();
}

void WhiteboardWidget::paintEvent(QPaintEvent *) {}

void WhiteboardWidget::closeEvent(QCloseEvent *event)
{
    ui->widget->hide();
    event->accept();
}

// ---- received drawing ------------------------------------------------------------------

void WhiteboardWidget::slotDrawWhiteboard(QPoint start, QPoint end, QString penType, QString penColor, int penSize)
{
    const QColor color = strokeDraws(penType) ? QColor(penColor) : QColor(Qt::white);
    const QPen pen(QBrush(color), penSize, Qt::SolidLine, Qt::RoundCap);
    m_scene->addLine(QLineF(start, end), pen);
}

void WhiteboardWidget::slotTextWhiteboard(QPoint point, QString text)
{
    // QGraphicsTextItem's plain-text constructor: received text is never
    // read as markup.
    auto *item = new QGraphicsTextItem(text);
    item->setPos(point);
    m_scene->addItem(item);
}

void WhiteboardWidget::slotClearWhiteboard()
{
    m_scene->clear();
    m_items.clear();
    m_replay->cleared();
    if (m_canDraw) {
        const int result = send(kClearWhiteboard, std::string());
        if (result == 0 && m_drawingNotSent) {
            // Every board is empty again: what the others missed is gone.
            m_drawingNotSent = false;
            TypedText::unmarkNotSent(ui->graphicsView);
        }
        drawingSent(result);
    }
}

void WhiteboardWidget::drawingSent(int result)
{
    if (result == 0 || m_drawingNotSent) {
        return;
    }
    qDebug() << "whiteboard drawing not sent:" << result;
    m_drawingNotSent = true;
    TypedText::markNotSent(ui->graphicsView, TypedText::drawingNotSentMessage());
}

// ---- replay and save --------------------------------------------------------------------

void WhiteboardWidget::slotGetInit()
{
    // Every member asks when a latecomer arrives, and each replay reaches the
    // whole room: the requests of one burst share one replay, and those
    // that come while it is sent one more after it.
    m_replay->request(std::string());
}

void WhiteboardWidget::slotSave()
{
    const QString path = saveNameAsker()
                             ? saveNameAsker()()
                             : QFileDialog::getSaveFileName(nullptr, tr("Save"), "whiteboard.png", "Image(*.png)");
    if (path.isEmpty()) {
        return;
    }
    if (!saveTo(path)) {
        qWarning() << "WhiteboardWidget: the picture could not be saved";
    }
}

bool WhiteboardWidget::saveTo(const QString &path)
{
    return grab().save(path);
}
