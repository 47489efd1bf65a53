#include "AddContactsWidget.h"
#include "ui_AddContactsWidget.h"

#include "CGlobalInstance.h"
#include "MeetingLists.h"
#include "MessageBox.h"
#include "TypedText.h"

#include <QDebug>
#include <QListWidget>
#include <QTimer>

AddContactsWidget::AddContactsWidget(QWidget *parent)
    : QWidget(parent), ui(new Ui::AddContactsWidget), m_resultList(new QListWidget(this)),
      m_searchTimer(new QTimer(this))
{
    ui->setupUi(this);
    setWindowTitle(tr("Add Contacts"));
    setWindowIcon(QIcon(":/images/logo"));
    setWindowFlags(windowFlags() & ~Qt::WindowMinimizeButtonHint & ~Qt::WindowMaximizeButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    ui->edtContactNickname->setPlaceholderText(tr("Optional"));
    TypedText::watch(ui->edtContactName);
    TypedText::watch(ui->edtContactNickname);

    m_resultList->setMinimumHeight(100);
    m_resultList->setMaximumHeight(200);
    m_resultList->setStyleSheet("QListWidget{border:1px solid gray; color:black;font-size:16px;font-family:\"Microsoft "
                                "YaHei\";}QListWidget::Item{height:20px;}");
    // The result under the pointer shows before it is chosen.
    m_resultList->setMouseTracking(true);
    // Chosen with the pointer, never by the focus: a list given the focus
    // makes its first row current, which would choose it unasked (the window
    // activated while the results show hands its focus to the list).
    m_resultList->setFocusPolicy(Qt::NoFocus);
    m_resultList->hide();

    m_searchTimer->setSingleShot(true);
    m_searchTimer->setInterval(kSearchDelayMs);
    connect(m_searchTimer, &QTimer::timeout, this, [this]() { runSearch(); });
    connect(ui->edtContactName, &QLineEdit::textChanged, this, &AddContactsWidget::slotEditTextChanged);
    // A change by hand drops the chosen result.
    connect(ui->edtContactName, &QLineEdit::textEdited, this, [this]() { m_selectedUserId.clear(); });
    connect(m_resultList, &QListWidget::currentRowChanged, this, [this](int row) { selectResult(row); });
    connect(ui->btnAddContact, &QPushButton::clicked, this, [this]() { addContact(); });
}

AddContactsWidget::~AddContactsWidget()
{
    delete ui;
}

void AddContactsWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QRect field = ui->edtContactName->geometry();
    m_resultList->move(field.x(), field.y() + field.height());
    m_resultList->setFixedWidth(field.width());
}

void AddContactsWidget::slotEditTextChanged(QString text)
{
    if (m_choosing) {
        return; // a chosen result is not searched again
    }
    m_searchText = text.toStdString();
    m_searchTimer->start();
}

void AddContactsWidget::runSearch()
{
    // A marked text is not searched for: the field says why.
    TavroInterface *facade = CGlobalInstance::getInterface();
    if (facade != nullptr && !TypedText::isMarked(ui->edtContactName)) {
        facade->SearchUsers(m_searchText);
    }
}

QString AddContactsWidget::resultText(const contact_item &result) const
{
    return QString::fromStdString(m_searchText.find('@') != std::string::npos ? result.email : result.userName);
}

void AddContactsWidget::slotGetSearchContacts(conference_contacts &data)
{
    m_results = data;
    const QSignalBlocker blocker(m_resultList);
    m_resultList->clear();
    for (const contact_item &result : m_results) {
        m_resultList->addItem(resultText(result));
    }
    m_resultList->setCurrentRow(-1);
    m_resultList->show();
    m_resultList->raise();
}

void AddContactsWidget::selectResult(int row)
{
    if (row < 0 || row >= static_cast<int>(m_results.size())) {
        return;
    }
    const contact_item &result = m_results[static_cast<size_t>(row)];
    m_selectedUserId = result.mUserId;
    m_choosing = true;
    ui->edtContactName->setText(resultText(result));
    m_choosing = false;
    ui->edtContactNickname->setText(QString::fromStdString(result.userName));
    m_searchTimer->stop();
    m_resultList->hide();
    // The same result can be chosen again after a later search.
    const QSignalBlocker blocker(m_resultList);
    m_resultList->setCurrentRow(-1);
}

void AddContactsWidget::addContact()
{
    // The remark names the contact in the calls made to it: a control
    // character, or anything a stanza cannot hold, would go out in every
    // ringing message. A refused character is named before anything else.
    if (!TypedText::accept(ui->edtContactNickname)) {
        return;
    }
    if (m_selectedUserId.empty()) {
        // A marked search text was not searched for: its character is the
        // reason that nobody is chosen. (A chosen result's text is the
        // service's and is not sent.)
        if (!TypedText::accept(ui->edtContactName)) {
            return;
        }
        auto *box = new MessageBox(130, true);
        box->showCenter();
        return;
    }
    // The user's own account is no contact of theirs: the window says so
    // and stays open for another choice.
    const std::string ownId = CGlobalInstance::getUserId(CGlobalInstance::sessionText(&user_session::userJid));
    if (!ownId.empty() && MeetingLists::lowerId(ownId) == MeetingLists::lowerId(m_selectedUserId)) {
        auto *box = new MessageBox(0, true);
        box->setImportantText(tr("You cannot add yourself as a contact"));
        box->showCenter();
        return;
    }
    // Adding a contact again would change nothing that the user sees: the
    // window says so and stays open for another choice.
    if (m_isContact && m_isContact(m_selectedUserId)) {
        auto *box = new MessageBox(0, true);
        box->setImportantText(tr("This user is already one of your contacts"));
        box->showCenter();
        return;
    }
    const std::string nickname = ui->edtContactNickname->text().toStdString();
    TavroInterface *facade = CGlobalInstance::getInterface();
    const int result = facade != nullptr ? facade->AddFriend(m_selectedUserId, nickname) : -1;
    if (result == 0) {
        emit sigRefreshContacts();
        close();
        return;
    }
    qDebug() << "AddFriend failed:" << result;
    auto *box = new MessageBox(0, true);
    box->setError(tr("The contact could not be added"));
    box->showCenter();
}
