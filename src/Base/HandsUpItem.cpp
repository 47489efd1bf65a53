// GUI thread only.
#include "HandsUpItem.h"
#include "ui_HandsUpItem.h"

#include <QPainter>
#include <QPushButton>
#include <QStyleOption>

// The jid is moved into the const member that all three signals carry; the nickname is used only
// for the label.
HandsUpItem::HandsUpItem(std::string userjid, std::string nickname, QWidget *parent)
    : QWidget(parent), ui(new Ui::HandsUpItem), m_userJid(std::move(userjid))
{
    ui->setupUi(this);
    // A participant's nickname is shown as it was typed, never as markup.
    ui->lblHandsUpName->setTextFormat(Qt::PlainText);
    ui->lblHandsUpName->setText(QString::fromStdString(nickname));
    // The row itself is the context object, so these connections end when the row is destroyed and
    // the lambdas never run on a deleted row.
    connect(ui->btnHandsupAccept, &QPushButton::clicked, this, [this] { emit sigAccept(m_userJid); });
    connect(ui->btnRefuse, &QPushButton::clicked, this, [this] { emit sigRefuse(m_userJid); });
    connect(ui->btnIgnore, &QPushButton::clicked, this, [this] { emit sigIgnore(m_userJid); });
}

HandsUpItem::~HandsUpItem()
{
    // The form's widgets are children of this widget and go with it; only the generated ui struct
    // is freed here.
    delete ui;
}

QString HandsUpItem::nicknameText() const
{
    return ui->lblHandsUpName->text();
}

void HandsUpItem::paintEvent(QPaintEvent *event)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    // A plain QWidget subclass draws no style-sheet background unless it paints PE_Widget itself,
    // so the row's style sheet shows only because of this call.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    QWidget::paintEvent(event);
}
