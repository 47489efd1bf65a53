// The frame of the meeting lists' detail cards (see DetailCard.h).
#include "DetailCard.h"

#include "MeetingJoin.h"
#include "PopupClosing.h"
#include "ResourceImages.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace {

// The tick of startCountdown and the interval PopupClosing is given for its pointer check.
constexpr int kCountdownMs = 1000;
constexpr int kCloseCheckMs = 2000;

const QString kDisabledStyle = "border:1px solid rgb(113,113,113);border-radius:8px;color:rgb(113,113,113);"
                               "font-size:16px;font-family:\"Microsoft YaHei\";";

} // namespace

DetailCard::DetailCard(QWidget *parent, QString leftPicture, QString rightPicture)
    : QWidget(parent), m_leftPicture(std::move(leftPicture)), m_rightPicture(std::move(rightPicture))
{
    // Made in the constructor, so setOpener and pointerWasOver can be called before initCard.
    m_closing = new PopupClosing(this, kCloseCheckMs);
}

DetailCard::~DetailCard()
{
    // The subclass that implements onCountdown is already gone here; the tick is stopped before
    // the timer is deleted with the other children.
    if (m_countdownTimer != nullptr) {
        m_countdownTimer->stop();
    }
}

void DetailCard::initCard(QSize size, QPushButton *startButton)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    // The background picture is painted by paintEvent, so its transparent parts stay see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(size);
    m_startButton = startButton;
    // m_startButton must be set before this, since setButtonEnabled uses it directly.
    setStartEnabled(false);
    connect(m_startButton, &QPushButton::clicked, this,
            [this]() { MeetingJoin::checkDevicesThen(this, [this]() { slotJoin(); }); });
}

void DetailCard::setArrowLeft(int arrowLeft)
{
    // Any nonzero value counts as left: 2 gives true as 1 does.
    m_arrowLeft = arrowLeft != 0;
}

void DetailCard::setStartEnabled(bool enabled)
{
    m_startEnabled = enabled;
    setButtonEnabled(m_startButton, enabled, enabledStyle());
}

void DetailCard::startCountdown()
{
    if (m_countdownTimer != nullptr) {
        return;
    }
    m_countdownTimer = new QTimer(this);
    m_countdownTimer->setInterval(kCountdownMs);
    connect(m_countdownTimer, &QTimer::timeout, this, &DetailCard::onCountdown);
    m_countdownTimer->start();
}

void DetailCard::setOpener(QWidget *row)
{
    m_closing->setOpener(row);
}

bool DetailCard::pointerWasOver() const
{
    return m_closing->pointerWasOver();
}

void DetailCard::setButtonEnabled(QPushButton *button, bool enabled, const QString &enabledStyle)
{
    const QString &style = enabled ? enabledStyle : kDisabledStyle;
    // The style is only set when it differs, so repeated calls with the same state do not restyle
    // the button.
    if (button->styleSheet() != style) {
        button->setStyleSheet(style);
    }
    button->setEnabled(enabled);
}

const QString &DetailCard::enabledStyle()
{
    static const QString style = "border:1px solid rgb(113,223,195);border-radius:8px;color:rgb(113,223,195);"
                                 "font-size:16px;font-family:\"Microsoft YaHei\";";
    return style;
}

void DetailCard::setTitle(QLabel *label, QString title)
{
    // A label 200 px wide leaves 190 px; a title measuring 190 px or more is cut to fit 190 px.
    const int width = label->width() - 10;
    label->ensurePolished(); // the font that the style sheet gives it
    const QFontMetrics metrics(label->font());
    if (metrics.horizontalAdvance(title) >= width) {
        title = metrics.elidedText(title, Qt::ElideRight, width);
    }
    label->setTextFormat(Qt::PlainText);
    label->setText(title);
}

void DetailCard::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    // The picture is drawn at the top left at its own size, not scaled to the card.
    painter.drawPixmap(0, 0, ResourceImages::pixmap(m_arrowLeft ? m_leftPicture : m_rightPicture));
}
