#pragma once

// The add-contact window: the user types a name or an e-mail address, the
// service's matches show in a pop-up list under the field, the user picks
// one, may give a remark name and adds that user as a contact. GUI thread
// only; deleted when closed.

#include <QString>
#include <QWidget>

#include <TavroInterface.h> // conference_contacts

#include <functional>
#include <string>

namespace Ui {
class AddContactsWidget;
}

class QListWidget;
class QTimer;

class AddContactsWidget : public QWidget {
    Q_OBJECT

public:
    // Typing that pauses this long runs one search with the latest text.
    static constexpr int kSearchDelayMs = 150;

    explicit AddContactsWidget(QWidget *parent = nullptr);
    ~AddContactsWidget() override;

    // Tells whether a user id is already one of the user's contacts; none
    // set: every chosen user is added.
    using ContactCheck = std::function<bool(const std::string &userId)>;
    void setContactCheck(ContactCheck check) { m_isContact = std::move(check); }

    Ui::AddContactsWidget *form() const { return ui; }
    QListWidget *resultList() const { return m_resultList; }
    const std::string &selectedUserId() const { return m_selectedUserId; }

signals:
    // A contact was added.
    void sigRefreshContacts();

public slots:
    void slotEditTextChanged(QString text);
    // The search answer (raised inside TavroInterface::SearchUsers).
    void slotGetSearchContacts(conference_contacts &data);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void runSearch();
    void selectResult(int row);
    void addContact();
    QString resultText(const contact_item &result) const;

    Ui::AddContactsWidget *ui;     // owned
    QListWidget *m_resultList;     // child, outside the layout
    QTimer *m_searchTimer;         // child
    conference_contacts m_results; // the last answer
    std::string m_searchText;      // the field's text at the last change
    std::string m_selectedUserId;  // the chosen result; empty for none
    bool m_choosing = false;       // the program is writing the chosen result into the field
    ContactCheck m_isContact;
};
